/*
 * Checks the login dialog and the single-field input dialog: their row layout, which field takes
 * the focus, and what Return and the show-password switch do. Layout tests choose texts and
 * switches, call show(false) and compare frames with sums based on the fixed metrics. The login
 * dialog stacks a title, two field rows, up to three switch rows and a button strip, so each
 * expected height is a sum of those parts. Behaviour tests go through the overlay with taps and
 * key events, or call the handler directly to single out one decision.
 */
#include <string>

#include "KXDialogFixture.h"
#include "KXUIDialogInput.h"

namespace {

constexpr float kLoginT = 22.5f;  // the bold 18 title with the fixed metrics
// The row labels are bold 14: 7 points a character, 17.5 a line.

class KXUIDialogLoginTest : public KXDialogFixture {
protected:
    void SetUp() override {
        KXDialogFixture::SetUp();
        login = KXUIDialog::create<KXUIDialogLogin>();
    }
    float boxHeight() { return login->baseView()->frame().size.height; }
    Ref<KXUIDialogLogin> login;
};

struct LoginHeightCase {
    const char* name;
    // title = false empties the title's text; each of the other flags decides whether its switch
    // gets a row.
    bool title, showPassword, save, autoLogin;
    float height;
};
class KXUIDialogLoginHeight : public KXUIDialogLoginTest, public ::testing::WithParamInterface<LoginHeightCase> {};

TEST_P(KXUIDialogLoginHeight, BoxGrowsBy35ForEachSwitch) {
    const auto& c = GetParam();
    if (!c.title) login->titleLabel()->setText("");
    login->setUseShowPasswordSwitch(c.showPassword);
    login->setUseSaveSwitch(c.save);
    login->setUseAutoLoginSwitch(c.autoLogin);
    login->show(false);
    EXPECT_FLOAT_EQ(boxHeight(), c.height);
    EXPECT_FLOAT_EQ(login->defaultButton()->frame().origin.y, c.height - 60);
    // With a title the fields start at 15 + 22.5 + 5 = 42.5, without one at 0.
    EXPECT_FLOAT_EQ(login->usernameTextField()->frame().origin.y, c.title ? 15 + kLoginT + 5 : 0);
    const std::pair<bool, KXUISwitch*> rows[] = {{c.showPassword, login->showPasswordSwitch()},
                                                 {c.save, login->saveSwitch()},
                                                 {c.autoLogin, login->autoLoginSwitch()}};
    // A switch that is not used must be hidden and also have an empty frame, so it takes up no
    // room in the box.
    for (const auto& [use, sw] : rows) {
        EXPECT_EQ(sw->isHidden(), !use);
        if (!use) {
            EXPECT_TRUE(CGRectEqualToRect(sw->frame(), CGRectZero));
        }
    }
}

// Two field rows of 31 make 62, and 15 + 5 + 62 = 82. The default case adds one switch row and the
// buttons: 82 + 35 + 60 = 177, plus the title's 22.5. Without a title the 22.5 and the 5 under it
// drop out, which leaves 172, or 137 with no switch row.
INSTANTIATE_TEST_SUITE_P(
    Table, KXUIDialogLoginHeight,
    ::testing::Values(LoginHeightCase{"Defaults", true, true, false, false, kLoginT + 177},
                      LoginHeightCase{"AllSwitches", true, true, true, true, kLoginT + 82 + 105 + 60},
                      LoginHeightCase{"NoSwitch", true, false, false, false, kLoginT + 82 + 60},
                      LoginHeightCase{"NoTitle", false, true, false, false, 172},
                      LoginHeightCase{"NoTitleNoSwitch", false, false, false, false, 137}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KXUIDialogLoginTest, SwitchRowsAre35ApartBelowTheFields) {
    login->setUseSaveSwitch(true);
    login->setUseAutoLoginSwitch(true);
    login->show(false);
    const float firstRow = 15 + kLoginT + 5;
    const float s = KXUISwitch::kHeight;
    // Listed in row order from the top. The show-password switch is not turned on by this test: it
    // is in use by default.
    const KXUISwitch* switches[] = {login->showPasswordSwitch(), login->saveSwitch(), login->autoLoginSwitch()};
    // Rows are 30 tall and 35 apart, with the switch centred in its row and its right edge 12 from
    // the box's side. The second row starts at 42.5 + 62 + 35 = 139.5.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CGRectEqualToRect(switches[i]->frame(),
                                      CGRectMake(284 - 12 - KXUISwitch::kWidth, firstRow + 62 + 35 * i + (30 - s) / 2,
                                                 KXUISwitch::kWidth, s)))
            << i;
    // "Save Info": 9 characters of 7 points, one 17.5 line, centred in the 30-point row.
    EXPECT_TRUE(CGRectEqualToRect(login->saveLabel()->frame(), CGRectMake(12, firstRow + 97 + 6.25f, 63, 17.5f)));
}

