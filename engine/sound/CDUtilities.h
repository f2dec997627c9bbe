// Resolves a sound file name to the path to open. Sound files take no resolution suffixes.
//
// Usage: std::string path = CDUtilities::fullPathFromRelativePath("shot.mp3");
//
// Until the engine's file lookup answers this, names are resolved by a replaceable resolver whose default
// takes the name as given (absolute, or relative to the working folder).
#pragma once

#include <functional>
#include <string>

class CDUtilities {
public:
    // The path to open, or "" when the name cannot be resolved.
    static std::string fullPathFromRelativePath(const std::string& relPath);
    // Replaces the resolver (nullptr restores the default).
    static void setPathResolver(std::function<std::string(const std::string&)> resolver);
};
