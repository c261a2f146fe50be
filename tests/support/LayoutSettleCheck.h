#pragma once

namespace tarvo::testing {

// Every test program fails the test during which a layout logs that it did not settle: a layout pass
// must reach a fixed point. A test that provokes that line on purpose holds one of these meanwhile.
class UnsettledLayoutExpected {
  public:
    UnsettledLayoutExpected();
    ~UnsettledLayoutExpected();
    UnsettledLayoutExpected(const UnsettledLayoutExpected&) = delete;
    UnsettledLayoutExpected& operator=(const UnsettledLayoutExpected&) = delete;
};

}  // namespace tarvo::testing
