#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::ui {

class Window;

enum class InterfaceOrientation {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 4,
    landscapeRight = 3
};

enum class ApplicationState { active, inactive, background };

// How the status bar goes in or out of view.
enum class StatusBarAnimation { none = 0, fade = 1, slide = 2 };

// Notification names and user-info keys, as the mobile framework spells them.
inline constexpr const char* kApplicationDidBecomeActiveNotification =
    "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification =
    "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification =
    "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "UIDeviceOrientationDidChangeNotification";
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// Values: Rect (frames), double (duration).
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";

// The process-wide application: its windows, the key window, status bar and active state. It runs the
// layout cycle over every window after each pass of the main run loop.
class Application {
  public:
    static Application& shared();

    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    // Every live window, in the order they were made.
    std::vector<std::shared_ptr<Window>> windows() const;

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style) { setStatusBarStyle(style, false); }
    void setStatusBarStyle(StatusBarStyle style, bool animated) {
        statusBarStyle_ = style;
        lastStatusBarStyleAnimated_ = animated;
    }
    // Whether the last style change was animated (tests).
    bool lastStatusBarStyleAnimated() const { return lastStatusBarStyleAnimated_; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::none) {
        statusBarHidden_ = hidden;
        lastStatusBarAnimation_ = animation;
    }
    // How the last visibility change went (tests).
    StatusBarAnimation lastStatusBarAnimation() const { return lastStatusBarAnimation_; }
    // Reads the style and visibility again from the key window's controllers.
    void updateStatusBarAppearance();
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    void setStatusBarOrientation(InterfaceOrientation orientation) { orientation_ = orientation; }
    // The device's physical orientation; a rotation moves it together with the status bar's.
    InterfaceOrientation deviceOrientation() const { return deviceOrientation_; }
    void setDeviceOrientation(InterfaceOrientation orientation) { deviceOrientation_ = orientation; }

    // The application delegate's answer to which orientations a window supports (a mask of
    // `1 << orientation` bits); empty when the delegate does not answer that question.
    std::function<std::uint32_t(const std::shared_ptr<Window>&)> supportedInterfaceOrientationsForWindow;

    ApplicationState applicationState() const { return state_; }
    // Moves the state and posts the matching notifications (the application is the sender).
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();

    // The keyboard's frame (window coordinates) at the bottom of the key window as it is now, turned or
    // not (of the main screen without a key window), and the notifications a first responder change posts.
    static Rect keyboardFrame();
    void postKeyboardWillShow(Rect endFrame);
    void postKeyboardWillHide(Rect endFrame);

    // Lays out every window (the run loop observer).
    void layoutWindows();

    // Tests: forgets every window, the status bar and the state.
    void reset();

  private:
    Application();
    friend class Window;
    void addWindow(const std::shared_ptr<Window>& window);
    void makeKey(const std::shared_ptr<Window>& window);
    void windowBecameVisible(const std::shared_ptr<Window>& window, bool visible);

    std::vector<std::weak_ptr<Window>> windows_;
    // Visible windows stay alive like on the platform, even when their creator lets go.
    std::vector<std::shared_ptr<Window>> visible_;
    std::weak_ptr<Window> keyWindow_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::defaultStyle;
    bool statusBarHidden_ = false;
    bool lastStatusBarStyleAnimated_ = false;
    StatusBarAnimation lastStatusBarAnimation_ = StatusBarAnimation::none;
    InterfaceOrientation orientation_ = InterfaceOrientation::portrait;
    InterfaceOrientation deviceOrientation_ = InterfaceOrientation::portrait;
    ApplicationState state_ = ApplicationState::active;
    std::uint64_t observer_ = 0;
};

}  // namespace tarvo::ui
