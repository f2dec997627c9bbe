// The named programs: the eight built-in ones, each built the first time its key is asked for (the
// sprites' program brings the texture-only one along), and others added by key.
//
//   CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
//
// Needs a current GL context whenever a built-in is first asked for. Purged (programs released) by the
// director's end and purgeCachedData; the next use builds each program again when it is asked for.
#pragma once

#include <map>
#include <set>
#include <string>

#include "support/NSObject.h"

class CCGLProgram;

class CCShaderCache : public NSObject {
public:
    static CCShaderCache* sharedShaderCache();
    static void purgeSharedShaderCache();
    static void purgeSharedTextureCache() { purgeSharedShaderCache(); }

    ~CCShaderCache() override;
    bool init() override;
    // Makes the eight built-in programs available again, built when first asked for; a built-in that does
    // not compile or link then ends the process with a message (the sources ship with the engine).
    void loadDefaultShaders();
    // The program of `key`, building a built-in on its first request (the program current before stays
    // current); nil for an unknown key.
    CCGLProgram* programForKey(const std::string& key);
    void addProgram(CCGLProgram* program, const std::string& key);
    // Programs available, built or not.
    size_t count() const { return _programs.size() + _pendingBuiltins.size(); }
    // Whether `program` is the built-in kCCShader_PositionTextureColor of the shared cache, still kept under
    // its key (the sprites' program: its vertex shader moves positions by the model-view-projection matrix
    // alone). Makes no cache: false while none exists.
    static bool isSpriteProgram(const CCGLProgram* program);
    // The built-in kCCShader_PositionTexture of the shared cache while still kept under its key: the sprites'
    // program without the vertex colour, the same pixels for quads whose colour is opaque white. Nil while
    // no cache exists.
    static CCGLProgram* textureOnlyProgram();

private:
    CCGLProgram* buildBuiltin(const std::string& key);

    std::map<std::string, Ref<CCGLProgram>> _programs;
    std::set<std::string> _pendingBuiltins;            // built-in keys not built yet (nor replaced)
    const CCGLProgram* _spriteProgram = nullptr;       // held by _programs
    CCGLProgram* _textureOnlyProgram = nullptr;        // held by _programs
};