TEST_F(KXUIDialogLoginTest, FieldsStartAfterTheLongerLabel) {
    login->usernameLabel()->setText("User");            // 28 points
    login->passwordLabel()->setText("Password:");       // 63 points
    login->show(false);
    // Both fields use the wider label, so they line up: they start at 12 + 63 + 5 = 80 and are 192
    // wide, ending at 272, which is 12 short of the box's edge.
    for (UITextField* f : {login->usernameTextField(), login->passwordTextField()}) {
        EXPECT_FLOAT_EQ(f->frame().origin.x, 12 + 63 + 5);
        EXPECT_FLOAT_EQ(f->frame().size.width, 284 - 63 - 5 - 24);
        EXPECT_FLOAT_EQ(f->frame().size.height, 26);
    }
    EXPECT_FLOAT_EQ(login->passwordTextField()->frame().origin.y - login->usernameTextField()->frame().origin.y, 31);
    // The shorter label is also given the full column width of 63. It is centred on the 26-point
    // field: (26 - 17.5) / 2 = 4.25.
    EXPECT_TRUE(CGRectEqualToRect(login->usernameLabel()->frame(), CGRectMake(12, 15 + kLoginT + 5 + 4.25f, 63, 17.5f)));
}

TEST_F(KXUIDialogLoginTest, EmptyUsernameLabelMakesTheColumnZero) {
    login->usernameLabel()->setText("");
    login->show(false);
    EXPECT_TRUE(CGRectEqualToRect(login->usernameLabel()->frame(), CGRectZero));
    // An empty user name label sets the column to zero for both rows, whatever the password label
    // holds. The 5-point gap is decided row by row, so this field gets 284 - 24 = 260 and the
    // password field 255.
    EXPECT_FLOAT_EQ(login->usernameTextField()->frame().origin.x, 12);
    EXPECT_FLOAT_EQ(login->usernameTextField()->frame().size.width, 260);
    EXPECT_FLOAT_EQ(login->passwordTextField()->frame().origin.x, 12 + 5);  // its label still has text
    EXPECT_FLOAT_EQ(login->passwordTextField()->frame().size.width, 255);
}

struct FocusCase {
    int32_t item;
    int focused;  // 0 none, 1 user name, 2 password
};
class KXUIDialogLoginFocus : public KXUIDialogLoginTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(KXUIDialogLoginFocus, AutoFocusedItemChoosesTheField) {
    login->setAutoFocusedItem(GetParam().item);
    login->show(false);
    EXPECT_EQ(login->usernameTextField()->isFirstResponder(), GetParam().focused == 1);
    EXPECT_EQ(login->passwordTextField()->isFirstResponder(), GetParam().focused == 2);
    login->dismiss(false);  // closes the keyboard
    EXPECT_EQ(overlay->focusedField(), nullptr);
}

// Only 1 and 2 name a field. Zero, a number past the end and a negative one all leave both fields
// without focus.
INSTANTIATE_TEST_SUITE_P(Table, KXUIDialogLoginFocus,
                         ::testing::Values(FocusCase{1, 1}, FocusCase{2, 2}, FocusCase{0, 0}, FocusCase{3, 0},
                                           FocusCase{-1, 0}));

