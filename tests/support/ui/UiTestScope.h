#pragma once

#include "tests/support/TestEnvironment.h"

namespace tarvo::testing {

// Animations recorded for the test to read (`ui::Animation::recorded()`), from an empty list; the library
// records none unless asked. Afterwards the previous setting is back and the list forgotten.
class AnimationRecordingScope {
  public:
    AnimationRecordingScope();
    ~AnimationRecordingScope();
    AnimationRecordingScope(const AnimationRecordingScope&) = delete;
    AnimationRecordingScope& operator=(const AnimationRecordingScope&) = delete;

  private:
    bool previous_;
};

// A manual clock plus a clean user-interface state: no windows, animations recorded from an empty list,
// the screen and status bar of the device model, the application active. Restores the same afterwards.
class UiTestScope : public ManualClockScope {
  public:
    UiTestScope();
    ~UiTestScope();

  private:
    AnimationRecordingScope recording_;
};

}  // namespace tarvo::testing
