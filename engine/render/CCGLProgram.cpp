/*
 * Builds a GL program from vertex and fragment sources and feeds its uniforms through a cache of
 * the bytes last sent. The calls have an order: init compiles and attaches, addAttribute fixes
 * attribute slots, link joins the stages, and updateUniforms looks up the built-in locations,
 * which exist only after linking. For a draw, use() comes first, then setUniformsForBuiltins()
 * sends the matrices, time and random values the shader declares. Setters go through
 * updateUniformLocation, which drops unchanged values and flushes waiting sprite quads before a
 * change.
 */
#include "render/CCGLProgram.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "director/CCDirector.h"
#include "math/ccMatrixStack.h"
#include "platform/FileRead.h"
#include "platform/GL.h"
#include "platform/SystemLog.h"
#include "render/ccGLStateCache.h"
#include "render/ccQuadBatch.h"
#include "support/CCFileUtils.h"
#include "support/NSString.h"
#include "support/ccRandom.h"

namespace {
// Counts uniform uploads that got past the cache, summed over all programs and never reset;
// compare two readings to measure a stretch of drawing.
unsigned long s_uniformCalls = 0;

constexpr const char* kUniformHeader =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

// GLSL ES wants #extension lines before any declaration, so the ones a source starts with go ahead of
// the common header.
void splitLeadingExtensions(const char* source, std::string& extensions, std::string& body) {
    std::istringstream in(source);
    std::string line;
    bool inPrologue = true;
    while (std::getline(in, line)) {
        std::string trimmed = line;
        // On a blank line the search finds nothing and returns npos, so the whole copy is erased.
        // Only this copy is trimmed; the text passed on keeps its indentation.
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r"));
        if (inPrologue && trimmed.rfind("#extension", 0) == 0) {
            extensions += line + "\n";
            body += "\n";  // keeps the line numbers of the log
            continue;
        }
        // Blank lines and // comments do not end the prologue; the first line of anything else
        // does, a block comment included. An #extension after that point stays in the body where
        // it was written.
        if (!trimmed.empty() && trimmed.rfind("//", 0) != 0) inPrologue = false;
        body += line + "\n";
    }
}

// A shader source is a small text: one far larger is no shader of ours.
constexpr std::size_t kMaxShaderFileSize = 1u << 20;

// An empty path fails without touching the disk. The result is empty on failure, so callers must
// look at ok to tell that from an empty file.
std::string readTextFile(const std::string& path, bool& ok) {
    std::vector<uint8_t> bytes;
    ok = !path.empty() && platform::readFile(path, kMaxShaderFileSize, bytes) == platform::FileRead::Ok;
    return ok ? std::string(bytes.begin(), bytes.end()) : std::string();
}

NSString* infoLog(unsigned object, bool isProgram) {
    GLint length = 0;
    if (isProgram) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) return nullptr;
    // The extra zero byte keeps the text terminated whatever the driver writes within the given
    // length.
    std::vector<char> buf(static_cast<size_t>(length) + 1, '\0');
    if (isProgram) glGetProgramInfoLog(object, length, nullptr, buf.data());
    else glGetShaderInfoLog(object, length, nullptr, buf.data());
    return NSString::stringWithUTF8String(buf.data());
}

std::string logText(NSString* s) { return s ? s->UTF8String() : std::string("(no log)"); }
}  // namespace

unsigned long CCGLProgram::uniformCallCount() { return s_uniformCalls; }

CCGLProgram* CCGLProgram::programWithVertexShaderByteArray(const char* v, const char* f) {
    return obelCreate<CCGLProgram>([&](CCGLProgram* p) { return p->initWithVertexShaderByteArray(v, f); });
}

CCGLProgram* CCGLProgram::programWithVertexShaderFilename(const std::string& v, const std::string& f) {
    return obelCreate<CCGLProgram>([&](CCGLProgram* p) { return p->initWithVertexShaderFilename(v, f); });
}

CCGLProgram::CCGLProgram() = default;

