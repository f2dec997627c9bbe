// The house's pop-ups and the house-name input: the text field's place and look on both screen heights,
// the length rule counted in UTF-16 units through typed text (the box red from 11 units, OK inert, only
// deletions taken until the text is short again), the answers (the name stored, the field gone, the opener
// told after the pop-up left, the redeem-code exchange made with the text), the floor offer and the
// locked-floor notice, the ready bubble, and the bot's choice on the name input.
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameServerStandin.h"
#include "SharePopupFixture.h"
#include "ui/BubbleMenuItem.h"
#include "ui/CheatSprite.h"
#include "app/GameDataManager.h"
#include "harness/BotButtons.h"
#include "labels/CCLabelBMFont.h"
#include "meta/BulletinLoadingLayer.h"
#include "meta/HousePopups.h"
#include "overlay/OverlayRoot.h"
#include "platform/HTTP.h"
#include "support/MainQueue.h"
#include "sprites/CCSprite.h"
#include "sprites/CCSpriteFrameCache.h"
#include "support/NSString.h"

namespace {

// An opener that notes its answers and whether the pop-up had left when it heard.
class HouseOpener : public CCLayer, public PopLayerParent {
public:
    // Both answers go through heard(), so the note of what the opener saw is taken at the moment
    // of the call and not after the tap has been handled.
    void confirm(NSObject* popup) override { heard("confirm", popup); }
    void cancel(NSObject* popup) override { heard("cancel", popup); }
    void heard(const char* what, NSObject* popup) {
        answers.push_back(what);
        auto* node = dynamic_cast<CCNode*>(popup);
        // A pop-up that has been taken off the scene has no parent. The argument has to be alive
        // during the call for this to be read.
        popupStillShown = node && node->parent() != nullptr;
        // The casts run on the argument the pop-up passed, so the kind also proves that the pop-up
        // handed over itself and not some other object.
        kind = dynamic_cast<InputNameLayer*>(popup) ? "name" : dynamic_cast<OpenHouseCellLayer*>(popup) ? "offer"
               : dynamic_cast<LockCellHelp*>(popup)  ? "lock" : "other";
    }
    std::vector<std::string> answers;
    // Starts true so that an opener that was never told fails the checks that expect the pop-up to
    // have left.
    bool popupStillShown = true;
    std::string kind;
};

// False for a null node, for a node that is no sprite, and for a frame name the cache does not
// know. A misspelt or unloaded frame therefore fails a test and cannot match by accident.
bool showsHouseFrame(CCNode* node, const char* frame) {
    auto* s = dynamic_cast<CCSprite*>(node);
    CCSpriteFrame* f = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame);
    return s && f && s->isFrameDisplayed(f);
}

// Looks at direct children only and returns the first match, or null. The static_cast holds
// because showsHouseFrame has already found the child to be a sprite.
CCSprite* houseChildShowing(CCNode* parent, const char* frame) {
    for (NSObject* o : *parent->children())
        if (showsHouseFrame(dynamic_cast<CCNode*>(o), frame)) return static_cast<CCSprite*>(o);
    return nullptr;
}

// Whether the field is a view of the overlay.
bool onOverlay(UITextField* f) {
    // Compares pointers and never reads through f, so the caller has to keep the field alive if
    // the answer is to mean anything: a freed address could be taken by another view.
    for (UIView* v : OverlayRoot::sharedOverlay()->subviews())
        if (v == f) return true;
    return false;
}

