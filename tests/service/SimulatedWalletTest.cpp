// The simulator's wallet and plan variants the card tab is tested against: signed removals, saved cards
// with members missing, orders without a usable key, plan replies per BIN and replies held back so that
// they reach the client out of order.

#include <gtest/gtest.h>

#include "tarvo/model/ModelOrder.h"
#include "tarvo/model/ModelQuotaPlan.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using enginesim::SimulatedEngines;
using nlohmann::json;

// Undoes what a test may leave in the suite's simulator beyond the requests and faults that SetUp
// clears. Saved cards, plan replies and the log of removals have no reset here, so the tests use
// their own users and BINs and read that log from its end.
class SimulatedWalletTest : public EngineTest {
  protected:
    void TearDown() override {
        // A failed ASSERT leaves a test early, possibly with replies still held; ending the hold
        // here keeps the next test's requests from waiting.
        simulator().stopHoldingReplies();
        simulator().engines().setOrderSettings({});
        EngineTest::TearDown();
    }

    // Sends one removal and pumps until it completes. The wait is checked with EXPECT because
    // ASSERT needs a function that returns void; on a time-out the outcome comes back with calls
    // at 0.
    std::shared_ptr<Outcome> removeCard(const std::string& signature, const std::string& user,
                                        const std::string& token) {
        auto outcome = std::make_shared<Outcome>();
        ServiceVODODUV("9011", "w").deleteCard(signature, kVendor, user, token, record<ModelCard>(outcome));
        EXPECT_TRUE(pumpUntilDone({outcome}));
        return outcome;
    }
};

TEST_F(SimulatedWalletTest, ARemovalMustCarryTheEncryptedDigestOfMerchantTokenUserAndDevice) {
    const std::string user = "remove-signed";
    const auto& keys = simulator().engines().keyPair();
    const auto card = simulator().engines().addSavedCard(user, "4111111111111111");
    const std::string digest = SimulatedEngines::removalDigest("9011", card.token, user, kVendor);
    ASSERT_EQ(digest.size(), 128u);

    struct Case {
        std::string name;
        std::string signature;
        std::string code;
    };
    // An empty signature gives W401. The other three are present but fail with W403: one is not
    // base64, one is properly encrypted but made for tok_other, and one is the right digest left
    // unencrypted.
    for (const auto& c : std::vector<Case>{
             {"empty", "", "W401"},
             {"not base64", "%%%", "W403"},
             {"another token's digest",
              keys.encryptToBase64(SimulatedEngines::removalDigest("9011", "tok_other", user, kVendor)),
              "W403"},
             {"clear digest", digest, "W403"},
         }) {
        SCOPED_TRACE(c.name);
        auto outcome = removeCard(c.signature, user, card.token);
        EXPECT_FALSE(outcome->success);
        EXPECT_EQ(outcome->code, c.code);
        // The card must survive each refusal, as the next case and the valid removal use the same
        // token.
        EXPECT_EQ(simulator().engines().savedCards(user).size(), 1u);
    }
    auto removed = removeCard(keys.encryptToBase64(digest), user, card.token);
    EXPECT_TRUE(removed->success);
    EXPECT_TRUE(simulator().engines().savedCards(user).empty());

    const auto removals = simulator().engines().tokenRemovals();
    // Four refusals and one success make five entries, but earlier tests may have added more, so
    // the checks count from the end: with seven entries, size() - 5 is index 2, the first attempt
    // of this test.
    ASSERT_GE(removals.size(), 5u);
    const auto& last = removals.back();
    EXPECT_EQ(last.messageCode, "00");
    EXPECT_EQ(last.merchant, "9011");
    EXPECT_EQ(last.device, kVendor);
    EXPECT_EQ(last.signedDigest, digest);
    EXPECT_EQ(last.expectedDigest, digest);
    EXPECT_FALSE(removals[removals.size() - 5].signedDigest.has_value());  // the empty one

    // An unknown card is "not found" whatever the signature.
    EXPECT_EQ(removeCard(keys.encryptToBase64(digest), user, card.token)->code, "W404");
}

