// The help pages: the carousel of five pages with their texts and pictures, the lit page dot, the places
// on both screens, the player's identifier, and the close that answers the opener once.
#include <filesystem>
#include <fstream>
#include <memory>

#include "KXUtility/KXDevice.h"
#include "MenuTouches.h"
#include "SceneFixture.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "labels/CCLabelTTF.h"
#include "menu/HelpLayer.h"
#include "platform/Keychain.h"

using scenetest::SceneFixture;
using scenetest::TallSceneFixture;

namespace {

// An opener that counts its answers.
class HelpOpener : public CCNode, public PopLayerParent {
public:
    static HelpOpener* make() { return obelCreate<HelpOpener>(); }
    void confirm(NSObject* popup) override {
        ++confirms;
        lastPopup = popup;
    }
    int confirms = 0;
    NSObject* lastPopup = nullptr;
};

template <class Base>
class HelpPagesBase : public Base {
protected:
    HelpOpener* opener = nullptr;
    HelpLayer* help = nullptr;

    void open() {
        CCScene* scene = CCScene::node();
        this->start(scene);
        opener = HelpOpener::make();
        scene->addChild(opener);
        help = HelpLayer::node();
        ASSERT_NE(help, nullptr);
        help->setPar(opener);
        opener->addChild(help, 11);
        this->frame();
    }
    // The index of the one lit dot, or -1 when none or several are lit.
    int litDot() const {
        CCSpriteFrame* on = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(HelpLayer::kDotOn);
        CCSpriteFrame* off = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(HelpLayer::kDotOff);
        int lit = -1, count = 0;
        for (std::size_t i = 0; i < help->dots().size(); ++i) {
            if (help->dots()[i]->isFrameDisplayed(on)) {
                lit = static_cast<int>(i);
                ++count;
            } else {
                EXPECT_TRUE(help->dots()[i]->isFrameDisplayed(off)) << i;
            }
        }
        return count == 1 ? lit : -1;
    }
    void touch(menutest::WindowEvent::Type type, CGPoint p) {
        if (!player) player = std::make_unique<menutest::TouchPlayer>(this->view->view);
        player->play({{type, p.x, this->windowHeight() - p.y}});
    }
    // A swipe from right to left (the next page) or back, over a few frames.
    void swipe(float fromX, float toX, float y) {
        touch(menutest::kDown, ccp(fromX, y));
        for (int k = 1; k <= 4; ++k) {
            this->frame();
            touch(menutest::kMove, ccp(fromX + (toX - fromX) * k / 4, y));
        }
        this->frame();
        touch(menutest::kUp, ccp(toX, y));
    }
    std::unique_ptr<menutest::TouchPlayer> player;
};

class HelpPages : public HelpPagesBase<SceneFixture> {};
class HelpPagesTall : public HelpPagesBase<TallSceneFixture> {};

// The first child of a kind, or nil.
template <class T>
T* helpFindFirst(CCNode* n) {
    if (!n || !n->children()) return nullptr;
    for (NSObject* o : *n->children())
        if (auto* t = dynamic_cast<T*>(o)) return t;
    return nullptr;
}
// The sprite children in order: the page's pictures.
CCNode* helpNthSprite(CCNode* n, int index) {
    if (!n || !n->children()) return nullptr;
    for (NSObject* o : *n->children())
        if (dynamic_cast<CCSprite*>(o) && !dynamic_cast<CCLabelTTF*>(o) && index-- == 0) return static_cast<CCNode*>(o);
    return nullptr;
}

// The places of one page-0 picture, the close button, the title and the first dot: (x, y) on the
// 480-point screen.
struct HelpPlace {
    const char* name;
    std::function<CCNode*(HelpLayer*)> node;
    float x, y;
};

const std::vector<HelpPlace>& helpPlaces() {
    static const std::vector<HelpPlace> places = {
        {"close", [](HelpLayer* h) { return h->closeButton(); }, 289.5f, 33.5f},
        {"first dot", [](HelpLayer* h) { return h->dots()[0].get(); }, 160 - 23.65f, 32.3575f},
        {"last dot", [](HelpLayer* h) { return h->dots()[4].get(); }, 160 - 23.65f + 4 * 11.825f, 32.3575f},
        {"page 0 text", [](HelpLayer* h) { return helpFindFirst<CCLabelTTF>(h->pages()->pageAt(0)); }, 179.75f, 179.5f},
        {"page 0 props row", [](HelpLayer* h) { return helpNthSprite(h->pages()->pageAt(0), 0); }, 78, 343.25f},
        {"page 0 last picture", [](HelpLayer* h) { return helpNthSprite(h->pages()->pageAt(0), 3); }, 39, 116.5f},
        {"page 4 text", [](HelpLayer* h) { return helpFindFirst<CCLabelTTF>(h->pages()->pageAt(4)); }, 181.75f, 200},
        {"page 4 second picture", [](HelpLayer* h) { return helpNthSprite(h->pages()->pageAt(4), 1); }, 40, 281.5f},
    };
    return places;
}

}  // namespace