bool sameColour(ccColor3B a, ccColor3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The base is a template parameter, the phone scene or the tall one, so inherited members are
// reached through this-> or the full base name.
template <class Base>
class HousePopups : public sharepopup::PopupScene<Base> {
protected:
    static constexpr const char* kHouseBulletinPath = "/bulletin/api.php";
    // The redeem code goes to the game server's bulletin service: a stand-in of it on loopback.
    void SetUp() override {
        // A fatal failure in the base's SetUp only returns from that function. The check below
        // stops this one from going on with a half-built scene.
        sharepopup::PopupScene<Base>::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(server.start());
        platform::HttpSettings s;
        // The address is known only once the server has started, so the settings are filled after
        // start(). The two prefixes are the same strings the server member is constructed with;
        // change them in both places together.
        s.gameServerBase = server.base();
        s.bulletinKeyPrefix = "HOUSEBULLETINPF018";
        s.scoreKeyPrefix = "HOUSEPFX9";
        s.connectTimeoutMs = 2000;
        s.totalTimeoutMs = 3000;
        // Held in an optional because the settings can be made only here, and because TearDown has
        // to end them before the base fixture goes down.
        http.emplace(s);
    }
    void TearDown() override {
        // Exchanges are settled first, while the server still answers and the settings still
        // apply. Stopping the server earlier would leave workers talking to a closed port and
        // their main-thread halves queued for the next test.
        settleExchanges();
        opener.reset();
        server.stop();
        http.reset();
        sharepopup::PopupScene<Base>::TearDown();
    }
    // Frames until every exchange has ended and its main-thread half has run (bounded, not timed).
    bool settleExchanges(int maxFrames = 4000) {
        // Each pass sleeps at least 2 ms, so 4000 passes allow no less than 8 seconds, well over
        // the 3-second total timeout set above. An exchange that gets no answer can thus still end
        // by itself.
        for (int i = 0; i < maxFrames; ++i) {
            this->frame();
            // Both counts have to be zero: a worker may be finished while its main-thread half
            // still waits in the queue for another frame.
            if (platform::runningWorkers() == 0 && MainQueue::pendingCount() == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The redeem codes ("r" of method 4) the stand-in has received, in order, once the exchanges ended.
    std::vector<std::string> redeemCodesSent() {
        // An EXPECT, so codes already received are still returned and compared when the exchanges
        // did not settle in time.
        EXPECT_TRUE(settleExchanges());
        std::vector<std::string> out;
        // The server's record covers the whole test and is not emptied between calls. Callers with
        // a loop therefore compare the size with a running count, not with one.
        for (const standin::Recorded& r : server.requests(kHouseBulletinPath)) {
            EXPECT_TRUE(r.checkPassed);
            // Bulletin requests of other methods are passed over. The type of "r" is tested before
            // it is read, since reading a non-string as a string would throw.
            if (r.json.is_object() && r.json.value("m", 0) == 4 && r.json.contains("r") && r.json["r"].is_string()) {
                // The default "?" makes an absent "d" fail as well as a filled one: only a
                // present, empty string passes.
                EXPECT_EQ(r.json.value("d", std::string("?")), "") << "a redeem request sends an empty \"d\"";
                out.push_back(r.json["r"].template get<std::string>());
            }
        }
        return out;
    }
    // Returns a pointer the caller does not own: the scene holds the pop-up. A test that reads the
    // pop-up after its answer takes a Ref first, because answering removes it from the scene.
    InputNameLayer* openNameInput(bool withOpener) {
        InputNameLayer* l = InputNameLayer::node();
        EXPECT_NE(l, nullptr);
        if (!l) return nullptr;
        if (withOpener) {
            // A new opener for each call, so its list of answers starts empty. Without withOpener
            // the member is left as it was and the pop-up has no one to tell.
            opener = obelCreate<HouseOpener>();
            l->setPar(opener.get());
        }
        this->scene->addChild(l, 100);
        // One frame with the pop-up in the scene before anything is tapped or typed.
        this->frame();
        return l;
    }
    // Committed text as the window hands it to the overlay.
    static void typeText(const std::string& text) {
        // The event names no field: the overlay has to find the one with the keyboard focus. The
        // whole string is one event, so the length rule is asked once for it and not once per
        // character.
        platform::WindowEvent e{platform::WindowEvent::Type::TextInput};
        e.text = text;
        OverlayRoot::sharedOverlay()->handleKeyboard(e);
    }
    static void backspace(int times = 1) {
        // One key event per deletion; zero sends none, which the table rows without deletions rely
        // on.
        for (int i = 0; i < times; ++i) {
            platform::WindowEvent e{platform::WindowEvent::Type::KeyDown};
            e.key = platform::WindowEvent::Key::Backspace;
            OverlayRoot::sharedOverlay()->handleKeyboard(e);
        }
    }
    // Counts the loading layers put directly into the scene. As it needs no waiting, it shows at
    // once whether an answer began an exchange.
    int loadersInScene() {
        int n = 0;
        for (NSObject* o : *this->scene->children())
            if (dynamic_cast<BulletinLoadingLayer*>(o)) ++n;
        return n;
    }
    std::string houseName() {
        // A name that was never stored reads as "(nil)", which keeps it apart from a stored empty
        // name.
        NSString* n = this->save()->houseName();
        return n ? n->str() : std::string("(nil)");
    }

    // The opener is never added to the scene, so this reference is what keeps it alive while a
    // pop-up may still answer it.
    Ref<HouseOpener> opener;
    standin::GameServerStandin server{{"HOUSEPFX9", "HOUSEBULLETINPF018"}};
    std::optional<platform::ScopedHttpSettings> http;
};

class HousePopupsPhone : public HousePopups<scenetest::SceneFixture> {};
class HousePopupsTall : public HousePopups<scenetest::TallSceneFixture> {};

void expectNameInputLayout(InputNameLayer* l, float fieldY, float buttonY) {
    ASSERT_NE(l, nullptr);
    UITextField* field = l->field();
    ASSERT_NE(field, nullptr);
    const CGRect r = field->frame();
    // 73.5 plus half of the width 176.5 is 161.75, the x of the box sprite below, so field and box
    // share one centre line.
    EXPECT_EQ(r.origin.x, 73.5f);
    EXPECT_EQ(r.origin.y, fieldY);
    EXPECT_EQ(r.size.width, 176.5f);
    EXPECT_EQ(r.size.height, 27.5f);
    EXPECT_EQ(field->fontName(), "TrebuchetMS-Bold");
    EXPECT_EQ(field->fontSize(), 20.0f);
    EXPECT_EQ(field->textAlignment(), kCCTextAlignmentCenter);
    EXPECT_EQ(field->clearButtonMode(), UITextFieldViewModeAlways);
    EXPECT_EQ(field->delegate(), static_cast<UITextFieldDelegate*>(l));
    EXPECT_TRUE(onOverlay(field));
    EXPECT_TRUE(field->isFirstResponder()) << "typing goes to the field at once";
    ASSERT_NE(l->input(), nullptr);
    EXPECT_TRUE(showsHouseFrame(l->input(), "wenbenkuang-ho.png"));
    EXPECT_EQ(l->input()->position().x, 161.75f);
    EXPECT_EQ(l->input()->position().y, 298.25f);
    CCSprite* title = houseChildShowing(l, "mingzi-ho.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->position().x, 160.75f);
    EXPECT_EQ(title->position().y, 332.0f);
    ASSERT_NE(l->okButton(), nullptr);
    ASSERT_NE(l->closeButton(), nullptr);
    EXPECT_TRUE(showsHouseFrame(l->okButton()->normalImage(), "queding1-clo.png"));
    EXPECT_TRUE(showsHouseFrame(l->closeButton()->normalImage(), "x-clo.png"));
    EXPECT_EQ(l->okButton()->position().x, 113.0f);
    EXPECT_EQ(l->closeButton()->position().x, 209.0f);
    EXPECT_EQ(l->okButton()->position().y, buttonY);
    EXPECT_EQ(l->closeButton()->position().y, buttonY);
    // A pop-up that has just opened takes input, as the name it starts with is within the limit.
    EXPECT_TRUE(l->canInput());
}

}  // namespace

TEST_F(HousePopupsPhone, TheNameInputsFieldShowsTheSavedHouseNameInItsPlace) {
    // Stored before the pop-up is made, because the field is expected to show the name as soon as
    // it opens.
    save()->setHouseName(NSString::stringWithUTF8String("Rose"));
    InputNameLayer* l = openNameInput(false);
    expectNameInputLayout(l, 168.5f, 262.5f);
    EXPECT_EQ(l->field()->text(), "Rose");
}

TEST_F(HousePopupsTall, TheNameInputsFieldStandsLowerInTheTallView) {
    expectNameInputLayout(openNameInput(false), 256.5f, 264.5f);
}

// The length rule through typed text, in UTF-16 units.
TEST_F(HousePopupsPhone, ElevenUnitsTurnTheBoxRedAndMakeOkInertUntilTheTextIsCut) {
    // One row is one pop-up: the texts typed, the deletions after them, the length expected then,
    // and whether the box is red.
    struct Row {
        const char* what;
        std::vector<std::string> typed;  // one text-input event each
        int deletions;
        std::size_t units;
        bool red;
    };
    // Four bytes of UTF-8 but a surrogate pair in UTF-16, so counting bytes or characters would
    // give other results than the rows expect.
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // An insertion is judged by the state before it. At 10 units "n" is taken and makes 11, which
    // turns the box red, so the next "s" is refused. Sixteen letters in one event pass because the
    // field was empty. From 16, five deletions leave 11, still red, and six leave 10. The emoji
    // rows give 9 + 2 = 11 and 8 + 2 = 10.
    const std::vector<Row> rows = {
        {"ten characters", {"Obel Garde"}, 0, 10, false},
        {"the eleventh character", {"Obel Garde", "n"}, 0, 11, true},
        {"a twelfth is refused", {"Obel Garde", "n", "s"}, 0, 11, true},
        {"one deleted after eleven", {"Obel Garde", "n"}, 1, 10, false},
        {"a long text in one event is taken", {"ABCDEFGHIJKLMNOP"}, 0, 16, true},
        {"cut to eleven it still waits", {"ABCDEFGHIJKLMNOP"}, 5, 11, true},
        {"cut to ten it works", {"ABCDEFGHIJKLMNOP"}, 6, 10, false},
        {"an emoji after nine counts two", {"Obel Gard", emoji}, 0, 11, true},
        {"an emoji after eight fits", {"Obel Gar", emoji}, 0, 10, false},
    };
    // Counts the rows whose OK was accepted. A red row that sent its text after all would make the
    // server's list longer than this at the next accepted row.
    std::size_t sent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InputNameLayer* l = openNameInput(true);
        ASSERT_NE(l, nullptr);
        // Both ways of answering take the pop-up off the scene, and its parent is read after that.
        Ref<InputNameLayer> keep(l);
        // The field opens with the name an earlier row left, which would add to the units. Those
        // names are at most 10 units long, so the pop-up still starts out accepting input.
        l->field()->setText("");
        for (const std::string& t : row.typed) typeText(t);
        backspace(row.deletions);
        EXPECT_EQ(l->field()->length(), row.units);
        EXPECT_EQ(l->canInput(), !row.red);
        EXPECT_TRUE(sameColour(l->input()->color(), row.red ? InputNameLayer::kTooLong : InputNameLayer::kWhite));
        // Read before the tap, since the pop-up drops its field when OK is accepted.
        const std::string text = l->field()->text();
        const int click2 = clicks("menuClick2.mp3");
        // Set after the pop-up opened, so it is not in the field. Finding "before" later proves
        // that nothing was stored, and finding the text proves that OK stored it.
        save()->setHouseName(NSString::stringWithUTF8String("before"));
        tapOn(l->okButton());
        if (row.red) {
            EXPECT_TRUE(opener->answers.empty()) << "OK does nothing";
            EXPECT_NE(l->parent(), nullptr);
            EXPECT_EQ(clicks("menuClick2.mp3"), click2) << "not even a sound";
            EXPECT_EQ(houseName(), "before");
            EXPECT_TRUE(onOverlay(l->field()));
            EXPECT_EQ(loadersInScene(), 0);
            // OK left the pop-up standing, so the cross closes it and the next row starts with a
            // scene that has no pop-up.
            tapOn(l->closeButton());
        } else {
            EXPECT_EQ(opener->answers, std::vector<std::string>{"confirm"});
            EXPECT_EQ(houseName(), text);
            // Waits for the exchange to end, so one row's request cannot arrive during the next
            // row.
            const std::vector<std::string> codes = redeemCodesSent();
            ASSERT_EQ(codes.size(), ++sent);
            EXPECT_EQ(codes.back(), text) << "the stand-in got the text as the code";
        }
        EXPECT_EQ(l->parent(), nullptr);
    }
}

TEST_F(HousePopupsPhone, ADeletionIsAlwaysAskedYesAndOtherEditsByTheStateBeforeThem) {
    InputNameLayer* l = openNameInput(false);
    ASSERT_NE(l, nullptr);
    UITextField* f = l->field();
    // The delegate's question is asked directly from here on. It only answers and does not edit,
    // so the text stays as set between the calls.
    EXPECT_TRUE(l->textField(f, NSRange{0, 0}, "a"));
    l->field()->setText("12345678901");
    // Called by hand so that the pop-up recounts the 11 units whether or not setting the text from
    // code reports a change.
    l->txtChange(nullptr);
    EXPECT_FALSE(l->canInput());
    EXPECT_FALSE(l->textField(f, NSRange{11, 0}, "a"));
    // Replacing all 11 units with "a" would leave one, yet the answer is no: the rule looks at the
    // present state and at whether the replacement is empty, not at the resulting length.
    EXPECT_FALSE(l->textField(f, NSRange{0, 11}, "a")) << "even a replacement that would shorten it";
    // An empty replacement is a deletion. It has to be allowed in the red state, or the text could
    // never be brought back to 10 units.
    EXPECT_TRUE(l->textField(f, NSRange{10, 1}, ""));
    EXPECT_TRUE(l->textField(f, NSRange{0, 11}, ""));
}

TEST_F(HousePopupsPhone, OkStoresTheTextSendsItAsARedeemCodeAndTellsTheOpenerAfterThePopUpLeft) {
    std::size_t sent = 0;
    // The second pass types nothing, so both storing and sending are proved for an empty name as
    // well.
    for (const char* text : {"Maple", ""}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        save()->setHouseName(NSString::stringWithUTF8String("Old"));
        InputNameLayer* l = openNameInput(true);
        ASSERT_NE(l, nullptr);
        Ref<InputNameLayer> keep(l);
        UITextField* field = l->field();
        // The pop-up lets go of the field on OK; this reference allows it to be examined
        // afterwards.
        Ref<UITextField> keepField(field);
        l->field()->clear();
        typeText(text);
        const int click2 = clicks("menuClick2.mp3");
        tapOn(l->okButton());
        EXPECT_EQ(clicks("menuClick2.mp3"), click2 + 1);
        EXPECT_EQ(houseName(), text) << "an empty text is a name too";
        EXPECT_FALSE(onOverlay(field)) << "the field left the view";
        EXPECT_FALSE(field->isFirstResponder());
        EXPECT_EQ(opener->answers, std::vector<std::string>{"confirm"});
        EXPECT_EQ(opener->kind, "name");
        EXPECT_FALSE(opener->popupStillShown);
        EXPECT_EQ(l->parent(), nullptr);
        EXPECT_EQ(l->field(), nullptr) << "the pop-up let go of its field";
        const std::vector<std::string> codes = redeemCodesSent();
        // The size is checked before back() is used, and it also catches a text that was sent
        // twice.
        ASSERT_EQ(codes.size(), ++sent);
        EXPECT_EQ(codes.back(), text) << "the redeem-code exchange carries the text as typed";
    }
}

TEST_F(HousePopupsPhone, WithoutAnOpenerOkStillStoresAndSendsAndCancelOnlyCloses) {
    save()->setHouseName(NSString::stringWithUTF8String("Old"));
    InputNameLayer* l = openNameInput(false);
    ASSERT_NE(l, nullptr);
    l->field()->clear();
    typeText("Birch");
    tapOn(l->okButton());
    EXPECT_EQ(houseName(), "Birch");
    // The whole list is compared, so exactly one code went out, and waiting here finishes that
    // exchange before the second pop-up opens.
    EXPECT_EQ(redeemCodesSent(), std::vector<std::string>{"Birch"});

    l = openNameInput(false);
    ASSERT_NE(l, nullptr);
    UITextField* field = l->field();
    Ref<UITextField> keepField(field);
    // Makes the field differ from the stored "Birch", so a cancel that stored the text would show.
    typeText("X");
    const int click2 = clicks("menuClick2.mp3");
    tapOn(l->closeButton());
    EXPECT_EQ(clicks("menuClick2.mp3"), click2 + 1);
    EXPECT_EQ(houseName(), "Birch") << "cancel leaves the house name";
    EXPECT_EQ(loadersInScene(), 0) << "and sends nothing";
    // The list still holds the code from the first half of the test; an exchange begun by cancel
    // would add a second entry.
    EXPECT_EQ(redeemCodesSent(), std::vector<std::string>{"Birch"}) << "nothing more reached the server";
    EXPECT_FALSE(onOverlay(field));
    // Taps on the pop-up's buttons did not also reach the layer underneath.
    EXPECT_EQ(under->touches, 0);
}

TEST_F(HousePopupsPhone, CancelTellsTheOpenerAndAPopUpGoneUnansweredTakesItsFieldAlong) {
    InputNameLayer* l = openNameInput(true);
    ASSERT_NE(l, nullptr);
    tapOn(l->closeButton());
    EXPECT_EQ(opener->answers, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(opener->popupStillShown);

    UITextField* field = nullptr;
    Ref<UITextField> keepField;
    {
        // The pool ends with the block and gives up the autoreleased reference. Without it the
        // pop-up would outlive the check below, and its field could not be expected to be gone.
        AutoreleasePool inner;
        InputNameLayer* gone = openNameInput(false);
        ASSERT_NE(gone, nullptr);
        field = gone->field();
        // Keeps the field's address from being reused, as onOverlay compares addresses only.
        keepField = field;
        gone->removeFromParentAndCleanup(true);  // its scene replaced, say
    }
    EXPECT_FALSE(onOverlay(field)) << "no field is left on the overlay";
}

TEST_F(HousePopupsPhone, TheBotClosesTheNameInputRatherThanSendingACode) {
    InputNameLayer* l = openNameInput(false);
    ASSERT_NE(l, nullptr);
    const harness::BotButtonRow* ok = harness::botButtonRowFor(l->okButton());
    const harness::BotButtonRow* close = harness::botButtonRowFor(l->closeButton());
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->meaning, harness::ButtonMeaning::Close);
    // The values of the enum serve as an order, lower first, so the test depends on Close being
    // declared before the meaning of OK.
    EXPECT_GT(static_cast<int>(ok->meaning), static_cast<int>(close->meaning)) << "the cross comes first";
}

TEST_F(HousePopupsPhone, TheFloorOfferShowsItsPriceAndAnswersBothWays) {
    // A new opener and a new offer on each pass, because one offer can be answered only once.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "close");
        opener = obelCreate<HouseOpener>();
        OpenHouseCellLayer* offer = OpenHouseCellLayer::layerWithPrice(1250);
        ASSERT_NE(offer, nullptr);
        offer->setPar(opener.get());
        scene->addChild(offer, 100);
        frame();
        EXPECT_EQ(offer->opacity(), 155);
        ASSERT_NE(offer->priceLabel(), nullptr);
        EXPECT_EQ(offer->priceLabel()->string(), "1250");
        // Compared with a small tolerance because 179.135 has no exact float. The quarter and half
        // points elsewhere are exact in binary, so plain equality does for them.
        EXPECT_FLOAT_EQ(offer->priceLabel()->position().x, 179.135f);
        EXPECT_FLOAT_EQ(offer->priceLabel()->position().y, 298.715f);
        CCSprite* title = houseChildShowing(offer, "kaizhang--ho.png");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->position().x, 161.0f);
        EXPECT_EQ(title->position().y, 313.25f);
        EXPECT_EQ(offer->okButton()->position().y, 262.5f);
        EXPECT_EQ(offer->closeButton()->position().x, 209.0f);
        const harness::BotButtonRow* row = harness::botButtonRowFor(offer->okButton());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->meaning, harness::ButtonMeaning::Confirm);
        // It takes no touches itself: a tap beside its buttons reaches the screen underneath.
        under->setTouchEnabled(true);
        // The layer's count carries over from the first pass to the second, so the tap is measured
        // against the count just before it.
        const int before = under->touches;
        tapAt(ccp(20, 20));
        EXPECT_EQ(under->touches, before + 1);
        tapOn(ok ? offer->okButton() : offer->closeButton());
        EXPECT_EQ(opener->answers, std::vector<std::string>{ok ? "confirm" : "cancel"});
        EXPECT_EQ(opener->kind, "offer");
        EXPECT_FALSE(opener->popupStillShown);
    }
}

