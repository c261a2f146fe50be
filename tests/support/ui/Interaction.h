#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/platform/ui/Window.h"

// What a user (or the platform) does to the screen, for tests. Each helper runs the main run loop
// until idle afterwards, so posted work and zero-length animations are done when it returns.
namespace tarvo::testing {

// A key, visible window the size of the main screen (or `size`) whose root is `controller`; the
// appearance callbacks have run when it returns.
std::shared_ptr<ui::Window> presentInWindow(std::shared_ptr<ui::ViewController> controller,
                                            std::optional<ui::Size> size = std::nullopt);
// A key, visible window holding `view` as its only subview (frame kept).
std::shared_ptr<ui::Window> showInWindow(std::shared_ptr<ui::View> view,
                                         std::optional<ui::Size> size = std::nullopt);

// A tap at the middle of `view` (which must be in a window), or at a window point.
bool tap(const std::shared_ptr<ui::View>& view);
bool tap(ui::Window& window, ui::Point point);
// A swipe starting at the middle of `view`.
bool swipe(const std::shared_ptr<ui::View>& view, ui::SwipeDirection direction);
// A pan from the middle of `view` by `translation` (window points).
bool pan(const std::shared_ptr<ui::View>& view, ui::Point translation, int steps = 4);
// A drag of a scroll view by a finger translation, released with `velocity` (points per ms).
void drag(ui::ScrollView& scrollView, ui::Point translation, ui::Point velocity = {});

// Keyboard notifications as the platform posts them (end frame at the bottom of the screen by default).
void postKeyboardWillShow(std::optional<ui::Rect> endFrame = std::nullopt);
void postKeyboardWillHide();
// Application-state changes with their notifications.
void postApplicationWillResignActive();
void postApplicationDidBecomeActive();

// The alert shown on top of the key window, if any.
std::shared_ptr<ui::AlertController> presentedAlert();
// Chooses the action titled `title` of that alert and lets its handler run. False without such an alert
// or action.
bool triggerAlertAction(const std::string& title);

}  // namespace tarvo::testing
