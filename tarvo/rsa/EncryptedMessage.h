#pragma once

#include <memory>

#include "tarvo/rsa/Message.h"

namespace tarvo {

class ClearMessage;
class PrivateKey;

// Ciphertext bytes: whole RSA blocks, decrypted one block at a time with a private key.
class EncryptedMessage : public Message, public MessageConstructors<EncryptedMessage> {
  public:
    explicit EncryptedMessage(foundation::Data data) : data_(std::move(data)) {}
    EncryptedMessage(const EncryptedMessage&) = delete;
    EncryptedMessage& operator=(const EncryptedMessage&) = delete;

    const foundation::Data& data() const override { return data_; }

    // Throws chunkDecryptFailed(index) with the failing block's offset.
    virtual std::shared_ptr<ClearMessage> decrypted(const PrivateKey& key, Padding padding) const;

  private:
    foundation::Data data_;
};

}  // namespace tarvo
