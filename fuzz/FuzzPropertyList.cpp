// The binary property-list reader over arbitrary bytes. Besides the sanitizers, a memory oracle: what a
// parse hands back may never exceed the reader's bound, however often the file names one object.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "tarvo/platform/foundation/PropertyList.h"

namespace {

// The bytes of data and strings and the array slots of a parsed value, counted as the reader counts them.
std::size_t producedBytes(const tarvo::foundation::PropertyListValue& value) {
    std::size_t total = value.data.size() + value.string.size() +
                        value.array.size() * sizeof(tarvo::foundation::PropertyListValue);
    for (const auto& element : value.array) total += producedBytes(element);
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = tarvo::fuzz::bytes(data, size);
    tarvo::fuzz::expectingOnly([&] {
        const auto value = tarvo::foundation::parseBinaryPropertyList(input);
        if (value && producedBytes(*value) > tarvo::foundation::kMaximumPropertyListBytes) std::abort();
    });
    return 0;
}
