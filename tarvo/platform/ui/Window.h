#pragma once

#include <memory>

#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

class ViewController;

// The root of a view tree. Holds the root view controller, the first responder and the safe-area
// insets (settable, so tests can play a notched phone).
class Window : public View {
  public:
    using View::View;
    static std::shared_ptr<Window> create(const Rect& frame) { return make<Window>(frame); }

    EdgeInsets safeAreaInsets() const override { return safeAreaInsets_; }
    void setSafeAreaInsets(EdgeInsets insets);

    std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
    // Replaces the first responder (none with nullptr); posts the keyboard notifications.
    bool makeFirstResponder(const std::shared_ptr<View>& responder);

  private:
    EdgeInsets safeAreaInsets_;
    std::weak_ptr<View> firstResponder_;
};

}  // namespace tarvo::ui
