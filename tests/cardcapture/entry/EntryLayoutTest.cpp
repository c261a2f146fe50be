/*
 * Checks where the entry form puts its table, borders, keyboard insets and scanned card, and how
 * these survive rotation and leaving. Most tests present the form through the capture controller
 * in a window of a chosen size, change the orientation or post a keyboard notification, and
 * compare frames with numbers worked out from that size. The last test builds the form itself,
 * because scan results must be in place before its view loads. Rotation, focus and card flight run
 * over time, so the checks between ui.advance() calls pin down intermediate states as well as
 * final ones.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tests/cardcapture/entry/EntryTestSupport.h"

namespace tarvo {
namespace {

using testing::EntryScreenTest;
using ui::Rect;

TEST_F(EntryScreenTest, PortraitTableFillsTheScrollViewWithoutBorders) {
    auto capture = present(checkoutOptions, ui::ModalPresentationStyle::fullScreen, {375, 667});
    auto entry = entryOf(*capture);
    EXPECT_FALSE(entry->isWideScreenMode());
    const Rect scroll = entry->scrollView->bounds();
    EXPECT_EQ(entry->scrollView->frame(), entry->view()->bounds());
    EXPECT_EQ(entry->tableView->frame(), scroll);
    // In portrait the border is switched off by giving it no size. The hidden flag is a separate
    // matter, used while the form moves during a rotation.
    EXPECT_EQ(entry->leftTableBorderForIOS7->frame().size, (ui::Size{0, 0}));
    EXPECT_FALSE(entry->leftTableBorderForIOS7->isHidden());
    // The height of the last layout is kept so that a rotation can tell whether a new layout is
    // needed.
    EXPECT_EQ(entry->oldHeight, entry->view()->bounds().height());
    // The content runs to the end of the only section: header gap, one row, footer gap.
    EXPECT_EQ(entry->scrollView->contentSize(), (ui::Size{375, 35 + 45 + 17.5}));
}

TEST_F(EntryScreenTest, WideScreenCentresTheTableAtHalfTheWidthOrAtLeast400) {
    struct Case {
        ui::Size window;
        double x, width;
    };
    // Half of 1024 is 512, centred at (1024 - 512) / 2 = 256. Half of 667 is 333.5, below the
    // minimum, so the width is 400 and the left edge (667 - 400) / 2 = 133.5 is cut to 133.
    for (const Case c : {Case{{1024, 768}, 256, 512}, Case{{667, 375}, 133, 400}}) {
        SCOPED_TRACE(c.window.width);
        // Status bar and device orientation are set together, before presenting. If they
        // disagreed, the form would announce an orientation change as it appears.
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::landscapeRight);
        ui::Application::shared().setDeviceOrientation(ui::InterfaceOrientation::landscapeRight);
        auto capture = present({}, ui::ModalPresentationStyle::fullScreen, c.window);
        auto entry = entryOf(*capture);
        ASSERT_TRUE(entry->isWideScreenMode());
        const Rect table = entry->tableView->frame();
        EXPECT_EQ(table.minX(), c.x);
        EXPECT_EQ(table.width(), c.width);
        EXPECT_EQ(table.height(), entry->scrollView->bounds().height());
        // The borders run beside the table from the first row's top to the last row's bottom.
        const Rect first = entry->tableView->rectForRow(ui::IndexPath::forRow(0));
        const Rect last = entry->tableView->rectForRow(ui::IndexPath::forRow(1));
        // Each border is half a point wide and lies just outside the table. For the 1024 window
        // the left one starts at 255.5 and the right one at 256 + 512 = 768.
        EXPECT_EQ(entry->leftTableBorderForIOS7->frame(),
                  (Rect{c.x - 0.5, first.minY(), 0.5, last.maxY() - first.minY()}));
        EXPECT_EQ(entry->rightTableBorderForIOS7->frame(),
                  (Rect{c.x + c.width, first.minY(), 0.5, last.maxY() - first.minY()}));
        EXPECT_FALSE(entry->rightTableBorderForIOS7->isHidden());
        // The next case needs the host free to present again.
        host->dismiss(false);
        ui.advance(0.1);
    }
}

TEST_F(EntryScreenTest, KeyboardInsetsFollowTheCoveredPartOfTheScrollView) {
    auto capture = present(checkoutOptions, ui::ModalPresentationStyle::fullScreen, {375, 667});
    auto entry = entryOf(*capture);
    // The keyboard covers the bottom 216 points of the window.
    testing::postKeyboardWillShow(Rect{0, 667 - 216, 375, 216});
    // The scroll view reaches the window's bottom edge, so the full 216 points are covered. The
    // indicator inset has to match, or the scroll bar would run under the keyboard.
    EXPECT_EQ(entry->scrollView->contentInset().bottom, 216);
    EXPECT_EQ(entry->scrollView->scrollIndicatorInsets.bottom, 216);
    EXPECT_EQ(entry->scrollView->contentInset().top, 0);
    // Hiding it (an end frame below the screen) gives the room back.
    testing::postKeyboardWillHide();
    EXPECT_EQ(entry->scrollView->contentInset().bottom, 0);
    EXPECT_EQ(entry->scrollView->scrollIndicatorInsets.bottom, 0);
    // A keyboard frame beside the scroll view covers nothing.
    testing::postKeyboardWillShow(Rect{400, 0, 100, 100});
    // The frame starts at x 400, right of the 375 wide scroll view, so the two do not intersect.
    // Comparing vertical positions alone would give a false inset here.
    EXPECT_EQ(entry->scrollView->contentInset().bottom, 0);
}

TEST_F(EntryScreenTest, RotationKeepsTheFocusedFieldAndRelaysOutOnlyWhenTheHeightChanges) {
    auto capture = present({}, ui::ModalPresentationStyle::fullScreen, {375, 667});
    auto entry = entryOf(*capture);
    // A complete valid number moves the cursor on, so the field that has to survive the rotation
    // is the expiry, not the one focused at the start.
    entry->numberTextField->type("4111111111111111");
    ASSERT_TRUE(entry->expiryTextField->isEditing());

    window->rotateToInterfaceOrientation(ui::InterfaceOrientation::landscapeLeft, 0.3);
    EXPECT_FALSE(entry->expiryTextField->isEditing());  // resigned for the turn
    // The form remembers the field through a weak pointer while nothing has the focus; this is
    // what it returns to after the turn.
    EXPECT_EQ(entry->activeTextField.lock(), entry->expiryTextField);
    // Just past the 0.3 s rotation: focus is back, but the new layout is still moving and its
    // borders stay hidden until it ends.
    ui.advance(0.31);
    EXPECT_TRUE(entry->expiryTextField->isEditing());
    EXPECT_TRUE(entry->leftTableBorderForIOS7->isHidden());  // while the form moves
    ui.advance(0.5);
    EXPECT_FALSE(entry->leftTableBorderForIOS7->isHidden());
    EXPECT_TRUE(entry->isWideScreenMode());
    // Half of 667 is below the minimum table width, so 400 applies.
    EXPECT_EQ(entry->tableView->frame().width(), 400);
    EXPECT_EQ(entry->oldHeight, entry->view()->bounds().height());

    // Landscape to landscape keeps the height: no new layout, the borders stay.
    window->rotateToInterfaceOrientation(ui::InterfaceOrientation::landscapeRight, 0.3);
    // At this same moment in the first rotation the borders were hidden. Seeing them now shows
    // that no layout was started.
    ui.advance(0.31);
    EXPECT_FALSE(entry->leftTableBorderForIOS7->isHidden());
    EXPECT_TRUE(entry->expiryTextField->isEditing());

    // Nothing being edited: nothing is focused afterwards.
    entry->expiryTextField->resignFirstResponder();
    window->rotateToInterfaceOrientation(ui::InterfaceOrientation::portrait, 0.3);
    ui.advance(1);
    for (const auto& field : entry->visibleTextFields) EXPECT_FALSE(field->isEditing());
}

TEST_F(EntryScreenTest, TheKeyboardInsetFollowsTheWindowThroughARotationAndBack) {
    auto capture = present(checkoutOptions, ui::ModalPresentationStyle::fullScreen, {375, 667});
    auto entry = entryOf(*capture);
    const auto& field = entry->numberTextField;
    ASSERT_TRUE(field->isEditing());
    // Turns the window and waits, frame by frame, until the field has the keyboard again.
    auto rotate = [&](ui::InterfaceOrientation orientation) {
        window->rotateToInterfaceOrientation(orientation, 0.3);
        ASSERT_FALSE(field->isEditing());
        for (int frame = 0; frame < 120 && !field->isEditing(); ++frame) ui.advance(1.0 / 60);
        ASSERT_TRUE(field->isEditing());
    };
    // The keyboard covers the bottom 216 points of the window as it is now, whichever way it stands.
    auto expectKeyboardInset = [&] {
        // Converting to a null view gives window coordinates; the cast picks the view overload.
        const ui::Rect scroll =
            entry->scrollView->convert(entry->scrollView->bounds(), static_cast<const ui::View*>(nullptr));
        // Only when the scroll view ends at the window's bottom edge is the covered part exactly
        // the keyboard's height.
        ASSERT_EQ(scroll.maxY(), window->bounds().height());
        EXPECT_EQ(entry->scrollView->contentInset().bottom, 216);
        EXPECT_EQ(entry->scrollView->scrollIndicatorInsets.bottom, 216);
    };
    testing::postKeyboardWillShow();
    expectKeyboardInset();

    // The test posts no keyboard frame of its own after a turn, so the inset has to come right
    // through what the rotation and the returning focus set off.
    rotate(ui::InterfaceOrientation::landscapeLeft);
    ASSERT_EQ(window->bounds().size, (ui::Size{667, 375}));
    expectKeyboardInset();

    rotate(ui::InterfaceOrientation::portrait);
    ASSERT_EQ(window->bounds().size, (ui::Size{375, 667}));
    expectKeyboardInset();
}

TEST_F(EntryScreenTest, AppearingOutOfStepWithTheDeviceAnnouncesTheDeviceOrientation) {
    int posted = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kDeviceOrientationDidChangeNotification, nullptr,
        [&posted](const foundation::Notification&) { ++posted; });
    // The status bar orientation is left alone, so device and interface disagree when the form
    // appears, and it posts one notification to bring them together.
    ui::Application::shared().setDeviceOrientation(ui::InterfaceOrientation::landscapeLeft);
    present(checkoutOptions);
    EXPECT_EQ(posted, 1);
    // The observer holds a reference to the local counter, so it must be removed before the test
    // returns.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(EntryScreenTest, LeavingResignsTheFieldsAndStopsListening) {
    auto capture = present(checkoutOptions);
    auto entry = entryOf(*capture);
    ASSERT_TRUE(entry->numberTextField->isEditing());
    host->dismiss(false);
    ui.advance(0.1);
    EXPECT_FALSE(entry->numberTextField->isEditing());
    // A change now reaches no handler.
    entry->numberTextField->setText("4111111111111111");
    foundation::NotificationCenter::defaultCenter().post(ui::TextField::textDidChangeNotification,
                                                         entry->numberTextField.get());
    EXPECT_EQ(entry->cardInfo.cardNumber(), "");

    // Called directly to check that unloading drops the views and also empties the field list,
    // which would otherwise keep the fields alive.
    entry->viewDidUnload();
    EXPECT_EQ(entry->tableView, nullptr);
    EXPECT_EQ(entry->numberTextField, nullptr);
    EXPECT_TRUE(entry->visibleTextFields.empty());
}

// A scanned card's picture: what a scan would hand the screen.
std::shared_ptr<ui::Image> cardPicture() {
    // A plain filled rectangle is enough, since the test follows where the card goes and not what
    // it shows.
    ui::ImageContext context({300, 190}, true, 1);
    context.context().setFillColor(ui::Color::rgba(0.1, 0.3, 0.6));
    context.context().fillRect({0, 0, 300, 190});
    return context.image();
}

TEST_F(EntryScreenTest, AScannedCardFliesInAndTheCursorFollowsAfterAMomentInWideScreen) {
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::landscapeRight);
    ui::Application::shared().setDeviceOrientation(ui::InterfaceOrientation::landscapeRight);
    auto context = std::make_shared<CardCaptureContext>();
    context->setLanguageOrLocale("en");
    auto entry = CardCaptureDataEntryViewController::create(context, false);
    // These values are set before presentation because loading the view decides from them which
    // fields exist and whether there is a card to show.
    entry->manualEntry = false;
    entry->cardInfo.setCardNumber("4111111111111111");
    entry->cardInfo.setScanned(true);
    entry->cardInfo.setCardImage(cardPicture());
    auto navigation = ui::NavigationController::create(entry);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    // The returned window is the one that must get key status back after the flight.
    auto main = testing::presentInWindow(navigation, ui::Size{1024, 768});
    ASSERT_NE(entry->cardView, nullptr);
    EXPECT_EQ(entry->numberTextField, nullptr);  // a scanned number is not typed again
    EXPECT_EQ(entry->visibleTextFields.front(), entry->expiryTextField);
    // The flying card has a window of its own above the form. The card view in the form stays
    // hidden meanwhile, so the card is not seen twice.
    ASSERT_NE(entry->floatingCardWindow, nullptr);
    EXPECT_TRUE(entry->floatingCardWindow->isKeyWindow());
    EXPECT_TRUE(entry->cardView->isHidden());
    EXPECT_EQ(entry->tableView->alpha(), 1);  // the model value; the fade runs on the clock
    EXPECT_FALSE(entry->expiryTextField->isEditing());

    ui.advance(0.25);
    EXPECT_TRUE(entry->expiryTextField->isEditing());  // after 0.2 s in wide screen
    // Half a second in total: the card has landed, the real card view takes over and the temporary
    // window and view are released.
    ui.advance(0.25);
    EXPECT_FALSE(entry->cardView->isHidden());
    EXPECT_EQ(entry->floatingCardWindow, nullptr);
    EXPECT_EQ(entry->floatingCardView, nullptr);
    EXPECT_TRUE(main->isKeyWindow());
    // In wide screen the table stands to the right of the card instead of being centred alone.
    EXPECT_GT(entry->tableView->frame().minX(), entry->cardView->frame().maxX());
}

}  // namespace
}  // namespace tarvo
