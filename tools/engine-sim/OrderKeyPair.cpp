/*
 * Makes or loads RSA key pairs, exports the public half as PEM, and encrypts and decrypts data of
 * any length by cutting it into RSA blocks. The public constructor looks for a key of the wanted
 * size in a process-wide map, then in a file beside the program, and generates one only when both
 * fail, so pairs of one size share one key. Whatever its source, a key passes through make(),
 * which takes ownership and prepares the PEM text. Decryption reports bad input as nullopt, while
 * failures in key making and encryption throw.
 */
#include "tools/engine-sim/OrderKeyPair.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>

#include "tarvo/platform/foundation/Base64.h"

namespace tarvo::enginesim {

namespace {
struct CtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct PkeyDeleter {
    void operator()(EVP_PKEY* pkey) const { EVP_PKEY_free(pkey); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;
}  // namespace

// Shared through shared_ptr<const Key>, so the OpenSSL key lives until the last pair using it and
// the key map have let go.
struct OrderKeyPair::Key {
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey;
    std::string publicKeyPem;
};

namespace {

// Where a program keeps its order key between runs: beside the program itself, in the build tree
// (where the tests and the demo live). None when the program's folder is unknown.
std::optional<std::filesystem::path> keyFile(int bits) {
    std::error_code error;
    // Where this link cannot be read, the result is nullopt and the key lasts only as long as the
    // process.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return std::nullopt;
    return program.parent_path() / (".tarvo-engine-sim-order-key-" + std::to_string(bits) + ".der");
}

// The caller owns the returned key. Null covers a file that is absent or does not parse as well as
// a key of another size, and makes the constructor generate a new one.
EVP_PKEY* readKeyFile(const std::filesystem::path& path, int bits) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    const std::string der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // d2i_PrivateKey advances the pointer it is given, so it gets this separate variable.
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.data());
    EVP_PKEY* pkey = d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &bytes, static_cast<long>(der.size()));
    if (pkey && EVP_PKEY_get_bits(pkey) != bits) {
        EVP_PKEY_free(pkey);
        return nullptr;
    }
    return pkey;
}

// Written whole under a temporary name and renamed, readable by the owner only; a folder that cannot
// be written only means the next run makes a key again.
void writeKeyFile(const std::filesystem::path& path, EVP_PKEY* pkey) {
    unsigned char* der = nullptr;
    const int length = i2d_PrivateKey(pkey, &der);
    if (length <= 0) return;
    const std::string temporary = path.string() + "." + std::to_string(::getpid()) + ".tmp";
    // O_EXCL refuses a name that already exists, and the process id keeps programs running side by
    // side off each other's temporary file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool written = false;
    if (fd >= 0) {
        written = ::write(fd, der, static_cast<size_t>(length)) == length;
        // close() stands first so that the descriptor is closed even after a failed or short
        // write; an error from either keeps the file from being renamed into place.
        written = ::close(fd) == 0 && written;
    }
    OPENSSL_free(der);
    std::error_code error;
    if (written) std::filesystem::rename(temporary, path, error);
    if (!written || error) std::filesystem::remove(temporary, error);
}

}  // namespace

std::shared_ptr<const OrderKeyPair::Key> OrderKeyPair::generate(int bits) {
    return make(EVP_RSA_gen(static_cast<unsigned>(bits)));
}

// Takes ownership of `made` before anything can throw, so the key is freed on every failure. Null
// is accepted and reported as a failed generation.
std::shared_ptr<const OrderKeyPair::Key> OrderKeyPair::make(EVP_PKEY* made) {
    auto key = std::make_shared<Key>();
    key->pkey.reset(made);
    if (!key->pkey) throw std::runtime_error("engine simulator: RSA key generation failed");
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key->pkey.get()) != 1)
        throw std::runtime_error("engine simulator: public key export failed");
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &bytes);
    // The bytes belong to the BIO and go away with it on return, hence the copy.
    key->publicKeyPem.assign(bytes, static_cast<size_t>(length));
    return key;
}

