#pragma once

#include <functional>
#include <string>

#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/security/SecKey.h"

namespace tarvo {

// Key data utilities of the RSA layer: PEM bodies, wrapper stripping, import, export and PEM text.
class TarvoRSA {
  public:
    TarvoRSA() = delete;

    // The Base64 body of PEM text: every line but the "-----BEGIN"/"-----END" ones, run together.
    // Throws pemDoesNotContainKey when no line is left.
    static std::string base64String(const std::string& pemEncoded);

    // The bare PKCS#1 key from an X.509 or PKCS#8 wrapper; a bare key comes back unchanged.
    // Throws asn1ParsingFailed, invalidAsn1RootNode or invalidAsn1Structure.
    static foundation::Data stripKeyHeader(const foundation::Data& keyData);

    // A key handle from PKCS#1 bytes. Nothing is stored in a key store; the tag is only checked.
    // Throws tagEncodingFailed or keyCreateFailed.
    static security::SecKeyRef addKey(const foundation::Data& keyData, bool isPublic, const std::string& tag);

    // Called once for every key made from bytes when it goes away. There is no key store to clean,
    // so it only tells the observer.
    static void removeKey(const std::string& tag);

    // Whether the reference is an RSA key of the wanted class.
    static bool isValidKeyReference(const security::SecKeyRef& reference, security::KeyClass forClass);

    // The key's PKCS#1 bytes. Throws keyRepresentationFailed.
    static foundation::Data data(const security::SecKeyRef& forKeyReference);

    // PEM text: header, Base64 in lines of 64, footer, joined by "\n" with no final line feed.
    static std::string format(const foundation::Data& keyData, const std::string& withPemType);

    // Watches removeKey calls (tests check the release of keys); returns the previous observer.
    using RemoveKeyObserver = std::function<void(const std::string& tag)>;
    static RemoveKeyObserver setRemoveKeyObserver(RemoveKeyObserver observer);
    // Whether an observer is set (a key whose tag was never asked for only makes one for it).
    static bool observesKeyRemoval();
};

}  // namespace tarvo
