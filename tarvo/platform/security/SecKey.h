#pragma once

#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::security {

// Result of a key operation: 0 on success, a negative code otherwise.
using Status = std::int32_t;
namespace status {
inline constexpr Status success = 0;
// A bad argument: wrong lengths, an unknown padding, an operation the key's class cannot do.
inline constexpr Status param = -50;
// The RSA operation itself failed: bad padding on decryption, a signature that does not match.
inline constexpr Status cryptoFailed = -9809;
}  // namespace status

// RSA padding by the platform's numbers, passed through unchanged by callers.
using Padding = std::uint32_t;
namespace padding {
inline constexpr Padding none = 0;
inline constexpr Padding PKCS1 = 1;
inline constexpr Padding OAEP = 2;  // OAEP with SHA-1 and MGF1-SHA-1
inline constexpr Padding PKCS1SHA1 = 0x8002;
inline constexpr Padding PKCS1SHA224 = 0x8003;
inline constexpr Padding PKCS1SHA256 = 0x8004;
inline constexpr Padding PKCS1SHA384 = 0x8005;
inline constexpr Padding PKCS1SHA512 = 0x8006;
}  // namespace padding

enum class KeyClass { publicKey, privateKey };

// Texts a key reports in its attributes.
inline constexpr const char* kKeyTypeRSA = "RSA";
inline constexpr const char* kKeyClassPublic = "public";
inline constexpr const char* kKeyClassPrivate = "private";
const char* keyClassText(KeyClass keyClass);

// An error object of the security layer, handed back by creation and export.
struct PlatformError {
    std::string domain;
    long code = 0;
    std::string description;
    bool operator==(const PlatformError&) const = default;
};
inline constexpr const char* kSecurityErrorDomain = "TarvoSecurity";

struct KeyAttributes {
    std::string keyType;   // kKeyTypeRSA for RSA keys, OpenSSL's key type name otherwise
    std::string keyClass;  // kKeyClassPublic or kKeyClassPrivate
    int sizeInBits = 0;
};

// A key handle over an OpenSSL EVP_PKEY with an explicit class. Immutable once made; safe to share.
class SecKey {
  public:
    // An RSA key from PKCS#1 DER: RSAPublicKey for the public class, RSAPrivateKey for the private
    // class; wrapped forms (X.509, PKCS#8) are refused. `keySizeInBits` is advisory, as on the
    // platform it stands for. On failure returns null and fills `error` when given.
    static std::shared_ptr<SecKey> createWithData(const foundation::Data& der, KeyClass keyClass,
                                                  int keySizeInBits = 0, PlatformError* error = nullptr);

    // A fresh RSA key pair (its private key).
    static std::shared_ptr<SecKey> generateRSA(int bits);

    // Wraps a key OpenSSL already holds, of any algorithm; takes its own reference to it.
    static std::shared_ptr<SecKey> fromEvpPkey(EVP_PKEY* pkey, KeyClass keyClass);

    ~SecKey();
    SecKey(const SecKey&) = delete;
    SecKey& operator=(const SecKey&) = delete;

    KeyClass keyClass() const { return keyClass_; }
    EVP_PKEY* evpPkey() const { return pkey_.get(); }

    // The public half of this key (itself for a public key).
    std::shared_ptr<SecKey> copyPublicKey() const;

    std::optional<KeyAttributes> copyAttributes() const;

    // PKCS#1 DER of an RSA key (RSAPublicKey or RSAPrivateKey by class).
    std::optional<foundation::Data> copyExternalRepresentation(PlatformError* error = nullptr) const;

    // Bytes of one RSA block: the modulus length. 0 for a key without one.
    std::size_t blockSize() const;

    // One RSA block. `outLength` holds the buffer's size on entry and the bytes written on success.
    // Encryption with padding none left-pads a short input with zeros to the block size.
    Status encrypt(Padding padding, const std::uint8_t* plain, std::size_t plainLength, std::uint8_t* cipher,
                   std::size_t* cipherLength) const;
    Status decrypt(Padding padding, const std::uint8_t* cipher, std::size_t cipherLength, std::uint8_t* plain,
                   std::size_t* plainLength) const;

    // PKCS#1 v1.5 signature of a digest; the padding (PKCS1SHA1..PKCS1SHA512) names the hash, and
    // OpenSSL builds the DigestInfo around the digest.
    Status rawSign(Padding padding, const std::uint8_t* digest, std::size_t digestLength,
                   std::uint8_t* signature, std::size_t* signatureLength) const;
    // success when valid, status::cryptoFailed when the signature does not match, param otherwise.
    Status rawVerify(Padding padding, const std::uint8_t* digest, std::size_t digestLength,
                     const std::uint8_t* signature, std::size_t signatureLength) const;

    // Frees an OpenSSL key (one reference).
    struct PkeyDeleter {
        void operator()(EVP_PKEY* pkey) const;
    };
    using PkeyHandle = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

  private:
    SecKey(PkeyHandle pkey, KeyClass keyClass);
    static std::shared_ptr<SecKey> wrap(PkeyHandle pkey, KeyClass keyClass);
    bool isRSA() const;

    PkeyHandle pkey_;
    KeyClass keyClass_;
    // One encryption context kept for the next call (a message of several fields or blocks encrypts
    // many times with one key); a call that finds it busy on another thread makes its own.
    bool rsa_ = false;
    std::size_t blockSize_ = 0;
    struct EncryptionContext;
    std::unique_ptr<EncryptionContext> encryption_;
};

using SecKeyRef = std::shared_ptr<SecKey>;

}  // namespace tarvo::security