OrderKeyPair::OrderKeyPair(int bits)
    : OrderKeyPair([bits] {
          // The key is only read once made (OpenSSL allows concurrent operations on one key, each with
          // its own context), so every simulator of the process can use it at once.
          static std::mutex mutex;
          static std::map<int, std::shared_ptr<const Key>> keys;
          // Held through loading and generation, so a second thread asking for the same size waits
          // and gets the same key. If make() throws, the entry stays null and the next caller
          // tries again.
          std::lock_guard lock(mutex);
          auto& key = keys[bits];
          if (key) return key;
          const auto file = keyFile(bits);
          if (file) {
              if (EVP_PKEY* stored = readKeyFile(*file, bits)) return key = make(stored);
          }
          key = generate(bits);
          if (file) writeKeyFile(*file, key->pkey.get());
          return key;
      }()) {}

OrderKeyPair::OrderKeyPair(std::shared_ptr<const Key> key)
    : key_(std::move(key)), publicKeyPem_(key_->publicKeyPem) {}

// Goes past both the map and the key file, so this pair does not match the one the public
// constructor shares for that size.
std::unique_ptr<OrderKeyPair> OrderKeyPair::fresh(int bits) {
    return std::unique_ptr<OrderKeyPair>(new OrderKeyPair(generate(bits)));
}

OrderKeyPair::~OrderKeyPair() = default;

int OrderKeyPair::blockSize() const {
    return EVP_PKEY_get_size(key_->pkey.get());
}

// The input must be a whole, non-zero number of blocks: with a 2048-bit key a block is 256 bytes,
// so 512 bytes are two blocks and 300 are refused. One failing block discards everything decrypted
// before it.
std::optional<foundation::Data> OrderKeyPair::decrypt(const foundation::Data& cipher) const {
    const size_t block = static_cast<size_t>(blockSize());
    if (cipher.empty() || cipher.size() % block != 0) return std::nullopt;
    foundation::Data clear;
    for (size_t offset = 0; offset < cipher.size(); offset += block) {
        Ctx ctx(EVP_PKEY_CTX_new(key_->pkey.get(), nullptr));
        if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
            return std::nullopt;
        // Goes in as the room in `out` and comes back as the number of clear bytes, which is
        // smaller than the block because of the padding.
        size_t length = block;
        foundation::Data out(block);
        if (EVP_PKEY_decrypt(ctx.get(), out.data(), &length, cipher.data() + offset, block) != 1)
            return std::nullopt;
        clear.insert(clear.end(), out.begin(), out.begin() + static_cast<long>(length));
    }
    return clear;
}

std::optional<std::string> OrderKeyPair::decryptBase64(std::string_view base64) const {
    auto cipher = foundation::base64DecodeStrict(base64);
    if (!cipher) return std::nullopt;
    auto clear = decrypt(*cipher);
    if (!clear) return std::nullopt;
    return foundation::stringFromData(*clear);
}

std::string OrderKeyPair::encryptToBase64(std::string_view clear) const {
    const size_t block = static_cast<size_t>(blockSize());
    // PKCS#1 v1.5 padding needs at least 11 bytes of each block, which leaves 245 of 256 with a
    // 2048-bit key. A text of 300 bytes is cut into 245 and 55 and becomes 512 cipher bytes.
    const size_t chunk = block - 11;
    foundation::Data cipher;
    size_t offset = 0;
    // The test comes last so that an empty text still yields one block, since decrypt() refuses
    // empty input. A text of exactly 245 bytes ends after one block, with no empty one added.
    do {
        const size_t length = std::min(chunk, clear.size() - offset);
        Ctx ctx(EVP_PKEY_CTX_new(key_->pkey.get(), nullptr));
        if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
            throw std::runtime_error("engine simulator: encryption failed");
        foundation::Data out(block);
        size_t outLength = block;
        if (EVP_PKEY_encrypt(ctx.get(), out.data(), &outLength,
                             reinterpret_cast<const unsigned char*>(clear.data()) + offset, length) != 1)
            throw std::runtime_error("engine simulator: encryption failed");
        cipher.insert(cipher.end(), out.begin(), out.begin() + static_cast<long>(outLength));
        offset += length;
    } while (offset < clear.size());
    return foundation::base64Encode(cipher);
}

}  // namespace tarvo::enginesim
