/*
 * Checks the GL program class, the shared cache of built-in programs and the GL state cache
 * against a real headless context. Programs go through a fixed path: build from sources or files,
 * bind attributes, link, look up uniforms, then use and set values. Many tests pair a call counter
 * with a query of GL itself, so they show both that repeated work is skipped and that the state GL
 * holds is right. The counters run on across calls, which is why differences are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ShaderTestSupport.h"
#include "math/ccMatrixStack.h"
#include "platform/GL.h"
#include "platform/GLContext.h"
#include "render/CCGLProgram.h"
#include "render/CCShaderCache.h"
#include "render/ccGLStateCache.h"
#include "support/NSString.h"
#include "support/ccRandom.h"

namespace {

// Constructing env sets up the director's view and GL context before SetUp runs, and member
// destruction removes them only after TearDown, so test bodies can call GL directly.
class GLProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(env.view, nullptr); }
    HeadlessDirectorView env;
};

// The eight keys the cache is expected to hold; a program added to the cache needs an entry here
// and a new count in the tests.
const char* const kAllKeys[] = {kCCShader_PositionTextureColor, kCCShader_PositionTextureColorAlphaTest,
                                kCCShader_PositionColor,        kCCShader_PositionTexture,
                                kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
                                kCCShader_Position_uColor,      kCCShader_PositionLengthTexureColor};

// A program of the vertex shader `vs` and a plain white fragment shader, linked with its uniforms looked up;
// nullptr when it does not build.
CCGLProgram* linkedWithPlainFragment(const char* vs) {
    CCGLProgram* p = CCGLProgram::programWithVertexShaderByteArray(vs, "void main() { gl_FragColor = vec4(1.0); }");
    if (!p) return nullptr;
    // GL applies attribute bindings at link time, so this has to come before link(), and the
    // uniform lookup has to come after it.
    p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    if (!p->link()) return nullptr;
    p->updateUniforms();
    return p;
}

TEST_F(GLProgramTest, AllEightBuiltInProgramsCompileAndLink) {
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    EXPECT_EQ(cache->count(), 8u);
    for (const char* key : kAllKeys) {
        SCOPED_TRACE(key);
        CCGLProgram* p = cache->programForKey(key);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->program(), 0u);
        // Starts at 0 so that a failed query can't pass for a linked program.
        GLint linked = 0;
        glGetProgramiv(p->program(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        EXPECT_TRUE(p->usesMVP());
        // After a successful link both shader handles read 0 in the description; only the program
        // object remains in use.
        EXPECT_NE(p->description().find("VertexShader = 0, FragmentShader = 0>"), std::string::npos);
        // Attributes sit at their fixed indices.
        EXPECT_EQ(glGetAttribLocation(p->program(), "a_position"), 0);
    }
    EXPECT_EQ(glGetAttribLocation(cache->programForKey(kCCShader_PositionTextureColor)->program(), "a_color"), 1);
    EXPECT_EQ(glGetAttribLocation(cache->programForKey(kCCShader_PositionTextureColor)->program(), "a_texCoord"), 2);
    // This program spells the attribute with a lower-case c. GLSL names are case sensitive, so the
    // spelling used above would give -1 here.
    EXPECT_EQ(glGetAttribLocation(cache->programForKey(kCCShader_PositionLengthTexureColor)->program(), "a_texcoord"), 2);
    EXPECT_EQ(cache->programForKey("NoSuchProgram"), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLProgramTest, PurgeRebuildsEveryProgram) {
    CCGLProgram* before = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    before->retain();  // a node still drawing with it keeps it alive
    CCShaderCache::purgeSharedShaderCache();
    // Only the reference taken above is left, so the purge gave up the cache's own.
    EXPECT_EQ(before->retainCount(), 1u);
    // Asking for the shared cache after a purge builds a new one with all its programs.
    CCShaderCache* again = CCShaderCache::sharedShaderCache();
    EXPECT_EQ(again->count(), 8u);
    EXPECT_NE(again->programForKey(kCCShader_PositionColor), nullptr);
    before->release();
}

TEST_F(GLProgramTest, FlagsFollowTheUniformsTheSourcesUse) {
    // CC_SinTime is used without a declaration, so the source compiles only because the program
    // class supplies one. This uniform alone is enough to set the time flag.
    const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position * CC_SinTime.x; }";
    const char* fs = "void main() { gl_FragColor = vec4(1.0); }";
    CCGLProgram* p = CCGLProgram::programWithVertexShaderByteArray(vs, fs);
    ASSERT_NE(p, nullptr);
    p->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    ASSERT_TRUE(p->link());
    p->updateUniforms();
    EXPECT_TRUE(p->usesTime());
    EXPECT_FALSE(p->usesMV());
    EXPECT_FALSE(p->usesMVP());
    EXPECT_FALSE(p->usesRandom());

    const char* vsMV = "attribute vec4 a_position; void main() { gl_Position = CC_MVMatrix * a_position; }";
    CCGLProgram* onlyMV = CCGLProgram::programWithVertexShaderByteArray(vsMV, fs);
    ASSERT_NE(onlyMV, nullptr);
    // No attribute is bound first, so the linker picks the index; that does no harm as nothing is
    // drawn with this program.
    ASSERT_TRUE(onlyMV->link());
    onlyMV->updateUniforms();
    EXPECT_FALSE(onlyMV->usesMV());  // needs both CC_PMatrix and CC_MVMatrix
}

TEST_F(GLProgramTest, UniformCacheSkipsRepeatedValues) {
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
    p->use();
    const int loc = p->uniformLocationForName(kCCUniformAlphaTestValue);
    ASSERT_GE(loc, 0);
    const unsigned long start = CCGLProgram::uniformCallCount();
    p->setUniformLocation(loc, 0.5f);
    p->setUniformLocation(loc, 0.5f);
    // The first 0.5 reaches GL and the second is answered from the cache: one call.
    EXPECT_EQ(CCGLProgram::uniformCallCount() - start, 1u);
    p->setUniformLocation(loc, 0.25f);
    p->setUniformLocation(loc, 0.5f);  // back to the first value: GL again
    // One call so far, plus one for 0.25 and one for 0.5 again, makes 3. The cache remembers just
    // the last value of a location, not its earlier ones.
    EXPECT_EQ(CCGLProgram::uniformCallCount() - start, 3u);
    GLfloat value = 0;
    glGetUniformfv(p->program(), loc, &value);
    EXPECT_EQ(value, 0.5f);

    const size_t entries = p->cachedUniformCount();
    // GL gives -1 for a uniform it doesn't know. Such a location must neither reach GL nor leave
    // an entry in the cache.
    p->setUniformLocation(-1, 1.0f);
    EXPECT_EQ(CCGLProgram::uniformCallCount() - start, 3u);
    EXPECT_EQ(p->cachedUniformCount(), entries);
}

// updateUniformLocation answers true when the value differs from the stored one and so has to be
// sent, and false when it can be skipped.
TEST_F(GLProgramTest, UniformCacheCopesWithALongerValueAtTheSameLocation) {
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    p->use();
    const int loc = p->uniformLocationForName("u_color");
    ASSERT_GE(loc, 0);
    // A 4-byte value first, then 16 bytes at the same location: compared and stored in full.
    EXPECT_TRUE(p->updateUniformLocation(loc, "abcd", 4));
    const float color[4] = {1, 0.5f, 0.25f, 1};
    EXPECT_TRUE(p->updateUniformLocation(loc, color, sizeof color));
    EXPECT_FALSE(p->updateUniformLocation(loc, color, sizeof color));
    // Differs from color in its last float alone, so the comparison has to cover all 16 bytes; one
    // that stopped at the earlier length of 4 would see no change.
    const float other[4] = {1, 0.5f, 0.25f, 0};
    EXPECT_TRUE(p->updateUniformLocation(loc, other, sizeof other));
}

TEST_F(GLProgramTest, BuiltinsCostNoGLCallWhileTheMatricesStayTheSame) {
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    p->use();
    // Fills the uniform cache, so the counting below starts from values already sent.
    p->setUniformsForBuiltins();
    const unsigned long start = CCGLProgram::uniformCallCount();
    p->setUniformsForBuiltins();
    EXPECT_EQ(CCGLProgram::uniformCallCount(), start);
    ccMatrixSelectMode(CC_GL_MODELVIEW);
    // Works on a pushed copy of the shared modelview matrix, so the pop at the end restores it for
    // other code.
    ccMatrixPush();
    ccMatrixTranslateTop(5, 0, 0);
    p->setUniformsForBuiltins();
    EXPECT_EQ(CCGLProgram::uniformCallCount(), start + 1);  // only the MVP changed
    ccMatrixPop();
}

// Shader time comes from the frame count and the interval: 120 frames of 1/60 s make t = 2 s,
// whatever the real clock says.
TEST_F(GLProgramTest, TimeUniformsFollowTheDirectorsFrames) {
    CCDirector* d = CCDirector::sharedDirector();
    d->setAnimationInterval(1.0 / 60);
    d->setView(nullptr);  // frames without drawing
    while (d->totalFrames() < 120) d->drawScene();
    // All three uniforms feed the position, since a linker may drop an unused one and leave it
    // without a location.
    const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position + CC_Time + CC_SinTime + CC_CosTime; }";
    CCGLProgram* p = linkedWithPlainFragment(vs);
    ASSERT_NE(p, nullptr);
    p->use();
    p->setUniformsForBuiltins();
    GLfloat time[4], sinTime[4];
    glGetUniformfv(p->program(), p->uniformSlot(kCCUniformTime), time);
    glGetUniformfv(p->program(), p->uniformSlot(kCCUniformSinTime), sinTime);
    // The components are t/10, t, 2t and 4t: with t = 2 that gives 0.2, 2, 4 and 8.
    EXPECT_FLOAT_EQ(time[0], 0.2f);
    EXPECT_FLOAT_EQ(time[1], 2.0f);
    EXPECT_FLOAT_EQ(time[2], 4.0f);
    EXPECT_FLOAT_EQ(time[3], 8.0f);
    // The sine's last component uses t itself, its first t/8 = 0.25.
    EXPECT_FLOAT_EQ(sinTime[3], std::sin(2.0f));
    EXPECT_FLOAT_EQ(sinTime[0], std::sin(0.25f));
}

// The four random numbers are drawn one by one, w first: a call's arguments have no order of their own, so
// drawing them inside one call gave each compiler its own order (and its own pictures).
TEST_F(GLProgramTest, TheRandomUniformDrawsItsNumbersInAFixedOrder) {
    const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position + CC_Random01; }";
    CCGLProgram* p = linkedWithPlainFragment(vs);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->usesRandom());
    p->use();
    long next = 0;
    ccSetRandomSource([&next] { return ++next << 27; });  // 1/16, 2/16, 3/16, 4/16 of the range
    p->setUniformsForBuiltins();
    // The source refers to the local next, so it must be reset before this test returns. No ASSERT
    // stands between setting and resetting it, as a failing one would return early.
    ccResetRandomSource();
    GLfloat random[4];
    glGetUniformfv(p->program(), p->uniformSlot(kCCUniformRandom01), random);
    EXPECT_EQ(next, 4);
    // The first draw, 1/16, lands in w and the last, 4/16, in x.
    EXPECT_FLOAT_EQ(random[0], 4 / 16.0f);
    EXPECT_FLOAT_EQ(random[1], 3 / 16.0f);
    EXPECT_FLOAT_EQ(random[2], 2 / 16.0f);
    EXPECT_FLOAT_EQ(random[3], 1 / 16.0f);
}

// Each stage compiles by itself, so the program object is created and the mismatch shows only at
// link().
TEST_F(GLProgramTest, LinkFailureIsReportedWithItsLog) {
    // The fragment stage reads a varying that the vertex stage never declares.
    const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* fs = "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
    CCGLProgram* p = CCGLProgram::programWithVertexShaderByteArray(vs, fs);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->link());
    EXPECT_NE(p->programLog(), nullptr);
    // The shader handle is given up after a failed link too, while the log stays readable.
    EXPECT_EQ(p->vertShader(), 0u);
}

// Adds a scratch directory for shader sources to the GL fixture. The process id in its name keeps
// test processes running at the same time apart, and TearDown removes it with everything in it.
class ShaderFiles : public GLProgramTest {
protected:
    void SetUp() override {
        GLProgramTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("obel_shaders_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const char* name, const char* text) {
        auto path = dir / name;
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the path is handed to a loader.
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path dir;
};

// Compile errors appear at creation as a null program, unlike link errors, which appear at link().
// The same vertex file is then paired with a good fragment file, which shows that the bad fragment
// alone caused the null.
TEST_F(ShaderFiles, AShaderFileThatDoesNotCompileAnswersNil) {
    const std::string vs = write("good.vsh", "attribute vec4 a_position; void main() { gl_Position = CC_MVPMatrix * a_position; }");
    const std::string bad = write("bad.fsh", "void main() { gl_FragColor = undefined_thing; }");
    EXPECT_EQ(CCGLProgram::programWithVertexShaderFilename(vs, bad), nullptr);
    const std::string fs = write("good.fsh", "void main() { gl_FragColor = vec4(1.0); }");
    CCGLProgram* p = CCGLProgram::programWithVertexShaderFilename(vs, fs);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->link());
    // Missing files give the same null answer as files that don't compile.
    EXPECT_EQ(CCGLProgram::programWithVertexShaderFilename((dir / "none.vsh").string(), (dir / "none.fsh").string()),
              nullptr);
}

TEST_F(GLProgramTest, VertexAttributeSwitchesCallGLOnlyOnChange) {
    ccResetGLState();
    // The reset covers the remembered state; switching the arrays off in GL as well makes both
    // sides start from "all off", which the counts below rely on.
    for (int i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
    auto enabled = [](int i) {
        GLint on = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on != 0;
    };
    const unsigned long start = ccGLStateCounters().enableDisableAttrib;
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    // Three arrays go on in the first call and the repeated call adds nothing.
    EXPECT_EQ(ccGLStateCounters().enableDisableAttrib - start, 3u);
    EXPECT_TRUE(enabled(0) && enabled(1) && enabled(2));
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    // Dropping to positions switches colour and texture coordinates off: 3 + 2 = 5.
    EXPECT_EQ(ccGLStateCounters().enableDisableAttrib - start, 5u);
    EXPECT_TRUE(enabled(0));
    EXPECT_FALSE(enabled(1));
    EXPECT_FALSE(enabled(2));

    // The switches describe vertex array object 0: a bound one is unbound first.
    GLuint vao = 0;
    glGenVertexArraysOES(1, &vao);
    ccBindVertexArray(vao);
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    // Starts at -1 because 0 is the expected answer, so a failed query can't pass.
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);
    glDeleteVertexArraysOES(1, &vao);
}

// The switches remembered for one context say nothing about another: a context made later (which starts
// with every array off) gets its arrays switched on, and going back to the first context sets them again.
TEST_F(GLProgramTest, VertexAttributeSwitchesBelongToTheirContext) {
    auto enabled = [](int i) {
        GLint on = 0;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
        return on != 0;
    };
    platform::GLContext* first = platform::GLContext::current();
    ASSERT_NE(first, nullptr);
    ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
    ASSERT_TRUE(enabled(0) && enabled(1) && enabled(2));
    {
        platform::GLContextOptions o;
        o.width = o.height = 4;
        o.headless = true;
        auto second = platform::GLContext::create(o);
        ASSERT_TRUE(second);
        ASSERT_TRUE(second->makeCurrent());
        EXPECT_NE(second->serial(), first->serial());
        EXPECT_FALSE(enabled(1));
        // The same flags as the last call in the first context. A cache that ignored the context
        // would see no change, skip GL and leave these arrays off.
        ccEnableVertexAttributes(kCCVertexAttribFlag_PosColorTex);
        EXPECT_TRUE(enabled(0) && enabled(1) && enabled(2));
        // Leaves the remembered state at positions only, the same set that is asked for after the
        // return to the first context. State carried over from here would then wrongly skip
        // switching arrays 1 and 2 off there.
        ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    }
    ASSERT_TRUE(first->makeCurrent());
    // The cache last saw the second context with only positions on; the first still has all three on.
    ccEnableVertexAttributes(kCCVertexAttribFlag_Position);
    EXPECT_TRUE(enabled(0));
    EXPECT_FALSE(enabled(1));
    EXPECT_FALSE(enabled(2));
}

// With ONE and ZERO the result is source * 1 + destination * 0, the plain source colour, so
// blending can be off without changing the picture. The last step checks that another pair of
// factors switches it on again.
TEST_F(GLProgramTest, BlendFuncOneZeroSwitchesBlendingOff) {
    ccApplyBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    ccApplyBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    ccApplyBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(GLProgramTest, TextureBindingAndDeletion) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // Makes unit 1 active on purpose, so the bind has to select unit 0 itself before it can pass.
    glActiveTexture(GL_TEXTURE1);
    ccBindTextureUnit0(tex);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(bound), tex);
    ccDeleteTexture(tex);
    // glIsTexture is also false for a name that was never bound, so this means something only
    // because the bind above was confirmed.
    EXPECT_FALSE(glIsTexture(tex));
}

}  // namespace
