/*
 * Checks how a system-font label turns its text, font, box, outline and shadow into a texture, and
 * when it does so again. Many tests compare the label's texture pointer before and after a call:
 * the same pointer means nothing was rendered, another one means a new render. Setters store a
 * value first and render only if it differs from the stored one, and the outline, shadow and fill
 * setters also take a flag that can put the render off until updateTexture. The remaining tests
 * cover the content scale, font definitions, fonts that cannot be found and font files loaded from
 * the bundle. The tests need a GL context, which the fixture makes before anything else.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include "HeadlessGL.h"
#include "LabelTestSupport.h"
#include "labels/CCLabelTTF.h"
#include "platform/DeviceProfile.h"
#include "platform/TextRenderer.h"
#include "render/CCTexture2D.h"

using namespace labeltest;

namespace {

// Gives each test its own GL context and a content scale of 1. Tests that need scale 2 put a
// second guard on top for the rest of their scope.
class LabelTTFTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // context.
    void SetUp() override {
        ASSERT_TRUE(gl);
    }
    // The context first: the scale guard makes the shader cache, which compiles in it.
    std::unique_ptr<platform::GLContext> gl = obeltest::headlessGL();
    // Members are destroyed in reverse order, so this guard goes while the context above still
    // exists. Keep it declared after gl.
    ScaleGuard scale{1};
};

// A copy of an installed font whose family name is changed to `family` (same length as "DejaVu Sans"),
// so that the copy can only be found by that name once registered.
bool writeRenamedFont(const std::string& path, const std::string& family) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "DejaVu Sans";
    // A TrueType name table addresses its strings by offset and length, so the new name must have
    // the same number of bytes to be written in place. Both "DejaVu Sans" and "ObelTestSan" have
    // 11.
    if (family.size() != from.size()) return false;
    std::string from16, to16;
    // Name tables may also hold names as big-endian UTF-16, where an ASCII character is a zero
    // byte followed by its code: "D" becomes 00 44. These two strings are that form of the old and
    // the new name.
    for (std::size_t i = 0; i < from.size(); ++i) {
        from16 += '\0';
        from16 += from[i];
        to16 += '\0';
        to16 += family[i];
    }
    int replaced = 0;
    for (const auto& [a, b] : {std::pair{from, family}, std::pair{from16, to16}}) {
        // Each occurrence is replaced, including those inside longer names such as a full font
        // name, because the old family name must not remain in the copy.
        for (std::size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + 1)) {
            bytes.replace(at, a.size(), b);
            ++replaced;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // With no occurrence replaced, the copy would still carry the installed font's name and could
    // not be told apart from it, so that counts as a failure.
    return replaced > 0 && static_cast<bool>(out);
}

}  // namespace

TEST_F(LabelTTFTest, InitGivesAnEmptyHelveticaLabel) {
    CCLabelTTF* l = CCLabelTTF::node<CCLabelTTF>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->string(), "");
    EXPECT_EQ(l->fontName(), "Helvetica");
    EXPECT_EQ(l->fontSize(), 12);
    EXPECT_EQ(l->dimensions(), CGSizeZero);
    EXPECT_EQ(l->horizontalAlignment(), kCCTextAlignmentLeft);
    EXPECT_EQ(l->verticalAlignment(), kCCVerticalTextAlignmentTop);
    EXPECT_EQ(l->lineBreakMode(), kCCLineBreakModeWordWrap);
    EXPECT_FALSE(l->shadowEnabled());
    EXPECT_FALSE(l->strokeEnabled());
    EXPECT_EQ(l->fontFillColor(), ccc3(0, 0, 0));
    EXPECT_NE(l->shaderProgram(), nullptr);
    const std::string d = l->description();
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The address after 0x differs from run to run and is left out of the comparison.
    EXPECT_EQ(d.rfind("<CCLabelTTF = 0x", 0), 0u) << d;
    EXPECT_NE(d.find(" | FontSize = 12.0>"), std::string::npos) << d;
}

TEST_F(LabelTTFTest, ContentSizeFollowsTheTextOrTheBox) {
    CCLabelTTF* l = CCLabelTTF::labelWithString("Score 1234", "Arial", 20);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->texture(), nullptr);
    const CGSize text = l->contentSize();
    // The two zeros ask for a measurement without a box. At scale 1 pixels and points are equal,
    // so the result can be compared directly with the label's content size.
    const platform::TextSize measured =
        platform::measureText("Score 1234", *platform::Font::named("Arial", 20), 0, 0, platform::LineBreakMode::WordWrap);
    EXPECT_FLOAT_EQ(text.width, measured.width);
    EXPECT_FLOAT_EQ(text.height, measured.height);
    EXPECT_EQ(l->textureRect(), CGRectMake(0, 0, text.width, text.height));
    l->setString("Score 1234567");
    EXPECT_GT(l->contentSize().width, text.width);
    // The longer text still fits on one line, so only the width grows.
    EXPECT_EQ(l->contentSize().height, text.height);

    CCLabelTTF* boxed = CCLabelTTF::labelWithString("Boxed text", "Arial", 14, CGSizeMake(200, 50), kCCTextAlignmentCenter);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->contentSize(), CGSizeMake(200, 50));
    EXPECT_EQ(boxed->horizontalAlignment(), kCCTextAlignmentCenter);
    // A zero width or height means "size to the text".
    boxed->setDimensions(CGSizeMake(200, 0));
    // The text is narrower than 200, so a result below 200 shows that the width is ignored too
    // once the height is zero.
    EXPECT_LT(boxed->contentSize().width, 200);
    EXPECT_LT(boxed->contentSize().height, 50);
    // The older selector orders reach the same label.
    CCLabelTTF* older = CCLabelTTF::labelWithString("Boxed text", CGSizeMake(120, 40), kCCTextAlignmentRight, "Arial", 14.f);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->contentSize(), CGSizeMake(120, 40));
    EXPECT_EQ(older->horizontalAlignment(), kCCTextAlignmentRight);
    EXPECT_EQ(older->fontName(), "Arial");
}

TEST_F(LabelTTFTest, TheSameTextDoesNotRenderAgain) {
    CCLabelTTF* l = CCLabelTTF::labelWithString("12", "Arial", 20);
    CCTexture2D* first = l->texture();
    ASSERT_NE(first, nullptr);
    l->setString("12");
    EXPECT_EQ(l->texture(), first);
    l->setString("21");  // same characters, another text
    EXPECT_NE(l->texture(), first);
    EXPECT_EQ(l->string(), "21");
}

// Each setter renders again only for a new value; the same value leaves the texture as it is.
TEST_F(LabelTTFTest, SettersRenderOnlyOnChange) {
    // One row per setter: same passes the value the label already has, changed passes a different
    // one.
    struct Case {
        const char* name;
        std::function<void(CCLabelTTF*)> same, changed;
    };
    // The same column repeats the state of the label made in the loop: Arial at 20, no box, left
    // and top alignment, black fill, no outline and no shadow. If that label or a default changes,
    // these values must change with it.
    const Case cases[] = {
        {"font size", [](CCLabelTTF* l) { l->setFontSize(20); }, [](CCLabelTTF* l) { l->setFontSize(21); }},
        {"font name", [](CCLabelTTF* l) { l->setFontName("Arial"); }, [](CCLabelTTF* l) { l->setFontName("Helvetica"); }},
        {"dimensions", [](CCLabelTTF* l) { l->setDimensions(CGSizeZero); },
         [](CCLabelTTF* l) { l->setDimensions(CGSizeMake(100, 30)); }},
        {"horizontal", [](CCLabelTTF* l) { l->setHorizontalAlignment(kCCTextAlignmentLeft); },
         [](CCLabelTTF* l) { l->setHorizontalAlignment(kCCTextAlignmentRight); }},
        {"vertical", [](CCLabelTTF* l) { l->setVerticalAlignment(kCCVerticalTextAlignmentTop); },
         [](CCLabelTTF* l) { l->setVerticalAlignment(kCCVerticalTextAlignmentBottom); }},
        {"fill colour", [](CCLabelTTF* l) { l->setFontFillColor(ccc3(0, 0, 0), true); },
         [](CCLabelTTF* l) { l->setFontFillColor(ccc3(1, 0, 0), true); }},
        {"stroke", [](CCLabelTTF* l) { l->disableStrokeAndUpdateImage(true); },
         [](CCLabelTTF* l) { l->enableStrokeWithColor(ccc3(0, 0, 0), 1, true); }},
        {"shadow", [](CCLabelTTF* l) { l->disableShadowAndUpdateImage(true); },
         [](CCLabelTTF* l) { l->enableShadowWithOffset(CGSizeMake(1, -1), 0.5f, 0, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh label for each row keeps one setter's change from altering what counts as the
        // same value in the next.
        CCLabelTTF* l = CCLabelTTF::labelWithString("Text", "Arial", 20);
        CCTexture2D* before = l->texture();
        c.same(l);
        EXPECT_EQ(l->texture(), before);
        c.changed(l);
        EXPECT_NE(l->texture(), before);
    }
}

TEST_F(LabelTTFTest, ShadowAndStrokeRenderOnlyWhenAsked) {
    CCLabelTTF* l = CCLabelTTF::labelWithString("Shade", "Arial", 20);
    CCTexture2D* plain = l->texture();
    l->enableShadowWithOffset(CGSizeMake(2, -2), 0.7f, 1, false);
    EXPECT_TRUE(l->shadowEnabled());
    EXPECT_EQ(l->shadowOpacity(), 0.7f);
    EXPECT_EQ(l->texture(), plain);  // nothing visible until an update
    l->enableShadowWithOffset(CGSizeMake(2, -2), 0.7f, 1, true);  // same values: nothing changes
    EXPECT_EQ(l->texture(), plain);
    // The values were stored by the first call, so repeating them with true found no change and
    // rendered nothing. After storing with false, only updateTexture or a real change brings them
    // into the texture.
    EXPECT_TRUE(l->updateTexture());
    CCTexture2D* shadowed = l->texture();
    EXPECT_NE(shadowed, plain);
    // The coloured path draws RGBA and sizes the texture to the text plus the shadow's offset.
    EXPECT_EQ(shadowed->pixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    l->enableShadowWithOffset(CGSizeMake(2, -2), 0.7f, 3, true);  // the blur changed
    EXPECT_NE(l->texture(), shadowed);
    CCTexture2D* blurred = l->texture();
    l->enableStrokeWithColor(ccc3(255, 0, 0), 2, false);
    EXPECT_EQ(l->texture(), blurred);
    l->enableStrokeWithColor(ccc3(255, 0, 0), 2, true);  // stored already: nothing changed
    EXPECT_EQ(l->texture(), blurred);
    // Width 3 differs from the stored 2, so this call does render, unlike the one before it.
    l->enableStrokeWithColor(ccc3(255, 0, 0), 3, true);
    EXPECT_NE(l->texture(), blurred);
    // With a shadow or an outline the box is not used: the texture is sized to the text.
    l->setDimensions(CGSizeMake(300, 100));
    EXPECT_LT(l->contentSize().width, 300);
}

TEST_F(LabelTTFTest, ContentScaleTwoRendersPixelsAndKeepsPoints) {
    // This size is taken while the scale is still 1, before the guard below, to serve as the
    // reference in points.
    const CGSize atOne = CCLabelTTF::labelWithString("Level 12", "Arial", 20)->contentSize();
    ScaleGuard twice(2);
    CCLabelTTF* l = CCLabelTTF::labelWithString("Level 12", "Arial", 20);
    ASSERT_NE(l->texture(), nullptr);
    // Rendered with a 40-pixel font: the texture's content is twice the points.
    EXPECT_NEAR(l->texture()->contentSizeInPixels().width, 2 * l->contentSize().width, 0.01);
    // Text rendered at 40 pixels and halved need not measure exactly the same as text at 20, hence
    // the tolerance of one point.
    EXPECT_NEAR(l->contentSize().width, atOne.width, 1.0);
    EXPECT_NEAR(l->contentSize().height, atOne.height, 1.0);
    EXPECT_EQ(l->texture()->resolutionType(), kCCResolutioniPhoneRetinaDisplay);
    // With true the definition is in pixels, 20 * 2 = 40, while getFontDefinition below stays in
    // points.
    CCFontDefinition* pixels = l->prepareFontDefinitionAndAdjustForResolution(true);
    EXPECT_EQ(pixels->fontSize(), 40);
    CCFontDefinition* points = l->getFontDefinition();
    EXPECT_EQ(points->fontSize(), 20);

    platform::ScopedDeviceProfile tablet("tablet@2x");
    // The resolution type is set when a texture is rendered, so the text must differ from "Level
    // 12". The same string would skip the render and keep the phone type.
    l->setString("Level 13");
    EXPECT_EQ(l->texture()->resolutionType(), kCCResolutioniPadRetinaDisplay);
}

TEST_F(LabelTTFTest, ResolutionTypeAtScaleOne) {
    CCLabelTTF* l = CCLabelTTF::labelWithString("x", "Arial", 20);
    EXPECT_EQ(l->texture()->resolutionType(), kCCResolutioniPhone);
    platform::ScopedDeviceProfile tablet("tablet");
    l->setString("y");
    EXPECT_EQ(l->texture()->resolutionType(), kCCResolutioniPad);
}

TEST_F(LabelTTFTest, FontDefinitionsCarryEverySetting) {
    CCLabelTTF* l = CCLabelTTF::labelWithString("Def", "Arial", 18.9f, CGSizeMake(80, 30), kCCTextAlignmentCenter,
                                                kCCVerticalTextAlignmentBottom, kCCLineBreakModeCharacterWrap);
    l->enableStrokeWithColor(ccc3(1, 2, 3), 1.5f, false);
    l->enableShadowWithOffset(CGSizeMake(3, -4), 0.2f, 2, false);
    l->setFontFillColor(ccc3(9, 8, 7), false);
    // The scale changes only after the label is made and set up, so the pixel values below come
    // from scaling the stored points at the time of the call.
    ScaleGuard twice(2);
    CCFontDefinition* d = l->prepareFontDefinitionAndAdjustForResolution(true);
    EXPECT_EQ(d->fontName(), "Arial");
    EXPECT_EQ(d->fontSize(), 37);  // 37.8 truncated
    EXPECT_EQ(d->alignment(), kCCTextAlignmentCenter);
    EXPECT_EQ(d->vertAlignment(), kCCVerticalTextAlignmentBottom);
    EXPECT_EQ(d->lineBreakMode(), kCCLineBreakModeCharacterWrap);
    EXPECT_EQ(d->fontFillColor(), ccc3(9, 8, 7));
    EXPECT_TRUE(d->strokeEnabled());
    EXPECT_EQ(d->strokeColor(), ccc3(1, 2, 3));
    // The outline width scales with the content, 1.5 * 2 = 3, and so does the shadow offset, (3,
    // -4) to (6, -8). The blur of 2 is passed on unscaled.
    EXPECT_EQ(d->strokeSize(), 3);
    EXPECT_TRUE(d->shadowEnabled());
    EXPECT_EQ(d->shadowOffset(), CGSizeMake(6, -8));
    EXPECT_EQ(d->shadowBlur(), 2);
    EXPECT_EQ(d->dimensions(), CGSizeZero);  // the box is not part of it
    // The scale is still 2 here, but this definition is in points: 18.9 is only truncated to 18.
    EXPECT_EQ(l->getFontDefinition()->fontSize(), 18);

    // A label made from a definition takes it as it is; its shadow opacity is 0.5.
    auto* def = obelCreate<CCFontDefinition>([](CCFontDefinition* x) { return x->initWithFontName("Helvetica", 16); });
    def->setDimensions(CGSizeMake(90, 20));
    def->enableShadow(true);
    def->setShadowOffset(CGSizeMake(1, 1));
    def->setFontFillColor(ccc3(200, 0, 0));
    CCLabelTTF* made = CCLabelTTF::labelWithString("From def", def);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->fontName(), "Helvetica");
    EXPECT_EQ(made->fontSize(), 16);
    EXPECT_EQ(made->dimensions(), CGSizeMake(90, 20));
    EXPECT_TRUE(made->shadowEnabled());
    EXPECT_EQ(made->shadowOpacity(), 0.5f);
    EXPECT_FALSE(made->strokeEnabled());
    EXPECT_EQ(made->fontFillColor(), ccc3(200, 0, 0));
    ASSERT_NE(made->texture(), nullptr);
    // setFontDefinition takes every setting and renders.
    CCTexture2D* before = made->texture();
    def->enableShadow(false);
    made->setFontDefinition(def);
    EXPECT_FALSE(made->shadowEnabled());
    EXPECT_NE(made->texture(), before);
}

TEST_F(LabelTTFTest, UnknownFontsKeepWhatWasShown) {
    CCLabelTTF* l = CCLabelTTF::labelWithString("Kept", "Arial", 20);
    CCTexture2D* shown = l->texture();
    const CGSize size = l->contentSize();
    // The name is stored even though no such font exists. The failed render leaves the old texture
    // and content size in place.
    l->setFontName("No Such Font Anywhere");
    EXPECT_EQ(l->fontName(), "No Such Font Anywhere");
    EXPECT_EQ(l->texture(), shown);
    EXPECT_EQ(l->contentSize(), size);
    l->setString("Other");  // stored, but nothing can render it
    EXPECT_EQ(l->string(), "Other");
    EXPECT_EQ(l->texture(), shown);
    EXPECT_FALSE(l->updateTexture());
    // A label made in an unknown font exists but shows nothing.
    CCLabelTTF* none = CCLabelTTF::labelWithString("x", "No Such Font Anywhere", 20);
    // Creation succeeds although nothing could be rendered, so a label that is not null may still
    // have a null texture.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->texture(), nullptr);
    // Sizes that are not numbers render nothing and convert without harm.
    l->setFontName("Arial");
    // Going back to Arial renders the stored "Other", so the reference texture has to be taken
    // again.
    shown = l->texture();
    l->setFontSize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(l->texture(), shown);
    l->enableStrokeWithColor(ccc3(0, 0, 0), 1, true);
    EXPECT_EQ(l->texture(), shown);
    EXPECT_EQ(l->getFontDefinition()->fontSize(), 0);  // no font has it
    l->setFontName("No Such Font Anywhere");  // nothing renders, so the size is only converted
    // Converting a float outside the integer range is undefined in C++, so such sizes have to be
    // caught before the conversion. Both signs give 0, as the size that is not a number does.
    l->setFontSize(1e30f);
    EXPECT_EQ(l->getFontDefinition()->fontSize(), 0);
    l->setFontSize(-1e30f);
    EXPECT_EQ(l->getFontDefinition()->fontSize(), 0);
}

TEST_F(LabelTTFTest, FontFilesAreRegisteredUnderTheirBaseName) {
    const std::string dir = bundle("ttf");
    ASSERT_TRUE(writeRenamedFont(dir + "/ObelTestSan.TTF", "ObelTestSan"));
    // This rules out an installed font of the same name, so finding it later proves that making
    // the label registered the file.
    EXPECT_EQ(platform::Font::named("ObelTestSan", 20), nullptr);  // not known before registration
    CCLabelTTF* l = CCLabelTTF::labelWithString("Own font", "ObelTestSan.TTF", 20);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->fontName(), "ObelTestSan");
    EXPECT_NE(l->texture(), nullptr);
    EXPECT_NE(platform::Font::named("ObelTestSan", 20), nullptr);
    // Registering again is harmless; names that are not font files are used as they are.
    EXPECT_EQ(l->getFontName("ObelTestSan.ttf"), "ObelTestSan");
    EXPECT_EQ(l->getFontName("Arial"), "Arial");
    // The folder and the extension are dropped even when the file does not exist, so the result is
    // a name to look up and no proof that the font is there.
    EXPECT_EQ(l->getFontName("fonts/Missing.ttf"), "Missing");
    // A folder named like a font file is not registered.
    std::filesystem::create_directories(dir + "/Folder.ttf");
    EXPECT_EQ(l->getFontName("Folder.ttf"), "Folder");
    // The base name is returned for the folder as well, so only this lookup shows that nothing was
    // registered.
    EXPECT_EQ(platform::Font::named("Folder", 20), nullptr);
}
