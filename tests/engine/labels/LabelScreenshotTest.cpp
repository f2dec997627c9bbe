// Headless screenshots of labels drawn through the director, compared with golden images beside the
// tests: system-font labels in the game's font names (aliased to installed fonts) with outlines and
// shadows, and bitmap-font labels made by our font tool at build time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HeadlessView.h"
#include "labels/CCLabelBMFont.h"
#include "labels/CCLabelTTF.h"
#include "nodes/CCLayer.h"
#include "nodes/CCScene.h"
#include "platform/GL.h"
#include "sprites/CCSprite.h"
#include "support/CCFileUtils.h"

namespace {

// The mismatch is reported here, with the text the comparison wrote into message, so a caller can
// drop the returned bool and the test still fails. The golden name is relative to
// OBEL_TEST_DATA_DIR.
bool matches(const platform::Image& shot, const char* golden) {
    std::string message;
    const bool ok = platform::matchesGolden(shot, std::string(OBEL_TEST_DATA_DIR) + "/" + golden, 3, &message);
    EXPECT_TRUE(ok) << message;
    return ok;
}

}  // namespace

TEST(LabelScreenshot, SystemFontsWithOutlineAndShadow) {
    HeadlessView view(320, 220);
    ASSERT_TRUE(view);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(30, 60, 110, 255)));

    struct Line {
        const char* text;
        const char* font;
        ccColor3B fill;
        bool stroke, shadow;
    };
    const Line lines[] = {
        {"Arial: Score 1234", "Arial", ccc3(255, 255, 255), false, false},
        {"Helvetica outlined", "Helvetica", ccc3(255, 255, 255), true, false},
        {"Trebuchet shadow", "TrebuchetMS-Bold", ccc3(255, 220, 60), false, true},
        {"Marker Felt both", "Marker Felt", ccc3(255, 140, 40), true, true},
        {"STHeitiSC 关卡 12", "STHeitiSC-Medium", ccc3(120, 255, 140), true, false},
    };
    float y = 200;
    for (const Line& l : lines) {
        CCLabelTTF* label = CCLabelTTF::labelWithString(l.text, l.font, 22);
        ASSERT_NE(label, nullptr) << l.font;
        ASSERT_NE(label->texture(), nullptr) << l.font;
        // Labels with an effect take their colour as the font fill, so the outline keeps its own
        // dark colour. A plain label is tinted as a whole with setColor instead.
        if (l.stroke || l.shadow) {
            label->setFontFillColor(l.fill, false);
            if (l.stroke) label->enableStrokeWithColor(ccc3(20, 20, 20), 2, false);
            if (l.shadow) label->enableShadowWithOffset(CGSizeMake(3, -3), 0.5f, 1, false);
            // The setters above got false and only stored their values, so this one call renders
            // them together. Without it the label would still show the plain text made at
            // creation.
            ASSERT_TRUE(label->updateTexture());
        } else {
            label->setColor(l.fill);
        }
        // Anchoring at the left middle starts each row at x = 12 whatever its width, and makes y
        // the middle of the row. The rows fall at 200, 162, 124, 86 and 48.
        label->setAnchorPoint(ccp(0, 0.5f));
        label->setPosition(ccp(12, y));
        scene->addChild(label, 1);
        y -= 38;
    }
    view.frame(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const platform::Image shot = view.view->readPixels();
    // Some text was drawn: the white of the first label's glyphs is there.
    bool white = false;
    // The first label is centred at y = 200 in a view 220 high, so 20 rows from the top of the
    // image, inside the scanned rows 8 to 31. The background has red 30 and blue 110, so only
    // near-white glyph pixels pass both limits.
    for (int x = 12; x < 200 && !white; ++x)
        for (int yy = 8; yy < 32 && !white; ++yy) white = shot.pixel(x, yy)[0] > 240 && shot.pixel(x, yy)[2] > 240;
    EXPECT_TRUE(white);
    matches(shot, "labels_system_fonts.png");
}

TEST(LabelScreenshot, TwoLineCentredBitmapFontLabel) {
    HeadlessView view(320, 200);
    ASSERT_TRUE(view);
    // This has to come before the labels are made, because their .fnt names are looked up in the
    // bundle.
    CCFileUtils::sharedFileUtils()->setBundlePath(OBEL_TEST_FONT_DIR);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(ccc4(40, 30, 70, 255)));

    CCLabelBMFont* title = CCLabelBMFont::labelWithString("Level Complete\nScore 98,765", "title.fnt", -1,
                                                          kCCTextAlignmentCenter);
    ASSERT_NE(title, nullptr);
    title->setPosition(ccp(160, 140));
    scene->addChild(title, 1);
    // A wrapped, centred label in the plain white font, tinted.
    CCLabelBMFont* body = CCLabelBMFont::labelWithString("Three stars earned: the gold goes to your purse", "sans.fnt",
                                                         260, kCCTextAlignmentCenter);
    ASSERT_NE(body, nullptr);
    body->setColor(ccc3(160, 230, 255));
    body->setPosition(ccp(160, 45));
    scene->addChild(body, 1);
    view.frame(scene);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Both lines of the title are centred on the label: their glyph extents share a middle.
    auto lineMiddle = [&](int first, int last) {
        // The bounds start inverted, so the first glyph found replaces both.
        float left = 1e9f, right = -1e9f;
        for (int tag = first; tag <= last; ++tag) {
            // Tags are character indices, and a character without a sprite gives a null cast and
            // is skipped.
            if (auto* g = dynamic_cast<CCSprite*>(title->getChildByTag(tag))) {
                left = std::min(left, g->position().x - g->contentSize().width / 2);
                right = std::max(right, g->position().x + g->contentSize().width / 2);
            }
        }
        return (left + right) / 2;
    };
    // "Level Complete" has 14 characters, tags 0 to 13; the line feed takes 14, and the 12
    // characters of "Score 98,765" take 15 to 26. Changing the title text means changing these
    // ranges.
    EXPECT_NEAR(lineMiddle(0, 13), lineMiddle(15, 26), 3.0f);
    EXPECT_NE(body->string().find('\n'), std::string::npos);  // wrapped
    matches(view.view->readPixels(), "labels_bitmap_fonts.png");
}
