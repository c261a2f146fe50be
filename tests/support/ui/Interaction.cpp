/*
 * Drives the shared application, its windows and its scroll views from a test as a user or the
 * platform would. A gesture aimed at a view is turned into a point in window coordinates and sent
 * through the window that holds the view, not to the view itself. The window's answer is kept
 * before the main run loop runs, then returned. The alert helpers start from the key window, so a
 * window has to be made key first.
 */
#include "tests/support/ui/Interaction.h"

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo::testing {

namespace {

void settle() {
    foundation::RunLoop::main().runUntilIdle();
}

// Bounds are in the view's own coordinates, so their origin counts too: a 100 by 40 view with
// bounds starting at (0, 20) gives (50, 40) before conversion. The null target view stands for the
// window, and the cast gives that null its type.
ui::Point middleInWindow(const ui::View& view) {
    const ui::Rect b = view.bounds();
    return view.convert(ui::Point{b.midX(), b.midY()}, static_cast<const ui::View*>(nullptr));
}

std::shared_ptr<ui::Window> newWindow(std::optional<ui::Size> size) {
    const ui::Rect screen = ui::Screen::main().bounds();
    return ui::Window::create(
        {0, 0, size ? size->width : screen.width(), size ? size->height : screen.height()});
}

}  // namespace

std::shared_ptr<ui::Window> presentInWindow(std::shared_ptr<ui::ViewController> controller,
                                            std::optional<ui::Size> size) {
    auto window = newWindow(size);
    // The root is set before the window is shown, so making it visible is what brings the
    // controller on screen.
    window->setRootViewController(std::move(controller));
    window->makeKeyAndVisible();
    settle();
    return window;
}

std::shared_ptr<ui::Window> showInWindow(std::shared_ptr<ui::View> view, std::optional<ui::Size> size) {
    auto window = newWindow(size);
    window->addSubview(std::move(view));
    window->makeKeyAndVisible();
    settle();
    return window;
}

bool tap(const std::shared_ptr<ui::View>& view) {
    // A null view and a view outside any window both end in false, without running the loop.
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    return tap(*window, middleInWindow(*view));
}

bool tap(ui::Window& window, ui::Point point) {
    const bool taken = window.tap(point);
    settle();
    return taken;
}

bool swipe(const std::shared_ptr<ui::View>& view, ui::SwipeDirection direction) {
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    const bool taken = window->swipe(middleInWindow(*view), direction);
    settle();
    return taken;
}

bool pan(const std::shared_ptr<ui::View>& view, ui::Point translation, int steps) {
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    const ui::Point from = middleInWindow(*view);
    // The window wants an end point, not a distance: from (50, 20), a translation of (0, -10) ends
    // at (50, 10).
    const bool taken = window->pan(from, {from.x + translation.x, from.y + translation.y}, steps);
    settle();
    return taken;
}

void drag(ui::ScrollView& scrollView, ui::Point translation, ui::Point velocity) {
    // The scroll view is driven directly, so no window or starting point is needed. The velocity
    // only comes in at the release.
    scrollView.beginDrag();
    scrollView.dragBy(translation);
    scrollView.endDrag(velocity);
    settle();
}

void postKeyboardWillShow(std::optional<ui::Rect> endFrame) {
    ui::Application::shared().postKeyboardWillShow(endFrame.value_or(ui::Application::keyboardFrame()));
    settle();
}

void postKeyboardWillHide() {
    const ui::Rect shown = ui::Application::keyboardFrame();
    // The end frame is the keyboard moved down by its own height: a frame at y 500, 300 high, ends
    // at y 800. It starts from the default frame, whatever frame was passed when showing.
    ui::Application::shared().postKeyboardWillHide(shown.offsetBy(0, shown.height()));
    settle();
}

void postApplicationWillResignActive() {
    ui::Application::shared().resignActive();
    settle();
}

void postApplicationDidBecomeActive() {
    ui::Application::shared().becomeActive();
    settle();
}

std::shared_ptr<ui::AlertController> presentedAlert() {
    auto window = ui::Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    // The top of the presentation chain, looking through navigation stacks and children.
    std::shared_ptr<ui::AlertController> found;
    // A std::function because the lambda has to call itself by name. The first alert found ends
    // the search, as later visits return at once.
    std::function<void(const std::shared_ptr<ui::ViewController>&)> visit = [&](const auto& c) {
        if (!c || found) return;
        // What a controller presents is visited before the controller itself, so with an alert
        // above another alert the upper one wins. A controller that names itself as presented
        // would recurse for ever without the comparison.
        if (auto presented = c->presentedViewController(); presented && presented != c) visit(presented);
        if (found) return;
        if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(c)) {
            // An alert on its way out does not count, and its children are not searched.
            if (!alert->isBeingDismissed()) found = alert;
            return;
        }
        for (auto& child : c->children()) visit(child);
    };
    visit(window->rootViewController());
    return found;
}

bool triggerAlertAction(const std::string& title) {
    auto alert = presentedAlert();
    if (!alert) return false;
    // False here means that the alert did not take the title; the loop runs in that case too.
    const bool taken = alert->triggerAction(title);
    settle();
    return taken;
}

}  // namespace tarvo::testing
