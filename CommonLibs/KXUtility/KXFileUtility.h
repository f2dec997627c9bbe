// The application's folders, file-name pieces, existence tests, appending bytes, short size texts and
// free file names. Paths are full paths; the folders come from the platform layer (tests point them at a
// temporary folder with `platform::ScopedApplicationHome`).
//
//   KXFileUtility::append(data, KXFileUtility::applicationDocumentsPath() + "/log.bin");
//   KXFileUtility::shortText(1025);                         // "1.00K"
//   KXFileUtility::suggest("a.txt", folder, 0);             // "a(2).txt" when a.txt and a(1).txt exist
//
// Kept as callers know them: `exist` answers NO for a folder, so `remove` of a folder answers YES and
// removes nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

class NSData;

class KXFileUtility {
public:
    static std::string applicationHomePath();
    static std::string applicationDocumentsPath();  // home + "/Documents"
    static std::string applicationLibraryPath();    // home + "/Library"
    static std::string applicationTmpPath();        // home + "/tmp"
    static std::string applicationResourcePath();   // the bundle's resource folder
    static std::string homePath() { return applicationHomePath(); }
    static std::string documentsPath() { return applicationDocumentsPath(); }
    static std::string resourcePath() { return applicationResourcePath(); }

    // The name up to its last "." (the whole name when there is none, or when it is the first character).
    static std::string mainName(std::string_view name);
    // The text after the last "."; none when there is no "."; "" when the name ends with ".".
    static std::optional<std::string> extentionName(std::string_view name);
    // "<main>@2x.<extension>", or "<main>@2x" for a name without an extension.
    static std::string rdImageFileNameWihtName(std::string_view name);
    // A name not yet taken in the folder: the name itself, else "<main>(n)[.<ext>]" for n = counter + 1,
    // counter + 2, …; no name means "noname" with counter 0.
    static std::string suggest(std::optional<std::string_view> name, std::string_view path, uint32_t additive);
    // "1024B", "1.00K", "1024.00K", "1.50M", "2.00G" (strictly more than 1024, 2^20, 2^30 moves up a unit).
    static std::string shortText(double size);
    // The next line of the stream without its line feed; none at the end of the file, for a line that is
    // not UTF-8 or one longer than `maxLength` bytes (the rest of that line is skipped). After a final line
    // feed it answers "" once, then none. The byte 0xFF is data, not the end.
    static std::optional<std::string> readLine(std::FILE* stream, std::size_t maxLength = kMaxLineLength);

    static bool exist(const std::string& path, bool file);
    static bool exist(const std::string& path) { return exist(path, true); }
    static bool isDirectory(const std::string& path);
    static bool readable(const std::string& path);
    // The file's size, or −1 when `exist` is NO or the size cannot be read.
    static int64_t sizeOfFile(const std::string& path);
    // YES when a folder is there already or could be made with its missing parents.
    static bool createDirectories(const std::string& path);
    // YES when no file is there (a folder counts as none and stays), else whether removing worked.
    static bool remove(const std::string& path);
    static bool create(const std::string& path, bool overwrite);
    static bool create(const std::string& path, const NSData* data, bool overwrite);
    // Writes the bytes at the offset (64-bit), making the file when missing and filling a gap past its end
    // with zero bytes. Every write, flush and close is checked: NO when any fails.
    static bool append(const NSData* data, const std::string& path, int64_t offset);
    // At the end of the file.
    static bool append(const NSData* data, const std::string& path);
    // The text and a line feed, as UTF-8, at the end of the file.
    static bool write(std::string_view text, const std::string& path);

    static constexpr std::size_t kMaxLineLength = 16u << 20;
};
