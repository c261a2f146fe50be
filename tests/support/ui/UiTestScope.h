#pragma once

#include "tests/support/TestEnvironment.h"

namespace tarvo::testing {

// A manual clock plus a clean user-interface state: no windows, no recorded animations, the screen
// and status bar of the device model, the application active. Restores the same afterwards.
class UiTestScope : public ManualClockScope {
  public:
    UiTestScope();
    ~UiTestScope();
};

}  // namespace tarvo::testing
