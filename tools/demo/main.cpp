// The demo host: shows what the library does with an order's RSA public key. For now it loads a PEM
// public key and carries one card field through PKCS#1 encryption, Base64 and back.
#include <openssl/encoder.h>
#include <openssl/evp.h>

#include <exception>
#include <string>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/platform/security/SecKey.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/TarvoRSAError.h"

using tarvo::foundation::log;

namespace {

// The public half as the payment engine sends it with an order: an X.509 "PUBLIC KEY" PEM block.
std::string publicPem(EVP_PKEY* pkey) {
    OSSL_ENCODER_CTX* ctx =
        OSSL_ENCODER_CTX_new_for_pkey(pkey, EVP_PKEY_PUBLIC_KEY, "PEM", "SubjectPublicKeyInfo", nullptr);
    unsigned char* out = nullptr;
    std::size_t length = 0;
    std::string pem;
    if (ctx && OSSL_ENCODER_to_data(ctx, &out, &length) == 1)
        pem.assign(reinterpret_cast<char*>(out), length);
    OPENSSL_free(out);
    OSSL_ENCODER_CTX_free(ctx);
    return pem;
}

// "4111 **** **** 1111": first and last four digits only.
std::string masked(const std::string& number) {
    if (number.size() < 8) return std::string(number.size(), '*');
    return number.substr(0, 4) + " **** **** " + number.substr(number.size() - 4);
}

}  // namespace

int main() {
    using namespace tarvo;
    try {
        log("Tarvo Checkout demo");
        // The engine's key pair, made fresh for this run.
        auto keyPair = security::SecKey::generateRSA(2048);
        if (!keyPair) {
            log("Could not generate an RSA key pair");
            return 1;
        }
        const std::string pem = publicPem(keyPair->evpPkey());
        auto publicKey = PublicKey::fromPemEncoded(pem);
        log("PEM public key loaded:", publicKey->reference()->copyAttributes()->sizeInBits,
            "bits RSA, block of", publicKey->reference()->blockSize(), "bytes");

        const std::string cardNumber = "4111111111111111";
        const std::string base64 = ClearMessage(cardNumber, foundation::StringEncoding::utf8)
                                       .encrypted(*publicKey, padding::PKCS1)
                                       ->base64String();
        log("Card number", masked(cardNumber), "encrypted with PKCS#1:", base64.size(), "Base64 characters,",
            base64.substr(0, 24) + "...");

        auto privateKey = PrivateKey::fromReference(keyPair);
        const std::string back = EncryptedMessage::fromBase64Encoded(base64)
                                     ->decrypted(*privateKey, padding::PKCS1)
                                     ->string(foundation::StringEncoding::utf8);
        if (back != cardNumber) {
            log("Round trip FAILED: the decrypted card number differs");
            return 1;
        }
        log("Decrypted with the private key:", masked(back), "- round trip matched");
        return 0;
    } catch (const TarvoRSAError& error) {
        log("RSA failure:", error.what());
    } catch (const std::exception& error) {
        log("Failure:", error.what());
    }
    return 1;
}