CCGLProgram::~CCGLProgram() {
    // Nonzero only when link() was not reached, for instance after a failed compile; link()
    // deletes the shaders itself and clears both names.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    if (_program) ccDeleteProgram(_program);
}

bool CCGLProgram::initWithVertexShaderByteArray(const char* vShaderByteArray, const char* fShaderByteArray) {
    _program = glCreateProgram();
    _vertShader = _fragShader = 0;
    // A null source skips its stage without failing. When a compile fails, the shader name is
    // already stored in the member, so the destructor can delete it.
    if (vShaderByteArray && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray)) return false;
    if (fShaderByteArray && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray)) return false;
    if (_vertShader) glAttachShader(_program, _vertShader);
    if (_fragShader) glAttachShader(_program, _fragShader);
    // Cached bytes describe values sent to a particular GL program; kept for a new one, they would
    // suppress uploads it still needs.
    _hashForUniforms.clear();
    return true;
}

bool CCGLProgram::initWithVertexShaderFilename(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    auto resolve = [&](const std::string& name) {
        const std::string path = files->fullPathForFilenameIgnoringResolutions(name);
        // A name that leads to no regular file becomes an empty path, and init refuses only when
        // both are empty.
        return platform::isRegularFile(path) ? path : std::string();
    };
    const std::string vPath = resolve(vShaderFilename);
    const std::string fPath = resolve(fShaderFilename);
    if (vPath.empty() && fPath.empty()) return false;
    bool vOk = false, fOk = false;
    const std::string vSource = readTextFile(vPath, vOk);
    const std::string fSource = readTextFile(fPath, fOk);
    // The pointers reach into the two local strings, which outlive the call; compileShader copies
    // the text and keeps no pointer.
    return initWithVertexShaderByteArray(vOk ? vSource.c_str() : nullptr, fOk ? fSource.c_str() : nullptr);
}

std::string CCGLProgram::description() const {
    // Large enough for the worst case: 50 fixed characters, three numbers of up to 11 and the
    // terminator make 84.
    char buf[96];
    std::snprintf(buf, sizeof buf, " | Program = %i, VertexShader = %i, FragmentShader = %i>", static_cast<int>(_program),
                  static_cast<int>(_vertShader), static_cast<int>(_fragShader));
    return descriptionPrefix() + buf;
}

bool CCGLProgram::compileShader(unsigned* shader, unsigned type, const char* source) {
    if (!source) return false;
    std::string extensions, body;
    splitLeadingExtensions(source, extensions, body);
    const char* precision = type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n";
    // The order matters: extensions must precede declarations, and the precision line must precede
    // the header because GLSL ES fragment shaders have no default float precision. The body is a
    // string of its own, so its line count starts afresh and the header does not shift it.
    const GLchar* sources[] = {extensions.c_str(), precision, kUniformHeader, body.c_str()};
    *shader = glCreateShader(type);
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);
    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == 1) return true;
    platform::systemLogf("CCGLProgram: %s shader did not compile:\n%s",
                 type == GL_VERTEX_SHADER ? "vertex" : "fragment", logText(infoLog(*shader, false)).c_str());
    return false;
}

void CCGLProgram::addAttribute(const char* attributeName, unsigned index) {
    // GL applies the binding at the next link, so a call made after link() changes nothing until
    // the program is linked again.
    glBindAttribLocation(_program, index, attributeName);
}

bool CCGLProgram::link() {
    glLinkProgram(_program);
    // GL only marks an attached shader for deletion and frees it once the program lets go of it.
    // Clearing the names keeps the destructor from deleting them a second time.
    if (_vertShader) glDeleteShader(_vertShader);
    if (_fragShader) glDeleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    GLint status = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return true;
    platform::systemLogf("CCGLProgram: program %u did not link:\n%s", _program,
                 logText(programLog()).c_str());
    return false;
}

