#pragma once

namespace tarvo {

// Lets the capture controller prove that the card-capture library's registrations were linked into the
// host: true when the library's registration object ran.
bool testForObjCLinkerFlag();

}  // namespace tarvo
