// The simple player's table of the game's buttons: what it may press, and what pressing it means. A button
// is known by a name it shows or holds:
//   - a picture: the sprite frame a sprite of the button shows (frames of a sheet are told apart by their
//     own names, never by the sheet's texture they share), else the file of its texture ("xsjc-qd.png"
//     from "image.ar"; folders, the "-hd" and "@2x" marks and the archive's key prefix left out);
//   - the animation layer it stands in for (BubbleMenuItem::holderName, "#ksjm-ks.png");
//   - a word: standing on its own in a picture's name, or the whole text of a label, in any case ("ok":
//     "btn_ok.png" and a label "OK", not "book.png" nor "Okay");
//   - an alert's button: the whole title of a button of an alert on the overlay ("确认"); such rows name no
//     button of the scene.
// When several known buttons show, the bot presses the one whose meaning comes first in ButtonMeaning's
// order; among equals, the first in drawing order. Each screen that brings buttons adds its rows here.
//
//   const harness::BotButtonRow* row = harness::botButtonRowFor(item);   // nil: not a button of the table
//   if (row && row->meaning == harness::ButtonMeaning::Close) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "play/GuideTopLayer.h"

class CCMenuItem;
class CCNode;

namespace harness {

// What pressing a button means, in the order the bot prefers them. Buy spends the player's gold or goes to
// the store: known so that a pop-up offering it is no stranger, pressed only when nothing else shows.
enum class ButtonMeaning { Continue, Next, Confirm, Replay, Close, Buy };
const char* buttonMeaningName(ButtonMeaning meaning);

struct BotButtonRow {
    enum class Match { Picture, Holder, Word, AlertButton };
    const char* name;  // "queding1-clo.png", "#ksjm-ks.png" or "ok"
    Match match;
    ButtonMeaning meaning;
    const char* where;  // the screens that show it (for people reading the table)
};
const std::vector<BotButtonRow>& botButtonRows();

// A picture's name as the table spells it: the last path component, an archive texture's key prefix
// ("arch-image.ar") or a package's ("KXPack-") left out, and the "-hd" / "@2x" mark before the extension
// dropped.
std::string plainPictureName(const std::string& name);

// The row of a button (nil when the table knows none of its names): its holder name, the pictures its
// sprites show, the words of its pictures and labels, looked up in that order.
const BotButtonRow* botButtonRowFor(CCMenuItem* item);
// The names of a button the table is searched for, as described above (for messages and tests).
std::vector<std::string> buttonPictureNames(CCMenuItem* item);

// The row of an alert's button title (nil when no AlertButton row names it).
const BotButtonRow* botButtonRowForAlertButton(const std::string& title);

// Overlays without buttons that close at a touch anywhere (the level-goal overlay, the help bubbles), known
// by their class: the bot taps the middle of the window when the topmost visible one shows.
struct BotTouchAnywhereRow {
    const char* className;  // "HintLayer"
    const char* where;
};
const std::vector<BotTouchAnywhereRow>& botTouchAnywhereRows();
// Whether the node is such an overlay.
bool closesAtAnyTouch(CCNode* node);

// The tutorial guides (GuideTopLayer, by the use that made them and their type) and what the bot does to
// answer one: what the guide asks of a player. A guide without a row is a pop-up the bot does not know; a
// guide with one is never left or taken off the screen (the level would wait for ever).
enum class GuideAnswer {
    OkButton,         // the page's OK, a button of the table ("xsjc-qd.png"); a page without one ends by itself
    TapShooter,       // a tap on the shooter (which also swaps the balls)
    ShootIntoGap,     // a shot between the chain's two lit balls, after a swap when only the next ball matches them
    TapTowardsGift,   // a tap towards the tutorial gift (the shot that follows hits it)
    TapAnywhere,      // a tap in the middle of the window
    PressGuidedProp,  // a press on the prop the prop bar's guide points at
};
const char* guideAnswerName(GuideAnswer answer);

struct BotGuideRow {
    static constexpr int32_t kAnyType = INT32_MIN;
    GuideTopLayer::Use use;
    int32_t type;  // kAnyType: every type of that use
    GuideAnswer answer;
    const char* where;
};
const std::vector<BotGuideRow>& botGuideRows();
// The row of a guide (nil when the table has none for its use and type).
const BotGuideRow* botGuideRowFor(const GuideTopLayer* guide);

}  // namespace harness
