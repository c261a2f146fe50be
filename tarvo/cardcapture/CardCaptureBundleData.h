#pragma once

#include <cstddef>

namespace tarvo {

// The resource archive, written into the library at build time.
extern const unsigned char CardCaptureBundle_data[];
extern const std::size_t CardCaptureBundle_data_length;

}  // namespace tarvo
