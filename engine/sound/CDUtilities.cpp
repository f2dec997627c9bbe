/*
 * Turns a sound file name into a path through a replaceable resolver, or through the shared file
 * utilities while none is set.
 */
#include "sound/CDUtilities.h"

#include <mutex>

#include "support/CCFileUtils.h"

namespace {
std::mutex gResolverMutex;
std::function<std::string(const std::string&)> gResolver;
}  // namespace

std::string CDUtilities::fullPathFromRelativePath(const std::string& relPath) {
    std::function<std::string(const std::string&)> resolver;
    {
        // Copy under the lock, call after it: a resolver may then call setPathResolver without
        // deadlocking.
        std::lock_guard<std::mutex> lock(gResolverMutex);
        resolver = gResolver;
    }
    if (resolver) return resolver(relPath);
    return CCFileUtils::sharedFileUtils()->fullPathForFilenameIgnoringResolutions(relPath);
}

void CDUtilities::setPathResolver(std::function<std::string(const std::string&)> resolver) {
    std::lock_guard<std::mutex> lock(gResolverMutex);
    gResolver = std::move(resolver);
}
