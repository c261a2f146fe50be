#pragma once

#include <optional>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo {

// Logs a service reply as one "json: " line (secrets masked), or one "Failed to load: " line when the
// bytes are not JSON; nothing for absent bytes or bytes that are not UTF-8.
void stringTJson(const std::optional<foundation::Data>& data);

// Whether the device has a network connection (an interface other than loopback is up).
class Reachability {
  public:
    static bool isConnectedToNetwork();
};

}  // namespace tarvo