TEST_F(KXUIDialogLoginTest, ShowPasswordSwitchesSecureEntryBothWays) {
    UITextField* pw = login->passwordTextField();
    pw->setText("secret");
    EXPECT_TRUE(pw->isSecureTextEntry());
    // One U+25CF stands for each of the six characters. Only the displayed text is masked; text()
    // still returns what was typed.
    EXPECT_EQ(pw->displayedText(), "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
    login->show(false);
    frame();
    const CGRect f = login->showPasswordSwitch()->frameInOverlay();
    const CGPoint at = CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    tap(at);
    EXPECT_TRUE(login->showPasswordSwitch()->isOn());
    EXPECT_FALSE(pw->isSecureTextEntry());
    EXPECT_EQ(pw->displayedText(), "secret");
    tap(at);
    EXPECT_FALSE(login->showPasswordSwitch()->isOn());
    EXPECT_TRUE(pw->isSecureTextEntry());
    // Another switch changes nothing.
    login->saveSwitch()->setOn(true);
    // The handler is called by hand with a different switch that is on. If it used the sender's
    // state without checking which switch sent it, secure entry would go off here.
    login->didChangeSwitch(login->saveSwitch());
    EXPECT_TRUE(pw->isSecureTextEntry());
    EXPECT_EQ(pw->text(), "secret");
}

class LoginRecorder : public KXUIDialogLoginDelegate {
public:
    void dialog(KXUIDialogLogin*, KXUIButton*) override { ++taps; }
    int taps = 0;
};

TEST_F(KXUIDialogLoginTest, ReturnOnlyClosesTheKeyboard) {
    LoginRecorder rec;
    login->setDelegate(&rec);
    login->show(false);
    // The user name field has the focus by default. Without this check the later one could pass
    // merely because nothing was ever focused.
    ASSERT_TRUE(login->usernameTextField()->isFirstResponder());
    platform::WindowEvent e{platform::WindowEvent::Type::KeyDown};
    e.key = platform::WindowEvent::Key::Return;
    overlay->handleKeyboard(e);
    EXPECT_FALSE(login->usernameTextField()->isFirstResponder());
    // Enough frames for a fade to finish, so a dialog wrongly closed by Return would no longer
    // count as shown.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(login->shown());
    EXPECT_EQ(rec.taps, 0);
}

using KXUIDialogInputTest = KXDialogFixture;

TEST_F(KXUIDialogInputTest, LayoutWithAndWithoutTitle) {
    Ref<KXUIDialogInput> d(KXUIDialog::create<KXUIDialogInput>());
    d->show(false);
    // 111 is 15 + 5 + 26 + 5 + 60: the top margin, the gap under the title, the field, the gap
    // below it and the button strip.
    EXPECT_FLOAT_EQ(d->baseView()->frame().size.height, kLoginT + 111);
    EXPECT_TRUE(CGRectEqualToRect(d->inputTextField()->frame(), CGRectMake(12, 15 + kLoginT + 5, 260, 26)));
    d->titleLabel()->setText("");
    // Laid out by hand so that the emptied title counts at once. The height drops by 22.5 + 5,
    // from 133.5 to 106, and the buttons move to 106 - 60 = 46.
    d->layoutSubviews();
    EXPECT_FLOAT_EQ(d->baseView()->frame().size.height, 106);
    EXPECT_TRUE(CGRectEqualToRect(d->inputTextField()->frame(), CGRectMake(12, 5, 260, 26)));
    EXPECT_TRUE(CGRectEqualToRect(d->otherButton()->frame(), CGRectMake(145, 46, 127, 43)));
}

TEST_F(KXUIDialogInputTest, AutoFocusAndReturn) {
    Ref<KXUIDialogInput> d(KXUIDialog::create<KXUIDialogInput>());
    d->show(false);
    EXPECT_TRUE(d->inputTextField()->isFirstResponder());
    // Return is accepted but only ends the editing; the dialog stays up until dismiss() is called.
    EXPECT_TRUE(d->textFieldShouldReturn(d->inputTextField()));
    EXPECT_FALSE(d->inputTextField()->isFirstResponder());
    EXPECT_TRUE(d->shown());
    d->dismiss(false);
    Ref<KXUIDialogInput> quiet(KXUIDialog::create<KXUIDialogInput>());
    // Automatic focus is on by default, as the first dialog showed, so it has to be turned off
    // before show().
    quiet->setAutoFocused(false);
    quiet->show(false);
    EXPECT_EQ(overlay->focusedField(), nullptr);
}

}  // namespace