TEST_F(SimulatedWalletTest, SavedCardsCanBeListedWithoutBinLastDigitsOrCodeFlag) {
    const std::string user = "partial-cards";
    // This is a copy: changes to its flags reach the simulator through updateSavedCard, which
    // returns false for a token it does not know.
    auto card = simulator().engines().addSavedCard(user, "5555555555554444");
    card.listBin = false;
    card.listLastPan = false;
    card.listCodeRequired = false;
    ASSERT_TRUE(simulator().engines().updateSavedCard(card));
    // Left unchanged as the counterpart: 4111111111111111 must still list 411111 as its BIN and
    // 1111 as its last digits.
    simulator().engines().addSavedCard(user, "4111111111111111");

    auto outcome = std::make_shared<Outcome>();
    std::optional<ModelCard> reply;
    // record() keeps only whether a ModelCard came, so this completion stores the card list itself
    // for the checks on its members.
    ServiceVODODUV("9011", "w")
        .getCards(user, kVendor, [&](bool success, ErrorModelPtr, std::optional<ModelCard> m) {
            outcome->calls++;
            outcome->success = success;
            reply = std::move(m);
        });
    ASSERT_TRUE(pumpUntilDone({outcome}));
    ASSERT_TRUE(outcome->success && reply && reply->cards);
    ASSERT_EQ(reply->cards->size(), 2u);
    const auto& bare = reply->cards->at(0);
    EXPECT_EQ(bare.token, card.token);
    EXPECT_FALSE(bare.bin.has_value());
    EXPECT_FALSE(bare.lastPan.has_value());
    EXPECT_FALSE(bare.codeRequired.has_value());
    EXPECT_EQ(reply->cards->at(1).bin, "411111");
    EXPECT_EQ(reply->cards->at(1).lastPan, "1111");
    EXPECT_EQ(reply->cards->at(1).codeRequired, true);

    card.token = "tok_nobody";
    EXPECT_FALSE(simulator().engines().updateSavedCard(card));
}

TEST_F(SimulatedWalletTest, OrdersCanComeWithoutKeyWithAnEmptyOneOrABrokenOne) {
    // A pem of nullopt leaves the simulator's own key in the order, while omit drops the key
    // altogether; expected is what getPublicKey() returns afterwards.
    struct Case {
        std::string name;
        std::optional<std::string> pem;
        bool omit;
        std::optional<std::string> expected;
    };
    const std::string own = simulator().engines().keyPair().publicKeyPem();
    const std::string broken(enginesim::kBrokenPublicKeyPem);
    // The client reports an empty key as none, just like a missing one, yet passes a broken one on
    // unchanged: loading an order does not check that the key can be used.
    for (const auto& c : std::vector<Case>{{"own key", std::nullopt, false, own},
                                           {"no key", std::nullopt, true, std::nullopt},
                                           {"empty key", "", false, std::nullopt},
                                           {"broken key", broken, false, broken}}) {
        SCOPED_TRACE(c.name);
        enginesim::OrderSettings settings;
        settings.publicKeyPem = c.pem;
        settings.omitPublicKey = c.omit;
        simulator().engines().setOrderSettings(settings);
        auto outcome = std::make_shared<Outcome>();
        std::optional<ModelOrder> order;
        ServiceVADEZ("9011", "sig")
            .loadGenerateOrder(sampleMerchant(),
                               [&](bool success, ErrorModelPtr, std::optional<ModelOrder> m) {
                                   outcome->calls++;
                                   outcome->success = success;
                                   order = std::move(m);
                               });
        ASSERT_TRUE(pumpUntilDone({outcome}));
        ASSERT_TRUE(outcome->success && order);
        EXPECT_EQ(order->getPublicKey(), c.expected);
    }
}

