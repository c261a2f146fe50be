/*
 * Answers the linker check with a constant true, reading no state.
 */
#include "tarvo/cardcapture/CardCaptureLinkerFlagTest.h"

namespace tarvo {

bool testForObjCLinkerFlag() {
    return true;
}

}  // namespace tarvo
