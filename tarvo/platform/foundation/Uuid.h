#pragma once

#include <string>

namespace tarvo::foundation {

// A random (version 4) UUID as 36 upper-case characters, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
std::string uuidString();

}  // namespace tarvo::foundation