TEST_F(HousePopupsPhone, TheLockedFloorNoticeLooksTheSameForEveryFloorAndOnlyConfirms) {
    // One list of numbers per floor: three positions of two values and the number of children,
    // seven in all. Comparing the lists shows any difference between floors.
    std::vector<std::vector<float>> looks;
    for (int floor : {1, 4, 11}) {
        // These notices are never added to the scene, so the places compared are those given when
        // the notice is made.
        LockCellHelp* notice = LockCellHelp::layerWithCellNumber(floor);
        ASSERT_NE(notice, nullptr);
        std::vector<float> look;
        CCSprite* box = houseChildShowing(notice, "kuang-ho.png");
        CCSprite* note = houseChildShowing(notice, "meidaguan-ho.png");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(note, nullptr);
        ASSERT_NE(notice->okButton(), nullptr);
        EXPECT_TRUE(showsHouseFrame(notice->okButton()->normalImage(), "queding-ho.png"));
        for (CCNode* n : {static_cast<CCNode*>(box), static_cast<CCNode*>(note), static_cast<CCNode*>(notice->okButton())})
            look.insert(look.end(), {n->position().x, n->position().y});
        look.push_back(static_cast<float>(notice->childrenCount()));
        looks.push_back(look);
    }
    EXPECT_EQ(looks[0], looks[1]);
    EXPECT_EQ(looks[0], looks[2]);
    // Equal lists alone would also pass if every floor were wrong in the same way. This pins the
    // values: box at 160, 240, note at 156, 246, OK at 256.75, 262, and three children.
    EXPECT_EQ(looks[0], (std::vector<float>{160, 240, 156, 246, 256.75f, 262, 3}));
    // The answer needs a notice that is really in the scene, since the tap goes through the touch
    // path.
    opener = obelCreate<HouseOpener>();
    LockCellHelp* notice = LockCellHelp::layerWithCellNumber(2);
    notice->setPar(opener.get());
    scene->addChild(notice, 100);
    frame();
    const harness::BotButtonRow* row = harness::botButtonRowFor(notice->okButton());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->meaning, harness::ButtonMeaning::Confirm);
    tapOn(notice->okButton());
    EXPECT_EQ(opener->answers, std::vector<std::string>{"confirm"});
    EXPECT_EQ(opener->kind, "lock");
    EXPECT_EQ(notice->parent(), nullptr);
}

