/*
 * Checks the text that ModelOrder::signature() returns by decrypting it with a private key the
 * suite holds itself. One RSA key pair is generated for the suite; its public half is written into
 * the order JSON, the decoded order encrypts with it, and the private half recovers the block for
 * comparison with a SHA-512 hex digest. Tests run with a vendor identifier override that SetUp
 * installs and TearDown clears. Failures are judged by the empty result together with the captured
 * log lines.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

#include "OrderFixture.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/platform/foundation/Base64.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/util/Sha512.h"
#include "tests/support/TestEnvironment.h"

using namespace tarvo;

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

constexpr const char* kVendor = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// A fresh 2048-bit key pair, made for this test run only.
class TestKeyPair {
  public:
    // The 2048-bit modulus makes every encrypted block 256 bytes long, which the block size check
    // below relies on.
    TestKeyPair() : key_(EVP_RSA_gen(2048), &EVP_PKEY_free) {}

    std::string publicPem() const {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
        PEM_write_bio_PUBKEY(bio.get(), key_.get());
        char* bytes = nullptr;
        // The pointer leads into memory that the BIO still owns, so the bytes are copied into the
        // string before bio is released on return.
        const long length = BIO_get_mem_data(bio.get(), &bytes);
        return std::string(bytes, static_cast<std::size_t>(length));
    }

    // PKCS#1 v1.5 decryption of one block; empty on failure.
    std::string decrypt(const foundation::Data& block) const {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                        &EVP_PKEY_CTX_free);
        if (EVP_PKEY_decrypt_init(ctx.get()) != 1) return {};
        if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) return {};
        // The first decrypt call has no output buffer and only reports an upper bound for the
        // plaintext size. The second call stores the true length, so the buffer is cut down
        // afterwards, here to the 128 characters of a SHA-512 hex digest.
        std::size_t length = 0;
        if (EVP_PKEY_decrypt(ctx.get(), nullptr, &length, block.data(), block.size()) != 1) return {};
        std::string out(length, '\0');
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, block.data(),
                             block.size()) != 1)
            return {};
        out.resize(length);
        return out;
    }

  private:
    PKey key_;
};

class ModelOrderSignature : public ::testing::Test {
  protected:
    // Runs once before the first test, so the cost of RSA key generation is paid a single time and
    // the tests share the pair.
    static void SetUpTestSuite() { keys_ = new TestKeyPair(); }
    static void TearDownTestSuite() {
        delete keys_;
        keys_ = nullptr;
    }
    void SetUp() override { ui::Device::current().setIdentifierForVendor(std::string(kVendor)); }
    void TearDown() override { ui::Device::current().clearIdentifierForVendorOverride(); }

    // Replaces the fixture's key text with the suite's public key, so that the result can be
    // decrypted through keys_. The JSON is taken by value, which leaves the caller's copy
    // unchanged.
    static ModelOrder order(nlohmann::json json) {
        json["viewSettings"]["publicKey"] = keys_->publicPem();
        return foundation::decodeJson<ModelOrder>(json.dump());
    }

    static TestKeyPair* keys_;
    tarvo::testing::TemporaryHome home_;
};

TestKeyPair* ModelOrderSignature::keys_ = nullptr;

}  // namespace

TEST_F(ModelOrderSignature, DecryptsToTheDigestOfMerchantUserCodeAndVendor) {
    foundation::LogCapture log;
    const auto signed_ = order(tarvo::testing::orderReplyFixture());
    const auto first = signed_.signature();
    const auto second = signed_.signature();
    ASSERT_FALSE(first.empty());
    // A 256-byte block becomes 344 base64 characters, long enough for a line-wrapping encoder to
    // insert a break; the signature has to stay on one line.
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_NE(first, second);  // random padding

    // The three parts are joined without separators, in the order merchant, user code, vendor
    // identifier.
    const auto expected = sha512Hex(std::string("9011") + "USR-42" + kVendor);
    for (const auto& text : {first, second}) {
        const auto block = foundation::base64DecodeStrict(text);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->size(), 256u);
        EXPECT_EQ(keys_->decrypt(*block), expected);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ModelOrderSignature, TheVendorIdentifierIsHashedAsUpperCaseUuidText) {
    // The override is lower case while kVendor is upper case, so the digests agree only if the
    // identifier is brought to upper case before hashing.
    ui::Device::current().setIdentifierForVendor(std::string("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    const auto block = foundation::base64DecodeStrict(order(tarvo::testing::orderReplyFixture()).signature());
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(keys_->decrypt(*block), sha512Hex(std::string("9011") + "USR-42" + kVendor));
}

TEST_F(ModelOrderSignature, MissingWalletLeavesTheUserCodeOut) {
    auto json = tarvo::testing::orderReplyFixture();
    // With the wallet and the merchant both gone, each contributes empty text, and the digest
    // covers the vendor identifier alone.
    json["operation"]["features"] = nlohmann::json::object();
    json["operation"].erase("merchant");
    const auto block = foundation::base64DecodeStrict(order(json).signature());
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(keys_->decrypt(*block), sha512Hex(kVendor));
}

TEST_F(ModelOrderSignature, NoPublicKeyGivesEmptyTextSilently) {
    foundation::LogCapture log;
    auto json = tarvo::testing::orderReplyFixture();
    // Three forms of absence follow on the same JSON: empty key text, no publicKey member, no
    // viewSettings. They count as having no key rather than a broken one, so nothing is logged.
    json["viewSettings"]["publicKey"] = "";
    EXPECT_EQ(foundation::decodeJson<ModelOrder>(json.dump()).signature(), "");
    json["viewSettings"].erase("publicKey");
    EXPECT_EQ(foundation::decodeJson<ModelOrder>(json.dump()).signature(), "");
    json.erase("viewSettings");
    EXPECT_EQ(foundation::decodeJson<ModelOrder>(json.dump()).signature(), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ModelOrderSignature, FailuresGiveEmptyTextAfterOneErrorLine) {
    const auto expectOneErrorLine = [](const ModelOrder& o) {
        // A capture made per call limits the count to lines written by this one signature() call.
        foundation::LogCapture log;
        EXPECT_EQ(o.signature(), "");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        // A search by rfind from position 0 can match only at the very start, so this tests for a
        // prefix.
        EXPECT_EQ(lines[0].rfind("err_signature: ", 0), 0u) << lines[0];
    };
    // The fixture's own key text holds no key.
    expectOneErrorLine(foundation::decodeJson<ModelOrder>(tarvo::testing::orderReplyFixture().dump()));

    auto json = tarvo::testing::orderReplyFixture();
    json["viewSettings"]["publicKey"] = "no key here";
    expectOneErrorLine(foundation::decodeJson<ModelOrder>(json.dump()));

    // A device without a vendor identifier: no crash, no signature.
    ui::Device::current().setIdentifierForVendor(std::nullopt);
    // This order carries a usable public key, which leaves the missing identifier as the only
    // reason to fail.
    expectOneErrorLine(order(tarvo::testing::orderReplyFixture()));
}
