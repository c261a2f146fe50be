// The simulator plays the engines the card flow talks to: a wallet round trip and the authorisation
// outcomes of the test cards, driven through the real clients.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/rsa/ClearMessage.h"
#include "tarvo/rsa/EncryptedMessage.h"
#include "tarvo/rsa/PublicKey.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using nlohmann::json;

// Drives the payment and wallet clients against simulated engines and checks what the engines
// decrypted, decided and stored. The fixture's helper turns a call with a completion into a plain
// return value by pumping the main run loop, so the tests read from top to bottom. The tests of
// the CA file and the order key build simulators of their own; the other two use the one from the
// base fixture. In the wallet test the steps depend on each other: the token that comes back from
// the save is what the registration, the payment and the removal work with.
class EngineSimulatorTest : public EngineTest {
  protected:
    template <class Result, class Start>
    std::tuple<bool, ErrorModelPtr, std::optional<Result>> call(Start start) {
        // Empty means that no completion has run yet. A second completion would replace the first,
        // so this helper does not prove that a call completes only once.
        std::optional<std::tuple<bool, ErrorModelPtr, std::optional<Result>>> out;
        start([&](bool success, ErrorModelPtr error, std::optional<Result> result) {
            out.emplace(success, std::move(error), std::move(result));
        });
        // A fatal assertion cannot be used in a function that returns a value. After a time-out
        // the test is marked as failed and the caller gets false, with no error and no result.
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return out.has_value(); }, 15));
        return out.value_or(std::make_tuple(false, nullptr, std::nullopt));
    }
};

TEST(EngineSimulatorFiles, TheTemporaryCaFileIsPrivateAndGoesWithTheSimulator) {
    std::string path;
    {
        enginesim::EngineSimulator::Options options;
        options.rsaBits = 1024;
        enginesim::EngineSimulator simulator(options);
        path = simulator.caFile();
        struct stat info {};
        // lstat does not follow links, so a symbolic link at this path would fail the regular-file
        // check below.
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
        // write and gives nobody else access.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_NE(path.find("tarvo-engine-sim-ca-"), std::string::npos);
        EXPECT_NE(std::filesystem::file_size(path), 0u);
    }
    // The simulator was destroyed at the end of the block above; the path is a copy, so it can
    // still be looked up here.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(EngineSimulatorKeys, SimulatorsShareOneOrderKeyThatStillDecryptsWhatClientsEncrypt) {
    enginesim::EngineSimulator::Options options;
    options.rsaBits = 1024;
    enginesim::EngineSimulator first(options);
    enginesim::EngineSimulator second(options);
    const auto& firstKeys = first.engines().keyPair();
    const auto& secondKeys = second.engines().keyPair();
    EXPECT_EQ(firstKeys.publicKeyPem(), secondKeys.publicKeyPem());
    // A pair of the same size built directly has the same key again, so the sharing does not
    // depend on a simulator.
    EXPECT_EQ(enginesim::OrderKeyPair(1024).publicKeyPem(), firstKeys.publicKeyPem());

    // What the checkout does with the PEM an order carries, decrypted by the other simulator.
    const auto key = PublicKey::fromPemEncoded(firstKeys.publicKeyPem());
    for (const std::string field : {"4111111111111111", "12/29", "123"}) {
        const auto cipher = ClearMessage(field, foundation::StringEncoding::utf8)
                                .encrypted(*key, padding::PKCS1)
                                ->base64String();
        // Equal public PEMs alone would not show that the private halves match. The field was
        // encrypted with the first simulator's key and is opened with the second's.
        EXPECT_EQ(secondKeys.decryptBase64(cipher), field);
    }

    // A fresh pair is a key of its own, for tests that need one nobody else holds.
    const auto fresh = enginesim::OrderKeyPair::fresh(1024);
    EXPECT_NE(fresh->publicKeyPem(), firstKeys.publicKeyPem());
    EXPECT_EQ(fresh->decryptBase64(fresh->encryptToBase64("123")), "123");
    // Asks only that the text does not come back. Decrypting with the wrong key may give nothing
    // or some other text, and both pass.
    EXPECT_NE(firstKeys.decryptBase64(fresh->encryptToBase64("123")), std::optional<std::string>("123"));
}

