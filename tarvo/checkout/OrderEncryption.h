#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/model/ModelOrder.h"
#include "tarvo/rsa/PublicKey.h"

namespace tarvo {

// Card fields and wallet signatures travel encrypted with the order's RSA public key (PKCS#1 v1.5,
// block-wise), as base64 text.

// The order's key, parsed anew; none when the order carries no key text. Throws TarvoRSAError when the
// text is not a usable key.
std::shared_ptr<PublicKey> orderPublicKey(const ModelOrder& order);

// `clear` as UTF-8, encrypted with `key`, in base64. Throws TarvoRSAError.
std::string encryptedBase64(const PublicKey& key, const std::string& clear);

}  // namespace tarvo
