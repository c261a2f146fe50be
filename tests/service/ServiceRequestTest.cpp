// Every request of both clients reaches the engine with exactly the method, path, headers and body
// the engines expect.

#include <gtest/gtest.h>

#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using nlohmann::json;

// Compares the requests the simulator recorded with the ones the engines expect. A test runs one
// client call to its completion, takes the single request that arrived and checks its method,
// path, headers and body. The order of the headers does not matter, but a missing, additional or
// repeated one fails. A test that makes several exchanges has to clear the recorded requests
// before each, because more than one counts as a failure.
struct ExpectedRequest {
    std::string method;
    std::string path;
    Headers headers;
    // Compared as a parsed value, so the order of members and the spacing play no part, but a
    // number and a text with the same digits differ.
    json body;
};

class ServiceRequestTest : public EngineTest {
  protected:
    // Runs `start`, waits for its completion and returns the one request the engine received.
    enginesim::RecordedRequest exchange(const Operation& start) {
        auto outcome = std::make_shared<Outcome>();
        start(outcome);
        // The request has reached the simulator by the time a successful exchange completes, so
        // the record can be read without a further wait.
        EXPECT_TRUE(pumpUntilDone({outcome}));
        EXPECT_EQ(outcome->calls, 1);
        auto requests = simulator().requests();
        EXPECT_EQ(requests.size(), 1u);
        // The count above does not stop the test, so the empty case needs a blank record; taking
        // the front of an empty list would be undefined.
        return requests.empty() ? enginesim::RecordedRequest{} : requests.front();
    }

    static void expectRequest(const enginesim::RecordedRequest& actual, const ExpectedRequest& expected) {
        EXPECT_EQ(actual.method, expected.method);
        EXPECT_EQ(actual.target, expected.path);
        auto headers = actual.applicationHeaders();
        // Takes its list by value and sorts the copy, which leaves the expected request untouched.
        auto sorted = [](Headers h) {
            std::sort(h.begin(), h.end());
            return h;
        };
        EXPECT_EQ(sorted(headers), sorted(expected.headers));
        EXPECT_EQ(actual.jsonBody(), expected.body) << actual.body;
        // Pretty-printed: one member per line.
        EXPECT_NE(actual.body.find("\n"), std::string::npos);
    }
};

TEST_F(ServiceRequestTest, OrderCarriesTheMerchantTheCustomerAndTheSignatureHeader) {
    auto request = exchange([](auto outcome) {
        ServiceVADEZ("9011", "order-signature")
            .loadGenerateOrder(sampleMerchant(), record<ModelOrder>(outcome));
    });
    // Only the name has a value in the sample. The other eight members are still sent, as empty
    // texts, and are not left out.
    const json customer{{"name", "Ana"}, {"lastname", ""}, {"email", ""},   {"address", ""}, {"zip", ""},
                        {"city", ""},    {"state", ""},    {"country", ""}, {"phone", ""}};
    // Order number and amount have to arrive as texts. As JSON numbers, "000123" would lose its
    // leading zeros and "150.50" its last one.
    expectRequest(
        request,
        {"POST",
         "/payment-engine-rest/payment/operation",
         {{"merchant", "9011"}, {"signature", "order-signature"}, {"Content-Type", "application/json"}},
         {{"operation",
           {{"number", "000123"},
            {"amount", "150.50"},
            {"currencyCode", "PEN"},
            {"productDescription", "Zapatillas"},
            {"customer", customer}}},
          {"settings", {{"designID", "1"}, {"typeDesign", "Mobile"}}},
          {"features", {{"wallet", {{"userCode", kUser}}}}}}});
}

TEST_F(ServiceRequestTest, OrderWithoutCustomerSendsAnEmptyCustomerObject) {
    ModelMerchant merchant = sampleMerchant();
    // No customer at all differs from a customer with empty fields: the member stays, but as an
    // object without any of the nine fields.
    merchant.data.customer.reset();
    // The body comes from a static function, so it can be checked without sending a request.
    EXPECT_EQ(ServiceVADEZ::orderBody(merchant)["operation"]["customer"], json::object());
}

TEST_F(ServiceRequestTest, PlanRequestIsFixedToItsEcommerceAndCurrencyAndCarriesNoMerchantHeaders) {
    auto request = exchange([](auto outcome) {
        // The client is made for merchant 8825 while the body below expects 9011, which shows that
        // the value does not come from the client.
        ServiceVADEZ("8825", "sig").getPlanesCuotas("455788", record<foundation::Data>(outcome));
    });
    // The client holds a merchant and a signature, and neither may appear among the headers.
    expectRequest(request, {"POST",
                            "/payment-engine-rest/payment/getPlanQuota",
                            {{"Content-Type", "application/json"}},
                            {{"idEcommerce", "9011"}, {"bin", "455788"}, {"currency", "PEN"}}});
}

