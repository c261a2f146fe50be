/*
 * Checks the signature a merchant record gives for a payment, along with the hash and the key
 * table behind it. A non-empty signature supplied in the data is returned as it is. Otherwise the
 * operation number, amount, currency and the key found for the settings' identifier are joined and
 * hashed with SHA-512 into lower-case hex. The tests start with the hash, go on to the choice of
 * signature, the joined text and the key look-up, and end with the stored fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/util/Sha512.h"

using namespace tarvo;

namespace {

// Expected for hashing an empty string, and also for a signature whose four parts are all empty.
constexpr const char* kSha512OfEmpty =
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
    "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e";

// Builds a record in which only the parts that decide the signature vary. Leaving out the last
// argument gives an empty signature, which makes getSignature compute one. The customer and the
// fixed texts matter only to the last test.
ModelMerchant merchant(std::string operationNumber, std::string amount, std::string currency,
                       std::string identifier, std::string signature = "") {
    return ModelMerchant(
        ModelMerchantData(ModelMerchantDataOperation(
                              std::move(operationNumber), std::move(amount),
                              ModelMerchantDataOperationCurrency(std::move(currency), "S/"), "Zapatillas"),
                          std::nullopt, std::nullopt,
                          ModelMerchantDataPerson("Ana", "Paz", "ana@example.com", "Av. Sol 1", "15001",
                                                  "Lima", "Lima", "PE", "999888777"),
                          std::move(signature)),
        ModelMerchantSettings("es_PE", std::move(identifier), {"VISA", "MC"}),
        ModelMerchantFeatures(ModelMerchantFeaturesWallet("user-1"), {{"reserved1", "x"}}, true));
}

// The table as the commerce keys were issued, grouped by key.
struct KeyGroup {
    std::string key;
    std::vector<std::string> identifiers;
};
// Kept by hand apart from the table under test, so a change there needs the same change here.
// Another identifier under an existing key also raises the expected table size and identifier
// count by one each, while the count of distinct keys stays the same.
const std::vector<KeyGroup> kIssuedKeys = {
    {"Tq7LmZwB2xRkVn9HdJc4FsYp6GeWa3Ku", {"11001", "11002"}},
    {"WkRbNeHqTsLmPdA?31572086", {"9011"}},
    {"HbQMtLkZrwDpfYaJNsE!402918375561", {"9012"}},
    {"KDwqpmzrTfhsRYLa?305817462", {"8825"}},
    {"RLNdXWhTeCQpkvzJMGB?617204983315", {"9010"}},
    {"tMDKRnBWQFpLxakhGjS*204716358890", {"8823"}},
    {"pLHnTsqxCRGEkWZbND.81036495271", {"8824"}},
    {"K3h8Tz5RqWm1c6JPLbNy7GvAe2ktsx4F", {"18825"}},
    {"LPWfk5QMnRT+yB7HDXwGAVmpZKSuNe81", {"9125", "9126"}},
    {"5rtyHeqB83mLds41TXCPJ6WbNQF7Ze9M", {"9123", "9124"}},
    {"hmwRXBdsaKgPNtLrGHz!518064729316", {"8727"}},
    {"vbNQKTphcWyDMsRjFA!726150384904", {"8728"}},
    {"QWmtRHcaLyBsNkv@90372615",
     {"7885", "7314", "7320", "7330", "7521", "7522", "7523", "7773", "7774", "8494", "8495", "8496",
      "8497"}},
    {"OrchidRiverSealToken2016$$", {"9213", "9234"}},
    {"GKfzLqTwMdhNrYx@48106273]", {"8493"}},
    {"ka4Wq9e71NvRb28XJc3ZmT5dhPG8sBYf", {"9250"}},
    {"HNzQCWtKeLrmbXG7SB4JqFyTuDDPa6v2", {"9251"}},
    {"RKPLbqxTnMWGHdYFA*7140392865", {"8478"}},
};

}  // namespace

TEST(Sha512Hex, KnownDigestsOfEmptyAsciiAndMultiByteText) {
    EXPECT_EQ(sha512Hex(""), kSha512OfEmpty);
    EXPECT_EQ(sha512Hex("abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
              "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f");
    // "ñ" is hashed as its two UTF-8 bytes.
    EXPECT_EQ(sha512Hex("\xc3\xb1"),
              "3a3a27b210190f85b988dc78ceabbecf1283cce143a029d49fdf361b3c4fe49d"
              "bb6a0e677b70e6a0c0999ee1f3f34e0fbb05116a7ab326d74c86a99ce1e48e30");
    // The lengths run from zero to 1000 bytes, the last spanning several 128-byte SHA-512 blocks.
    // The explicit length 3 keeps the NUL and the "b", which a plain literal would lose.
    for (const auto& text :
         {std::string(), std::string("x"), std::string(1000, 'z'), std::string("a\0b", 3)}) {
        const auto hex = sha512Hex(text);
        // A 64-byte digest at two hex digits a byte gives 128 characters, whatever the input
        // length.
        EXPECT_EQ(hex.size(), 128u);
        EXPECT_TRUE(std::all_of(hex.begin(), hex.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        })) << hex;
    }
    // Bytes after a NUL count too.
    EXPECT_NE(sha512Hex(std::string("a\0b", 3)), sha512Hex("a"));
}

// One space is enough to count as a supplied signature, so the text is not trimmed before the
// choice is made.
TEST(ModelMerchantSignature, HostSignatureWinsWhenItHasAnyCharacter) {
    // Has to exist before the calls whose log lines it collects.
    foundation::LogCapture log;
    EXPECT_EQ(merchant("1", "2", "PEN", "9011", " ").getSignature(), " ");
    EXPECT_EQ(merchant("1", "2", "PEN", "9011", "host-sig").getSignature(), "host-sig");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"exists data.signature", "exists data.signature"}));

    // Drops the two lines already seen, so the check below covers the computed signature alone,
    // which must log nothing.
    log.clear();
    merchant("1", "2", "PEN", "9011").getSignature();
    EXPECT_TRUE(log.lines().empty());
}

TEST(ModelMerchantSignature, DigestOfTheExactConcatenationWithTheCommerceKey) {
    // The parts are joined as text in this order: "OP-77", "150.50", "PEN", then the key. The
    // amount keeps its trailing zero; writing it as 150.5 would give another digest.
    EXPECT_EQ(merchant("OP-77", "150.50", "PEN", "9011").getSignature(),
              sha512Hex("OP-77150.50PENWkRbNeHqTsLmPdA?31572086"));
    EXPECT_EQ(merchant("5", "10", "USD", "9124").getSignature(),
              sha512Hex("510USD5rtyHeqB83mLds41TXCPJ6WbNQF7Ze9M"));
    // No separators: 12 + 3 signs like 1 + 23.
    EXPECT_EQ(merchant("12", "3", "PEN", "9011").getSignature(),
              merchant("1", "23", "PEN", "9011").getSignature());
    // Unknown commerce: empty key, so the digest of the three operation texts alone.
    EXPECT_EQ(merchant("1", "2", "PEN", "0000").getSignature(), sha512Hex("12PEN"));
    // An unknown identifier adds an empty key, so with three empty operation texts nothing is left
    // to hash.
    EXPECT_EQ(merchant("", "", "", "nope").getSignature(), kSha512OfEmpty);
}

TEST(ModelMerchantSignature, KeyLookUpIsExactText) {
    const auto m = merchant("1", "2", "PEN", "9011");
    EXPECT_EQ(m.signatureKey("9011"), "WkRbNeHqTsLmPdA?31572086");
    // Each entry is a near miss: a leading zero, a space on either side, no text, one digit short
    // and one digit too many. Matching by number, by trimmed text or by prefix would let some of
    // them through.
    for (const auto& id : {"09011", "9011 ", " 9011", "", "901", "90111"}) {
        EXPECT_EQ(m.signatureKey(id), "") << '"' << id << '"';
    }
}

TEST(ModelMerchantSignature, TableAnswersEveryIssuedIdentifierInItsListedOrder) {
    const auto table = ModelMerchant::getIdentifiers();
    // There are 35 entries for 34 identifiers because 9124 is listed twice, at indexes 11 and 13.
    // The test stops here on a different size, which keeps order[i] below within its bounds.
    ASSERT_EQ(table.size(), 35u);
    const std::vector<std::string> order = {
        "11001", "11002", "9011", "9012", "8825", "9010", "8823", "8824", "18825", "9125", "9123", "9124",
        "9126",  "9124",  "8727", "8728", "7885", "9213", "7314", "7320", "7330",  "7521", "7522", "7523",
        "7773",  "7774",  "8493", "8494", "8495", "8496", "8497", "9250", "9251",  "9234", "8478"};
    // A set, so a key shared by several identifiers counts once.
    std::set<std::string> keys;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].key, order[i]) << i;
        keys.insert(table[i].value);
    }
    EXPECT_EQ(keys.size(), 18u);

    // The record's own identifier is not in the table; signatureKey answers for the identifier
    // passed to it, so one record serves for all the look-ups.
    const auto m = merchant("1", "2", "PEN", "x");
    std::size_t identifiers = 0;
    for (const auto& group : kIssuedKeys) {
        EXPECT_GE(group.key.size(), 24u);
        EXPECT_LE(group.key.size(), 32u);
        for (const auto& id : group.identifiers) {
            EXPECT_EQ(m.signatureKey(id), group.key) << id;
            // The same key is also reached through getSignature, which takes the identifier from
            // the settings; here the hashed text is "9", "8", "PEN" and the key.
            EXPECT_EQ(merchant("9", "8", "PEN", id).getSignature(), sha512Hex("98PEN" + group.key)) << id;
            ++identifiers;
        }
    }
    // Guards the hand-written groups: one dropped from them would otherwise go unchecked without
    // any failure.
    EXPECT_EQ(identifiers, 34u);
}

TEST(ModelMerchantRecords, ConstructorsStoreTheirArgumentsUnchanged) {
    const ModelMerchantDataPerson empty("", "", "", "", "", "", "", "", "");
    // Empty strings must stay present values and not become absent ones. The loop holds pointers
    // to optionals, hence the double dereference once presence has been asserted.
    for (const auto* field : {&empty.firstName, &empty.lastName, &empty.email, &empty.address, &empty.zip,
                              &empty.city, &empty.state, &empty.country, &empty.phone}) {
        ASSERT_TRUE(field->has_value());
        EXPECT_EQ(**field, "");
    }
    // The leading space is stored as given, and since look-up is by exact text, such an identifier
    // finds no key. An empty brand list likewise stays a list and does not turn into an absent
    // one.
    const ModelMerchantSettings settings("es_PE", " 9011", {});
    ASSERT_TRUE(settings.brands.has_value());
    EXPECT_TRUE(settings.brands->empty());
    EXPECT_EQ(settings.identifier, " 9011");

    // The amount is kept as text, thousands comma included; nothing parses or reformats it on the
    // way in.
    const auto m = merchant("OP", "1,000.00", "PEN", "9011");
    EXPECT_EQ(m.data.operation.amount, "1,000.00");
    EXPECT_EQ(m.data.operation.currency.symbol, "S/");
    EXPECT_FALSE(m.data.shipping.has_value());
    ASSERT_TRUE(m.data.customer.has_value());
    EXPECT_EQ(m.data.customer->phone, "999888777");
    EXPECT_EQ(m.features.reserved.at(0).name, "reserved1");
    EXPECT_TRUE(m.features.planQuota);
    EXPECT_EQ(m.features.wallet.userCommerce, "user-1");
}
