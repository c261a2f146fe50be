// Every row of the reply mapping, reached through the clients against the simulator, and the bad
// input the clients must survive with exactly one completion on the main queue.

#include <gtest/gtest.h>

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;
using nlohmann::json;

// Runs the clients against a simulator that misbehaves in a chosen way and checks how the reply
// becomes a success flag, a code, a text and a result. One helper starts the listed operations
// together, pumps the main run loop until they are done and checks that each completed once on the
// main thread; the other builds on it for faults that hit the operations alike. Faults, time-outs
// and endpoints have to be set before the operations start. Tests about bad bytes, timing or a
// client's lifetime call the clients directly.
class ReplyMappingTest : public EngineTest {
  protected:
    // Starts every asynchronous operation at once and waits for all of them.
    std::vector<std::pair<NamedOperation, std::shared_ptr<Outcome>>> runAll() {
        std::vector<std::pair<NamedOperation, std::shared_ptr<Outcome>>> runs;
        // Holds the same pointers as the list above, in the form the waiting helper takes.
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (auto& operation : asyncOperations(simulator())) {
            // Handed to the operation and also kept here, so the values can be read after the
            // completion has run.
            auto outcome = std::make_shared<Outcome>();
            operation.start(outcome);
            runs.emplace_back(operation, outcome);
            outcomes.push_back(outcome);
        }
        // Not fatal on purpose of the loop below: after a time-out it names the operations that
        // are still at zero calls.
        EXPECT_TRUE(pumpUntilDone(outcomes));
        for (const auto& [operation, outcome] : runs) {
            EXPECT_EQ(outcome->calls, 1) << operation.name;
            EXPECT_TRUE(outcome->onMainThread) << operation.name;
        }
        return runs;
    }

    // The text is checked in both directions: true demands an empty text, false demands that there
    // is one. A transport failure that lost its message would therefore fail the test.
    void expectEveryOperationFailsWith(const std::string& code, bool emptyText) {
        for (const auto& [operation, outcome] : runAll()) {
            SCOPED_TRACE(operation.name);
            EXPECT_FALSE(outcome->success);
            EXPECT_EQ(outcome->code, code);
            EXPECT_EQ(outcome->text.empty(), emptyText) << outcome->text;
            EXPECT_FALSE(outcome->hasResult);
        }
    }
};

TEST_F(ReplyMappingTest, SuccessfulRepliesHandOverTheirRecords) {
    // The card is stored beforehand because the operations run at the same time, so none of them
    // can rely on a card saved by another.
    simulator().engines().addSavedCard(kUser, "5555555555554444");
    for (const auto& [operation, outcome] : runAll()) {
        SCOPED_TRACE(operation.name);
        if (operation.name == "delete") {
            // The engine does not know "tok_x": a refusal, without the record.
            EXPECT_FALSE(outcome->success);
            EXPECT_EQ(outcome->code, "W404");
            EXPECT_EQ(outcome->text, "Tarjeta no encontrada");
            EXPECT_FALSE(outcome->hasResult);
            continue;
        }
        EXPECT_TRUE(outcome->success);
        EXPECT_EQ(outcome->code, "");
        EXPECT_TRUE(outcome->hasResult);
    }
}

