// The library's alert wrappers: the attachment's lifetime, and the input dialog's field and return key.
#include <gtest/gtest.h>

#include "KXUIAlertDialog.h"
#include "OverlayFixture.h"
#include "platform/ImageIO.h"
#include "ScreenshotFiles.h"

namespace {

platform::WindowEvent returnKey() {
    platform::WindowEvent e{platform::WindowEvent::Type::KeyDown};
    e.key = platform::WindowEvent::Key::Return;
    return e;
}

// Reads the attachment back when a button is pressed.
class AttachmentReader : public NSObject, public UIAlertViewDelegate {
public:
    // The click is stored before the cast, so a plain UIAlertView is recorded too; only a
    // KXUIAlertDialog updates seen. The attachment is read during the callback, while the alert
    // still holds it.
    void alertViewClickedButtonAtIndex(UIAlertView* a, int index) override {
        clicks.push_back(index);
        if (auto* dialog = dynamic_cast<KXUIAlertDialog*>(a)) seen = dialog->attachment();
    }
    std::vector<int> clicks;
    // A bare pointer that takes no reference. If the reader retained the attachment, the lifetime
    // test could not see it freed with the alert.
    NSObject* seen = nullptr;
};

}  // namespace

TEST_F(OverlayFixture, TheAttachmentReadInTheDelegateIsTheSameObjectAndGoesWithTheAlert) {
    // Created before the baseline count below and alive past the last check, so it weighs equally
    // in both counts.
    Ref<AttachmentReader> delegate(obelCreate<AttachmentReader>());
    {
        AutoreleasePool pool;  // warm-up: the first draw's shaders stay
        UIAlertView::alertWithTitle<KXUIAlertDialog>("w", "w", nullptr, "A", {})->show();
        frame(1);
        // This alert has no text field, so Return goes to its default button and closes it. It has
        // to be gone before the baseline is taken.
        overlay->handleKeyboard(returnKey());
        frame(1);
    }
    // The baseline comes after the warm-up and before the attachment exists. The final comparison
    // therefore covers the attachment, the alert and whatever the alert created.
    const long before = NSObject::liveObjectCount();
    bool freed = false;
    // The test owns this first reference until the release further down, after which only the
    // alert's own reference keeps the object alive.
    Tracked* attachment = new Tracked(&freed);
    {
        AutoreleasePool pool;
        KXUIAlertDialog* a = UIAlertView::alertWithTitle<KXUIAlertDialog>("Title", "Text", delegate.get(), "", {});
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->attachment(), nullptr);
        a->addButtonWithTitle("A");
        a->addButtonWithTitle("B");
        a->setAttachment(attachment);
        a->show();
        EXPECT_EQ(a->attachment(), attachment);
    }
    attachment->release();  // the caller gives up its reference: the alert keeps it
    EXPECT_FALSE(freed);
    {
        // A second pool, so that objects autoreleased during the tap and the dismissal are let go
        // before the checks that follow it.
        AutoreleasePool pool;
        frame(1);
        // The alert is fetched again from the overlay, where the last subview is the one shown
        // last. No reference of the test's own is kept, as that would delay the release being
        // measured.
        UIAlertView* shown = static_cast<UIAlertView*>(overlay->subviews().back());
        tap(buttonCentre(shown, 1));
        frame(1);
    }
    EXPECT_EQ(delegate->clicks, std::vector<int>{1});
    EXPECT_EQ(delegate->seen, attachment);  // compared as an address only: it is freed now
    EXPECT_TRUE(freed);
    EXPECT_EQ(NSObject::liveObjectCount(), before);
}

TEST_F(OverlayFixture, TheInputDialogIsBuiltWithItsFieldAndNoReturnButton) {
    KXUIInputDialog* d = UIAlertView::alertWithTitle<KXUIInputDialog>("Name", "Your house's name", nullptr, "Cancel", {"OK"});
    ASSERT_NE(d, nullptr);
    // Index 0 stands for no button here, although 0 is also Cancel's position. Return can
    // therefore never be set to press the first button.
    EXPECT_EQ(d->returnKeyButtonIndex(), 0u);
    UITextField* f = d->textField();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->superview(), d);
    // The width stays zero until show() lays the field out; the next test checks the final frame.
    EXPECT_EQ(f->frame().size.width, 0);
    EXPECT_EQ(f->clearButtonMode(), UITextFieldViewModeAlways);
    EXPECT_EQ(f->fontSize(), 18);
    EXPECT_EQ(f->keyboardAppearance(), UIKeyboardAppearanceAlert);
    EXPECT_EQ(f->backgroundColor().a, 255);
    // The dialog is its own field's delegate, which is how a Return typed in the field arrives at
    // textFieldShouldReturn.
    EXPECT_EQ(f->delegate(), static_cast<UITextFieldDelegate*>(d));
}