TEST_F(ServiceRequestTest, PaymentFieldsIsAGetWithTheUpperCaseVendorIdentifierInItsBody) {
    auto request = exchange([](auto outcome) {
        ServiceVADEZ("9011", "sig").getPaymentFields("455788", record<ModelPaymentFields>(outcome));
    });
    // The bin travels in the path and the device in the body, although GET requests seldom have
    // one. The identifier is compared exactly, so lower-case letters would fail.
    expectRequest(request, {"GET",
                            "/payment-engine-rest/payment/paymentFields/455788",
                            {{"Content-Type", "application/json"}},
                            {{"device", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"}}});
}

TEST_F(ServiceRequestTest, AuthorisationSendsTheCallersBodyUnchangedWithTheClientsHeaders) {
    const json body = authorisationBody(simulator(), std::string(enginesim::TestCards::approved));
    auto request = exchange([&](auto outcome) {
        // Two signatures are in play. The header has to carry the client's own, "order-signature";
        // the one passed to the call is not among the expected headers.
        ServiceVADEZ("9011", "order-signature")
            .makePaymentAuthorize("pay-signature", body, record<ModelPayment>(outcome));
    });
    expectRequest(
        request,
        {"POST",
         "/payment-engine-rest/payment/authorize",
         {{"merchant", "9011"}, {"signature", "order-signature"}, {"Content-Type", "application/json"}},
         body});
}

TEST_F(ServiceRequestTest, WalletRequestsCarryTheirBodiesAndOnlyTheListingSendsTheStoredSignature) {
    // The table below keeps lambdas that refer to this client and run only in the loop, so the
    // client has to outlive the table.
    const ServiceVODODUV client("9011", "stored-signature");
    struct Case {
        Operation start;
        ExpectedRequest expected;
    };
    // The listing expects "stored-signature"; the other three rows expect the signature that was
    // passed to the call.
    const std::vector<Case> cases = {
        {[&](auto outcome) { client.getCards(kUser, kVendor, record<ModelCard>(outcome)); },
         {"POST",
          "/wallet-engine-rest/user/data",
          {{"merchant", "9011"}, {"signature", "stored-signature"}, {"Content-Type", "application/json"}},
          {{"user", kUser}, {"device", kVendor}}}},
        {[&](auto outcome) {
             // The call takes the expiry before the security code. The three values differ, so a
             // swap would show in the body. The cardholder goes out as a text that contains JSON,
             // not as a nested object.
             client.save("save-signature", kUser, kVendor, "bnVtYmVy", "ZXhwaXJ5",
                         "Y29kZQ==", R"({"name":"Ana"})", record<ModelCard>(outcome));
         },
         {"POST",
          "/wallet-engine-rest/token/create",
          {{"merchant", "9011"}, {"signature", "save-signature"}, {"Content-Type", "application/json"}},
          {{"user", kUser},
           {"device", kVendor},
           {"cardNumber", "bnVtYmVy"},
           {"securityCode", "Y29kZQ=="},
           {"expirationDate", "ZXhwaXJ5"},
           {"cardHolderInformation", R"({"name":"Ana"})"}}}},
        {[&](auto outcome) {
             // Vendor comes before user here, while the save and the listing take the user first.
             // Both are texts, so the compiler would not notice a mix-up, but the body check does.
             client.deleteCard("delete-signature", kVendor, kUser, "tok_1", record<ModelCard>(outcome));
         },
         {"POST",
          "/wallet-engine-rest/token/remove",
          {{"merchant", "9011"}, {"signature", "delete-signature"}, {"Content-Type", "application/json"}},
          {{"device", kVendor}, {"user", kUser}, {"token", "tok_1"}}}},
        {[&](auto outcome) {
             // The blocking call has no completion, so the outcome is filled in by hand. Without
             // the count of one, the shared exchange helper would wait for a completion that does
             // not come.
             auto result = client.saveDeviceSync("device-signature", kVendor, kUser, "tok_1", "Y29kZQ==");
             outcome->calls = 1;
             outcome->success = result.onSuccess;
         },
         {"POST",
          "/wallet-engine-rest/token/registerDevice",
          {{"merchant", "9011"}, {"signature", "device-signature"}, {"Content-Type", "application/json"}},
          {{"user", kUser}, {"device", kVendor}, {"token", "tok_1"}, {"securityCode", "Y29kZQ=="}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.path);
        // The exchange accepts exactly one recorded request, so the one from the row before has to
        // go first.
        simulator().clearRequests();
        expectRequest(exchange(c.start), c.expected);
    }
}

TEST_F(ServiceRequestTest, TheBinIsOnePercentEncodedPathSegment) {
    // Left as they are, ".." would step up in the path, "/" would begin a new segment, and "?" and
    // "#" would begin a query and a fragment. So "41/11?x=1#f" becomes "41%2F11%3Fx%3D1%23f" and
    // stays one segment.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"..", "%2E%2E"},
        {"41/11?x=1#f", "41%2F11%3Fx%3D1%23f"},
        {"4111 11", "4111%2011"},
        {"", ""},
    };
    for (const auto& [bin, segment] : cases) {
        SCOPED_TRACE(bin);
        simulator().clearRequests();
        // Only the request matters here; the exchange asks that the call completes, not that it
        // succeeds.
        auto request = exchange([&](auto outcome) {
            ServiceVADEZ("9011", "sig").getPaymentFields(bin, record<ModelPaymentFields>(outcome));
        });
        // The whole target is compared, so nothing may follow the segment. With an empty bin the
        // path ends in its slash.
        EXPECT_EQ(request.target, "/payment-engine-rest/payment/paymentFields/" + segment);
    }
}

}  // namespace
}  // namespace tarvo::testing
