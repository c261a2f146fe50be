// The geometry half of the manual entry screen: where the form draws, wide-screen layout with its
// borders, keyboard avoidance, appearing, rotation and leaving.
#include <algorithm>
#include <cmath>

#include "tarvo/cardcapture/CardCaptureDataEntryViewController.h"
#include "tarvo/cardcapture/CardCaptureMacros.h"
#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo {

namespace {

// Lower bound for the centred table in wide-screen mode; half the scroll view's width takes over
// once that view is wider than 800.
constexpr double kWideScreenTableMinimumWidth = 400;
constexpr double kBorderWidth = 0.5;
constexpr double kStatusBarHeight = 20;
constexpr double kCardMargin = 10;

bool isLandscape(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::landscapeLeft ||
           orientation == ui::InterfaceOrientation::landscapeRight;
}

// Rectangles that are apart or only touch along an edge give the zero rectangle, so a caller can
// use the result's height directly as the amount of overlap.
ui::Rect intersection(const ui::Rect& a, const ui::Rect& b) {
    const double x0 = std::max(a.minX(), b.minX());
    const double y0 = std::max(a.minY(), b.minY());
    const double x1 = std::min(a.maxX(), b.maxX());
    const double y1 = std::min(a.maxY(), b.maxY());
    if (x1 <= x0 || y1 <= y0) return ui::Rect::zero();
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Starts from the full bounds and cuts a strip off the top only on older systems under a
// translucent navigation bar. A full-screen portrait phone with its status bar showing loses 44 +
// 20 = 64, so a view 480 high leaves a frame at y 64 with height 416; in landscape the strip is 32
// + 20 = 52.
void CardCaptureDataEntryViewController::calculateRelevantViewFrame() {
    relevantViewFrame = view()->bounds();
    if (CardCaptureMacros::modernSystem()) return;
    auto nav = navigationController();
    if (!nav || !nav->navigationBar().isTranslucent) return;
    const bool fullScreen = nav->modalPresentationStyle == ui::ModalPresentationStyle::fullScreen;
    const bool phone = ui::Device::current().userInterfaceIdiom() != ui::UserInterfaceIdiom::pad;
    double inset =
        phone && fullScreen && isLandscape(ui::Application::shared().statusBarOrientation()) ? 32 : 44;
    if (fullScreen && !ui::Application::shared().isStatusBarHidden()) inset += kStatusBarHeight;
    relevantViewFrame.origin.y += inset;
    // The height stops at zero, since a view shorter than the inset would otherwise give a
    // negative frame.
    relevantViewFrame.size.height = std::max(0.0, relevantViewFrame.height() - inset);
}

// The navigation controller's presentation style wins over the screen's own, which counts only
// when there is no navigation controller. The orientation is the status bar's, not one worked out
// from the view's size.
bool CardCaptureDataEntryViewController::isWideScreenMode() const {
    auto nav = navigationController();
    const auto style = nav ? nav->modalPresentationStyle : modalPresentationStyle;
    return style == ui::ModalPresentationStyle::fullScreen &&
           isLandscape(ui::Application::shared().statusBarOrientation());
}

void CardCaptureDataEntryViewController::showTableBorders(bool show) {
    if (!CardCaptureMacros::modernSystem() || !leftTableBorderForIOS7 || !rightTableBorderForIOS7) return;
    leftTableBorderForIOS7->setHidden(!show);
    rightTableBorderForIOS7->setHidden(!show);
}

// Needs `cardView`, and a scroll view that already has its new frame, because every size here
// comes from the scroll view's bounds. `layoutForCurrentOrientation` sees to both.
void CardCaptureDataEntryViewController::layoutCardView() {
    // The picture keeps the image's proportions: beside the table in wide-screen mode, above it otherwise.
    const ui::Rect scroll = scrollView->bounds();
    // With no image the 1 by 1 size makes the picture square; an image of zero width gives a
    // picture of zero height instead of a division by zero.
    const ui::Size image = cardImage ? cardImage->size() : ui::Size{1, 1};
    const double aspect = image.width > 0 ? image.height / image.width : 0;
    if (isWideScreenMode()) {
        const double width = std::floor(scroll.width() / 2) - 2 * kCardMargin;
        cardView->setFrame({kCardMargin, kCardMargin, width, std::floor(width * aspect)});
        // Rounding the left edge down and the width up makes the halves meet exactly: a width of
        // 375 puts the table at 187 with width 188.
        tableView->setFrame(
            {std::floor(scroll.width() / 2), 0, std::ceil(scroll.width() / 2), scroll.height()});
    } else {
        const double width = scroll.width() - 2 * kCardMargin;
        const double height = std::floor(width * aspect);
        cardView->setFrame({kCardMargin, kCardMargin, width, height});
        // One margin lies above the picture and one below. For a scroll view 320 wide and a 400 by
        // 250 image, the picture is 300 by 187 and the table starts at 207.
        const double top = height + 2 * kCardMargin;
        tableView->setFrame({0, top, scroll.width(), std::max(0.0, scroll.height() - top)});
    }
    // Empty frames keep the borders from drawing in this layout even after
    // `showTableBorders(true)` unhides them at the end of a rotation.
    if (leftTableBorderForIOS7) leftTableBorderForIOS7->setFrame(ui::Rect::zero());
    if (rightTableBorderForIOS7) rightTableBorderForIOS7->setFrame(ui::Rect::zero());
}

// The order matters: the scroll view gets its frame first, the table is placed from the scroll
// view's bounds, and the content size comes last because it depends on where the table ended up.
// Both views must exist. `oldHeight` is recorded so that `didRotateFromInterfaceOrientation` can
// tell whether a new layout is due.
void CardCaptureDataEntryViewController::layoutForCurrentOrientation() {
    oldHeight = view()->bounds().height();
    calculateRelevantViewFrame();
    scrollView->setFrame(relevantViewFrame);
    const ui::Rect scroll = scrollView->bounds();
    if (cardView) {
        layoutCardView();
    } else if (isWideScreenMode()) {
        // A scroll view 568 wide gives max(400, 284) = 400 and x = 84, so the table is centred.
        const double width = std::max(kWideScreenTableMinimumWidth, std::floor(scroll.width() / 2));
        const double x = std::floor((scroll.width() - width) / 2);
        tableView->setFrame({x, 0, width, scroll.height()});
        if (CardCaptureMacros::modernSystem() && leftTableBorderForIOS7 && rightTableBorderForIOS7) {
            // The borders run from the top of the first row to the bottom of the last row of
            // section 0; with no rows both ends stay 0 and the lines have no height.
            const auto rows = tableView->numberOfRows(0);
            double top = 0;
            double bottom = 0;
            if (rows > 0) {
                top = tableView->frame().minY() + tableView->rectForRow(ui::IndexPath::forRow(0)).minY();
                bottom =
                    tableView->frame().minY() + tableView->rectForRow(ui::IndexPath::forRow(rows - 1)).maxY();
            }
            // Both lines lie just outside the table: with x = 84 and width 400 they start at 83.5
            // and 484.
            leftTableBorderForIOS7->setFrame({x - kBorderWidth, top, kBorderWidth, bottom - top});
            rightTableBorderForIOS7->setFrame({x + width, top, kBorderWidth, bottom - top});
        }
    } else {
        tableView->setFrame(scroll);
        if (leftTableBorderForIOS7) leftTableBorderForIOS7->setFrame(ui::Rect::zero());
        if (rightTableBorderForIOS7) rightTableBorderForIOS7->setFrame(ui::Rect::zero());
    }
    // The content ends where section 0 ends, not at the table's frame, so a form taller than the
    // scroll view can be scrolled to its last row.
    scrollView->setContentSize(
        {scroll.width(), tableView->frame().minY() + tableView->rectForSection(0).maxY()});
}

// Serves the keyboard's coming and going alike: an end frame that no longer overlaps the scroll
// view gives a bottom inset of zero. Does nothing once `viewDidUnload` has dropped the table.
void CardCaptureDataEntryViewController::keyboardWillMove(const foundation::Notification& notification) {
    if (!scrollView || !tableView) return;
    const auto* end = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
    if (!end) return;
    // The keyboard's frame comes in window coordinates.
    const ui::Rect keyboard = view()->convertFrom(*end, static_cast<const ui::View*>(nullptr));
    const ui::Rect covered = intersection(keyboard, scrollView->frame());
    ui::EdgeInsets insets;
    insets.bottom = covered.height();
    scrollView->setContentInset(insets);
    scrollView->scrollIndicatorInsets = insets;

    ui::Rect target = tableView->convert(tableView->rectForSection(0), scrollView.get());
    // When the form is taller than the space above the keyboard, the target shrinks to the field
    // being edited, or to a one-point strip at the form's top when none is.
    if (keyboard.minY() < target.height()) {
        target.size.height = 1;
        for (const auto& field : visibleTextFields) {
            if (field->isEditing()) {
                target = field->convert(field->bounds(), scrollView.get());
                break;
            }
        }
    }
    scrollView->scrollRectToVisible(target, true);
}

void CardCaptureDataEntryViewController::viewWillAppear(bool animated) {
    auto& app = ui::Application::shared();
    if (app.statusBarOrientation() != app.deviceOrientation())
        foundation::NotificationCenter::defaultCenter().post(ui::kDeviceOrientationDidChangeNotification);
    ui::ViewController::viewWillAppear(animated);
    auto nav = navigationController();
    const bool fullScreen = nav && nav->modalPresentationStyle == ui::ModalPresentationStyle::fullScreen;
    // Only a full-screen presentation owns the status bar; a screen shown in the host's context leaves
    // the host's bar as it is.
    if (fullScreen && !statusBarHidden) {
        app.setStatusBarHidden(false, ui::StatusBarAnimation::fade);
        // Makes the platform ask `prefersStatusBarHidden` and `preferredStatusBarStyle` again.
        if (CardCaptureMacros::modernSystem()) setNeedsStatusBarAppearanceUpdate();
        if (!context->keepStatusBarStyleForCardCapture)
            app.setStatusBarStyle(CardCaptureMacros::modernSystem() ? ui::StatusBarStyle::defaultStyle
                                                                    : ui::StatusBarStyle::lightContent,
                                  animated);
    }
    if (nav) nav->setNavigationBarHidden(false, animated);

    // A scanned card waits in a window of its own, where the scan showed it, until it flies in.
    if (cardImage && cardView && !floatingCardView) {
        // Must be read before `makeKeyAndVisible` changes the key window. The check on
        // `floatingCardView` above keeps a repeated appearance from storing the floating window
        // here.
        priorKeyWindow = app.keyWindow();
        floatingCardWindow = ui::Window::create(ui::Screen::main().bounds());
        floatingCardWindow->windowLevel = 1;
        floatingCardView = ui::ImageView::create(cardImage);
        floatingCardView->setContentMode(ui::ContentMode::scaleAspectFit);
        // Without a recorded size the picture takes the image's own size in the middle of the
        // screen.
        const ui::Size size = cardImageSize.width > 0 ? cardImageSize : cardImage->size();
        const ui::Point center = cardImageSize.width > 0 ? cardImageCenter
                                                         : ui::Point{ui::Screen::main().bounds().midX(),
                                                                     ui::Screen::main().bounds().midY()};
        floatingCardView->setFrame(
            {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height});
        floatingCardWindow->addSubview(floatingCardView);
        floatingCardWindow->makeKeyAndVisible();
    }
}

void CardCaptureDataEntryViewController::willRotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation, double duration) {
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Cleared first, so that a rotation with no field in use does not bring back the field of an
    // earlier one.
    activeTextField.reset();
    for (const auto& field : visibleTextFields) {
        if (field->isEditing()) {
            activeTextField = field;
            field->resignFirstResponder();
            break;
        }
    }
}

// Lays out again only when the height has changed, so a turn that keeps it skips the animation.
// The borders stay hidden until the animation ends, and the weak pointer lets the screen go away
// meanwhile. The remembered field regains the cursor either way.
void CardCaptureDataEntryViewController::didRotateFromInterfaceOrientation(
    ui::InterfaceOrientation fromOrientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(fromOrientation);
    if (isViewLoaded() && view()->bounds().height() != oldHeight) {
        showTableBorders(false);
        auto self = std::static_pointer_cast<CardCaptureDataEntryViewController>(shared_from_this());
        std::weak_ptr<CardCaptureDataEntryViewController> weak = self;
        ui::View::animate(
            0.4,
            [weak] {
                if (auto s = weak.lock()) s->layoutForCurrentOrientation();
            },
            [weak](bool) {
                if (auto s = weak.lock()) s->showTableBorders(true);
            });
    }
    if (auto field = activeTextField.lock()) field->becomeFirstResponder();
}

void CardCaptureDataEntryViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Walks a copy, so the loop stays valid should a callback from resigning alter
    // `visibleTextFields`. The observers go afterwards and can still hear what the resigning
    // posts.
    for (const auto& field : std::vector(visibleTextFields)) field->resignFirstResponder();
    removeObservers();
}

// The table is detached from its delegate and data source before they are released, as its
// superview may keep it alive longer. `visibleTextFields` holds further references to the fields
// and must be emptied too. `cardInfo` is kept, and no layout may run until a table exists again.
void CardCaptureDataEntryViewController::viewDidUnload() {
    if (tableView) {
        tableView->setDelegate({});
        tableView->setDataSource({});
    }
    tableView = nullptr;
    tableViewDelegate = nullptr;
    numberRowTextFieldDelegate = nullptr;
    expiryTextFieldDelegate = nullptr;
    cvvRowTextFieldDelegate = nullptr;
    postalCodeRowTextFieldDelegate = nullptr;
    cardholderNameRowTextFieldDelegate = nullptr;
    numberTextField = nullptr;
    expiryTextField = nullptr;
    cvvTextField = nullptr;
    postalCodeTextField = nullptr;
    cardholderNameTextField = nullptr;
    visibleTextFields.clear();
}

}  // namespace tarvo
