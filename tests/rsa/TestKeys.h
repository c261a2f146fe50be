#pragma once

#include <gtest/gtest.h>
#include <openssl/types.h>

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo::testing {

// An RSA key pair made with plain OpenSSL calls, in every form the library reads.
struct TestKeyPair {
    EVP_PKEY* pkey = nullptr;  // lives for the whole test run
    int bits = 0;
    std::string publicPkcs1Pem;   // "RSA PUBLIC KEY"
    std::string publicX509Pem;    // "PUBLIC KEY"
    std::string privatePkcs1Pem;  // "RSA PRIVATE KEY"
    std::string privatePkcs8Pem;  // "PRIVATE KEY"
    foundation::Data publicPkcs1Der, publicX509Der, privatePkcs1Der, privatePkcs8Der;
};

// Made once per process.
const TestKeyPair& testKey2048();
const TestKeyPair& testKey512();
// A key with a 64-bit modulus (8-byte blocks): too small for any padding.
const TestKeyPair& testKeyTiny();

// The RSA error a call throws, or none.
template <typename F>
std::optional<TarvoRSAError> thrown(F&& f) {
    try {
        f();
    } catch (const TarvoRSAError& error) {
        return error;
    }
    return std::nullopt;
}

// Only the case of the RSA error a call throws, or none.
template <typename F>
std::optional<TarvoRSAError::Case> thrownCase(F&& f) {
    const auto error = thrown(std::forward<F>(f));
    return error ? std::optional(error->errorCase()) : std::nullopt;
}

// The 2048-bit pair, as keys of the library.
struct Keys2048 : ::testing::Test {
    const TestKeyPair& pair = testKey2048();
    std::shared_ptr<PublicKey> publicKey = PublicKey::fromPemEncoded(pair.publicX509Pem);
    std::shared_ptr<PrivateKey> privateKey = PrivateKey::fromPemEncoded(pair.privatePkcs1Pem);
};

// A folder standing for a bundle, removed with its files afterwards.
class TemporaryBundle {
  public:
    TemporaryBundle();
    ~TemporaryBundle();
    TemporaryBundle(const TemporaryBundle&) = delete;
    TemporaryBundle& operator=(const TemporaryBundle&) = delete;
    void write(const std::string& file, const std::string& bytes) const;
    foundation::Bundle bundle() const { return foundation::Bundle(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The same text with every "\n" turned into "\r\n".
std::string withCrlf(const std::string& text);

// Plain OpenSSL: one block decrypted, or none when OpenSSL refuses it.
bool opensslDecrypt(EVP_PKEY* pkey, int padding, const foundation::Data& block, foundation::Data& plain);
// Plain OpenSSL encryption of one block with the PKCS#1 v1.5 padding.
foundation::Data opensslEncryptPkcs1(EVP_PKEY* pkey, const foundation::Data& plain);
// Plain OpenSSL PKCS#1 v1.5 signature over the message with the named digest ("SHA256", ...).
foundation::Data opensslSign(EVP_PKEY* pkey, const char* digestName, const foundation::Data& message);
bool opensslVerify(EVP_PKEY* pkey, const char* digestName, const foundation::Data& message,
                   const foundation::Data& signature);

}  // namespace tarvo::testing