TEST_F(SimulatedWalletTest, EachBinHasItsOwnPlanReply) {
    simulator().engines().setPlanReply("400000", "01", "Sin planes para la tarjeta");
    simulator().engines().setPlanReply("400001", "00", "OK", json::array());
    simulator().engines().setPlanReplyBody("400002", "no es json", 200);
    simulator().engines().setPlanReplyBody("400003", "{}", 503);
    struct Case {
        std::string bin;
        bool success;
        std::string code;
        json body;
    };
    // An errorCode of 01 still counts as success, and so does a body that is not JSON, because the
    // client hands over raw bytes and record() merely leaves resultJson unset when they do not
    // parse. The 503 fails, and since its {} would have parsed, the unset resultJson shows that no
    // data was handed over. 411111 has no reply of its own here and gets the default plans.
    for (const auto& c : std::vector<Case>{
             {"400000", true, "", json{{"errorCode", "01"}, {"errorMessage", "Sin planes para la tarjeta"}}},
             {"400001", true, "",
              json{{"errorCode", "00"}, {"errorMessage", "OK"}, {"planes", json::array()}}},
             {"400002", true, "", nullptr},
             {"400003", false, "503", nullptr},
             {"411111", true, "",
              json{
                  {"errorCode", "00"}, {"errorMessage", "OK"}, {"planes", SimulatedEngines::defaultPlans()}}},
         }) {
        SCOPED_TRACE(c.bin);
        auto outcome = std::make_shared<Outcome>();
        ServiceVADEZ("9011", "sig").getPlanesCuotas(c.bin, record<foundation::Data>(outcome));
        ASSERT_TRUE(pumpUntilDone({outcome}));
        EXPECT_EQ(outcome->success, c.success);
        EXPECT_EQ(outcome->code, c.code);
        if (c.body.is_null()) {
            EXPECT_FALSE(outcome->resultJson.has_value());
        } else {
            EXPECT_EQ(outcome->resultJson, c.body);
        }
    }
    // Setting plain plans again drops the whole reply of that BIN.
    simulator().engines().setPlans("400000", SimulatedEngines::defaultPlans());
    auto outcome = std::make_shared<Outcome>();
    ServiceVADEZ("9011", "sig").getPlanesCuotas("400000", record<foundation::Data>(outcome));
    ASSERT_TRUE(pumpUntilDone({outcome}));
    // If the earlier reply had survived, this would still be 01.
    EXPECT_EQ((*outcome->resultJson)["errorCode"], "00");
}

TEST_F(SimulatedWalletTest, HeldRepliesReachTheClientInTheOrderTheTestReleasesThem) {
    simulator().holdReplies("/payment-engine-rest/payment/getPlanQuota");
    simulator().engines().setPlanReply("511111", "01", "Primera");
    simulator().engines().setPlanReply("522222", "02", "Segunda");
    std::vector<std::string> arrived;
    // Missing or unparsable data is noted as an empty string instead of throwing, so such a reply
    // still takes its place in the order of arrival.
    auto note = [&arrived](const std::optional<foundation::Data>& data) {
        const json reply = data ? json::parse(data->begin(), data->end(), nullptr, false) : json();
        arrived.push_back(reply.is_object() ? reply.value("errorMessage", "") : "");
    };
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    const ServiceVADEZ client("9011", "sig");
    client.getPlanesCuotas("511111", [&, first](bool, ErrorModelPtr, std::optional<foundation::Data> data) {
        first->calls++;
        note(data);
    });
    // The second request goes out only after the first is held, which fixes their positions: 0 for
    // 511111 and 1 for 522222. Sent together, they could arrive in either order.
    ASSERT_TRUE(simulator().waitForHeldReplies(1, 10));
    client.getPlanesCuotas("522222", [&, second](bool, ErrorModelPtr, std::optional<foundation::Data> data) {
        second->calls++;
        note(data);
    });
    ASSERT_TRUE(simulator().waitForHeldReplies(2, 10));

    // Other paths are not held.
    auto fields = std::make_shared<Outcome>();
    client.getPaymentFields("511111", record<ModelPaymentFields>(fields));
    ASSERT_TRUE(pumpUntilDone({fields}));
    // The pumping above would also have delivered a plan reply that had slipped through, so an
    // empty list shows that neither has reached the client.
    EXPECT_TRUE(arrived.empty());

    const auto held = simulator().heldRequests();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].jsonBody()["bin"], "522222");
    // Releasing the later request leaves the earlier one at position 0, so a second release of 1
    // finds nothing and returns false.
    ASSERT_TRUE(simulator().releaseHeldReply(1));
    ASSERT_TRUE(pumpUntilDone({second}));
    EXPECT_EQ(first->calls, 0);
    EXPECT_FALSE(simulator().releaseHeldReply(1));
    ASSERT_TRUE(simulator().releaseHeldReply(0));
    ASSERT_TRUE(pumpUntilDone({first}));
    EXPECT_EQ(arrived, (std::vector<std::string>{"Segunda", "Primera"}));
    EXPECT_TRUE(simulator().heldRequests().empty());
}

}  // namespace
}  // namespace tarvo::testing
