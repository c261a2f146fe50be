#include "tarvo/platform/ui/MainThread.h"

#include <string>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/foundation/RunLoop.h"

// The build sets this for this file alone (CMake option TARVO_UI_THREAD_CHECKS), so every caller,
// inline or not, gets the library's choice.
#ifndef TARVO_UI_THREAD_CHECKS
#error "TARVO_UI_THREAD_CHECKS must be set to 0 or 1 by the build"
#endif

namespace tarvo::ui::detail {

const bool mainThreadChecks = TARVO_UI_THREAD_CHECKS != 0;

bool onTheMainThread() {
    return foundation::RunLoop::main().isCurrentThread();
}

void stopOffTheMainThread(std::string_view what) {
    foundation::fatalError("UI work off the main thread: " + std::string(what));
}

}  // namespace tarvo::ui::detail
