// The clients' log lines: the stage-one reply dumps, the authorisation tags, and masking of secrets.

#include <gtest/gtest.h>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/service/RequestApp.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;

// Captures the log around a call and compares its lines, in order, with the expected text. The
// capture has to exist before the call and is read after the completion, because lines are written
// at both ends of an exchange. The tests of the JSON logger need no simulator and feed it bytes
// directly, since its effect shows in the log. In both groups a secret may appear only as a mask,
// and a text that cannot be parsed is not quoted at all.
class ServiceLoggingTest : public EngineTest {};

TEST_F(ServiceLoggingTest, TheOrderDumpIsFramedByBannersAndHidesThePaymentSignature) {
    foundation::LogCapture log;
    auto outcome = std::make_shared<Outcome>();
    ServiceVADEZ("9011", "sig").loadGenerateOrder(sampleMerchant(), record<ModelOrder>(outcome));
    ASSERT_TRUE(pumpUntilDone({outcome}));
    const auto lines = log.lines();
    // The exact count makes an additional line a failure, and it guards the indexing that follows.
    ASSERT_EQ(lines.size(), 5u);
    // With the 16 characters of the title and its spaces this makes 107: 48 signs before and 43
    // after. The sides are uneven, so swapping the counts would fail.
    const std::string banner = std::string(48, '=') + " GENERATE ORDER " + std::string(43, '=');
    EXPECT_EQ(lines[0], banner);
    EXPECT_EQ(lines[1], std::string(72, ' '));
    EXPECT_TRUE(lines[2].starts_with("json:  {"));
    EXPECT_EQ(lines[3], std::string(72, ' '));
    EXPECT_EQ(lines[4], banner);
    // The first check shows that the value is gone, the next that its field is still there with a
    // mask and was not simply dropped.
    EXPECT_EQ(lines[2].find("sim-payment-signature"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("signature":"****")"), std::string::npos);
}

TEST_F(ServiceLoggingTest, TheAuthorisationLogsItsBodySizeAndOneTagPerOutcome) {
    struct Case {
        // Empty means that the engine answers normally.
        std::optional<Fault> fault;
        std::string tag;
    };
    // The number in the tag tells where the authorisation stopped: 0 for a refusal by the engine,
    // 1 for a wrong status, 3 for a reply that could not be decoded.
    const std::vector<Case> cases = {
        {std::nullopt, "makePaymentAuthorize.success"},
        {Fault::refused("E1", "no"), "makePaymentAuthorize.error0"},
        {Fault::status(500), "makePaymentAuthorize.error1"},
        {Fault::notJson(), "makePaymentAuthorize.error3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each pass starts without faults, so a case that sets none cannot inherit the one before
        // it.
        simulator().clearFaults();
        if (c.fault) simulator().setFault("", *c.fault);
        // A new capture for each pass keeps the first and the last line those of this
        // authorisation.
        foundation::LogCapture log;
        auto outcome = std::make_shared<Outcome>();
        const auto body = authorisationBody(simulator(), std::string(enginesim::TestCards::approved));
        ServiceVADEZ("9011", "sig").makePaymentAuthorize("", body, record<ModelPayment>(outcome));
        ASSERT_TRUE(pumpUntilDone({outcome}));
        const auto lines = log.lines();
        // Three lines frame the body size and one is the tag. Others may stand between them, which
        // is why the tag is looked up as the last line.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "========== JSONN OBJECT ");
        // The size is that of the body indented by two spaces; the compact form would be shorter
        // and would not match.
        EXPECT_EQ(lines[1], "data:  " + std::to_string(body.dump(2).size()) + " bytes");
        EXPECT_EQ(lines[2], "========== JSONN OBJECT ");
        EXPECT_EQ(lines.back(), c.tag);
    }
}

TEST_F(ServiceLoggingTest, ATransportFailureOfTheAuthorisationLogsNoTag) {
    simulator().setFault("", Fault::resetConnection());
    foundation::LogCapture log;
    auto outcome = std::make_shared<Outcome>();
    ServiceVADEZ("9011", "sig")
        .makePaymentAuthorize("", nlohmann::json::object(), record<ModelPayment>(outcome));
    ASSERT_TRUE(pumpUntilDone({outcome}));
    EXPECT_EQ(outcome->code, "1009");
    // The search text ends at the dot, so it rules out the success tag and the error tags
    // together.
    EXPECT_FALSE(log.contains("makePaymentAuthorize."));
}

TEST_F(ServiceLoggingTest, PaymentFieldsAreFramedAndTheWalletLogsNothing) {
    foundation::LogCapture log;
    auto fields = std::make_shared<Outcome>();
    ServiceVADEZ("9011", "sig").getPaymentFields("411111", record<ModelPaymentFields>(fields));
    ASSERT_TRUE(pumpUntilDone({fields}));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "========== PAYMENTFIELDS");
    EXPECT_TRUE(lines[1].starts_with("json: "));
    EXPECT_EQ(lines[2], "========== PAYMENTFIELDS");

    // Drops the lines of the payment fields, so the check for an empty log covers just the two
    // calls below. The plan request has to be as silent as the wallet.
    log.clear();
    auto cards = std::make_shared<Outcome>();
    auto plans = std::make_shared<Outcome>();
    ServiceVODODUV("9011", "sig").getCards(kUser, kVendor, record<ModelCard>(cards));
    ServiceVADEZ("9011", "sig").getPlanesCuotas("411111", record<foundation::Data>(plans));
    ASSERT_TRUE(pumpUntilDone({cards, plans}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(StringTJson, LogsJsonMaskedAndTheParseErrorOtherwise) {
    foundation::LogCapture log;
    stringTJson(std::nullopt);
    // 0xC3 needs a continuation byte after it, and 0x28 is not one. Such data is passed over in
    // silence, like missing data, without a failure line.
    stringTJson(foundation::Data{0xC3, 0x28});  // not UTF-8
    EXPECT_TRUE(log.lines().empty());

    stringTJson(foundation::dataFromString(R"({"cards":[{"token":"t1","bin":"411111"}]})"));
    stringTJson(foundation::dataFromString("[1,2]"));
    stringTJson(foundation::dataFromString(""));
    stringTJson(foundation::dataFromString("<html>"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    // The token came first in the reply but is logged after the bin, since the line is written
    // from the parsed JSON with its keys sorted. The mask also reaches objects inside an array.
    EXPECT_EQ(lines[0], R"(json:  {"cards":[{"bin":"411111","token":"****"}]})");
    EXPECT_EQ(lines[1], "json:  [1,2]");
    // Empty data is a parse failure and is logged, unlike the missing data above.
    EXPECT_TRUE(lines[2].starts_with("Failed to load: "));
    EXPECT_TRUE(lines[3].starts_with("Failed to load: "));
}

TEST(StringTJson, AReplyNestedTooDeepIsRefusedNotOverflowingTheStack) {
    foundation::LogCapture log;
    // The brackets are balanced, so this is valid JSON, and depth is the only reason to refuse it.
    // A parser that called itself for each level could run out of stack.
    const std::string deep = std::string(500000, '[') + std::string(500000, ']');
    stringTJson(foundation::dataFromString(deep));
    // Brackets inside texts are not nesting.
    stringTJson(foundation::dataFromString("{\"a\":\"" + std::string(1000, '[') + "\\\"\"}"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("Failed to load: "));
    // The thousand brackets are followed by an escaped quote, so the depth count must also know
    // that such a quote does not end the text.
    EXPECT_TRUE(lines[1].starts_with("json: "));
}

TEST(StringTJson, ParseFailureNeverQuotesTheReply) {
    foundation::LogCapture log;
    // A reply cut off inside a secret: the parser's message would quote what it had read.
    stringTJson(foundation::dataFromString(R"({"viewSettings":{"signature":"SECRETSIG)"));
    // Here the secret is complete and the error comes right behind it, so quoting the last text
    // read would show TOKEN42.
    stringTJson(foundation::dataFromString(R"({"securityToken":"TOKEN42" x})"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    // The whole line is compared, so neither a piece of the reply nor a parser's detail can be
    // added to it.
    for (const auto& line : lines) {
        EXPECT_EQ(
            line,
            "Failed to load: The data couldn\u2019t be read because it isn\u2019t in the correct format.");
    }
}

}  // namespace
}  // namespace tarvo::testing
