#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/security/Digest.h"
#include "tarvo/platform/security/SecKey.h"

namespace tarvo {

// Raw RSA signature bytes (PKCS#1 v1.5 over a SHA digest).
class Signature {
  public:
    enum class DigestType { sha1, sha224, sha256, sha384, sha512 };

    // Whether the value is one of the five cases (a number cast from elsewhere may not be).
    static bool isKnown(DigestType digestType);
    // The platform padding that names the digest: 0x8002 plus the case's position.
    static security::Padding padding(DigestType digestType);
    // 20, 28, 32, 48 or 64.
    static std::size_t digestLength(DigestType digestType);
    static security::DigestAlgorithm algorithm(DigestType digestType);

    explicit Signature(foundation::Data data) : data_(std::move(data)) {}
    virtual ~Signature() = default;
    Signature(const Signature&) = delete;
    Signature& operator=(const Signature&) = delete;

    // Strict Base64. Throws invalidBase64String.
    static std::shared_ptr<Signature> fromBase64Encoded(const std::string& base64);

    virtual const foundation::Data& data() const { return data_; }
    virtual std::string base64String() const;

  private:
    foundation::Data data_;
};

}  // namespace tarvo
