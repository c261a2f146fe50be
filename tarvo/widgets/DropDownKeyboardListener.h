#pragma once

#include <memory>

#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo {

// Remembers whether the keyboard is up and where it ends, from the keyboard will-show and will-hide
// notifications. One for the whole process, started by the first drop-down and never stopped.
class KeyboardListener : public std::enable_shared_from_this<KeyboardListener> {
  public:
    static KeyboardListener& sharedInstance();

    // Idempotent.
    void startListeningToKeyboard();

    bool isVisible = false;
    // The end frame of the last notification; zero when it carried none.
    ui::Rect keyboardFrame;

    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);

    KeyboardListener() = default;
    ~KeyboardListener();
    KeyboardListener(const KeyboardListener&) = delete;
    KeyboardListener& operator=(const KeyboardListener&) = delete;

  private:
    bool isListening_ = false;
};

}  // namespace tarvo
