// A GL program: compiled with the common precision line and CC_ uniform header, attributes bound to
// fixed indices before linking, the built-in uniforms looked up after it, and a cache of the last value
// sent to each uniform location so that setting an unchanged value costs no GL call.
//
//   CCGLProgram* p = CCGLProgram::programWithVertexShaderByteArray(vsh, fsh);
//   p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
//   if (!p->link()) ...;                       // the log has been printed
//   p->updateUniforms();
//   p->use(); p->setUniformsForBuiltins();
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/NSObject.h"

class NSString;

inline constexpr const char* kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kCCShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
inline constexpr const char* kCCShader_PositionColor = "ShaderPositionColor";
inline constexpr const char* kCCShader_PositionTexture = "ShaderPositionTexture";
inline constexpr const char* kCCShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
inline constexpr const char* kCCShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
inline constexpr const char* kCCShader_Position_uColor = "ShaderPosition_uColor";
inline constexpr const char* kCCShader_PositionLengthTexureColor = "ShaderPositionLengthTextureColor";

inline constexpr const char* kCCUniformPMatrix_s = "CC_PMatrix";
inline constexpr const char* kCCUniformMVMatrix_s = "CC_MVMatrix";
inline constexpr const char* kCCUniformMVPMatrix_s = "CC_MVPMatrix";
inline constexpr const char* kCCUniformTime_s = "CC_Time";
inline constexpr const char* kCCUniformSinTime_s = "CC_SinTime";
inline constexpr const char* kCCUniformCosTime_s = "CC_CosTime";
inline constexpr const char* kCCUniformRandom01_s = "CC_Random01";
inline constexpr const char* kCCUniformSampler_s = "CC_Texture0";
inline constexpr const char* kCCUniformAlphaTestValue = "CC_AlphaValue";

inline constexpr const char* kCCAttributeNameColor = "a_color";
inline constexpr const char* kCCAttributeNamePosition = "a_position";
inline constexpr const char* kCCAttributeNameTexCoord = "a_texCoord";

enum {
    kCCUniformPMatrix,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,
    kCCUniform_MAX,
};

class CCGLProgram : public NSObject {
public:
    static CCGLProgram* programWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray);
    static CCGLProgram* programWithVertexShaderFilename(const std::string& vShaderFilename,
                                                        const std::string& fShaderFilename);

    CCGLProgram();
    ~CCGLProgram() override;

    // Either source may be null (that stage is skipped). A source that does not compile answers false
    // after printing its log.
    bool initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray);
    // Both names resolved through the file lookup; false when neither is found or a file does not compile.
    bool initWithVertexShaderFilename(const std::string& vShaderFilename, const std::string& fShaderFilename);

    std::string description() const override;

    // Compiles `source` after the precision line and the uniform header; answers whether it compiled
    // (the info log is printed when it did not). A null source answers false and creates nothing.
    bool compileShader(unsigned* shader, unsigned type, const char* source);
    void addAttribute(const char* attributeName, unsigned index);
    // Links and deletes the shaders; answers whether the link succeeded (the log is printed when not).
    bool link();
    void updateUniforms();
    void use() const;

    NSString* vertexShaderLog() const;
    NSString* fragmentShaderLog() const;
    NSString* programLog() const;

    // The uniform cache: false for a negative location or bytes equal to the last ones sent for the
    // location; otherwise stores a copy and answers true (GL must be called).
    bool updateUniformLocation(int location, const void* data, unsigned bytes);
    int uniformLocationForName(const char* name) const;

    void setUniformLocation(int location, int i1);  // withI1
    void setUniformLocation(int location, float f1);
    void setUniformLocation(int location, float f1, float f2);
    void setUniformLocation(int location, float f1, float f2, float f3);
    void setUniformLocation(int location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith2fv(int location, const float* floats, unsigned count);
    void setUniformLocationWith3fv(int location, const float* floats, unsigned count);
    void setUniformLocationWith4fv(int location, const float* floats, unsigned count);
    void setUniformLocationWithMatrix4fv(int location, const float* matrixArray, unsigned count);

    void setUniformsForBuiltins();
    void setUniformForModelViewProjectionMatrix() { setUniformsForBuiltins(); }

    unsigned program() const { return _program; }
    unsigned vertShader() const { return _vertShader; }
    unsigned fragShader() const { return _fragShader; }
    int uniformSlot(int slot) const { return (slot >= 0 && slot < kCCUniform_MAX) ? _uniforms[slot] : -1; }
    bool usesTime() const { return _flags.usesTime; }
    bool usesMVP() const { return _flags.usesMVP; }
    bool usesMV() const { return _flags.usesMV; }
    bool usesRandom() const { return _flags.usesRandom; }
    size_t cachedUniformCount() const { return _hashForUniforms.size(); }

    // glUniform calls made by all programs (a test seam: counts the calls the cache let through).
    static unsigned long uniformCallCount();

private:
    unsigned _program = 0;
    unsigned _vertShader = 0;
    unsigned _fragShader = 0;
    int _uniforms[kCCUniform_MAX] = {-1, -1, -1, -1, -1, -1, -1, -1};
    struct {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesRandom = false;
    } _flags;
    // Last bytes sent per location; the entry keeps its own length so a later setting of another
    // length is compared and copied safely.
    std::unordered_map<int, std::vector<uint8_t>> _hashForUniforms;
};

// The start of a node's draw: the GL server state applied, then the node's program (held as a root
// object by the node) in use with its built-in uniforms set. Nothing for a null program.
void ccNodeDrawSetup(NSObject* program, int32_t glServerState);
