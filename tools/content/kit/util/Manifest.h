// The content manifest (tools/content/manifest.txt): every file and archive member the content kit makes,
// with its kind, container (archive, bundle folder or sprite sheet), size in points and the issue whose code
// reads it. Lines hold patterns with variables ("{c}_{f}.png c=1..7 f=0..119"); `readManifest` expands them.
//
//   content::Manifest m;
//   std::string error;
//   if (!content::readManifest("tools/content/manifest.txt", &m, &error)) ...
//   for (const content::Entry& e : m.entries) if (e.kind == "frame") ...
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct Entry {
    std::string kind;       // sheet, frame, image, bundleimage, sound, music, font, particle, data, level, movie, anim
    std::string container;  // "image.ar", "map.ar", "bundle", or the sheet of a frame
    std::string name;       // exact name (a level's "P-L")
    int width = 0, height = 0;  // points; 0 when not given
    std::string issue;
    std::map<std::string, std::string> attributes;  // other key=value fields (glyphs, …)
    std::map<std::string, std::string> variables;   // the values the name was expanded with
    int line = 0;
};

// The pixel size of a picture entry at a scale: its points times the scale, except along a side named by
// "thin=x" or "thin=y", which is one pixel at every scale (an edge the game stretches by its pixel count
// times the content scale, like the help bubble's edges).
struct PixelSize {
    int width = 0, height = 0;
};
PixelSize pixelSize(const Entry& e, int scale);

struct Manifest {
    std::vector<Entry> entries;
    // Entries of one kind, in file order.
    std::vector<const Entry*> ofKind(const std::string& kind) const;
    // The frames of one sheet, in file order.
    std::vector<const Entry*> framesOf(const std::string& sheet) const;
};

// Reads and expands the manifest; false with a message naming the line on any malformed line, an unknown
// kind or variable, or a name given twice in one container.
bool readManifest(const std::string& path, Manifest* manifest, std::string* error);
bool parseManifest(const std::string& text, Manifest* manifest, std::string* error);

// The command line of a generator step: "--name value" options, of which `required` must all be given
// ("--manifest" among them), and an optional "--stamp"; any other word is refused. Reads the manifest.
// Answers nothing when the step is to run, else its exit status after printing: the usage (0 for "--help",
// 2 for a refused command line) or the manifest's error (1), prefixed with `program`.
std::optional<int> readStepArguments(int argc, char** argv, const char* program, const std::vector<std::string>& required,
                      std::map<std::string, std::string>* values, Manifest* manifest);

}  // namespace content
