#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <variant>

#include "tarvo/platform/security/SecKey.h"

namespace tarvo {

// The one error of the RSA layer, thrown as an exception; it carries its case and that case's payload.
class TarvoRSAError : public std::exception {
  public:
    // In the order of their codes, -11 up to 9.
    enum class Case {
        keyRepresentationFailed,       // -11 error
        keyCreateFailed,               // -10 error
        keyAddFailed,                  // -9  status
        keyCopyFailed,                 // -8  status
        chunkDecryptFailed,            // -7  index
        chunkEncryptFailed,            // -6  index
        invalidDigestSize,             // -5  digestSize, maxChunkSize
        signatureCreateFailed,         // -4  status
        signatureVerifyFailed,         // -3  status
        pemFileNotFound,               // -2  name
        derFileNotFound,               // -1  name
        pemDoesNotContainKey,          // 0
        tagEncodingFailed,             // 1
        asn1ParsingFailed,             // 2
        invalidAsn1RootNode,           // 3
        invalidAsn1Structure,          // 4
        invalidBase64String,           // 5
        stringToDataConversionFailed,  // 6
        dataToStringConversionFailed,  // 7
        notAPublicKey,                 // 8
        notAPrivateKey,                // 9
    };

    // Domain of the error objects handed to foreign hosts.
    static constexpr const char* domain = "TarvoMobile.TarvoRSAError";

    struct PlatformErrorPayload {
        std::optional<security::PlatformError> error;
        bool operator==(const PlatformErrorPayload&) const = default;
    };
    struct StatusPayload {
        std::int32_t status = 0;
        bool operator==(const StatusPayload&) const = default;
    };
    struct IndexPayload {
        long index = 0;
        bool operator==(const IndexPayload&) const = default;
    };
    struct DigestSizePayload {
        long digestSize = 0;
        long maxChunkSize = 0;
        bool operator==(const DigestSizePayload&) const = default;
    };
    struct NamePayload {
        std::string name;
        bool operator==(const NamePayload&) const = default;
    };
    using Payload = std::variant<std::monostate, PlatformErrorPayload, StatusPayload, IndexPayload,
                                 DigestSizePayload, NamePayload>;

    static TarvoRSAError keyRepresentationFailed(std::optional<security::PlatformError> error);
    static TarvoRSAError keyCreateFailed(std::optional<security::PlatformError> error);
    static TarvoRSAError keyAddFailed(std::int32_t status);
    static TarvoRSAError keyCopyFailed(std::int32_t status);
    static TarvoRSAError chunkDecryptFailed(long index);
    static TarvoRSAError chunkEncryptFailed(long index);
    static TarvoRSAError invalidDigestSize(long digestSize, long maxChunkSize);
    static TarvoRSAError signatureCreateFailed(std::int32_t status);
    static TarvoRSAError signatureVerifyFailed(std::int32_t status);
    static TarvoRSAError pemFileNotFound(std::string name);
    static TarvoRSAError derFileNotFound(std::string name);
    static TarvoRSAError pemDoesNotContainKey() { return TarvoRSAError(Case::pemDoesNotContainKey, {}); }
    static TarvoRSAError tagEncodingFailed() { return TarvoRSAError(Case::tagEncodingFailed, {}); }
    static TarvoRSAError asn1ParsingFailed() { return TarvoRSAError(Case::asn1ParsingFailed, {}); }
    static TarvoRSAError invalidAsn1RootNode() { return TarvoRSAError(Case::invalidAsn1RootNode, {}); }
    static TarvoRSAError invalidAsn1Structure() { return TarvoRSAError(Case::invalidAsn1Structure, {}); }
    static TarvoRSAError invalidBase64String() { return TarvoRSAError(Case::invalidBase64String, {}); }
    static TarvoRSAError stringToDataConversionFailed() {
        return TarvoRSAError(Case::stringToDataConversionFailed, {});
    }
    static TarvoRSAError dataToStringConversionFailed() {
        return TarvoRSAError(Case::dataToStringConversionFailed, {});
    }
    static TarvoRSAError notAPublicKey() { return TarvoRSAError(Case::notAPublicKey, {}); }
    static TarvoRSAError notAPrivateKey() { return TarvoRSAError(Case::notAPrivateKey, {}); }

    Case errorCase() const { return case_; }
    const Payload& payload() const { return payload_; }
    // The fixed number of the case: -11 to -1 for the cases with values, 0 to 9 for the others.
    long code() const { return codeOf(case_); }
    static long codeOf(Case errorCase);
    static const char* caseName(Case errorCase);

    // Payload shortcuts; each answers the case's value, or a zero value when the case has none.
    std::int32_t status() const;
    long index() const;
    long digestSize() const;
    long maxChunkSize() const;
    std::string name() const;
    std::optional<security::PlatformError> platformError() const;

    // "TarvoMobile.TarvoRSAError.chunkEncryptFailed(index: 490)"
    const char* what() const noexcept override { return description_.c_str(); }

    bool operator==(const TarvoRSAError& other) const {
        return case_ == other.case_ && payload_ == other.payload_;
    }

  private:
    TarvoRSAError(Case errorCase, Payload payload);

    Case case_;
    Payload payload_;
    std::string description_;
};

}  // namespace tarvo