TEST_F(HelpPages, TheFirstDotIsLitOnOpeningAndTheLitDotFollowsThePage) {
    open();
    ASSERT_EQ(help->dots().size(), 5u);
    ASSERT_EQ(help->pages()->pageCount(), 5u);
    EXPECT_EQ(litDot(), 0);
    // A swipe to the left turns to the next page; the dot lights when the roll rests.
    swipe(260, 60, 240);
    advance(2);
    EXPECT_EQ(help->pages()->currentPageIndex(), 1u);
    EXPECT_EQ(litDot(), 1);
    help->pages()->setCurrentPageIndex(4);
    advance(2);
    EXPECT_EQ(litDot(), 4);
    swipe(60, 260, 240);
    advance(2);
    EXPECT_EQ(help->pages()->currentPageIndex(), 3u);
    EXPECT_EQ(litDot(), 3);
}

TEST_F(HelpPages, EachPageCarriesItsTextAndPictures) {
    open();
    const std::vector<std::pair<const char*, unsigned>> pages = {
        {"help_page3_text", 4}, {"help_page4_text", 5}, {"help_page5_text", 5}, {"help_page6_text", 5},
        {"help_page7_text", 2}};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].first);
        CCNode* page = help->pages()->pageAt(static_cast<uint32_t>(i));
        ASSERT_NE(page, nullptr);
        auto* text = helpFindFirst<CCLabelTTF>(page);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->string(), Localized::text(pages[i].first, ""));
        EXPECT_FALSE(text->string().empty());
        EXPECT_EQ(text->fontName(), "TrebuchetMS-Bold");
        EXPECT_EQ(text->fontSize(), 18);
        EXPECT_EQ(text->dimensions().width, 233.5f);
        EXPECT_EQ(text->color().r, 2);
        EXPECT_EQ(text->color().g, 24);
        EXPECT_EQ(text->color().b, 105);
        EXPECT_NE(helpNthSprite(page, static_cast<int>(pages[i].second) - 1), nullptr);
        EXPECT_EQ(helpNthSprite(page, static_cast<int>(pages[i].second)), nullptr);
    }
    // Numbers outside the five pages add nothing.
    for (int page : {-1, 5}) {
        CCNode* node = CCNode::node();
        help->addHelpPage(page, node);
        EXPECT_EQ(node->children() ? node->children()->count() : 0u, 0u) << page;
    }
}

TEST_F(HelpPages, CloseAnswersTheOpenerOnceAndLeaves) {
    open();
    sounds->clear();
    touch(menutest::kDown, ccp(289.5f, 33.5f));
    touch(menutest::kUp, ccp(289.5f, 33.5f));
    EXPECT_EQ(opener->confirms, 1);
    EXPECT_EQ(opener->lastPopup, help);
    EXPECT_EQ(countOf<HelpLayer>(opener), 0);
    EXPECT_EQ(sounds->effects(), (std::vector<std::string>{"menuClick2.mp3"}));
    // A second answer of the same layer (a press in the same touch) changes nothing.
    Ref<HelpLayer> kept(HelpLayer::node());
    kept->setPar(opener);
    opener->addChild(kept);
    kept->cbComfirm();
    kept->cbComfirm();
    EXPECT_EQ(opener->confirms, 2);
}

TEST_F(HelpPages, ThePlayerIdShowsTheDeviceIdentifier) {
    open();
    const std::optional<std::string> id = KXDevice::uuidForVelmora();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(help->idLabel()->string(), "PlayerID:" + *id);
    // In from the screen's corner, so the first letter does not touch the edge.
    EXPECT_EQ(help->idLabel()->position(), CGPointMake(4, 2));
    // and the whole identifier still fits the 320-point width.
    EXPECT_GT(help->idLabel()->contentSize().width, 0);
    EXPECT_LE(help->idLabel()->position().x + help->idLabel()->contentSize().width, 320);
    EXPECT_EQ(help->idLabel()->anchorPoint(), CGPointZero);
    EXPECT_EQ(help->idLabel()->zOrder(), 100);
}

TEST_F(HelpPages, ThePlayerIdIsEmptyWithoutADeviceIdentifier) {
    // The keychain's folder is a file: the identifier cannot be read or made.
    std::filesystem::remove_all(platform::Keychain::folderPath());
    std::filesystem::create_directories(std::filesystem::path(platform::Keychain::folderPath()).parent_path());
    std::ofstream(platform::Keychain::folderPath()) << "in the way";
    ASSERT_EQ(KXDevice::uuidForVelmora(), std::nullopt);
    open();
    EXPECT_EQ(help->idLabel()->string(), "PlayerID:");
}

