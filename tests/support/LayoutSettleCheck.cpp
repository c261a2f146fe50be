#include "tests/support/LayoutSettleCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <string_view>

#include "tarvo/platform/foundation/Log.h"

namespace tarvo::testing {

namespace {

constexpr std::string_view kUnsettled = "Layout did not settle";

std::atomic<int>& expectedCount() {
    static std::atomic<int> count{0};
    return count;
}

// Watches the whole log (whatever sink a test installs) for the line of a layout that never settled.
class LayoutSettleListener : public ::testing::EmptyTestEventListener {
  public:
    void OnTestProgramStart(const ::testing::UnitTest& /*unitTest*/) override {
        foundation::setLogObserver([](const std::string& line) {
            if (line.find(kUnsettled) == std::string::npos || expectedCount().load() > 0) return;
            ADD_FAILURE() << "a layout did not reach a fixed point: \"" << line << "\"";
        });
    }
    void OnTestProgramEnd(const ::testing::UnitTest& /*unitTest*/) override {
        foundation::setLogObserver(nullptr);
    }
};

// Registered before main: every program linking the test support runs the check.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LayoutSettleListener);
    return true;
}();

}  // namespace

UnsettledLayoutExpected::UnsettledLayoutExpected() {
    ++expectedCount();
}

UnsettledLayoutExpected::~UnsettledLayoutExpected() {
    --expectedCount();
}

}  // namespace tarvo::testing

// Named by the support library's link option, so every test program keeps this file (and its listener)
// although no test calls into it.
extern "C" const int tarvoLayoutSettleCheck = 1;
