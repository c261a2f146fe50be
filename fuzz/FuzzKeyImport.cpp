// Key import from PEM, DER and Base64, public and private; the first byte picks the road.
#include "fuzz/FuzzSupport.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // There must be a first byte to pick the road, and without this check size - 1 would wrap
    // round to a huge length.
    if (size == 0) return 0;
    const std::uint8_t road = data[0];
    const auto rest = tarvo::fuzz::text(data + 1, size - 1);
    const auto restBytes = tarvo::fuzz::bytes(data + 1, size - 1);
    tarvo::fuzz::expectingOnly([&] {
        // A first byte of 15 gives 15 % 7 = 1 and so imports the rest as public key data;
        // remainder 6 falls to the default. Changing the divisor or the order of the cases changes
        // what inputs already saved in a corpus exercise.
        switch (road % 7) {
            case 0:
                tarvo::PublicKey::fromPemEncoded(rest);
                break;
            case 1:
                tarvo::PublicKey::fromData(restBytes);
                break;
            case 2:
                tarvo::PublicKey::fromBase64Encoded(rest);
                break;
            case 3:
                tarvo::PrivateKey::fromPemEncoded(rest);
                break;
            case 4:
                tarvo::PrivateKey::fromData(restBytes);
                break;
            case 5:
                tarvo::PrivateKey::fromBase64Encoded(rest);
                break;
            default:
                tarvo::PublicKey::publicKeys(rest);
                break;
        }
    });
    return 0;
}