TEST_F(HelpPages, ThePlainScreenHasNoBorderArtAndItsPlaces) {
    open();
    EXPECT_EQ(countOf<CheatSprite>(help), 1) << "the background only";
    for (const HelpPlace& p : helpPlaces()) {
        SCOPED_TRACE(p.name);
        CCNode* n = p.node(help);
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(n->position().x, p.x, 0.001);
        EXPECT_NEAR(n->position().y, p.y, 0.001);
    }
}

TEST_F(HelpPagesTall, OnATallScreenEverythingIs44PointsHigherWithTheBorderArt) {
    open();
    EXPECT_EQ(countOf<CheatSprite>(help), 3) << "the background and the two border pieces";
    for (const HelpPlace& p : helpPlaces()) {
        SCOPED_TRACE(p.name);
        CCNode* n = p.node(help);
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(n->position().x, p.x, 0.001);
        EXPECT_NEAR(n->position().y, p.y + 44, 0.001);
    }
    EXPECT_EQ(litDot(), 0);
}

namespace {

// The vertical runs of a page's text as drawn (window points, y up): rows with ink in the text's box, joined
// where the gap between them is shorter than `join` points (the lines of one entry), apart where it is longer
// (the blank lines between entries). Each run is its (low, high) rows.
std::vector<std::pair<float, float>> helpTextRuns(const platform::Image& img, float left, float right, float join) {
    std::vector<std::pair<float, float>> runs;
    int lastInk = -1000;
    for (int row = 0; row < img.height; ++row) {
        bool ink = false;
        for (int x = static_cast<int>(left); x < static_cast<int>(right) && x < img.width && !ink; ++x) {
            const uint8_t* p = img.pixel(x, row);
            ink = p[0] > 120 && p[1] > 120 && p[2] > 120;
        }
        if (!ink) continue;
        const float y = static_cast<float>(img.height - 1 - row);  // rows count from the top
        if (row - lastInk > join || runs.empty()) runs.push_back({y, y});
        else runs.back().first = y;
        lastInk = row;
    }
    return runs;
}

// Each entry of a page's text (a picture's name and what it does, set apart by blank lines) stands beside its
// picture: as many runs of text as pictures (the first page's caption picture aside), each run's middle within
// a third of a picture's height of the picture's middle.
template <class Fixture>
void expectEveryEntryBesideItsPicture(Fixture* f, HelpLayer* help) {
    for (NSObject* o : *help->children()) {
        auto* n = static_cast<CCNode*>(o);
        if (n != help->pages()) n->setVisible(false);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(HelpLayer::kPageCount); ++i) {
        SCOPED_TRACE(i);
        help->pages()->setCurrentPageIndex(i);
        f->advanceSeconds(2);
        CCNode* page = help->pages()->pageAt(i);
        auto* text = helpFindFirst<CCLabelTTF>(page);
        ASSERT_NE(text, nullptr);
        text->setColor(ccc3(255, 255, 255));  // white on the black of an empty window, to find its ink
        std::vector<float> middles;
        for (int k = 0; CCNode* s = helpNthSprite(page, k); ++k) {
            if (s->contentSize().width <= 60) middles.push_back(s->position().y);  // not the first page's caption
            s->setVisible(false);
        }
        const float left = text->position().x - HelpLayer::kTextWidth / 2;
        const auto runs = helpTextRuns(f->shootPage("help-text-" + std::to_string(i) + ".png"), left,
                                       left + HelpLayer::kTextWidth, 12);
        ASSERT_EQ(runs.size(), middles.size()) << "one entry of text for each picture";
        for (std::size_t k = 0; k < runs.size(); ++k)
            EXPECT_NEAR((runs[k].first + runs[k].second) / 2, middles[k], 50.0f / 3) << "entry " << k;
        for (int k = 0; CCNode* s = helpNthSprite(page, k); ++k) s->setVisible(true);
        text->setColor(ccc3(2, 24, 105));
    }
}

class HelpText : public HelpPagesBase<SceneFixture> {
public:
    void advanceSeconds(double s) { advance(s); }
    platform::Image shootPage(const std::string& name) { return shoot(name); }
};
class HelpTextTall : public HelpPagesBase<TallSceneFixture> {
public:
    void advanceSeconds(double s) { advance(s); }
    platform::Image shootPage(const std::string& name) { return shoot(name); }
};

}  // namespace

TEST_F(HelpText, EveryEntryOfTheTextStandsBesideItsPicture) {
    open();
    expectEveryEntryBesideItsPicture(this, help);
}

TEST_F(HelpTextTall, EveryEntryOfTheTextStandsBesideItsPicture) {
    open();
    expectEveryEntryBesideItsPicture(this, help);
}

TEST_F(HelpText, TheChineseTextStandsBesideItsPicturesToo) {
    Localized::setLanguages({"zh-Hans"});
    open();
    expectEveryEntryBesideItsPicture(this, help);
}