void CCGLProgram::updateUniforms() {
    // The names must stand in the order of the kCCUniform_ indices, since position i here fills
    // _uniforms[i].
    static const char* const names[kCCUniform_MAX] = {kCCUniformPMatrix_s,   kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s,
                                                      kCCUniformTime_s,      kCCUniformSinTime_s,  kCCUniformCosTime_s,
                                                      kCCUniformRandom01_s, kCCUniformSampler_s};
    // GL answers -1 for a uniform that the linked program does not use, and the flags below are
    // derived from that.
    for (int i = 0; i < kCCUniform_MAX; ++i) _uniforms[i] = glGetUniformLocation(_program, names[i]);
    _flags.usesMVP = _uniforms[kCCUniformMVPMatrix] != -1;
    // The separate matrices count only as a pair: a shader using just one of them gets neither
    // from setUniformsForBuiltins().
    _flags.usesMV = _uniforms[kCCUniformMVMatrix] != -1 && _uniforms[kCCUniformPMatrix] != -1;
    _flags.usesTime = _uniforms[kCCUniformTime] != -1 || _uniforms[kCCUniformSinTime] != -1 ||
                      _uniforms[kCCUniformCosTime] != -1;
    _flags.usesRandom = _uniforms[kCCUniformRandom01] != -1;
    // glUniform calls write to the program in use, so this one must be current before the sampler
    // is pointed at texture unit 0.
    use();
    setUniformLocation(_uniforms[kCCUniformSampler], 0);
}

void CCGLProgram::use() const { ccUseProgram(_program); }

// Gives a log only between init and link(): afterwards the shader name is 0, the length stays 0
// and the result is null.
NSString* CCGLProgram::vertexShaderLog() const { return infoLog(_vertShader, false); }
NSString* CCGLProgram::fragmentShaderLog() const { return infoLog(_fragShader, false); }
NSString* CCGLProgram::programLog() const { return infoLog(_program, true); }

bool CCGLProgram::updateUniformLocation(int location, const void* data, unsigned bytes) {
    if (location < 0 || !data) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        // The first value is a change too: until now the uniform held GL's initial zero, and quads
        // already waiting must be drawn with that.
        if (ccQuadBatchUsesProgram(this)) ccQuadBatchFlush();
        _hashForUniforms.emplace(location, std::vector<uint8_t>(p, p + bytes));
        return true;
    }
    std::vector<uint8_t>& cached = it->second;
    // The comparison covers size and bits, not numeric value: 0.0f after -0.0f is sent again, and
    // so is one vector after an array of two.
    if (cached.size() == bytes && std::memcmp(cached.data(), p, bytes) == 0) return false;
    // Sprite quads of this program still waiting for their draw call are drawn with the old value.
    if (ccQuadBatchUsesProgram(this)) ccQuadBatchFlush();
    cached.assign(p, p + bytes);
    return true;
}

int CCGLProgram::uniformLocationForName(const char* name) const {
    // Asks GL on each call, so code that draws often should look a location up once after linking
    // and keep it.
    return name ? glGetUniformLocation(_program, name) : -1;
}

