// Resolves a sound file name to the path to open. Sound files take no resolution suffixes.
//
// Usage: std::string path = CDUtilities::fullPathFromRelativePath("shot.mp3");
//
// Names are looked up by the shared file utilities without resolution variants (an absolute path is
// kept as it is; a relative one is found in the bundle folder). A resolver set with `setPathResolver`
// replaces that lookup (tools and tests).
#pragma once

#include <functional>
#include <string>

class CDUtilities {
public:
    // The path to open, or "" when the name cannot be resolved.
    static std::string fullPathFromRelativePath(const std::string& relPath);
    // Replaces the lookup (nullptr restores the file utilities).
    static void setPathResolver(std::function<std::string(const std::string&)> resolver);
};
