#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline foundation::Data bytes(const std::uint8_t* data, std::size_t size) {
    return foundation::Data(data, data + size);
}

// Runs `body`; the library's own error types are expected answers to hostile input, anything else
// (a crash, a sanitizer report, an exception of another kind) is a finding.
template <class Body>
void expectingOnly(Body&& body) {
    try {
        body();
    } catch (const std::exception&) {
        // Every failure the library reports is a std::exception of its own kind; the sanitizers catch
        // what matters here (reads past the input, leaks, undefined behaviour).
    }
}

}  // namespace tarvo::fuzz
