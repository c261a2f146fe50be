/*
 * Keeps the latest keyboard state for the list placement code, which reads the two public fields
 * whenever it computes a layout. The notifications only store values here; nothing is called back,
 * so a placement sees a change the next time it is computed.
 */
#include "tarvo/widgets/DropDownKeyboardListener.h"

#include "tarvo/platform/ui/Application.h"

namespace tarvo {

namespace {

ui::Rect endFrame(const foundation::Notification& notification) {
    const auto* frame = notification.value<ui::Rect>(ui::kKeyboardFrameEndUserInfoKey);
    return frame ? *frame : ui::Rect::zero();
}

}  // namespace

KeyboardListener& KeyboardListener::sharedInstance() {
    // Lives for the rest of the process, like the notification centre it listens to; main thread only.
    static auto* instance = new std::shared_ptr<KeyboardListener>(std::make_shared<KeyboardListener>());
    return **instance;
}

KeyboardListener::~KeyboardListener() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void KeyboardListener::startListeningToKeyboard() {
    if (isListening_) return;
    isListening_ = true;
    // Registration needs an owning pointer, which is why sharedInstance builds the object with
    // make_shared; shared_from_this throws on an object without an owner.
    auto self = shared_from_this();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(self, &KeyboardListener::keyboardWillShow, ui::kKeyboardWillShowNotification);
    center.addObserver(self, &KeyboardListener::keyboardWillHide, ui::kKeyboardWillHideNotification);
}

void KeyboardListener::keyboardWillShow(const foundation::Notification& notification) {
    isVisible = true;
    keyboardFrame = endFrame(notification);
}

void KeyboardListener::keyboardWillHide(const foundation::Notification& notification) {
    isVisible = false;
    // Stored on hiding as well, but placement ignores the frame while isVisible is false.
    keyboardFrame = endFrame(notification);
}

}  // namespace tarvo