TEST_F(ReplyMappingTest, DecodedRecordsCarryWhatTheEngineSent) {
    auto order = std::make_shared<std::optional<ModelOrder>>();
    auto payment = std::make_shared<std::optional<ModelPayment>>();
    auto plans = std::make_shared<std::optional<foundation::Data>>();
    // A plain counter is enough, because the completions run on the thread that pumps the main
    // queue below, one after the other.
    int done = 0;
    ServiceVADEZ client("9011", "sig");
    client.loadGenerateOrder(sampleMerchant(), [&](bool, ErrorModelPtr, std::optional<ModelOrder> r) {
        *order = std::move(r);
        ++done;
    });
    client.makePaymentAuthorize("",
                                authorisationBody(simulator(), std::string(enginesim::TestCards::declined)),
                                [&](bool, ErrorModelPtr, std::optional<ModelPayment> r) {
                                    *payment = std::move(r);
                                    ++done;
                                });
    client.getPlanesCuotas("411111", [&](bool, ErrorModelPtr, std::optional<foundation::Data> r) {
        *plans = std::move(r);
        ++done;
    });
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done == 3; }, 15));
    ASSERT_TRUE(order->has_value());
    // The order has to carry the simulator's own public key, or the engine could not decrypt what
    // is encrypted with it.
    EXPECT_EQ((*order)->getPublicKey(), simulator().engines().keyPair().publicKeyPem());
    EXPECT_EQ((*order)->getMerchantId(), "9011");
    EXPECT_EQ((*order)->getUserCode(), kUser);
    EXPECT_EQ((*order)->signaturePay(), "sim-payment-signature");
    ASSERT_TRUE(payment->has_value() && (*payment)->payment.has_value());
    // A declined card is an answer like any other: the record arrives, with accepted false and the
    // code "05".
    EXPECT_FALSE((*payment)->payment->accepted);
    EXPECT_EQ((*payment)->payment->resultCode, "05");
    ASSERT_TRUE(plans->has_value());
    // The plans are handed over undecoded, so the test parses the bytes itself.
    EXPECT_EQ(json::parse(foundation::stringFromData(**plans))["planes"].size(), 5u);
}

TEST_F(ReplyMappingTest, AnyStatusOtherThan200IsItsOwnCodeWithEmptyText) {
    // 201 and 204 are successes in HTTP, yet they are failures here. A 204, for instance, gives
    // the code "204" and no text.
    for (unsigned status : {201u, 204u, 404u, 500u}) {
        SCOPED_TRACE(status);
        simulator().setFault("", Fault::status(status));
        expectEveryOperationFailsWith(std::to_string(status), true);
    }
}

TEST_F(ReplyMappingTest, UndecodableRepliesAre666ButThePlansTakeAnyBytes) {
    // The three bodies fail at different points: there is nothing to parse, the text is not JSON,
    // or the JSON parses but its types do not fit the record. The code is the same for all.
    for (const auto& fault : {Fault::emptyBody(), Fault::notJson(), Fault::wrongTypes()}) {
        SCOPED_TRACE(fault.body);
        simulator().setFault("", fault);
        for (const auto& [operation, outcome] : runAll()) {
            SCOPED_TRACE(operation.name);
            // An operation that does not decode hands over the bytes as they came, so even an
            // empty body counts as a result.
            if (!operation.decodes) {
                EXPECT_TRUE(outcome->success);
                EXPECT_TRUE(outcome->hasResult);
                EXPECT_EQ(outcome->code, "");
                continue;
            }
            EXPECT_FALSE(outcome->success);
            EXPECT_EQ(outcome->code, "666");
            // Unlike a wrong status, a decoding failure brings a text with it.
            EXPECT_FALSE(outcome->text.empty());
            EXPECT_FALSE(outcome->hasResult);
        }
    }
}

TEST_F(ReplyMappingTest, ARefusalGivesTheEnginesCodeAndOnlyTheAuthorisationKeepsItsRecord) {
    simulator().setFault("", Fault::refused("E77", "Operación rechazada"));
    for (const auto& [operation, outcome] : runAll()) {
        SCOPED_TRACE(operation.name);
        if (!operation.decodes) {
            EXPECT_TRUE(outcome->success);  // the plans are raw bytes, whatever they say
            ASSERT_TRUE(outcome->resultJson.has_value());
            // The refusal is visible only inside the bytes: the reply says false while the call
            // itself reports success.
            EXPECT_EQ((*outcome->resultJson)["success"], false);
            continue;
        }
        EXPECT_FALSE(outcome->success);
        EXPECT_EQ(outcome->code, "E77");
        EXPECT_EQ(outcome->text, "Operación rechazada");
        // Compared both ways, so an operation that is not marked as keeping its record must hand
        // over none.
        EXPECT_EQ(outcome->hasResult, operation.keepsRecord);
    }
}