TEST_F(EngineSimulatorTest, AuthorisationDecidesByTheDecryptedTestCard) {
    const ServiceVADEZ client("9011", "sig");
    // The first flag tells whether the call worked, the second whether the card was accepted. A
    // declined card is true, false, "05"; the engine error is false with "E96", and its accepted
    // flag is not looked at.
    struct Case {
        std::string number;
        bool success;
        bool accepted;
        std::string code;
    };
    for (const auto& c :
         std::vector<Case>{{std::string(enginesim::TestCards::approved), true, true, "00"},
                           {std::string(enginesim::TestCards::approvedAmex), true, true, "00"},
                           {std::string(enginesim::TestCards::declined), true, false, "05"},
                           {"4111111111111112", true, false, "14"},
                           {std::string(enginesim::TestCards::engineError), false, false, "E96"}}) {
        SCOPED_TRACE(c.number);
        auto [success, error, payment] = call<ModelPayment>([&](auto completion) {
            client.makePaymentAuthorize("", authorisationBody(simulator(), c.number), completion);
        });
        EXPECT_EQ(success, c.success);
        ASSERT_TRUE(payment.has_value());  // a refusal keeps its record too
        // The place of the code depends on the outcome: in the payment record when the call
        // succeeded, in the error when it did not.
        if (c.success) {
            ASSERT_TRUE(payment->payment.has_value());
            EXPECT_EQ(payment->payment->accepted, c.accepted);
            EXPECT_EQ(payment->payment->resultCode, c.code);
        } else {
            EXPECT_EQ(error->statusCode(), c.code);
        }
        // The calls run one at a time, so the newest authorisation on the engine's side belongs to
        // this card.
        EXPECT_EQ(simulator().engines().authorisations().back().cardNumber, c.number);
    }
}

TEST_F(EngineSimulatorTest, AWalletCardCanBeSavedListedRegisteredPaidWithAndRemoved) {
    const std::string user = "wallet-round-trip";
    const auto& keys = simulator().engines().keyPair();
    const ServiceVODODUV wallet("9011", "stored");
    auto [saved, saveError, created] = call<ModelCard>([&](auto completion) {
        // Number, expiry and security code are each encrypted on their own. Of 5555555555554444
        // the reply shows only the bin 555555 and the last digits 4444.
        wallet.save("s", user, kVendor, keys.encryptToBase64("5555555555554444"),
                    keys.encryptToBase64("0729"), keys.encryptToBase64("123"), R"({"name":"Ana"})",
                    completion);
    });
    // The error is null when the call timed out, so it is tested before its code is printed.
    ASSERT_TRUE(saved) << (saveError ? saveError->statusCode() : "");
    ASSERT_TRUE(created->cards && created->cards->size() == 1);
    const ModelCardResult card = created->cards->front();
    EXPECT_EQ(card.bin, "555555");
    EXPECT_EQ(card.lastPan, "4444");
    EXPECT_EQ(card.brand, "MSCD");

    auto [listed, listError, list] =
        call<ModelCard>([&](auto completion) { wallet.getCards(user, kVendor, completion); });
    ASSERT_TRUE(listed && list->cards);
    EXPECT_EQ(list->cards->size(), 1u);

    // This call blocks and returns the reply as undecoded bytes, so the test decodes them itself.
    auto registration = wallet.saveDeviceSync("s", kVendor, user, card.token, keys.encryptToBase64("123"));
    ASSERT_TRUE(registration.onSuccess);
    auto registered = foundation::decodeJson<ModelCard>(*registration.model);
    ASSERT_TRUE(registered.success && registered.cards);
    EXPECT_EQ(registered.cards->front().securityToken, card.securityToken);

    json body = authorisationBody(simulator(), "");
    // Replaces the whole payment object. It now names the card by its two tokens and holds no card
    // number.
    body["payment"] = {
        {"token", card.token}, {"securityToken", *card.securityToken}, {"cardholderInformation", {}}};
    auto [paid, payError, payment] = call<ModelPayment>(
        [&](auto completion) { ServiceVADEZ("9011", "sig").makePaymentAuthorize("", body, completion); });
    ASSERT_TRUE(paid && payment->payment);
    EXPECT_TRUE(payment->payment->accepted);

    // The digest covers merchant, token, user and vendor, so it can only be made once the save has
    // given the token.
    const std::string removalSignature =
        keys.encryptToBase64(enginesim::SimulatedEngines::removalDigest("9011", card.token, user, kVendor));
    auto [removed, removeError, gone] = call<ModelCard>(
        [&](auto completion) { wallet.deleteCard(removalSignature, kVendor, user, card.token, completion); });
    EXPECT_TRUE(removed);
    // Asks the engine itself, since the reply alone would not show that the card is gone.
    EXPECT_TRUE(simulator().engines().savedCards(user).empty());
}

}  // namespace
}  // namespace tarvo::testing
