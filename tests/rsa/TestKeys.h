#pragma once

#include <openssl/types.h>

#include <string>

#include "tarvo/platform/foundation/Data.h"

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
