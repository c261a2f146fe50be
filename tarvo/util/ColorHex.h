#pragma once

#include <string_view>

#include "tarvo/platform/ui/Color.h"

namespace tarvo {

// A colour from hexadecimal text such as "#fff", "403D3B" or "#80FF0000". Characters that are not
// letters or digits are trimmed from both ends (so the "#" is optional); the rest is read as a
// hexadecimal number (an optional 0x prefix, up to the first non-hexadecimal character). Three, six or
// eight characters give RGB, RRGGBB or AARRGGBB; any other length gives opaque black. Never fails.
ui::Color colorFromHexString(std::string_view hexString);

}  // namespace tarvo
