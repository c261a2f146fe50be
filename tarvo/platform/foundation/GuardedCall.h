#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "tarvo/platform/foundation/Log.h"

namespace tarvo::foundation {

// Runs `block` at a boundary no exception may cross (a run-loop pass, a worker thread, a C caller):
// what it throws is logged as one line and goes no further. Returns whether the block returned normally.
template <class Block>
bool runGuarded(std::string_view where, Block&& block) noexcept {
    try {
        block();
        return true;
    } catch (const std::exception& error) {
        try {
            log(std::string(where) + ": uncaught exception:", error.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            log(std::string(where) + ": uncaught exception");
        } catch (...) {
        }
    }
    return false;
}

}  // namespace tarvo::foundation