TEST_F(ReplyMappingTest, ATransportThatNeverAnswersTimesOutAs1009) {
    // The simulator will send nothing, so the length of this time-out decides how long the test
    // takes.
    configureSession(0.5);
    simulator().setFault("", Fault::neverAnswer());
    expectEveryOperationFailsWith("1009", false);
}

TEST_F(ReplyMappingTest, ATrickledReplyRunsIntoTheTotalTimeOut) {
    configureSession(0.5);
    // Data keeps coming at gaps of 0.1, well inside the 0.5 limit. A timer that started again with
    // each piece would not fire, so the failure shows that the limit covers the whole exchange.
    simulator().setFault("", Fault::trickle(0.1));
    expectEveryOperationFailsWith("1009", false);
}

TEST_F(ReplyMappingTest, AResetConnectionAndANonHttpReplyAreTransportFailures) {
    // In one case the connection breaks, in the other bytes arrive that are not HTTP. Both are
    // reported as 1009 and not as a missing status.
    for (const auto& fault : {Fault::resetConnection(), Fault::notHttp()}) {
        simulator().setFault("", fault);
        expectEveryOperationFailsWith("1009", false);
    }
}

TEST_F(ReplyMappingTest, AClosedPortIsATransportFailureWithCurlsText) {
    // Both clients are pointed at the same port, where nothing listens, because the operations
    // belong to both.
    const std::string base = "https://127.0.0.1:" + std::to_string(closedPort());
    ServiceVADEZ::setEndpoint(base + "/payment-engine-rest");
    ServiceVODODUV::setEndpoint(base + "/wallet-engine-rest");
    for (const auto& [operation, outcome] : runAll()) {
        SCOPED_TRACE(operation.name);
        EXPECT_EQ(outcome->code, "1009");
        // Without its first letter the word matches "Connection" as well as "connect", so the
        // check does not hang on the exact wording.
        EXPECT_NE(outcome->text.find("onnect"), std::string::npos) << outcome->text;
    }
}

TEST_F(ReplyMappingTest, ACertificateFromAnUntrustedAuthorityIsRefused) {
    enginesim::EngineSimulator impostor(enginesim::EngineSimulator::Options{0, true, 1024, ""});
    // The session trusts the real simulator's CA, not the one that signed the impostor's certificate.
    ServiceVADEZ::setEndpoint(impostor.paymentEngineUrl());
    ServiceVODODUV::setEndpoint(impostor.walletEngineUrl());
    expectEveryOperationFailsWith("1009", false);
    // The certificate is refused during the TLS handshake, before any HTTP is sent, so the
    // impostor sees neither headers nor body.
    EXPECT_TRUE(impostor.requests().empty());
}

