// The README's C++ lines: a card field encrypted with an order's public key.
// Usage: host_encrypt_card <public key PEM file> <card number>; prints the field's base64.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PublicKey.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: host_encrypt_card <public key PEM file> <card number>\n";
        return 2;
    }
    std::ifstream file(argv[1]);
    std::stringstream pem;
    pem << file.rdbuf();
    const std::string cardNumber = argv[2];
    try {
        auto key = tarvo::PublicKey::fromPemEncoded(pem.str());
        std::string field = tarvo::ClearMessage(cardNumber, tarvo::foundation::StringEncoding::utf8)
                                .encrypted(*key, tarvo::padding::PKCS1)
                                ->base64String();
        std::cout << field << "\n";
    } catch (const std::exception& error) {
        std::cerr << "host_encrypt_card: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
