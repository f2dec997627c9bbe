/*
 * Builds the built-in GL programs once, keeps them by key and hands them out through one shared
 * cache. The first call of sharedShaderCache() compiles and links the whole table, so a GL context
 * must be current by then. Two raw pointers beside the map remember the built-in sprite programs,
 * so that drawing code can recognise them by address; addProgram clears such a pointer when its
 * key gets another program. Purging drops the cache, and the next use builds a new one.
 */
#include "render/CCShaderCache.h"

#include <cstdio>
#include <cstdlib>

#include "director/CCDirector.h"
#include "platform/SystemLog.h"
#include "render/CCGLProgram.h"
#include "render/ccGLStateCache.h"
#include "render/ccShaders.h"
#include "support/SharedInstances.h"

namespace {
// Holds the reference made by new; purgeSharedShaderCache gives it back.
CCShaderCache* s_sharedShaderCache = nullptr;

[[noreturn]] void builtinFailed(const char* key, const char* what) {
    platform::systemLogf("CCShaderCache: built-in program %s did not %s", key, what);
    std::abort();
}
}  // namespace

CCShaderCache* CCShaderCache::sharedShaderCache() {
    if (!s_sharedShaderCache) {
        s_sharedShaderCache = new CCShaderCache();
        s_sharedShaderCache->init();
        // Runs again for each cache built after a purge, since the pointer is null again by then.
        SharedInstances::registerReset("CCShaderCache", 60, [] { CCShaderCache::purgeSharedShaderCache(); });
        // Shaders are emptied when the engine ends, never on a memory warning (they would only be built again).
        CCDirector::registerEndHook("CCShaderCache", [] { CCShaderCache::purgeSharedShaderCache(); }, 60);
    }
    return s_sharedShaderCache;
}

void CCShaderCache::purgeSharedShaderCache() {
    // The pointer is cleared before the release, so code that runs while the programs go away
    // finds no cache instead of a dying one. A second purge finds null and does nothing, which
    // lets the reset and the end hook both call it.
    CCShaderCache* cache = s_sharedShaderCache;
    s_sharedShaderCache = nullptr;
    if (cache) cache->release();
}

CCShaderCache::~CCShaderCache() = default;

bool CCShaderCache::isSpriteProgram(const CCGLProgram* program) {
    return program && s_sharedShaderCache && program == s_sharedShaderCache->_spriteProgram;
}

bool CCShaderCache::init() {
    loadDefaultShaders();
    return true;
}

void CCShaderCache::loadDefaultShaders() {
    struct Builtin {
        const char* key;
        const char* vert;
        const char* frag;
        unsigned attributes;  // 1 position, 2 colour, 4 texture coordinates
        // Attribute names are matched exactly by GL, and the last program spells this one
        // a_texcoord.
        const char* texCoordName;
    };
    const Builtin builtins[] = {
        {kCCShader_PositionTextureColor, ccPositionTextureColor_vert, ccPositionTextureColor_frag, 7, "a_texCoord"},
        {kCCShader_PositionTextureColorAlphaTest, ccPositionTextureColor_vert, ccPositionTextureColorAlphaTest_frag, 7,
         "a_texCoord"},
        {kCCShader_PositionColor, ccPositionColor_vert, ccPositionColor_frag, 3, "a_texCoord"},
        {kCCShader_PositionTexture, ccPositionTexture_vert, ccPositionTexture_frag, 5, "a_texCoord"},
        {kCCShader_PositionTexture_uColor, ccPositionTexture_uColor_vert, ccPositionTexture_uColor_frag, 5, "a_texCoord"},
        {kCCShader_PositionTextureA8Color, ccPositionTextureA8Color_vert, ccPositionTextureA8Color_frag, 7, "a_texCoord"},
        {kCCShader_Position_uColor, ccPosition_uColor_vert, ccPosition_uColor_frag, 1, "a_texCoord"},
        {kCCShader_PositionLengthTexureColor, ccPositionColorLengthTexture_vert, ccPositionColorLengthTexture_frag, 7,
         "a_texcoord"},
    };
    for (const Builtin& b : builtins) {
        CCGLProgram* p = new CCGLProgram();
        if (!p->initWithVertexShaderByteArray(b.vert, b.frag)) builtinFailed(b.key, "compile");
        // Bindings take effect at the link, so they come before it, and uniform locations exist
        // after it. A mask of 5 (1 + 4) binds position and texture coordinates but no colour.
        if (b.attributes & kCCVertexAttribFlag_Position) p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        if (b.attributes & kCCVertexAttribFlag_Color) p->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
        if (b.attributes & kCCVertexAttribFlag_TexCoords) p->addAttribute(b.texCoordName, kCCVertexAttrib_TexCoords);
        if (!p->link()) builtinFailed(b.key, "link");
        p->updateUniforms();
        _programs[b.key] = p;
        // Drops the reference from new; the map's Ref keeps the program alive.
        p->release();
    }
    _spriteProgram = programForKey(kCCShader_PositionTextureColor);
    _textureOnlyProgram = programForKey(kCCShader_PositionTexture);
}

CCGLProgram* CCShaderCache::programForKey(const std::string& key) const {
    // Looked up with find, because indexing would add an empty entry for an unknown key.
    auto it = _programs.find(key);
    return it == _programs.end() ? nullptr : it->second.get();
}

void CCShaderCache::addProgram(CCGLProgram* program, const std::string& key) {
    _programs[key] = program;
    // Another program under the sprites' key may read positions in its own way: it is not batched.
    if (key == kCCShader_PositionTextureColor && program != _spriteProgram) _spriteProgram = nullptr;
    if (key == kCCShader_PositionTexture && program != _textureOnlyProgram) _textureOnlyProgram = nullptr;
}

CCGLProgram* CCShaderCache::textureOnlyProgram() {
    return s_sharedShaderCache ? s_sharedShaderCache->_textureOnlyProgram : nullptr;
}
