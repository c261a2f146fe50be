#pragma once

#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::enginesim {

// The RSA key pair the simulated payment engine hands out with an order: the public half goes to the
// checkout as PEM, the private half decrypts what the checkout encrypted with it.
// Making an RSA key takes a random prime search of a tenth of a second or more, so every pair made with
// the constructor shares one key per size: made once and kept beside the program (in the build tree)
// for its next runs, and shared by every simulator of the process. fresh() makes a key of its own.
class OrderKeyPair {
  public:
    explicit OrderKeyPair(int bits = 2048);
    // A newly generated key, shared with nobody.
    static std::unique_ptr<OrderKeyPair> fresh(int bits = 2048);
    ~OrderKeyPair();
    OrderKeyPair(const OrderKeyPair&) = delete;
    OrderKeyPair& operator=(const OrderKeyPair&) = delete;

    // "-----BEGIN PUBLIC KEY-----" (X.509 SubjectPublicKeyInfo) text.
    const std::string& publicKeyPem() const { return publicKeyPem_; }
    int blockSize() const;

    // Decrypts standard base64 of PKCS#1 v1.5 blocks (one key-sized block after another); none when the
    // text is not base64, not a whole number of blocks, or a block does not decrypt.
    std::optional<std::string> decryptBase64(std::string_view base64) const;
    std::optional<foundation::Data> decrypt(const foundation::Data& cipher) const;
    // PKCS#1 v1.5, block-wise, to base64: what a client of the engine would send.
    std::string encryptToBase64(std::string_view clear) const;

  private:
    struct Key;
    explicit OrderKeyPair(std::shared_ptr<const Key> key);
    static std::shared_ptr<const Key> generate(int bits);
    // Takes the key (null when it could not be made: throws).
    static std::shared_ptr<const Key> make(EVP_PKEY* pkey);

    std::shared_ptr<const Key> key_;
    std::string publicKeyPem_;
};

}  // namespace tarvo::enginesim
