/*
 * Checks that public and private keys read from PEM, DER, base64 and named files all come down to
 * the same PKCS#1 bytes, and that unusable input throws the expected error case. The expected
 * bytes come from ready-made key pairs, and thrown and thrownCase turn an exception into a value
 * to compare. The last two tests follow the tag of a key from creation to removal. They swap in a
 * shared observer and must put the earlier one back before their local list goes away.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "TestKeys.h"
#include "tarvo/platform/foundation/Base64.h"
#include "tarvo/rsa/PrivateKey.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/rsa/TarvoRSA.h"
#include "tarvo/rsa/TarvoRSAError.h"

using namespace tarvo;
namespace tt = tarvo::testing;
using foundation::Data;
using tt::testKey2048;
using Case = TarvoRSAError::Case;
using tt::TemporaryBundle;
using tt::thrown;
using tt::thrownCase;

TEST(Keys, EveryPemFormGivesTheSameKey) {
    const auto& pair = testKey2048();
    // Two PEM forms times two line endings make four texts, each of which must give the same key.
    for (const auto& pem : {pair.publicPkcs1Pem, pair.publicX509Pem}) {
        for (const auto& text : {pem, tt::withCrlf(pem)}) {
            auto key = PublicKey::fromPemEncoded(text);
            EXPECT_EQ(key->data(), pair.publicPkcs1Der);
            // The block size is in bytes: 2048 bits / 8 = 256.
            EXPECT_EQ(key->reference()->blockSize(), 256u);
        }
    }
    for (const auto& pem : {pair.privatePkcs1Pem, pair.privatePkcs8Pem}) {
        for (const auto& text : {pem, tt::withCrlf(pem)}) {
            EXPECT_EQ(PrivateKey::fromPemEncoded(text)->data(), pair.privatePkcs1Der);
        }
    }
}

TEST(Keys, OriginalDataIsTheInputUnchanged) {
    const auto& pair = testKey2048();
    auto bare = PublicKey::fromData(pair.publicPkcs1Der);
    // The X.509 input has a wrapper around the PKCS#1 key. It is dropped from data() but kept in
    // originalData().
    auto wrapped = PublicKey::fromData(pair.publicX509Der);
    EXPECT_EQ(bare->data(), wrapped->data());
    EXPECT_EQ(*bare->originalData(), pair.publicPkcs1Der);
    EXPECT_EQ(*wrapped->originalData(), pair.publicX509Der);
    // A key made from a handle was never given any bytes, so its original data is absent rather
    // than rebuilt.
    EXPECT_FALSE(PublicKey::fromReference(bare->reference())->originalData());
}

TEST(Keys, PemStringMatchesOpenSsl) {
    const auto& pair = testKey2048();
    auto publicKey = PublicKey::fromPemEncoded(pair.publicX509Pem);
    auto privateKey = PrivateKey::fromPemEncoded(pair.privatePkcs8Pem);
    // OpenSSL ends its PEM with a line feed; ours has none.
    EXPECT_EQ(publicKey->pemString() + "\n", pair.publicPkcs1Pem);
    // Export is PKCS#1 whatever form came in: this key was read from PKCS#8 and the public one
    // from X.509. Comparing whole texts also pins the line width and the header and footer.
    EXPECT_EQ(privateKey->pemString() + "\n", pair.privatePkcs1Pem);
    EXPECT_EQ(PublicKey::fromPemEncoded(publicKey->pemString())->data(), publicKey->data());
    EXPECT_EQ(publicKey->base64String(), foundation::base64Encode(pair.publicPkcs1Der));
}

TEST(Keys, WrongClassAndWrongBytes) {
    const auto& pair = testKey2048();
    auto privateKey = PrivateKey::fromData(pair.privatePkcs1Der);
    auto publicKey = PublicKey::fromData(pair.publicPkcs1Der);
    EXPECT_EQ(thrownCase([&] { PublicKey::fromReference(privateKey->reference()); }), Case::notAPublicKey);
    EXPECT_EQ(thrownCase([&] { PrivateKey::fromReference(publicKey->reference()); }), Case::notAPrivateKey);
    // A null handle gets the same error case as a handle of the wrong kind.
    EXPECT_EQ(thrownCase([&] { PublicKey::fromReference(nullptr); }), Case::notAPublicKey);
    // Private bytes handed to the public class and the other way round fail at import.
    EXPECT_EQ(thrownCase([&] { PublicKey::fromData(pair.privatePkcs1Der); }), Case::keyCreateFailed);
    EXPECT_EQ(thrownCase([&] { PrivateKey::fromData(pair.publicX509Der); }), Case::keyCreateFailed);
    // These bytes are a well-formed DER integer with the value 0. Parsing succeeds, so the error
    // is about the root element and not about the parsing.
    EXPECT_EQ(thrownCase([&] { PublicKey::fromData({0x02, 0x01, 0x00}); }), Case::invalidAsn1RootNode);
}

TEST(Keys, Base64AndPemConstructors) {
    const auto& pair = testKey2048();
    std::string base64 = foundation::base64Encode(pair.publicPkcs1Der);
    std::string broken;
    // Cuts the text into pieces of 40 characters, each with two spaces before it and a CRLF after
    // it. Key base64 must tolerate such whitespace, while messages and signatures refuse it.
    for (std::size_t i = 0; i < base64.size(); i += 40) broken += "  " + base64.substr(i, 40) + "\r\n";
    EXPECT_EQ(PublicKey::fromBase64Encoded(broken)->data(), pair.publicPkcs1Der);
    // One base64 character carries 6 bits, too few for a single byte.
    EXPECT_EQ(thrownCase([] { PublicKey::fromBase64Encoded("A"); }), Case::invalidBase64String);
    EXPECT_EQ(thrownCase([] {
                  PublicKey::fromPemEncoded("-----BEGIN RSA PUBLIC KEY-----\n-----END RSA PUBLIC KEY-----");
              }),
              Case::pemDoesNotContainKey);
    // An empty body gets past the PEM step and fails on the bytes.
    EXPECT_EQ(thrownCase([] { PublicKey::fromPemEncoded(""); }), Case::asn1ParsingFailed);
}

TEST(Keys, NamedResources) {
    const auto& pair = testKey2048();
    TemporaryBundle folder;
    folder.write("order.pem", pair.publicX509Pem);
    // Both files share the base name, so the lookup has to choose by extension.
    folder.write("order.der", foundation::stringFromData(pair.publicX509Der));
    folder.write("latin.pem", "-----BEGIN PUBLIC KEY-----\n\xE9\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(PublicKey::fromPemNamed("order", folder.bundle())->data(), pair.publicPkcs1Der);
    EXPECT_EQ(PublicKey::fromDerNamed("order", folder.bundle())->data(), pair.publicPkcs1Der);

    auto missing = thrown([&] { PublicKey::fromPemNamed("absent", folder.bundle()); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->errorCase(), Case::pemFileNotFound);
    // The error carries the name as the caller gave it, without the extension.
    EXPECT_EQ(missing->name(), "absent");
    auto missingDer = thrown([&] { PrivateKey::fromDerNamed("absent", folder.bundle()); });
    ASSERT_TRUE(missingDer);
    EXPECT_EQ(missingDer->errorCase(), Case::derFileNotFound);
    EXPECT_EQ(missingDer->name(), "absent");

    // A PEM file that is not UTF-8 is a file error, not an RSA error.
    try {
        PublicKey::fromPemNamed("latin", folder.bundle());
        FAIL();
    } catch (const std::system_error& error) {
        // EILSEQ is the system code for an illegal byte sequence, here the lone E9.
        EXPECT_EQ(error.code().value(), EILSEQ);
    }
    if (geteuid() != 0) {  // root reads anything
        folder.write("locked.der", "x");
        // Mode 0 takes read access even from the owner. The file exists but cannot be read, so a
        // system error is expected and not derFileNotFound.
        chmod((folder.path() + "/locked.der").c_str(), 0);
        EXPECT_THROW(PublicKey::fromDerNamed("locked", folder.bundle()), std::system_error);
    }
}

TEST(Keys, PublicKeysFindsEveryUsableBlock) {
    const auto& pair = testKey2048();
    const auto& other = tt::testKey512();
    // A "PUBLIC KEY" block whose body is no key.
    const std::string damaged = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";
    // Text outside ASCII before and between the blocks must not shift the search.
    const std::string text =
        "clé pública ñandú €\n" + pair.publicX509Pem + "日本語\n" + damaged + "ü\n" + other.publicX509Pem;
    auto keys = PublicKey::publicKeys(text);
    // The body AAAA decodes to three zero bytes. That block is skipped without a throw, and the
    // search goes on to the key after it, keeping the order of the text.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0]->data(), pair.publicPkcs1Der);
    EXPECT_EQ(keys[1]->data(), other.publicPkcs1Der);

    // The search wants the exact label PUBLIC KEY, so RSA PUBLIC KEY blocks are not found. As
    // pemString() writes that second form, its output cannot be read back through publicKeys
    // either.
    EXPECT_TRUE(PublicKey::publicKeys(pair.publicPkcs1Pem).empty());
    EXPECT_TRUE(PublicKey::publicKeys("").empty());
    EXPECT_TRUE(PublicKey::publicKeys(PublicKey::fromData(pair.publicPkcs1Der)->pemString()).empty());
    EXPECT_TRUE(PublicKey::publicKeys("-----BEGIN PUBLIC KEY----------END PUBLIC KEY-----").empty());
}

TEST(Keys, TheTagIsMadeWhenFirstAskedAndIsTheSameEveryTimeAndAtRemoval) {
    // The using lines inherit the constructors and make tag() callable from the test.
    struct Tagged : PublicKey {
        using PublicKey::PublicKey;
        using StoredKey::tag;
    };
    const auto& pair = testKey2048();
    std::vector<std::string> removed;
    // The setter hands back the earlier observer. The new one refers to the local list, so it must
    // not stay installed after the test.
    auto previous = TarvoRSA::setRemoveKeyObserver([&](const std::string& tag) { removed.push_back(tag); });
    std::string asked;
    {
        Tagged key(pair.publicPkcs1Der);
        // Each thread writes its own element, so the only thing they compete for is the making of
        // the tag. The join must come before the elements are compared.
        std::string fromThreads[2];
        std::thread other([&] { fromThreads[1] = key.tag().value_or(""); });
        fromThreads[0] = key.tag().value_or("");
        other.join();
        ASSERT_TRUE(key.tag().has_value());
        asked = *key.tag();
        EXPECT_EQ(asked.size(), 36u);
        EXPECT_EQ(fromThreads[0], asked);
        EXPECT_EQ(fromThreads[1], asked);
        EXPECT_EQ(*key.tag(), asked);

        // A key made from a handle has no tag, so its end adds nothing to the list, which must
        // hold exactly one entry after the scope.
        Tagged fromHandle(key.reference());
        EXPECT_FALSE(fromHandle.tag().has_value());
    }
    TarvoRSA::setRemoveKeyObserver(previous);
    EXPECT_EQ(removed, std::vector<std::string>{asked});
}

TEST(Keys, ReleasingAKeyMadeFromBytesRemovesItsTagOnce) {
    std::vector<std::string> removed;
    auto previous = TarvoRSA::setRemoveKeyObserver([&](const std::string& tag) { removed.push_back(tag); });
    const auto& pair = testKey2048();
    {
        auto first = PublicKey::fromData(pair.publicPkcs1Der);
        auto second = PrivateKey::fromData(pair.privatePkcs1Der);
        auto fromReference = PublicKey::fromReference(first->reference());
        // An empty sequence followed by a stray byte makes the constructor throw.
        EXPECT_THROW(PublicKey::fromData({0x30, 0x00, 0x01}),
                     TarvoRSAError);  // a failed constructor removes nothing
        EXPECT_TRUE(removed.empty());
        fromReference.reset();
        // Dropping the key that shares the first key's handle reports nothing, since removal
        // belongs to the key that was made from bytes.
        EXPECT_TRUE(removed.empty());
    }
    TarvoRSA::setRemoveKeyObserver(previous);
    // Nobody asked for a tag in this test, yet both keys made from bytes report one, and the two
    // differ.
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_NE(removed[0], removed[1]);
    EXPECT_EQ(removed[0].size(), 36u);
}
