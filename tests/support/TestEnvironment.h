#pragma once

#include <memory>
#include <string>

#include "tarvo/platform/foundation/Clock.h"
#include "tests/support/folders/OwnFolders.h"

namespace tarvo::testing {

// The whole content of the file at `path`; empty when it cannot be read.
std::string readFile(const std::string& path);

// A private TARVO_HOME for the duration of a test; removed with everything in it afterwards.
class TemporaryHome {
  public:
    TemporaryHome() : folder_(folders::LibraryFolder::data, "tarvo-home") {}
    const std::string& path() const { return folder_.path(); }

  private:
    folders::OwnLibraryFolder folder_;
};

// Installs a manual clock on the main run loop and drops pending work; restores a system clock after.
class ManualClockScope {
  public:
    ManualClockScope();
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;
    foundation::ManualClock& clock() { return *clock_; }
    // Moves time forward in frames, running everything that comes due.
    void advance(double seconds);
    void runUntilIdle();

  private:
    std::shared_ptr<foundation::ManualClock> clock_;
};

}  // namespace tarvo::testing