TEST_F(ReplyMappingTest, AnUnsupportedOrMalformedUrlIsA1009) {
    // One address has a scheme the clients do not accept, one has an IPv6 bracket that is never
    // closed, and one has no scheme at all.
    for (const std::string& base :
         {std::string("http://127.0.0.1:1/x"), std::string("https://[::1/x"), std::string("not a url")}) {
        SCOPED_TRACE(base);
        ServiceVADEZ::setEndpoint(base);
        ServiceVODODUV::setEndpoint(base);
        expectEveryOperationFailsWith("1009", false);
    }
    // The simulator is still running, so this also shows that a bad address does not fall back to
    // the endpoint used before.
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(ReplyMappingTest, AHeaderWithALineBreakIsNeverSent) {
    auto outcome = std::make_shared<Outcome>();
    // Sent as it stands, the line break would end the merchant header and begin a second one. The
    // whole request has to fail; cutting the value short or cleaning it would still reach the
    // simulator.
    ServiceVADEZ("9011\r\nX-Injected: yes", "sig")
        .loadGenerateOrder(sampleMerchant(), record<ModelOrder>(outcome));
    ASSERT_TRUE(pumpUntilDone({outcome}));
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->code, "1009");
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(ReplyMappingTest, ABodyThatIsNotUtf8IsNeverSentAndCompletesLaterWithTheSerialisersMessage) {
    ModelMerchant merchant = sampleMerchant();
    merchant.data.operation.productDescription = "Caf\xE9";  // Latin-1, not UTF-8
    auto order = std::make_shared<Outcome>();
    auto payment = std::make_shared<Outcome>();
    auto wallet = std::make_shared<Outcome>();
    ServiceVADEZ client("9011", "sig");
    client.loadGenerateOrder(merchant, record<ModelOrder>(order));
    // The byte 0xFF cannot occur anywhere in UTF-8.
    client.makePaymentAuthorize("", json{{"payment", {{"cardNumber", "\xFF"}}}},
                                record<ModelPayment>(payment));
    // The byte 0xC3 opens a two-byte character, and here the second byte is missing.
    ServiceVODODUV("9011", "sig").getCards("\xC3", kVendor, record<ModelCard>(wallet));
    for (const auto& outcome : {order, payment, wallet}) EXPECT_EQ(outcome->calls, 0);  // never inline
    // Nothing goes over the network, so it is enough to drain what the three calls have already
    // queued.
    foundation::RunLoop::main().runUntilIdle();
    for (const auto& outcome : {order, payment, wallet}) {
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onMainThread);
        EXPECT_EQ(outcome->code, "1009");
        EXPECT_NE(outcome->text.find("UTF-8"), std::string::npos) << outcome->text;
    }
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(ReplyMappingTest, ACompletionRunsOnlyWhenTheMainQueueIsPumped) {
    auto outcome = std::make_shared<Outcome>();
    ServiceVADEZ("9011", "sig").loadGenerateOrder(sampleMerchant(), record<ModelOrder>(outcome));
    // Waits on the simulator and not on the run loop. Pumping here could run the completion and
    // spoil the check that follows.
    ASSERT_TRUE(simulator().waitForRequests(1, 10));
    // The reply may well be in by now, but nothing runs it until the main queue is pumped.
    EXPECT_EQ(outcome->calls, 0);
    ASSERT_TRUE(pumpUntilDone({outcome}));
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->onMainThread);
}

TEST_F(ReplyMappingTest, AClientDestroyedWhileItsRequestIsInFlightStillCompletesOnce) {
    auto outcome = std::make_shared<Outcome>();
    auto wallet = std::make_shared<Outcome>();
    {
        // Both clients leave this block with their requests just started, so a completion may not
        // depend on the caller keeping the client.
        auto client = ServiceVADEZ::create("9011", "sig");
        client->loadGenerateOrder(sampleMerchant(), record<ModelOrder>(outcome));
        auto walletClient = ServiceVODODUV::create("9011", "sig");
        walletClient->getCards(kUser, kVendor, record<ModelCard>(wallet));
    }
    ASSERT_TRUE(pumpUntilDone({outcome, wallet}));
    EXPECT_EQ(outcome->calls, 1);
    // Success matters as much as the count: destroying the client must not cancel the request and
    // complete it with an error.
    EXPECT_TRUE(outcome->success);
    EXPECT_EQ(wallet->calls, 1);
    EXPECT_TRUE(wallet->success);
}

TEST(ReplyMapping, AReplyWithoutAnHttpStatusIs555) {
    foundation::UrlSessionResult result;
    // There is data but no response object, so there is no status to judge the reply by.
    result.data = foundation::Data{};
    auto error = service::transportFailure(result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), "555");
    EXPECT_EQ(error->localizedDescription(), "not httpStatus");

    result.response = foundation::HttpUrlResponse{"https://x", 200, {}};
    // Null means that the transport has nothing to report and the data can go on to be decoded.
    EXPECT_EQ(service::transportFailure(result), nullptr);
}

}  // namespace
}  // namespace tarvo::testing
