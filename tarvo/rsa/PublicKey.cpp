#include "tarvo/rsa/PublicKey.h"

#include <string_view>

#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

std::vector<std::shared_ptr<PublicKey>> PublicKey::publicKeys(const std::string& pemEncoded) {
    // The nearest END after each BEGIN, with at least one character between, as a lazy match would.
    static constexpr std::string_view kBegin = "-----BEGIN PUBLIC KEY-----";
    static constexpr std::string_view kEnd = "-----END PUBLIC KEY-----";
    std::vector<std::shared_ptr<PublicKey>> keys;
    std::size_t from = 0;
    while (true) {
        const std::size_t begin = pemEncoded.find(kBegin, from);
        if (begin == std::string::npos) break;
        const std::size_t end = pemEncoded.find(kEnd, begin + kBegin.size() + 1);
        if (end == std::string::npos) break;
        from = end + kEnd.size();
        try {
            keys.push_back(fromPemEncoded(pemEncoded.substr(begin, from - begin)));
        } catch (const TarvoRSAError&) {
            // A block that does not make a key is left out.
        }
    }
    return keys;
}

}  // namespace tarvo