TEST_F(OverlayFixture, ShowingTheInputDialogMakesRoomUnderTheMessageAndFocusesTheField) {
    KXUIInputDialog* d = UIAlertView::alertWithTitle<KXUIInputDialog>("房子的名字", "Type a name", nullptr, "Cancel", {"OK"});
    d->show();
    // show() changes the message itself: the three carriage returns stay visible to anyone who
    // reads message() afterwards.
    EXPECT_EQ(d->message(), "Type a name\r\r\r");
    EXPECT_TRUE(d->textField()->isFirstResponder());
    EXPECT_EQ(overlay->focusedField(), d->textField());
    // The field: 15 in from the sides, its bottom on the bottom of the lowest label (the message).
    UILabel* lowest = nullptr;
    // Only direct subviews are searched, so labels nested inside other views are not considered.
    // The comparison is strict, so the first of two labels at the same height wins.
    for (UIView* v : d->subviews())
        if (auto* l = dynamic_cast<UILabel*>(v))
            if (!lowest || l->frame().origin.y > lowest->frame().origin.y) lowest = l;
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->text(), "Type a name\r\r\r");
    const CGRect f = d->textField()->frame();
    EXPECT_EQ(f.origin.x, 15);
    EXPECT_EQ(f.size.width, UIAlertView::kWidth - 30);
    EXPECT_EQ(f.size.height, 28);
    EXPECT_EQ(f.origin.y, lowest->frame().origin.y + lowest->frame().size.height - 28);
    // The carriage returns made the room: the field lies below the message's first line.
    EXPECT_GT(f.origin.y, lowest->frame().origin.y + 14);
    EXPECT_LT(f.origin.y + f.size.height, d->buttonFrame(0).origin.y);
    d->textField()->insertText("My house 我的家");
    for (int i = 0; i < 20; ++i) frame();
    obeltest::writeShot(view->view->readPixels(), "overlay_input_dialog.png");
}

TEST_F(OverlayFixture, AnInputDialogWithoutAMessageStaysWithoutOne) {
    KXUIInputDialog* d = UIAlertView::alertWithTitle<KXUIInputDialog>("Title", "", nullptr, "Cancel", {"OK"});
    d->show();
    // The carriage returns are added only to a message that has text. Appending them to an empty
    // one would turn it into a message of blank lines.
    EXPECT_FALSE(d->hasMessage());
    EXPECT_EQ(d->message(), "");
    // The title is then the lowest label; the field sits by the same rule.
    const CGRect f = d->textField()->frame();
    EXPECT_EQ(f.size.height, 28);
}

TEST_F(OverlayFixture, ReturnKeyButtonIndexOnePressesThatButtonAndZeroDoesNothing) {
    struct Case {
        uint32_t index;
        bool answered;
        std::vector<int> clicks;
    };
    // With index 1 the method returns true, OK is reported as click 1 and the alert closes. With
    // index 0 it returns false, no click is reported, and both the alert and the focus stay.
    const Case cases[] = {{1, true, {1}}, {0, false, {}}};
    for (const Case& c : cases) {
        Ref<AttachmentReader> delegate(obelCreate<AttachmentReader>());
        KXUIInputDialog* d = UIAlertView::alertWithTitle<KXUIInputDialog>("T", "M", delegate.get(), "Cancel", {"OK"});
        d->setReturnKeyButtonIndex(c.index);
        d->show();
        // The delegate method is called directly, leaving out the keyboard route that the next
        // test covers.
        EXPECT_EQ(d->textFieldShouldReturn(d->textField()), c.answered) << c.index;
        EXPECT_EQ(delegate->clicks, c.clicks) << c.index;
        EXPECT_EQ(overlay->isModalShowing(), !c.answered) << c.index;
        EXPECT_EQ(d->textField()->isFirstResponder(), !c.answered) << c.index;  // the keyboard stays
        // For index 0 this is what closes the alert; for index 1 it was already answered. Without
        // animation the overlay is empty at once, with no frames run.
        d->dismissWithClickedButtonIndex(0, false);
        EXPECT_TRUE(overlay->subviews().empty());
    }
}

TEST_F(OverlayFixture, TheReturnKeyReachesTheInputDialogThroughItsFocusedField) {
    Ref<AttachmentReader> delegate(obelCreate<AttachmentReader>());
    KXUIInputDialog* d = UIAlertView::alertWithTitle<KXUIInputDialog>("T", "M", delegate.get(), "Cancel", {"OK"});
    d->show();
    // Index 0: the field takes Return and nothing happens; the alert's own default button is not pressed.
    EXPECT_TRUE(overlay->handleKeyboard(returnKey()));
    EXPECT_TRUE(delegate->clicks.empty());
    EXPECT_TRUE(overlay->isModalShowing());
    // The index is changed while the alert is up, and the next Return already follows it, so it is
    // read at the key press and not fixed by show().
    d->setReturnKeyButtonIndex(1);
    EXPECT_TRUE(overlay->handleKeyboard(returnKey()));
    EXPECT_EQ(delegate->clicks, std::vector<int>{1});
    // Unlike the unanimated dismissal above, a close through the button needs frames to run before
    // the alert leaves the overlay.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_TRUE(overlay->subviews().empty());
    EXPECT_EQ(overlay->focusedField(), nullptr);
}