TEST_F(HousePopupsPhone, TheReadyBubbleFadesWithItsText) {
    PopHelp* bubble = PopHelp::houseCanOpenHelp();
    ASSERT_NE(bubble, nullptr);
    CheatSprite* expected = CheatSprite::spriteWithFile("yuncai-ho.png");
    // Compares the texture objects, not their pixels: both sprites have to have got the same
    // loaded picture.
    EXPECT_EQ(bubble->texture(), expected->texture());
    ASSERT_NE(bubble->txt(), nullptr);
    EXPECT_TRUE(showsHouseFrame(bubble->txt(), "gaidianmian-ho.png"));
    const CGSize s = bubble->contentSize();
    // The text stands slightly off the middle of the bubble, 3 to the right and 5 up, and is
    // measured from the bubble's own size.
    EXPECT_EQ(bubble->txt()->position().x, s.width / 2 + 3);
    EXPECT_EQ(bubble->txt()->position().y, s.height / 2 + 5);
    // Both ends and a middle value, so a text that kept its old opacity or only switched between
    // shown and hidden would fail.
    for (uint8_t op : {0, 128, 255}) {
        bubble->setOpacity(op);
        EXPECT_EQ(bubble->opacity(), op);
        EXPECT_EQ(bubble->txt()->opacity(), op);
    }
}
