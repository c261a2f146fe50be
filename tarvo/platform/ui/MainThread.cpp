#include "tarvo/platform/ui/MainThread.h"

#include <string>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/foundation/RunLoop.h"

namespace tarvo::ui {

void requireMainThread(std::string_view what) {
    if (!foundation::RunLoop::main().isCurrentThread())
        foundation::fatalError("UI work off the main thread: " + std::string(what));
}

}  // namespace tarvo::ui
