#include "tarvo/rsa/TarvoRSAError.h"

#include <utility>

namespace tarvo {

TarvoRSAError::TarvoRSAError(Case errorCase, Payload payload)
    : case_(errorCase), payload_(std::move(payload)) {
    description_ = std::string(domain) + "." + caseName(case_);
    struct Describe {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(const PlatformErrorPayload& p) const {
            return p.error ? "(error: " + p.error->domain + " " + std::to_string(p.error->code) + ")"
                           : "(error: nil)";
        }
        std::string operator()(const StatusPayload& p) const {
            return "(status: " + std::to_string(p.status) + ")";
        }
        std::string operator()(const IndexPayload& p) const {
            return "(index: " + std::to_string(p.index) + ")";
        }
        std::string operator()(const DigestSizePayload& p) const {
            return "(digestSize: " + std::to_string(p.digestSize) +
                   ", maxChunkSize: " + std::to_string(p.maxChunkSize) + ")";
        }
        std::string operator()(const NamePayload& p) const { return "(name: \"" + p.name + "\")"; }
    };
    description_ += std::visit(Describe{}, payload_);
}

TarvoRSAError TarvoRSAError::keyRepresentationFailed(std::optional<security::PlatformError> error) {
    return TarvoRSAError(Case::keyRepresentationFailed, PlatformErrorPayload{std::move(error)});
}
TarvoRSAError TarvoRSAError::keyCreateFailed(std::optional<security::PlatformError> error) {
    return TarvoRSAError(Case::keyCreateFailed, PlatformErrorPayload{std::move(error)});
}
TarvoRSAError TarvoRSAError::keyAddFailed(std::int32_t status) {
    return TarvoRSAError(Case::keyAddFailed, StatusPayload{status});
}
TarvoRSAError TarvoRSAError::keyCopyFailed(std::int32_t status) {
    return TarvoRSAError(Case::keyCopyFailed, StatusPayload{status});
}
TarvoRSAError TarvoRSAError::chunkDecryptFailed(long index) {
    return TarvoRSAError(Case::chunkDecryptFailed, IndexPayload{index});
}
TarvoRSAError TarvoRSAError::chunkEncryptFailed(long index) {
    return TarvoRSAError(Case::chunkEncryptFailed, IndexPayload{index});
}
TarvoRSAError TarvoRSAError::invalidDigestSize(long digestSize, long maxChunkSize) {
    return TarvoRSAError(Case::invalidDigestSize, DigestSizePayload{digestSize, maxChunkSize});
}
TarvoRSAError TarvoRSAError::signatureCreateFailed(std::int32_t status) {
    return TarvoRSAError(Case::signatureCreateFailed, StatusPayload{status});
}
TarvoRSAError TarvoRSAError::signatureVerifyFailed(std::int32_t status) {
    return TarvoRSAError(Case::signatureVerifyFailed, StatusPayload{status});
}
TarvoRSAError TarvoRSAError::pemFileNotFound(std::string name) {
    return TarvoRSAError(Case::pemFileNotFound, NamePayload{std::move(name)});
}
TarvoRSAError TarvoRSAError::derFileNotFound(std::string name) {
    return TarvoRSAError(Case::derFileNotFound, NamePayload{std::move(name)});
}

long TarvoRSAError::codeOf(Case errorCase) {
    return long(errorCase) - 11;
}

const char* TarvoRSAError::caseName(Case errorCase) {
    switch (errorCase) {
        case Case::keyRepresentationFailed:
            return "keyRepresentationFailed";
        case Case::keyCreateFailed:
            return "keyCreateFailed";
        case Case::keyAddFailed:
            return "keyAddFailed";
        case Case::keyCopyFailed:
            return "keyCopyFailed";
        case Case::chunkDecryptFailed:
            return "chunkDecryptFailed";
        case Case::chunkEncryptFailed:
            return "chunkEncryptFailed";
        case Case::invalidDigestSize:
            return "invalidDigestSize";
        case Case::signatureCreateFailed:
            return "signatureCreateFailed";
        case Case::signatureVerifyFailed:
            return "signatureVerifyFailed";
        case Case::pemFileNotFound:
            return "pemFileNotFound";
        case Case::derFileNotFound:
            return "derFileNotFound";
        case Case::pemDoesNotContainKey:
            return "pemDoesNotContainKey";
        case Case::tagEncodingFailed:
            return "tagEncodingFailed";
        case Case::asn1ParsingFailed:
            return "asn1ParsingFailed";
        case Case::invalidAsn1RootNode:
            return "invalidAsn1RootNode";
        case Case::invalidAsn1Structure:
            return "invalidAsn1Structure";
        case Case::invalidBase64String:
            return "invalidBase64String";
        case Case::stringToDataConversionFailed:
            return "stringToDataConversionFailed";
        case Case::dataToStringConversionFailed:
            return "dataToStringConversionFailed";
        case Case::notAPublicKey:
            return "notAPublicKey";
        case Case::notAPrivateKey:
            return "notAPrivateKey";
    }
    return "unknown";
}

std::int32_t TarvoRSAError::status() const {
    const auto* p = std::get_if<StatusPayload>(&payload_);
    return p ? p->status : 0;
}
long TarvoRSAError::index() const {
    const auto* p = std::get_if<IndexPayload>(&payload_);
    return p ? p->index : 0;
}
long TarvoRSAError::digestSize() const {
    const auto* p = std::get_if<DigestSizePayload>(&payload_);
    return p ? p->digestSize : 0;
}
long TarvoRSAError::maxChunkSize() const {
    const auto* p = std::get_if<DigestSizePayload>(&payload_);
    return p ? p->maxChunkSize : 0;
}
std::string TarvoRSAError::name() const {
    const auto* p = std::get_if<NamePayload>(&payload_);
    return p ? p->name : std::string();
}
std::optional<security::PlatformError> TarvoRSAError::platformError() const {
    const auto* p = std::get_if<PlatformErrorPayload>(&payload_);
    return p ? p->error : std::nullopt;
}

}  // namespace tarvo
