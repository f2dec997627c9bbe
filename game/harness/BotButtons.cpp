#include "harness/BotButtons.h"

#include <cctype>

#include "ui/BubbleMenuItem.h"
#include "labels/CCLabelProtocol.h"
#include "menus/CCMenuItem.h"
#include "nodes/CCNode.h"
#include "render/CCTextureCache.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/CCFileUtils.h"

namespace harness {
namespace {

using M = ButtonMeaning;
using Match = BotButtonRow::Match;

// The game's buttons. Pictures are spelt without "-hd"; holder names with their '#'.
const std::vector<BotButtonRow> kRows = {
    // Continue: back to what was going on.
    {"continue.png", Match::Picture, M::Continue, "the pause menu's continue (sheet frame)"},
    {"jixuyouxi-srp.png", Match::Picture, M::Continue, "the survival options' continue (sheet frame)"},
    {"jixuyouxi2-srp.png", Match::Picture, M::Continue, "the survival options' continue, pressed look (sheet frame)"},
    // Next: the next level.
    {"nexts.png", Match::Picture, M::Next, "the win screen's next level (sheet frame)"},
    // Confirm: the OK of a pop-up.
    {"xsjc-qd.png", Match::Picture, M::Confirm, "the start guides' OK (image.ar)"},
    {"ksjm-qd.png", Match::Picture, M::Confirm, "the level-start and bulletin pop-ups' OK (image.ar)"},
    {"#ksjm-ks.png", Match::Holder, M::Confirm, "the layer the level-start pop-up's OK stands in for"},
    {"queding1-clo.png", Match::Picture, M::Confirm,
     "the OK of the purchase question, the floor offer and not-enough-gold (sheet frame)"},
    {"queding_cyhy.png", Match::Picture, M::Confirm, "the surpassed-friend pop-up's OK (image.ar)"},
    {"ok", Match::Word, M::Confirm, "any picture or label saying OK"},
    {"fanhui-hlp.png", Match::Picture, M::Confirm, "the help pages' OK, from the pause menu or the title menu (sheet frame)"},
    {"dui-levelsel.png", Match::Picture, M::Confirm,
     "the need-key pop-up's OK: the street's clothes shop on the key clothes (sheet frame or image.ar)"},
    // Replay: the level again.
    {"replayfail.png", Match::Picture, M::Replay,
     "the replay of the fail screen, the survival fail screen and a win without a star (sheet frame)"},
    // Close: away from a pop-up without answering it.
    {"x-clo.png", Match::Picture, M::Close,
     "the close cross of the shop's and the street's pop-ups and of not-enough-gold (sheet frame)"},
    {"xy_fanhui.png", Match::Picture, M::Close, "the share preview's back (image.ar)"},
    {"fanhui-clo.png", Match::Picture, M::Close, "the gold shop's back (sheet frame)"},
    {"tilizhi_x.png", Match::Picture, M::Close, "the lives pop-up's close (image.ar)"},
    {"x_locksur-m.png", Match::Picture, M::Close,
     "the close of the payment waiting layer and of the locked survival notice, CannotPlaySurvialLayer (image.ar)"},
    {"fh-w.png", Match::Picture, M::Close, "the survival options' back (sheet frame or image.ar)"},
    {"ksjm-x.png", Match::Picture, M::Close, "the stage start pop-up's close, on both of its panels (image.ar)"},
    {"#ksjm-x", Match::Holder, M::Close, "the layer the prop-pack pop-up's close stands in for"},
    {"hktx_x.png", Match::Picture, M::Close, "the revive offer's close: the level is given up (image.ar)"},
    // Buy: lives for gold or through the store.
    {"x99.png", Match::Picture, M::Buy, "the lives pop-up's one life for 99 gold (image.ar)"},
    {"6.png", Match::Picture, M::Buy, "the lives pop-up's five lives through the store (image.ar)"},
    {"12.png", Match::Picture, M::Buy, "the lives pop-up's unlimited lives through the store (image.ar)"},
    {"shengmingzhidi_ddl.png", Match::Picture, M::Buy, "the world map status bar's lives button: the lives pop-up (image.ar)"},
    {"caomeidi_ddl.png", Match::Picture, M::Buy, "the world map status bar's gold button: the gold shop (image.ar)"},
    // The daily reward and the house's pop-ups (the floor offer's OK and close are the rows above).
    {"dlngluanniu_dljl.png", Match::Picture, M::Confirm, "the daily reward's collect (image.ar)"},
    {"queding-ho.png", Match::Picture, M::Confirm, "the locked-floor notice's OK (sheet frame)"},
    {"back-ho.png", Match::Picture, M::Close, "the house's back to the street (sheet frame)"},
    // The house-name input's OK sends what was typed to the game server: the bot types no name, so it takes
    // the input's close cross ("x-clo.png") first and this only when nothing else shows.
    {"#inputname_ok", Match::Holder, M::Buy, "the house-name input's OK (held as a holder name)"},
    {"fh-w.png", Match::Picture, M::Close, "the world map's back button: to the main menu (image.ar)"},
    // Alerts on the overlay, answered at once by their button.
    {"确认", Match::AlertButton, M::Confirm, "the survival fail screen's leaderboard without Game Center: the sorry alert's OK"},
    // The street's VIP screen: its back (the dress-up shop's back, OK and close are the rows above).
    {"fanhui-sm.png", Match::Picture, M::Close,
     "the VIP screen's back, and the street hub's: out of the street to where it was opened (sheet frame)"},
    // The stage start pop-up's play on its first panel (the prop panel's play is the "#ksjm-ks.png" row).
    {"#ksjm-ks", Match::Holder, M::Confirm, "the layer the stage start pop-up's play stands in for (first panel)"},
    // The title menu's play: on to the world map (the map's dots are tapped by the bot itself).
    {"zcd_play_a.png", Match::Picture, M::Next, "the title menu's play: to the world map (image file)"},
};

// Overlays that any touch closes.
const std::vector<BotTouchAnywhereRow> kTouchAnywhereRows = {
    {"HintLayer", "the level-goal overlay before play (a touch starts the level)"},
    {"FreshHelp", "the first-time help bubbles over play"},
    {"StoreUnavailablePanel", "the stand-in store's \"not available\" panel on the overlay (any touch closes it)"},
};

// The guides, by use and type.
using Use = GuideTopLayer::Use;
using A = GuideAnswer;
const std::vector<BotGuideRow> kGuideRows = {
    {Use::Start, BotGuideRow::kAnyType, A::OkButton,
     "a start guide before the level (and the bad-ball page that follows some): its OK starts the level"},
    {Use::InLevel, 0, A::TapShooter, "the score bar's shooter guide: a touch on the shooter ends it and swaps the balls"},
    {Use::InLevel, 1, A::ShootIntoGap,
     "the first level's clearing step: the chain stands until a shot goes between its two lit balls"},
    {Use::InLevel, 2, A::TapTowardsGift, "the score bar's gift guide: a touch towards the tutorial gift ends it"},
    {Use::InLevel, 4, A::TapAnywhere, "the guide after the clearing step: any touch ends it"},
    {Use::Prop, 5, A::PressGuidedProp, "the prop bar's bomb guide: play waits for a press on the bomb"},
    {Use::Prop, 7, A::PressGuidedProp, "the prop bar's single-point gun guide: play waits for a press on it"},
    {Use::Prop, 9, A::PressGuidedProp, "the prop bar's ball-eater guide: play waits for a press on it"},
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Whether `word` stands in `text` with no letter right before or after it, in any case.
bool holdsWord(const std::string& text, const std::string& word) {
    const std::string t = lower(text), w = lower(word);
    for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
        const bool before = at == 0 || !std::isalpha(static_cast<unsigned char>(t[at - 1]));
        const bool after = at + w.size() >= t.size() || !std::isalpha(static_cast<unsigned char>(t[at + w.size()]));
        if (before && after) return true;
    }
    return false;
}

// A frame's texture when it is in memory; a frame that knows only its file is never made to load it (the
// bot looks, it does not change what the caches hold).
CCTexture2D* loadedTextureOf(CCSpriteFrame* f) {
    if (CCTexture2D* t = f->textureField()) return t;
    if (f->textureFilename().empty()) return nullptr;
    return CCTextureCache::sharedTextureCache()->textureForKey(
        CCFileUtils::sharedFileUtils()->standarizePath(f->textureFilename()));
}

// The names of the sprite frames `sprite` shows (several when frames share a picture).
std::vector<std::string> frameNamesShownBy(CCSprite* sprite) {
    std::vector<std::string> names;
    if (!sprite->texture()) return names;
    CCSpriteFrameCache::sharedSpriteFrameCache()->forEachSpriteFrame([&](const std::string& name, CCSpriteFrame* f) {
        if (loadedTextureOf(f) == sprite->texture() && sprite->isFrameDisplayed(f)) names.push_back(name);
    });
    return names;
}

// The texture cache's names for the sprite's texture (a file, an archive member).
std::vector<std::string> textureNamesOf(CCSprite* sprite) {
    std::vector<std::string> names;
    if (!sprite->texture()) return names;
    for (const auto& [key, t] : CCTextureCache::sharedTextureCache()->textures())
        if (t.get() == sprite->texture()) names.push_back(key);
    return names;
}

struct Names {
    std::vector<std::string> pictures;  // frames, else texture files
    std::vector<std::string> texts;     // labels
};

void collect(CCNode* node, Names& out) {
    if (!node) return;
    if (auto* label = dynamic_cast<CCLabelProtocol*>(node)) out.texts.push_back(label->string());
    if (auto* sprite = dynamic_cast<CCSprite*>(node)) {
        // A frame of a sheet carries the sheet's texture: its own name is the frame's.
        std::vector<std::string> names = frameNamesShownBy(sprite);
        if (names.empty()) names = textureNamesOf(sprite);
        for (std::string& n : names) out.pictures.push_back(plainPictureName(n));
    }
    if (CCArray* c = node->children())
        for (uint32_t i = 0; i < c->count(); ++i) collect(static_cast<CCNode*>(c->objectAtIndex(i)), out);
}

}  // namespace

const char* buttonMeaningName(ButtonMeaning m) {
    switch (m) {
        case M::Continue: return "continue";
        case M::Next: return "next";
        case M::Confirm: return "confirm";
        case M::Replay: return "replay";
        case M::Close: return "close";
        case M::Buy: return "buy";
    }
    return "?";
}

const std::vector<BotButtonRow>& botButtonRows() { return kRows; }

const std::vector<BotTouchAnywhereRow>& botTouchAnywhereRows() { return kTouchAnywhereRows; }

const char* guideAnswerName(GuideAnswer answer) {
    switch (answer) {
        case A::OkButton: return "ok button";
        case A::TapShooter: return "tap the shooter";
        case A::ShootIntoGap: return "shoot into the gap";
        case A::TapTowardsGift: return "tap towards the gift";
        case A::TapAnywhere: return "tap anywhere";
        case A::PressGuidedProp: return "press the guided prop";
    }
    return "?";
}

const std::vector<BotGuideRow>& botGuideRows() { return kGuideRows; }

const BotGuideRow* botGuideRowFor(const GuideTopLayer* guide) {
    if (!guide) return nullptr;
    for (const BotGuideRow& row : kGuideRows)
        if (row.use == guide->use() && (row.type == BotGuideRow::kAnyType || row.type == guide->type())) return &row;
    return nullptr;
}

bool closesAtAnyTouch(CCNode* node) {
    if (!node) return false;
    const std::string name = node->className();
    for (const BotTouchAnywhereRow& row : kTouchAnywhereRows)
        if (name == row.className) return true;
    return false;
}

std::string plainPictureName(const std::string& name) {
    std::string n = name.substr(name.find_last_of('/') + 1);
    if (n.rfind("arch-", 0) == 0) {
        const std::size_t ar = n.find(".ar", 5);
        if (ar != std::string::npos) n = n.substr(ar + 3);
    } else if (n.rfind("KXPack-", 0) == 0) {
        n = n.substr(7);
    }
    const std::size_t dot = n.find_last_of('.');
    const std::size_t stem = dot == std::string::npos ? n.size() : dot;
    for (const char* mark : {"-hd", "@2x"})
        if (stem >= 3 && n.compare(stem - 3, 3, mark) == 0) return n.substr(0, stem - 3) + n.substr(stem);
    return n;
}

std::vector<std::string> buttonPictureNames(CCMenuItem* item) {
    Names names;
    collect(item, names);
    return names.pictures;
}

const BotButtonRow* botButtonRowForAlertButton(const std::string& title) {
    for (const BotButtonRow& row : kRows)
        if (row.match == Match::AlertButton && title == row.name) return &row;
    return nullptr;
}

const BotButtonRow* botButtonRowFor(CCMenuItem* item) {
    if (!item) return nullptr;
    if (auto* bubble = dynamic_cast<BubbleMenuItem*>(item); bubble && !bubble->holderName().empty())
        for (const BotButtonRow& row : kRows)
            if (row.match == Match::Holder && bubble->holderName() == row.name) return &row;
    Names names;
    collect(item, names);
    for (const std::string& picture : names.pictures)
        for (const BotButtonRow& row : kRows)
            if (row.match == Match::Picture && picture == row.name) return &row;
    for (const BotButtonRow& row : kRows) {
        if (row.match != Match::Word) continue;
        for (const std::string& picture : names.pictures)
            if (holdsWord(picture, row.name)) return &row;
        for (const std::string& text : names.texts)
            if (lower(text) == lower(row.name)) return &row;
    }
    return nullptr;
}

}  // namespace harness
