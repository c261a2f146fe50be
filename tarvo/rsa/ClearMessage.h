#pragma once

#include <memory>
#include <string>

#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/rsa/Message.h"
#include "tarvo/rsa/Signature.h"

namespace tarvo {

class EncryptedMessage;
class PrivateKey;
class PublicKey;

// Plaintext bytes, encrypted block by block with a public key.
class ClearMessage : public Message, public MessageConstructors<ClearMessage> {
  public:
    explicit ClearMessage(foundation::Data data) : data_(std::move(data)) {}
    // The text (UTF-8) in `encoding`, without lossy conversion. Throws stringToDataConversionFailed.
    ClearMessage(const std::string& string, foundation::StringEncoding encoding);
    ClearMessage(const ClearMessage&) = delete;
    ClearMessage& operator=(const ClearMessage&) = delete;

    const foundation::Data& data() const override { return data_; }

    // The bytes read as text in `encoding`, given back as UTF-8. Throws dataToStringConversionFailed.
    virtual std::string string(foundation::StringEncoding encoding) const;

    // Chunks of block size - 11 (PKCS#1), - 42 (OAEP) or the whole block (none), each encrypted to a
    // whole block, in order. Throws chunkEncryptFailed(index) with the failing chunk's offset.
    virtual std::shared_ptr<EncryptedMessage> encrypted(const PublicKey& key, Padding padding) const;

    // PKCS#1 v1.5 signature of the message's digest. Throws invalidDigestSize or signatureCreateFailed.
    virtual std::shared_ptr<Signature> signedWith(const PrivateKey& key,
                                                  Signature::DigestType digestType) const;

    // True when the signature is valid, false when it does not match. Throws signatureVerifyFailed
    // when the check itself fails.
    virtual bool verify(const PublicKey& key, const Signature& signature,
                        Signature::DigestType digestType) const;

    virtual foundation::Data digest(Signature::DigestType digestType) const;

  private:
    foundation::Data data_;
};

}  // namespace tarvo
