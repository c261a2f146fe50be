#include "tests/support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tarvo/platform/foundation/RunLoop.h"

namespace tarvo::testing {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TemporaryHome::TemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (const char* old = std::getenv("TARVO_HOME")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    setenv("TARVO_HOME", path_.c_str(), 1);
}

TemporaryHome::~TemporaryHome() {
    if (hadPrevious_) {
        setenv("TARVO_HOME", previous_.c_str(), 1);
    } else {
        unsetenv("TARVO_HOME");
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ManualClockScope::ManualClockScope() {
    auto& loop = foundation::RunLoop::main();
    loop.adoptCurrentThread();
    loop.reset();
    clock_ = loop.useManualClock();
}

ManualClockScope::~ManualClockScope() {
    auto& loop = foundation::RunLoop::main();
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
