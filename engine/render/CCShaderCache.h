// The named programs: the eight built-in keys are there when the shared cache is made (each program is
// compiled on the first lookup of its key), and others can be added by key.
//
//   CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
//
// Needs a current GL context on a built-in's first lookup. Purged (programs released) by the director's end and
// purgeCachedData; the next use builds everything again.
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
    // Puts the eight built-in keys in place, their programs to be built on first lookup; a built-in that does
    // not compile or link ends the process with a message (the sources ship with the engine).
    void loadDefaultShaders();
    // The program under the key (a built-in's compiled now if this is its first lookup), or nullptr.
    CCGLProgram* programForKey(const std::string& key);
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
    std::map<std::string, Ref<CCGLProgram>> _programs;  // a built-in not yet looked up holds nullptr
    std::set<std::string> _unbuilt;                     // built-in keys whose program is still to compile
    const CCGLProgram* _spriteProgram = nullptr;       // held by _programs
    CCGLProgram* _textureOnlyProgram = nullptr;        // held by _programs
    // The built-in under the key is still to compile and, once built, becomes that pointer.
    bool _spriteProgramPending = false;
    bool _textureOnlyProgramPending = false;
};
