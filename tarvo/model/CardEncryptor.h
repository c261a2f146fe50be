#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvo/rsa/PublicKey.h"

namespace tarvo {

// The one way texts are encrypted with the order's public key (PKCS#1 v1.5, base64 text): the card fields
// and wallet signatures of a payment attempt, the wallet-request signature and the saved-card removal's.
// The key text is parsed once, when made; a text that is no usable key is remembered, and every step
// that needs the key reports it as the step's own failure.
class CardEncryptor {
  public:
    // `publicKeyPem`: the order's key text, none when the order carries none.
    explicit CardEncryptor(const std::optional<std::string>& publicKeyPem);

    // Whether the order carries key text at all. Without, every value stays empty and nothing is logged.
    bool hasKey() const { return hasKeyText_; }

    // One step: the clear texts encrypted in order. The first failure logs `errorLabel` with the error,
    // once, and ends the step: the values made before it stay, the others are empty.
    std::vector<std::string> encrypted(std::string_view errorLabel,
                                       const std::vector<std::string>& clear) const;
    // A step of one value.
    std::string encrypted(std::string_view errorLabel, const std::string& clear) const;

  private:
    bool hasKeyText_ = false;
    std::shared_ptr<PublicKey> key_;
    std::string keyError_;  // why the key text is no key (with hasKeyText_ and no key_)
};

}  // namespace tarvo
