#include "tarvo/rsa/TarvoRSA.h"

#include <mutex>
#include <string_view>
#include <variant>

#include "tarvo/platform/foundation/Base64.h"
#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/rsa/Asn1Parser.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

namespace {

std::mutex& observerMutex() {
    static std::mutex mutex;
    return mutex;
}

TarvoRSA::RemoveKeyObserver& observer() {
    static TarvoRSA::RemoveKeyObserver value;
    return value;
}

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string TarvoRSA::base64String(const std::string& pemEncoded) {
    std::string body;
    bool anyLine = false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = pemEncoded.find('\n', start);
        const std::string_view line =
            std::string_view(pemEncoded)
                .substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!startsWith(line, "-----BEGIN") && !startsWith(line, "-----END")) {
            anyLine = true;
            body += line;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!anyLine) throw TarvoRSAError::pemDoesNotContainKey();
    return body;
}

foundation::Data TarvoRSA::stripKeyHeader(const foundation::Data& keyData) {
    Asn1Parser::Node root;
    try {
        root = Asn1Parser::parse(keyData);
    } catch (const Asn1Parser::ParserError&) {
        throw TarvoRSAError::asn1ParsingFailed();
    } catch (const Asn1Parser::OutOfBounds&) {
        throw TarvoRSAError::asn1ParsingFailed();
    }
    if (!root.is<Asn1Parser::Sequence>()) throw TarvoRSAError::invalidAsn1RootNode();
    const auto& nodes = root.as<Asn1Parser::Sequence>().nodes;

    bool allIntegers = true;
    for (const auto& node : nodes) allIntegers = allIntegers && node.is<Asn1Parser::Integer>();
    if (allIntegers) return keyData;

    const auto& last = nodes.back();
    if (last.is<Asn1Parser::BitString>()) return last.as<Asn1Parser::BitString>().data;
    if (last.is<Asn1Parser::OctetString>()) return last.as<Asn1Parser::OctetString>().data;
    throw TarvoRSAError::invalidAsn1Structure();
}

security::SecKeyRef TarvoRSA::addKey(const foundation::Data& keyData, bool isPublic, const std::string& tag) {
    if (!foundation::isValidUtf8(tag)) throw TarvoRSAError::tagEncodingFailed();
    const auto keyClass = isPublic ? security::KeyClass::publicKey : security::KeyClass::privateKey;
    security::PlatformError error;
    auto key = security::SecKey::createWithData(keyData, keyClass, int(keyData.size() * 8), &error);
    if (!key) throw TarvoRSAError::keyCreateFailed(error);
    return key;
}

void TarvoRSA::removeKey(const std::string& tag) {
    if (!foundation::isValidUtf8(tag)) return;
    RemoveKeyObserver current;
    {
        std::lock_guard lock(observerMutex());
        current = observer();
    }
    if (current) current(tag);
}

bool TarvoRSA::isValidKeyReference(const security::SecKeyRef& reference, security::KeyClass forClass) {
    if (!reference) return false;
    const auto attributes = reference->copyAttributes();
    if (!attributes) return false;
    return attributes->keyType == security::kKeyTypeRSA &&
           attributes->keyClass == security::keyClassText(forClass);
}

foundation::Data TarvoRSA::data(const security::SecKeyRef& forKeyReference) {
    security::PlatformError error;
    auto bytes = forKeyReference ? forKeyReference->copyExternalRepresentation(&error) : std::nullopt;
    if (!bytes) {
        throw TarvoRSAError::keyRepresentationFailed(forKeyReference ? std::optional(error) : std::nullopt);
    }
    return *bytes;
}

std::string TarvoRSA::format(const foundation::Data& keyData, const std::string& withPemType) {
    const std::string base64 = foundation::base64Encode(keyData);
    std::string lines;
    for (std::size_t i = 0; i < base64.size(); i += 64) {
        if (i) lines += '\n';
        lines += base64.substr(i, 64);
    }
    return "-----BEGIN " + withPemType + "-----\n" + lines + "\n-----END " + withPemType + "-----";
}

bool TarvoRSA::observesKeyRemoval() {
    std::lock_guard lock(observerMutex());
    return static_cast<bool>(observer());
}

TarvoRSA::RemoveKeyObserver TarvoRSA::setRemoveKeyObserver(RemoveKeyObserver newObserver) {
    std::lock_guard lock(observerMutex());
    auto previous = std::move(observer());
    observer() = std::move(newObserver);
    return previous;
}

}  // namespace tarvo
