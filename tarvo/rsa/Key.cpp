/*
 * Supplies the default exports of a key and the loading steps behind its constructors. Text input
 * is reduced to Base64 and then to bytes, while bundle files are looked up by name and extension
 * and read whole. A missing resource or bad Base64 raises a TarvoRSAError; trouble with a file
 * that was found raises std::system_error with its path.
 */
#include "tarvo/rsa/Key.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tarvo/platform/foundation/Base64.h"
#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/rsa/TarvoRSA.h"
#include "tarvo/rsa/TarvoRSAError.h"

namespace tarvo {

foundation::Data Key::data() const {
    return TarvoRSA::data(reference());
}

std::string Key::base64String() const {
    return foundation::base64Encode(data());
}

namespace detail {

namespace {
foundation::Data readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A failed open need not set errno, so EIO stands in when it is zero.
    if (!file) throw std::system_error(errno ? errno : EIO, std::generic_category(), path);
    // The extra parentheses keep this from being parsed as a function declaration.
    foundation::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw std::system_error(EIO, std::generic_category(), path);
    return bytes;
}
}  // namespace

foundation::Data decodeKeyBase64(const std::string& base64) {
    auto bytes = foundation::base64DecodeLenient(base64);
    if (!bytes) throw TarvoRSAError::invalidBase64String();
    return std::move(*bytes);
}

foundation::Data decodeKeyPem(const std::string& pem) {
    return decodeKeyBase64(TarvoRSA::base64String(pem));
}

std::string readPemResource(const std::string& name, const foundation::Bundle& bundle) {
    const auto path = bundle.path(name, "pem");
    if (!path) throw TarvoRSAError::pemFileNotFound(name);
    auto text = foundation::stringFromData(readFile(*path));
    // Checked before returning, so PEM parsing never sees malformed text.
    if (!foundation::isValidUtf8(text)) throw std::system_error(EILSEQ, std::generic_category(), *path);
    return text;
}

foundation::Data readDerResource(const std::string& name, const foundation::Bundle& bundle) {
    const auto path = bundle.path(name, "der");
    if (!path) throw TarvoRSAError::derFileNotFound(name);
    return readFile(*path);
}

}  // namespace detail

}  // namespace tarvo
