/*
 * Puts the shared application, the main screen and the recorded animations back to a known state
 * both before and after a test, so nothing passes from one test to the next.
 */
#include "tests/support/ui/UiTestScope.h"

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo::testing {

namespace {

void clean() {
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    ui::Animation::clearRecorded();
}

}  // namespace

// The old setting is read before recording is switched on, or the destructor would restore the
// wrong one.
AnimationRecordingScope::AnimationRecordingScope() : previous_(ui::Animation::isRecording()) {
    ui::Animation::clearRecorded();
    ui::Animation::setRecording(true);
}

AnimationRecordingScope::~AnimationRecordingScope() {
    ui::Animation::clearRecorded();
    ui::Animation::setRecording(previous_);
}

UiTestScope::UiTestScope() {
    clean();
}

// This body runs before the recording member and the manual clock base are destroyed, so the reset
// happens while both are still in force.
UiTestScope::~UiTestScope() {
    clean();
}

}  // namespace tarvo::testing