// This program must be in use before any setter runs. The cache records the value as sent either
// way, so with another program current the value would land there and later equal calls here would
// be skipped.
void CCGLProgram::setUniformLocation(int location, int i1) {
    if (updateUniformLocation(location, &i1, sizeof i1)) {
        ++s_uniformCalls;
        glUniform1i(location, i1);
    }
}
void CCGLProgram::setUniformLocation(int location, float f1) {
    if (updateUniformLocation(location, &f1, sizeof f1)) {
        ++s_uniformCalls;
        glUniform1f(location, f1);
    }
}
void CCGLProgram::setUniformLocation(int location, float f1, float f2) {
    // Gathered into one array so that the components are compared and cached as a single value.
    const float v[2] = {f1, f2};
    if (updateUniformLocation(location, v, sizeof v)) {
        ++s_uniformCalls;
        glUniform2f(location, f1, f2);
    }
}
void CCGLProgram::setUniformLocation(int location, float f1, float f2, float f3) {
    const float v[3] = {f1, f2, f3};
    if (updateUniformLocation(location, v, sizeof v)) {
        ++s_uniformCalls;
        glUniform3f(location, f1, f2, f3);
    }
}
void CCGLProgram::setUniformLocation(int location, float f1, float f2, float f3, float f4) {
    const float v[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, v, sizeof v)) {
        ++s_uniformCalls;
        glUniform4f(location, f1, f2, f3, f4);
    }
}
// The count is in vectors, not floats: 3 here covers six floats, or 24 bytes.
void CCGLProgram::setUniformLocationWith2fv(int location, const float* floats, unsigned count) {
    if (updateUniformLocation(location, floats, sizeof(float) * 2 * count)) {
        ++s_uniformCalls;
        glUniform2fv(location, static_cast<GLsizei>(count), floats);
    }
}
void CCGLProgram::setUniformLocationWith3fv(int location, const float* floats, unsigned count) {
    if (updateUniformLocation(location, floats, sizeof(float) * 3 * count)) {
        ++s_uniformCalls;
        glUniform3fv(location, static_cast<GLsizei>(count), floats);
    }
}
void CCGLProgram::setUniformLocationWith4fv(int location, const float* floats, unsigned count) {
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * count)) {
        ++s_uniformCalls;
        glUniform4fv(location, static_cast<GLsizei>(count), floats);
    }
}
// Each matrix is 16 floats, 64 bytes. They must already be in column-major order, as GL is told
// not to transpose.
void CCGLProgram::setUniformLocationWithMatrix4fv(int location, const float* matrixArray, unsigned count) {
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * count)) {
        ++s_uniformCalls;
        glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrixArray);
    }
}

void CCGLProgram::setUniformsForBuiltins() {
    kmMat4 p, mv;
    ccMatrixGet(CC_GL_PROJECTION, &p);
    ccMatrixGet(CC_GL_MODELVIEW, &mv);
    // Each group is computed only if the shader uses it, which spares the multiplication and
    // trigonometry otherwise. The flags come from updateUniforms(), so that must have run after
    // linking.
    if (_flags.usesMVP) {
        kmMat4 mvp;
        mat4Multiply(&mvp, &p, &mv);
        setUniformLocationWithMatrix4fv(_uniforms[kCCUniformMVPMatrix], mvp.mat, 1);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_uniforms[kCCUniformPMatrix], p.mat, 1);
        setUniformLocationWithMatrix4fv(_uniforms[kCCUniformMVMatrix], mv.mat, 1);
    }
    if (_flags.usesTime) {
        CCDirector* director = CCDirector::sharedDirector();
        // Time is frames times the interval, not a clock reading: 120 frames at 1/60 s give t = 2
        // and CC_Time (0.2, 2, 4, 8). The product is taken in double and narrowed last, to lose
        // less precision at high frame counts.
        const float t = static_cast<float>(static_cast<double>(director->totalFrames()) * director->animationInterval());
        setUniformLocation(_uniforms[kCCUniformTime], t / 10.0f, t, t * 2, t * 4);
        setUniformLocation(_uniforms[kCCUniformSinTime], std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f),
                           std::sin(t));
        setUniformLocation(_uniforms[kCCUniformCosTime], std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f),
                           std::cos(t));
    }
    if (_flags.usesRandom) {
        // The divisor is 2 to the 31st, so a draw of 1073741824 becomes 0.5.
        const float scale = 1.0f / 2147483648.0f;
        // Drawn one by one (a call's arguments have no order), w first as the engine always has.
        const float w = static_cast<float>(ccRandom()) * scale, z = static_cast<float>(ccRandom()) * scale;
        const float y = static_cast<float>(ccRandom()) * scale, x = static_cast<float>(ccRandom()) * scale;
        setUniformLocation(_uniforms[kCCUniformRandom01], x, y, z, w);
    }
}

// Common preparation before a node's own GL calls. The server state is applied even without a
// program; with one, use() precedes the uniforms because they go to the current program.
void ccNodeDrawSetup(NSObject* program, int32_t glServerState) {
    ccApplyServerState(static_cast<unsigned>(glServerState));
    if (auto* p = static_cast<CCGLProgram*>(program)) {
        p->use();
        p->setUniformsForBuiltins();
    }
}
