#pragma once

namespace tarvo::foundation {

// Whether the machine has a way out: some network interface other than loopback is up and running
// with an IPv4 or IPv6 address.
class Reachability {
  public:
    static bool isConnectedToNetwork();
};

}  // namespace tarvo::foundation
