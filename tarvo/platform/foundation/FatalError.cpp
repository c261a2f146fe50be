/*
 * Prints the message and flushes it before abort(), which need not flush open streams itself.
 */
#include "tarvo/platform/foundation/FatalError.h"

#include <cstdio>
#include <cstdlib>

namespace tarvo::foundation {

void fatalError(const std::string& message) {
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace tarvo::foundation
