#pragma once

#include <string>

namespace tarvo::foundation {

// Stops the process on a programming error: prints "Fatal error: <message>" to stderr and aborts.
[[noreturn]] void fatalError(const std::string& message);

}  // namespace tarvo::foundation
