/*
 * Reads whole files for tests and swaps the main run loop's clock for a manual one within a scope,
 * so tests decide when time passes.
 */
#include "tests/support/TestEnvironment.h"

#include <fstream>
#include <iterator>

#include "tarvo/platform/foundation/RunLoop.h"

namespace tarvo::testing {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ManualClockScope::ManualClockScope() {
    auto& loop = foundation::RunLoop::main();
    loop.adoptCurrentThread();
    loop.reset();
    clock_ = loop.useManualClock();
}

ManualClockScope::~ManualClockScope() {
    auto& loop = foundation::RunLoop::main();
    // Dropped before the clock is replaced, so nothing the test left pending can run later under
    // the restored clock.
    loop.reset();
    loop.setClock(nullptr);
}

void ManualClockScope::advance(double seconds) {
    foundation::RunLoop::main().advance(seconds);
}

void ManualClockScope::runUntilIdle() {
    foundation::RunLoop::main().runUntilIdle();
}

}  // namespace tarvo::testing
