#pragma once

#include <memory>
#include <string>

#include "tarvo/platform/foundation/Base64.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/security/SecKey.h"

namespace tarvo {

// RSA padding by the platform's numbers: padding::PKCS1 (1) is what the checkout uses.
using Padding = security::Padding;
namespace padding = security::padding;

// What clear and encrypted messages share: their bytes and a Base64 view.
class Message {
  public:
    virtual ~Message() = default;
    virtual const foundation::Data& data() const = 0;
    // Standard Base64 of data(), one line, with padding.
    virtual std::string base64String() const { return foundation::base64Encode(data()); }
};

namespace detail {
// Strict Base64: any character outside the alphabet fails. Throws invalidBase64String.
foundation::Data decodeMessageBase64(const std::string& base64);
}  // namespace detail

// The Base64 constructor every message type gets from its constructor from bytes.
template <typename M>
class MessageConstructors {
  public:
    static std::shared_ptr<M> fromBase64Encoded(const std::string& base64) {
        return std::make_shared<M>(detail::decodeMessageBase64(base64));
    }
};

}  // namespace tarvo
