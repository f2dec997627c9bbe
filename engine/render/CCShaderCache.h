// The named programs: the eight built-in ones are built when the shared cache is made, and others can
// be added by key.
//
//   CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
//
// Needs a current GL context on first use. Purged (programs released) by the director's end and
// purgeCachedData; the next use builds everything again.
#pragma once

#include <map>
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
    // Builds the eight built-in programs; a built-in that does not compile or link ends the process
    // with a message (the sources ship with the engine).
    void loadDefaultShaders();
    CCGLProgram* programForKey(const std::string& key) const;
    void addProgram(CCGLProgram* program, const std::string& key);
    size_t count() const { return _programs.size(); }
    // Whether `program` is the built-in kCCShader_PositionTextureColor of the shared cache, still kept under
    // its key (the sprites' program: its vertex shader moves positions by the model-view-projection matrix
    // alone). Makes no cache: false while none exists.
    static bool isSpriteProgram(const CCGLProgram* program);
    // The built-in kCCShader_PositionTexture of the shared cache while still kept under its key: the sprites'
    // program without the vertex colour, the same pixels for quads whose colour is opaque white. Nil while
    // no cache exists.
    static CCGLProgram* textureOnlyProgram();

private:
    std::map<std::string, Ref<CCGLProgram>> _programs;
    const CCGLProgram* _spriteProgram = nullptr;       // held by _programs
    CCGLProgram* _textureOnlyProgram = nullptr;        // held by _programs
};
