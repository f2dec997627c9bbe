/*
 * Checks a texture atlas in two ways: as an array of quads edited by index, and as geometry drawn
 * through GL. For the array tests, quads are tagged with letters, so an atlas reads back as a
 * string and a table row can give the contents before and after one operation. The drawing tests
 * put flat coloured squares on a black 64 × 64 surface, then compare pixels, the global draw call
 * count and the atlas's upload count. The fixture makes the GL context before the texture, and the
 * texture before an atlas.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TextureTestSupport.h"
#include "platform/RasterImage.h"
#include "render/CCTextureAtlas.h"
#include "support/ccGlobals.h"

using namespace textest;

namespace {

// A quad tagged by a letter in its first vertex's x.
ccV3F_C4B_T2F_Quad tagged(char c) {
    // The empty braces zero the whole quad, so an unset position, colour or texture coordinate is
    // 0 and not stack rubbish.
    ccV3F_C4B_T2F_Quad q{};
    // A float holds a small character code exactly: 'A' goes in as 65.0 and casts back to 'A' in
    // letters().
    q.tl.vertices.x = static_cast<float>(c);
    return q;
}

// Holds what the tests share: a current GL context, one texture and the pool. gtest builds a new
// fixture for each test, so no atlas or texture carries over from one to the next.
class TextureAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first, as creating the texture below issues GL calls and these need a current
        // context.
        gl = headlessGL(64, 64);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use gl and
        // texture without checking them again.
        ASSERT_TRUE(gl);
        // 4 × 4 pixels of 4 bytes make the 64 bytes. All are 255, opaque white, so a quad samples
        // the same colour whatever its texture coordinates are.
        auto img = platform::RasterImage::fromRGBA(4, 4, std::vector<uint8_t>(64, 255));
        texture = obelCreate<CCTexture2D>([&](CCTexture2D* t) { return t->initWithCGImage(img.get(), 0); });
        ASSERT_NE(texture, nullptr);
    }
    // Runs while the gl member still holds the context. Pointers to pooled objects must not be
    // used after it.
    void TearDown() override { pool.drain(); }
    // Keep letters no longer than capacity: an update at or past the capacity is ignored, so the
    // extra letters would be dropped without an error.
    CCTextureAtlas* atlasWith(const std::string& letters, unsigned capacity = 8) {
        CCTextureAtlas* a = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
        for (size_t i = 0; i < letters.size(); ++i) {
            // Writing at index i raises the total to i + 1 when it was lower, so "ABC" leaves
            // three used quads with no separate call to set the count.
            auto q = tagged(letters[i]);
            a->updateQuad(&q, static_cast<unsigned>(i));
        }
        return a;
    }
    // Reads only the used quads, so slots between the total and the capacity stay out of the
    // string. A used but empty quad adds a '\0', which counts in the comparison. Going through
    // quads() marks the atlas dirty, so calling this between draws would change the upload counts.
    static std::string letters(CCTextureAtlas* a) {
        std::string s;
        for (unsigned i = 0; i < a->totalQuads(); ++i) s += static_cast<char>(a->quads()[i].tl.vertices.x);
        return s;
    }

    // The 64 × 64 surface bound and cleared to black.
    void clearToBlack() {
        // glClear acts on whichever framebuffer is bound, so the binding comes first. Black
        // matters to the tests: a pixel whose red, green and blue are 0 was not drawn on.
        gl->bindDefaultFramebuffer();
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The RGBA pixel of a 64 × 64 read-back (top row first) at x and y counted from the bottom.
    static const uint8_t* pixelAt(const std::vector<uint8_t>& px, int x, int yFromBottom) {
        // Flips the row, as y = 0 is the last row of the read-back. For (8, 8) the row is 55,
        // giving byte (55 × 64 + 8) × 4 = 14112. Both coordinates must be within 0 to 63, and the
        // pointer is good only as long as px is.
        return &px[(size_t(63 - yFromBottom) * 64 + x) * 4];
    }
    // A square of one colour, `side` points wide, its lower left corner at (x, y).
    static ccV3F_C4B_T2F_Quad colouredSquare(float x, float y, float side, ccColor4B c) {
        ccV3F_C4B_T2F_Quad q{};
        q.bl.vertices = {x, y, 0};
        q.br.vertices = {x + side, y, 0};
        q.tl.vertices = {x, y + side, 0};
        q.tr.vertices = {x + side, y + side, 0};
        // With one colour at all four corners, interpolation gives the same value across the
        // square, so pixels can be compared exactly.
        q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = c;
        return q;
    }
    // An atlas of 8 quads holding the letters of `start`; after `op` it holds `expected`.
    struct QuadCase {
        // Printed when the case fails; it is the only thing that tells which row of a table went
        // wrong.
        const char* what;
        std::string start;
        // The tables' lambdas may capture local quads by reference, so a case must run before
        // those locals go out of scope.
        std::function<void(CCTextureAtlas*)> op;
        // May contain '\0' for empty quads. Such strings need an explicit length or an appended
        // character, because a plain literal converts only up to its first '\0'.
        std::string expected;
    };
    void expectQuadCases(const std::vector<QuadCase>& cases) {
        for (const QuadCase& c : cases) {
            // A new atlas for each case, with the default capacity of 8, keeps one operation from
            // affecting the next.
            CCTextureAtlas* a = atlasWith(c.start);
            c.op(a);
            EXPECT_EQ(letters(a), c.expected) << c.what;
        }
    }

    // Declared before the pool, so it is destroyed after it and the context outlasts whatever the
    // pool lets go.
    std::unique_ptr<platform::GLContext> gl;
    CCTexture2D* texture = nullptr;
    AutoreleasePool pool;
};

}  // namespace

TEST_F(TextureAtlasTest, IndexTableOfANewAtlas) {
    CCTextureAtlas* a = CCTextureAtlas::textureAtlasWithTexture(texture, 3);
    ASSERT_NE(a, nullptr);
    // Quad i uses vertices 4i to 4i + 3 as two triangles that share an edge: offsets 0, 1, 2 and
    // 3, 2, 1. For quad 2 this gives 8, 9, 10 and 11, 10, 9.
    const uint16_t expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(a->indices()[i], expected[i]) << i;
    EXPECT_EQ(a->capacity(), 3u);
    EXPECT_EQ(a->totalQuads(), 0u);
    EXPECT_EQ(a->texture(), texture);
    // A new atlas starts dirty although it has no quads yet.
    EXPECT_TRUE(a->isDirty());
    char expect[80];
    std::snprintf(expect, sizeof expect, "<CCTextureAtlas = %p | totalQuads =  0>", static_cast<void*>(a));
    EXPECT_EQ(a->description(), expect);
}

TEST_F(TextureAtlasTest, QuadTables) {
    const ccV3F_C4B_T2F_Quad xy[2] = {tagged('x'), tagged('y')};
    const auto z = tagged('z');
    // The three-argument move takes the start, the length and the index the run begins at
    // afterwards: (1, 2, 3) lifts BC out of ABCDEF, leaving ADEF, and puts it back at 3 for
    // ADEBCF. The two-argument form copies the tail and keeps the total: (2, 3) on ABCD writes C
    // to slot 3 and D to slot 4, which is past the total, so ABCC is read.
    const std::vector<QuadCase> cases = {
        {"insertQuads 2 at 2", "ABCDE", [&](CCTextureAtlas* a) { a->insertQuads(xy, 2, 2); }, "ABxyCDE"},
        {"insertQuad at 0", "ABC", [&](CCTextureAtlas* a) { a->insertQuad(&z, 0); }, "zABC"},
        {"insertQuad at end", "ABC", [&](CCTextureAtlas* a) { a->insertQuad(&z, 3); }, "ABCz"},
        {"move [D] to 1", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(3, 1, 1); }, "ADBCEF"},
        {"move [B] to 3", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 1, 3); }, "ACDBEF"},
        {"move [BC] to 3", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 3); }, "ADEBCF"},
        {"move to itself", "ABC", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 1, 1); }, "ABC"},
        {"insertQuadFromIndex 3 → 1", "ABCD", [](CCTextureAtlas* a) { a->insertQuadFromIndex(3, 1); }, "ADBC"},
        {"insertQuadFromIndex 0 → 2", "ABCD", [](CCTextureAtlas* a) { a->insertQuadFromIndex(0, 2); }, "BCAD"},
        {"removeQuadsAtIndex 1, 2", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "ADE"},
        {"removeQuadAtIndex 0", "ABC", [](CCTextureAtlas* a) { a->removeQuadAtIndex(0); }, "BC"},
        {"removeAllQuads", "ABC", [](CCTextureAtlas* a) { a->removeAllQuads(); }, ""},
        {"updateQuad 5 on empty", "", [&](CCTextureAtlas* a) { a->updateQuad(&z, 5); }, std::string(5, '\0') + "z"},
        {"increaseTotalQuadsWith", "AB", [](CCTextureAtlas* a) { a->increaseTotalQuadsWith(2); }, std::string("AB") + '\0' + '\0'},
        {"moveQuadsFromIndex:to:", "ABCD", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(2, 3); }, "ABCC"},
        {"fillWithEmptyQuads", "ABCD", [](CCTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(1, 2); }, std::string("A") + '\0' + '\0' + "D"},
        // Indices beyond the used range or the capacity change nothing.
        {"insert into a full atlas", "ABCDEFGH", [&](CCTextureAtlas* a) { a->insertQuad(&z, 2); }, "ABCDEFGH"},
        {"update past the capacity", "AB", [&](CCTextureAtlas* a) { a->updateQuad(&z, 8); }, "AB"},
        {"remove past the end", "AB", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(1, 5); }, "AB"},
        {"move past the end", "ABC", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(2, 2, 0); }, "ABC"},
    };
    expectQuadCases(cases);
}

// Every range check at its edge: the run or index that ends exactly at the end of the used range (or at the
// capacity) is taken, one more is refused and changes nothing. The atlases hold 8 quads.
TEST_F(TextureAtlasTest, RangesAtTheirLastQuad) {
    const ccV3F_C4B_T2F_Quad xy[2] = {tagged('x'), tagged('y')};
    const auto z = tagged('z');
    const std::string nul(1, '\0');
    // Limits differ by operation: removals and moves within the atlas are held to the total, while
    // updates and tail shifts are held to the capacity. Inserts must meet both, with an index no
    // higher than the total and a result within the capacity. Growing the total is cut off instead
    // of refused: 2 + 7 stops at 8.
    const std::vector<QuadCase> cases = {
        {"remove the run up to the last quad", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(3, 2); }, "ABC"},
        {"remove a run one past the last quad", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(3, 3); }, "ABCDE"},
        {"remove every quad as one run", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(0, 5); }, ""},
        {"remove the last quad", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadAtIndex(4); }, "ABCD"},
        {"remove one past the last quad", "ABCDE", [](CCTextureAtlas* a) { a->removeQuadAtIndex(5); }, "ABCDE"},
        {"insert into the last free slot", "ABCDEFG", [&](CCTextureAtlas* a) { a->insertQuad(&z, 3); }, "ABCzDEFG"},
        {"insert one past the end", "ABC", [&](CCTextureAtlas* a) { a->insertQuad(&z, 4); }, "ABC"},
        {"insert a run filling the capacity", "ABCDEF", [&](CCTextureAtlas* a) { a->insertQuads(xy, 6, 2); }, "ABCDEFxy"},
        {"insert a run one past the capacity", "ABCDEFG", [&](CCTextureAtlas* a) { a->insertQuads(xy, 0, 2); }, "ABCDEFG"},
        {"insert a run one past the end", "ABC", [&](CCTextureAtlas* a) { a->insertQuads(xy, 4, 2); }, "ABC"},
        {"update the last slot", "AB", [&](CCTextureAtlas* a) { a->updateQuad(&z, 7); }, "AB" + std::string(5, '\0') + "z"},
        {"move a run that ends at the last quad", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(4, 2, 0); }, "EFABCD"},
        {"move a run to end at the last quad", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 4); }, "CDEFAB"},
        {"move a run to end one past the last quad", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 5); }, "ABCDEF"},
        {"move the last quad to the front", "ABCD", [](CCTextureAtlas* a) { a->insertQuadFromIndex(3, 0); }, "DABC"},
        {"move the front quad to the last place", "ABCD", [](CCTextureAtlas* a) { a->insertQuadFromIndex(0, 3); }, "BCDA"},
        {"move to one past the last quad", "ABCD", [](CCTextureAtlas* a) { a->insertQuadFromIndex(0, 4); }, "ABCD"},
        {"move from one past the last quad", "ABCD", [](CCTextureAtlas* a) { a->insertQuadFromIndex(4, 0); }, "ABCD"},
        {"grow the total to the capacity", "AB", [](CCTextureAtlas* a) { a->increaseTotalQuadsWith(6); }, "AB" + std::string(6, '\0')},
        {"grow the total past the capacity", "AB", [](CCTextureAtlas* a) { a->increaseTotalQuadsWith(7); }, "AB" + std::string(6, '\0')},
        {"empty quads up to the capacity", "ABCDEFGH", [](CCTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(6, 2); }, "ABCDEF" + nul + nul},
        {"empty quads past the capacity", "ABCDEFGH", [](CCTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(6, 3); }, "ABCDEFGH"},
        {"shift the tail to end at the capacity", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(4, 6); }, "ABCDEF"},
        {"shift the tail past the capacity", "ABCDEF", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(4, 7); }, "ABCDEF"},
    };
    expectQuadCases(cases);
    // The tail shifted to end exactly at the capacity lands there (beyond the used range, so seen in the array).
    CCTextureAtlas* a = atlasWith("ABCDEF");
    // The table row for this shift expects ABCDEF, which it would also read if nothing had moved,
    // since the total stays 6. Only slots 6 and 7 show the copy.
    a->moveQuadsFromIndex(4, 6);
    EXPECT_EQ(static_cast<char>(a->quads()[6].tl.vertices.x), 'E');
    EXPECT_EQ(static_cast<char>(a->quads()[7].tl.vertices.x), 'F');
}

// Growing past the capacity: after a resize the new slots take quads, the ones before keep theirs, and a draw
// uploads and draws every quad, the new ones included.
TEST_F(TextureAtlasTest, GrownAtlasTakesAndDrawsQuadsPastItsOldCapacity) {
    TestProgram program(64, 64, true);
    clearToBlack();
    CCTextureAtlas* a = CCTextureAtlas::textureAtlasWithTexture(texture, 2);
    // The squares cover x from 0 to 16, 24 to 40 and 48 to 64, with black gaps between them. The
    // pixels read later, at x = 8, 32 and 56, are their centres.
    const auto red = colouredSquare(0, 0, 16, {255, 0, 0, 255});
    const auto green = colouredSquare(24, 0, 16, {0, 255, 0, 255});
    const auto blue = colouredSquare(48, 0, 16, {0, 0, 255, 255});
    a->updateQuad(&red, 0);
    a->updateQuad(&green, 1);
    // Drawing at capacity 2 before the resize matters: the later draw then has to replace GL data
    // that was already uploaded for the smaller atlas.
    a->drawQuads();  // uploads the two
    a->insertQuad(&blue, 2);
    // The insert reports nothing, so the unchanged total is the sign that it was refused.
    EXPECT_EQ(a->totalQuads(), 2u) << "full: refused";
    ASSERT_TRUE(a->resizeCapacity(3));
    EXPECT_EQ(a->capacity(), 3u);
    a->insertQuad(&blue, 2);
    ASSERT_EQ(a->totalQuads(), 3u);
    // Entry 3 of quad 2 is 2 × 4 + 3 = 11, which shows that the resize filled in the index table
    // for the new slot too.
    EXPECT_EQ(a->indices()[2 * 6 + 3], 11);
    // The counter is global and keeps running, so tests compare it with a value taken just before
    // the draw.
    const unsigned long calls = ccDrawCallCount;
    a->drawQuads();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> px = gl->readPixels();
    auto at = [&](int x, int yFromBottom) { return pixelAt(px, x, yFromBottom); };
    EXPECT_EQ(at(8, 8)[0], 255);
    EXPECT_EQ(at(32, 8)[1], 255);
    EXPECT_EQ(at(56, 8)[2], 255) << "the quad past the old capacity is drawn";
    // Shrinking keeps the quads that fit.
    ASSERT_TRUE(a->resizeCapacity(1));
    // Shrinking also cuts the total, here from 3 to 1, so it does not exceed the capacity.
    EXPECT_EQ(a->totalQuads(), 1u);
    EXPECT_EQ(a->quads()[0].bl.colors.r, 255);
}

TEST_F(TextureAtlasTest, ResizeAndCapacityLimit) {
    CCTextureAtlas* a = atlasWith("ABCDE");
    // Drops C, D and E for good: growing again further down still reads AB.
    EXPECT_TRUE(a->resizeCapacity(2));
    EXPECT_EQ(a->capacity(), 2u);
    EXPECT_EQ(a->totalQuads(), 2u);
    EXPECT_EQ(letters(a), "AB");
    EXPECT_TRUE(a->resizeCapacity(2));
    EXPECT_TRUE(a->resizeCapacity(5000));
    // 4999 × 4 + 3 = 19999, the last index of the last quad, so the table is filled right up to
    // the new capacity.
    EXPECT_EQ(a->indices()[4999 * 6 + 3], 4999 * 4 + 3);
    EXPECT_EQ(letters(a), "AB");
    // 16-bit indices reach 16,384 quads a draw; past that each run of 16,384 counts its indices from 0 again.
    EXPECT_TRUE(a->resizeCapacity(kCCTextureAtlasQuadsPerDraw + 1));
    // 16383 × 4 + 3 = 65535 is the largest 16-bit value. One more quad in the same run would need
    // index 65536, which does not fit.
    EXPECT_EQ(a->indices()[(kCCTextureAtlasQuadsPerDraw - 1) * 6 + 3], 65535);
    // Taken after the resize, since an earlier pointer into the table need not survive one.
    const uint16_t* secondRun = a->indices() + kCCTextureAtlasQuadsPerDraw * 6;
    EXPECT_EQ(std::vector<uint16_t>(secondRun, secondRun + 6), (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(letters(a), "AB");
    // More than an atlas may hold is refused and changes nothing.
    EXPECT_FALSE(a->resizeCapacity(kCCTextureAtlasMaxCapacity + 1));
    EXPECT_EQ(a->capacity(), kCCTextureAtlasQuadsPerDraw + 1);
    EXPECT_EQ(letters(a), "AB");
    EXPECT_EQ(CCTextureAtlas::textureAtlasWithTexture(texture, kCCTextureAtlasMaxCapacity + 1), nullptr);
    // A capacity of 0 is allowed, unlike one over the maximum, and such an atlas can still grow.
    CCTextureAtlas* empty = CCTextureAtlas::textureAtlasWithTexture(texture, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->resizeCapacity(4));
    EXPECT_EQ(CCTextureAtlas::textureAtlasWithFile("no-such-file.png", 4), nullptr);
}

TEST_F(TextureAtlasTest, OneDrawCallAndUploadsOnlyWhenNeeded) {
    TestProgram program(64, 64, true);
    clearToBlack();
    CCTextureAtlas* a = CCTextureAtlas::textureAtlasWithTexture(texture, 4);
    // Two quads: red at the lower left 16 × 16, green at the upper right.
    auto quad = [](float x, float y, ccColor4B c) {
        // Adds texture coordinates that span the whole image, with the second coordinate 0 along
        // the upper edge and 1 along the lower.
        ccV3F_C4B_T2F_Quad q = colouredSquare(x, y, 16, c);
        q.tl.texCoords = {0, 0};
        q.bl.texCoords = {0, 1};
        q.tr.texCoords = {1, 0};
        q.br.texCoords = {1, 1};
        return q;
    };
    auto red = quad(0, 0, {255, 0, 0, 255});
    auto green = quad(40, 40, {0, 255, 0, 255});
    a->updateQuad(&red, 0);
    a->updateQuad(&green, 1);
    const unsigned long calls = ccDrawCallCount;
    a->drawQuads();
    EXPECT_EQ(ccDrawCallCount, calls + 1);
    EXPECT_EQ(a->vertexUploadCount(), 1u);
    // The draw clears the dirty flag, which is why the next one can reuse the uploaded vertices.
    EXPECT_FALSE(a->isDirty());
    a->drawQuads();
    EXPECT_EQ(a->vertexUploadCount(), 1u);  // nothing changed
    EXPECT_EQ(ccDrawCallCount, calls + 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> px = gl->readPixels();
    auto at = [&](int x, int yFromBottom) { return pixelAt(px, x, yFromBottom); };
    EXPECT_EQ(at(8, 8)[0], 255);
    EXPECT_EQ(at(8, 8)[1], 0);
    EXPECT_EQ(at(48, 48)[1], 255);
    // (30, 30) lies between the squares, which end at 16 and begin at 40, so it must still be
    // black.
    EXPECT_EQ(at(30, 30)[0], 0);

    // A draw of fewer quads uploads only those; a later, longer draw must upload again even though clean.
    CCTextureAtlas* b = CCTextureAtlas::textureAtlasWithTexture(texture, 4);
    b->updateQuad(&red, 0);
    b->updateQuad(&green, 1);
    // The atlas has to know how many quads it uploaded as well as whether it is dirty. This draw
    // sends quad 0 only, so the next one, which needs quad 1 too, raises the count to 2.
    b->drawNumberOfQuads(1);
    EXPECT_EQ(b->vertexUploadCount(), 1u);
    b->drawNumberOfQuads(2);
    EXPECT_EQ(b->vertexUploadCount(), 2u);
    // One quad starting at index 1 lies within the two already uploaded, so a start other than 0
    // does not cause an upload by itself.
    b->drawNumberOfQuads(1, 1);
    EXPECT_EQ(b->vertexUploadCount(), 2u);
    b->quads();  // writing through the array marks the atlas dirty
    b->drawQuads();
    EXPECT_EQ(b->vertexUploadCount(), 3u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A draw that starts inside the first run of 16,384 quads and ends in the second draws exactly its quads,
// one draw call a run, each run reading its own vertices.
TEST_F(TextureAtlasTest, DrawAcrossRunsOfQuads) {
    TestProgram program(64, 64, true);
    clearToBlack();
    // With 16384 quads to a run this is 16382, so the four quads take slots 16382 to 16385 and the
    // run boundary falls in their middle.
    const unsigned first = kCCTextureAtlasQuadsPerDraw - 2;  // quads first .. first + 3, one per quadrant
    CCTextureAtlas* a = CCTextureAtlas::textureAtlasWithTexture(texture, kCCTextureAtlasQuadsPerDraw + 4);
    ASSERT_NE(a, nullptr);
    const ccColor4B colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (unsigned k = 0; k < 4; ++k) {
        // k % 2 picks the column and the integer division k / 2 the row, so k = 0 is the lower
        // left quadrant and k = 3, at (32, 32), the upper right.
        const float x = (k % 2) * 32.f, y = (k / 2) * 32.f;
        const ccV3F_C4B_T2F_Quad q = colouredSquare(x, y, 32, colours[k]);
        // The first update jumps from an empty atlas to slot 16382. The slots below it count as
        // used but hold zeroed quads, which have no area and draw nothing.
        a->updateQuad(&q, first + k);
    }
    ASSERT_EQ(a->totalQuads(), first + 4);
    const unsigned long calls = ccDrawCallCount;
    // Covers slots 16383 to 16385, the quads with k = 1, 2 and 3. The boundary splits them into
    // one quad and two, hence two draw calls.
    a->drawNumberOfQuads(3, first + 1);  // the last quad of the first run and the first two of the second
    EXPECT_EQ(ccDrawCallCount, calls + 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint8_t> px = gl->readPixels();
    auto at = [&](int x, int yFromBottom) { return pixelAt(px, x, yFromBottom); };
    // Centre of the k = 0 quadrant, whose red quad sits one slot before the start of the draw.
    const uint8_t* q0 = at(16, 16);
    EXPECT_EQ(q0[0] + q0[1] + q0[2], 0) << "quad before the start drawn";
    // Indices restart from 0 in the second run, so its draw must read vertices from slot 16384 on.
    // If it read from slot 0, it would get zeroed quads and leave the quadrants of k = 2 and 3
    // black.
    for (unsigned k = 1; k < 4; ++k) {
        const uint8_t* p = at(16 + (k % 2) * 32, 16 + (k / 2) * 32);
        EXPECT_EQ(p[0], colours[k].r) << k;
        EXPECT_EQ(p[1], colours[k].g) << k;
        EXPECT_EQ(p[2], colours[k].b) << k;
    }
}
