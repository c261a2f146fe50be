/*
 * Holds the windows of the process, drives their layout and announces changes of application state
 * and keyboard as notifications. Windows are listed weakly once added and held strongly only while
 * visible, so hiding one gives up the application's claim on it. The observer installed by the
 * constructor calls `layoutWindows()`, which works on a fresh list of live windows. Status bar
 * values are cached here and refreshed from the key window's controllers on request. State methods
 * store the new state before posting, so observers that query the application see it already
 * changed.
 */
#include "tarvo/platform/ui/Application.h"

#include <algorithm>

#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {

Application& Application::shared() {
    static Application* application = new Application();  // lives for the whole process
    return *application;
}

Application::Application() {
    // The callback can hold a bare `this` because the instance made by `shared()` is never
    // deleted.
    observer_ = foundation::RunLoop::main().addObserver([this] { layoutWindows(); });
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> live;
    for (auto& weak : windows_)
        if (auto w = weak.lock()) live.push_back(std::move(w));
    return live;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    // Dead entries are dropped only here and in `reset()`; in between, `windows()` skips them.
    std::erase_if(windows_, [](const auto& w) { return w.expired(); });
    windows_.push_back(window);
}

void Application::makeKey(const std::shared_ptr<Window>& window) {
    keyWindow_ = window;
}

void Application::windowBecameVisible(const std::shared_ptr<Window>& window, bool visible) {
    // Erasing first keeps at most one strong reference per window, and a window shown again moves
    // to the end.
    std::erase(visible_, window);
    if (visible) visible_.push_back(window);
}

void Application::layoutWindows() {
    if (!View::takePendingLayoutWork()) return;
    // The list holds strong references, so a window released by its own layout code lives until
    // the loop is done.
    for (auto& window : windows()) View::runLayoutCycle(*window);
}

void Application::updateStatusBarAppearance() {
    auto window = keyWindow();
    // Without a key window or a root controller the previous style and visibility stay in force.
    if (!window) return;
    auto controller = window->rootViewController();
    if (!controller) return;
    // What is presented on top decides, then the child the controller names.
    while (auto presented = controller->presentedViewController()) {
        // A controller that names itself as presented would otherwise keep this loop running
        // forever.
        if (presented == controller) break;
        controller = presented;
    }
    while (auto child = controller->childForStatusBarStyle()) controller = child;
    statusBarStyle_ = controller->preferredStatusBarStyle();
    statusBarHidden_ = controller->prefersStatusBarHidden();
}

void Application::resignActive() {
    state_ = ApplicationState::inactive;
    foundation::NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
}

void Application::becomeActive() {
    state_ = ApplicationState::active;
    foundation::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
}

void Application::enterBackground() {
    // An active application passes through inactive first, so observers get the resign
    // notification before the background one; from inactive, only the latter is posted.
    if (state_ == ApplicationState::active) resignActive();
    state_ = ApplicationState::background;
    foundation::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
}

void Application::enterForeground() {
    // Observers of this notification still see the inactive state; `becomeActive()` follows once
    // the post returns.
    state_ = ApplicationState::inactive;
    foundation::NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification, this);
    becomeActive();
}

Rect Application::keyboardFrame() {
    // The key window turns with the device while the screen keeps its portrait bounds.
    const auto window = shared().keyWindow();
    const Rect area = window ? window->bounds() : Screen::main().bounds();
    constexpr double height = 216;
    // A window of 320 by 480 gives {0, 264, 320, 216}; turned to 480 by 320 it gives {0, 104, 480,
    // 216}.
    return {area.minX(), area.maxY() - height, area.width(), height};
}

void Application::postKeyboardWillShow(Rect endFrame) {
    // The keyboard starts one height lower: an end frame at y 264 with height 216 begins at y 480,
    // just below a 480-point window.
    const Rect begin = endFrame.offsetBy(0, endFrame.height());
    foundation::NotificationCenter::defaultCenter().post(kKeyboardWillShowNotification, nullptr,
                                                         {{kKeyboardFrameBeginUserInfoKey, begin},
                                                          {kKeyboardFrameEndUserInfoKey, endFrame},
                                                          {kKeyboardAnimationDurationUserInfoKey, 0.25}});
}

void Application::postKeyboardWillHide(Rect endFrame) {
    // Here the end frame is the hidden position, so the start lies one height above it.
    const Rect begin = endFrame.offsetBy(0, -endFrame.height());
    foundation::NotificationCenter::defaultCenter().post(kKeyboardWillHideNotification, nullptr,
                                                         {{kKeyboardFrameBeginUserInfoKey, begin},
                                                          {kKeyboardFrameEndUserInfoKey, endFrame},
                                                          {kKeyboardAnimationDurationUserInfoKey, 0.25}});
}

void Application::reset() {
    // Windows with no other owner are destroyed here. The run loop observer stays installed, so
    // layout goes on after a reset.
    visible_.clear();
    windows_.clear();
    keyWindow_.reset();
    statusBarStyle_ = StatusBarStyle::defaultStyle;
    statusBarHidden_ = false;
    lastStatusBarStyleAnimated_ = false;
    lastStatusBarAnimation_ = StatusBarAnimation::none;
    orientation_ = InterfaceOrientation::portrait;
    deviceOrientation_ = InterfaceOrientation::portrait;
    supportedInterfaceOrientationsForWindow = nullptr;
    state_ = ApplicationState::active;
}

}  // namespace tarvo::ui
