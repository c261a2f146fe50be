// The authorisation request of the card tab as the payment engine receives it: the three payment roads,
// the plan gate, and the orderly refusals.

#include <gtest/gtest.h>

#include "tarvo/checkout/JsonString.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tests/checkout/support/PaymentFixture.h"
#include "tests/support/ui/Interaction.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;
using nlohmann::json;

// Endings of the request paths, not whole paths: the faults set further down spell out the longer
// path of the registration.
const std::string kAuthorize = "/payment/authorize";
const std::string kRegister = "/token/registerDevice";

// Adds nothing to the fixture, which supplies merchant_, host_, log_ and home_; it gives these
// tests their own suite name.
class PaymentAuthorizeTest : public PaymentFixture {};

// Builds a person as the engine expects it in the request. The address, city and phone are fixed
// and have to agree with the merchant data of the fixture, since whole objects are compared.
json person(const std::string& first, const std::string& last, const std::string& email) {
    return {{"name", first},       {"lastname", last}, {"email", email},  {"address", "Av. Arequipa 1450"},
            {"zip", "15046"},      {"city", "Lima"},   {"state", "Lima"}, {"country", "PE"},
            {"phone", "987654321"}};
}

TEST_F(PaymentAuthorizeTest, ANewCardGoesOutEncryptedWithThePurchaseAndSettings) {
    auto tab = makeTab(/*walletOn=*/false, /*plansOn=*/true);
    choosePlan(*tab);
    tab->processPayment(form(), std::nullopt);
    // The result arrives after processPayment has returned, so the recorded requests are read once
    // the host has heard.
    ASSERT_TRUE(waitForResults(1));

    auto requests = requestsTo(kAuthorize);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("merchant"), "9011");
    EXPECT_EQ(requests[0].header("signature"), merchant_.getSignature());
    const json body = requests[0].jsonBody();
    ASSERT_TRUE(body.is_object());
    // Exactly operation, settings, features and payment: a further top-level key would fail here.
    EXPECT_EQ(body.size(), 4u);
    const json lucia = person("Lucia", "Ramirez Soto", "lucia.ramirez@example.pe");
    EXPECT_EQ(body["operation"], (json{{"number", "000457"},
                                       {"amount", "349.90"},
                                       {"currencyCode", "PEN"},
                                       {"currencyNumeric", "604"},
                                       {"productDescription", "Zapatillas urbanas Andes, talla 39"},
                                       {"customer", lucia},
                                       {"billing", lucia},
                                       {"shipping", lucia}}));
    // The comparison is exact, so "lenguage" has to keep this spelling in the request.
    EXPECT_EQ(body["settings"], (json{{"lenguage", "es_PE"}, {"businessService", "ECOMMERCE"}}));
    EXPECT_FALSE(body["features"].contains("wallet"));
    // Parsed from text because a braced json list can become an object or an array depending on
    // its shape; here it must be an array holding one object.
    EXPECT_EQ(body["features"]["reserved"], json::parse(R"([{"name":"campo1","value":"pedido-457"}])"));
    EXPECT_EQ(body["features"]["planQuota"], (json{{"plan", "1"}, {"quota", "3"}}));
    EXPECT_EQ(body["payment"]["cardholderInformation"], (json{{"name", "Lucia"},
                                                              {"lastname", "Ramirez Soto"},
                                                              {"email", "lucia@example.pe"},
                                                              {"documentType", "DNI"},
                                                              {"documentNumber", "45678912"}}));
    EXPECT_FALSE(body["payment"].contains("token"));

    // The engine decrypts what it got: the number, the slash-less expiry, the code; never clear text.
    auto authorisations = engines().authorisations();
    ASSERT_FALSE(authorisations.empty());
    const auto& seen = authorisations.back();
    EXPECT_EQ(seen.cardNumber, "4111111111111111");
    EXPECT_EQ(seen.expiry, "0729");
    EXPECT_EQ(seen.securityCode, "123");
    EXPECT_EQ(seen.planQuota, (json{{"plan", "1"}, {"quota", "3"}}));
    EXPECT_NE(body["payment"]["cardNumber"], "4111111111111111");
    ASSERT_EQ(host_->results.size(), 1u);
    ASSERT_TRUE(host_->results[0]);
    EXPECT_TRUE(host_->results[0]->payment->accepted);
    // After an accepted payment the button stays disabled, so the same purchase cannot be paid
    // again from it.
    EXPECT_FALSE(tab->uibtnPay->isEnabled());
}

TEST_F(PaymentAuthorizeTest, EveryLeafIsTextAndAbsentValuesAreEmpty) {
    // Only the first name is set; the other fields keep their defaults and must come out as empty
    // text.
    ModelMerchantDataPerson firstOnly;
    firstOnly.firstName = "Ana";
    merchant_.data.customer = firstOnly;
    merchant_.data.billing.reset();
    merchant_.data.shipping.reset();
    merchant_.features.reserved.clear();
    // The lambda edits the engine's reply from which the order is made. The changes to merchant_
    // come first because it is passed in here.
    auto order = engineOrder(merchant_, [](json& reply) {
        reply["operation"]["operation"].erase("amount");
        reply["operation"]["operation"]["number"] = "";
        // Mixed case goes in and "MOTO" is expected in the request, so the value is upper-cased on
        // the way.
        reply["operation"]["settings"]["businessService"] = "MoTo";
        reply["viewSettings"].erase("signature");
    });
    auto tab = makeTab(order, false, false);
    tab->processPayment(form(), std::nullopt);
    ASSERT_TRUE(waitForResults(1));
    const json body = lastBody(kAuthorize);
    json anaPerson = person("Ana", "", "");
    // Blanks the fixed address values that person() filled in. The loop variable refers to the
    // element itself, so the assignment changes anaPerson.
    for (auto& [key, value] : anaPerson.items())
        if (key != "name") value = "";
    EXPECT_EQ(body["operation"]["customer"], anaPerson);
    // A person who is absent altogether becomes an empty object, unlike the customer above, who is
    // present and keeps all nine keys with empty text.
    EXPECT_EQ(body["operation"]["billing"], json::object());
    EXPECT_EQ(body["operation"]["shipping"], json::object());
    EXPECT_EQ(body["operation"]["number"], "");
    EXPECT_EQ(body["operation"]["amount"], "");
    EXPECT_EQ(body["settings"]["businessService"], "MOTO");
    // An empty reserved list is still sent, as an empty array, while wallet and planQuota are left
    // out because both are switched off for this tab.
    EXPECT_EQ(body["features"], (json{{"reserved", json::array()}}));
    EXPECT_TRUE(logged("signaturePay:  "));
    EXPECT_TRUE(logged("ChoosePlansCuotas.Fail: NotenablePlanQuota"));
}

TEST_F(PaymentAuthorizeTest, ThePaymentSignatureIsLoggedMasked) {
    auto tab = makeTab(false, false);
    const std::string signature = tab->modelOrder->signaturePay();
    // An empty string is found in every line, so without this check the loop below would fail for
    // the wrong reason.
    ASSERT_FALSE(signature.empty());
    tab->processPayment(form(), std::nullopt);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_TRUE(logged("signaturePay:  ****"));
    // Goes through the whole log, so the signature may not leak through another message either.
    for (const auto& line : log_->lines()) {
        EXPECT_EQ(line.find(signature), std::string::npos) << line;
    }
}

// The typed e-mail wins; when it is empty the customer's is used. A customer without one gives an
// empty email, and no customer at all leaves the key out. The surname stays "Ramirez Soto" even
// where the customer's is "Ramirez", since it comes from the form.
TEST_F(PaymentAuthorizeTest, CardholderFallsBackToTheHostCustomerOnly) {
    struct Case {
        const char* name;
        std::optional<ModelMerchantDataPerson> customer;
        std::string typedEmail;
        json expected;
    };
    ModelMerchantDataPerson noEmail("Lucia", "Ramirez", "", "", "", "", "", "", "");
    // Makes the e-mail absent rather than an empty string, which is the state this row is about.
    noEmail.email.reset();
    const std::vector<Case> cases = {
        {"typed values win",
         checkoutMerchant().data.customer,
         "typed@example.pe",
         {{"name", "Lucia"}, {"lastname", "Ramirez Soto"}, {"email", "typed@example.pe"}}},
        {"customer without e-mail",
         noEmail,
         "",
         {{"name", "Lucia"}, {"lastname", "Ramirez Soto"}, {"email", ""}}},
        {"no customer", std::nullopt, "", {{"name", "Lucia"}, {"lastname", "Ramirez Soto"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearRequests();
        // waitForResults counts what is in this list, so a result left from the previous row would
        // end the wait too early.
        host_->results.clear();
        // Starts each row from fresh merchant data, and before makeTab, so the tab is built with
        // the row's customer.
        merchant_ = checkoutMerchant();
        merchant_.data.customer = c.customer;
        auto tab = makeTab(false, false);
        auto data = form();
        data["cardHolderInformationEmail"] = c.typedEmail;
        // Empty document fields are left out of the request; none of the expected objects has
        // them.
        data["cardHolderInformationDocType"] = "";
        data["cardHolderInformationDocNuamber"] = "";
        tab->processPayment(data, std::nullopt);
        ASSERT_TRUE(waitForResults(1));
        EXPECT_EQ(lastBody(kAuthorize)["payment"]["cardholderInformation"], c.expected);
    }
}

// Turns a card held by the simulated engine into the form the carousel shows: 5555555555554444
// gives bin 555555 and lastPan 4444. The security token is a marker that differs from the
// engine's, so a test can tell when the carousel's own token was sent by mistake.
ModelCardResult savedCard(const enginesim::SavedCard& card) {
    ModelCardResult out;
    out.token = card.token;
    out.bin = card.number.substr(0, 6);
    out.lastPan = card.number.substr(card.number.size() - 4);
    out.confirmed = false;
    out.securityToken = "carousel-own-security-token";
    return out;
}

// The typed code triggers a device registration, and the security token it returns is the one used
// in the authorisation. Two requests therefore go out, in that order.
TEST_F(PaymentAuthorizeTest, AStoredCardWithItsCodeTypedRegistersTheDeviceFirst) {
    auto stored = engines().addSavedCard(kCheckoutUser, "5555555555554444");
    auto tab = makeTab(true, false);
    showCarouselPage(*tab, {savedCard(stored)}, 0);
    // The code is put both in the text field and in the form data, as it would be after typing.
    tab->txtCvv->setText("321");
    tab->processPayment(form("", "321"), std::nullopt);
    ASSERT_TRUE(waitForResults(1));

    auto requests = simulator().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].target.ends_with(kRegister));
    EXPECT_TRUE(requests[1].target.ends_with(kAuthorize));
    auto registrations = engines().deviceRegistrations();
    ASSERT_FALSE(registrations.empty());
    EXPECT_TRUE(registrations.back().signatureVerified());
    EXPECT_EQ(registrations.back().token, stored.token);
    EXPECT_EQ(registrations.back().securityCode, "321");
    EXPECT_EQ(registrations.back().device, kCheckoutVendor);

    const json body = requests[1].jsonBody();
    EXPECT_EQ(body["payment"]["token"], stored.token);
    // The engine's token, not the marker that savedCard put on the carousel card.
    EXPECT_EQ(body["payment"]["securityToken"], stored.securityToken);
    EXPECT_FALSE(body["payment"].contains("cardNumber"));
    EXPECT_EQ(body["payment"]["cardholderInformation"],
              (json{{"name", "Lucia"}, {"lastname", "Ramirez Soto"}}));
    // The confirmed flag is taken from the carousel card, where savedCard set it to false.
    EXPECT_EQ(body["features"]["wallet"], (json{{"deviceID", kCheckoutVendor}, {"confirmed", false}}));
    // The token is also kept in the local store, from which a later payment without a typed code
    // can take it.
    EXPECT_EQ(LocalStorageCardTokens::sharedInstance().first(stored.token)->securityToken,
              stored.securityToken);
    ASSERT_TRUE(host_->results[0]);
    EXPECT_TRUE(host_->results[0]->payment->accepted);
}

// Both matching entries are written under the same token, so the later value replaces the earlier
// one, and that value is also the one sent. The entry for another token is passed over.
TEST_F(PaymentAuthorizeTest, ARegistrationListingTheTokenTwiceStoresBothAndSendsTheLast) {
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    json reply = {{"success", true}, {"messageCode", "00"}, {"message", "OK"}};
    reply["cards"] = json::array(
        {{{"token", stored.token}, {"confirmed", true}, {"expired", false}, {"securityToken", "first-match"}},
         {{"token", "someone-else"}, {"confirmed", true}, {"expired", false}, {"securityToken", "other"}},
         {{"token", stored.token},
          {"confirmed", true},
          {"expired", false},
          {"securityToken", "second-match"}}});
    // Replaces the engine's answer with the hand-made one; this takes the whole path, unlike
    // kRegister.
    simulator().setFault("/wallet-engine-rest/token/registerDevice", Fault::reply(200, reply.dump()));
    auto tab = makeTab(true, false);
    showCarouselPage(*tab, {savedCard(stored)}, 0);
    tab->txtCvv->setText("123");
    tab->processPayment(form("", "123"), std::nullopt);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(lastBody(kAuthorize)["payment"]["securityToken"], "second-match");
    const auto table = LocalStorageCardTokens::sharedInstance().get();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at(stored.token), "second-match");
    EXPECT_FALSE(table->contains("someone-else"));
}

// Registration is a step that may fail without stopping the payment: the authorisation still goes
// out with the card's token and an empty security token, not with the one the carousel card
// carries.
TEST_F(PaymentAuthorizeTest, AFailedRegistrationStillPaysWithAnEmptySecurityToken) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const std::vector<Case> cases = {
        {"status 500", Fault::status(500)},
        {"success false", Fault::refused("W404", "Tarjeta no encontrada")},
        {"not JSON", Fault::notJson()},
        {"no answer", Fault::neverAnswer()},
    };
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearRequests();
        // Removes the previous row's fault, so each row runs with its own alone.
        simulator().clearFaults();
        simulator().setFault("/wallet-engine-rest/token/registerDevice", c.fault);
        // Shortens the wait for the registration's answer; the row that never gets one would
        // otherwise hold up the test for the usual deadline.
        ServiceVODODUV::setSynchronousDeadline(1);
        host_->results.clear();
        auto tab = makeTab(true, false);
        showCarouselPage(*tab, {savedCard(stored)}, 0);
        tab->txtCvv->setText("123");
        tab->processPayment(form("", "123"), std::nullopt);
        ASSERT_TRUE(waitForResults(1));
        const json body = lastBody(kAuthorize);
        EXPECT_EQ(body["payment"]["securityToken"], "");
        EXPECT_EQ(body["payment"]["token"], stored.token);
        ASSERT_EQ(host_->results.size(), 1u);
    }
}

// With no code typed there is nothing to register. The security token is looked up in the local
// store by card token, and if it is not there an empty one is sent rather than the carousel
// card's.
TEST_F(PaymentAuthorizeTest, AStoredCardWithoutTypedCodeUsesTheLocalStoreOrNothing) {
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    for (const bool inStore : {true, false}) {
        SCOPED_TRACE(inStore ? "in the store" : "not in the store");
        simulator().clearRequests();
        host_->results.clear();
        home_.reset();  // restores the previous home before the next one is made
        home_ = std::make_unique<TemporaryHome>();
        // Saved after the new home is in place, so the entry lands there. The second row gets
        // another new home and so starts without the entry of the first.
        if (inStore)
            LocalStorageCardTokens::sharedInstance().saveOnLocalStorage(stored.token, "from-the-store");
        auto tab = makeTab(true, false);
        showCarouselPage(*tab, {savedCard(stored)}, 0);
        tab->processPayment(form("", ""), std::nullopt);
        ASSERT_TRUE(waitForResults(1));
        EXPECT_TRUE(requestsTo(kRegister).empty());
        EXPECT_EQ(lastBody(kAuthorize)["payment"]["securityToken"], inStore ? "from-the-store" : "");
    }
}

// The key is needed both to sign and to encrypt the code. Without it the registration is still
// sent, with those two fields empty, and the authorisation follows.
TEST_F(PaymentAuthorizeTest, WithoutPublicKeyTheRegistrationGoesWithEmptySignatureAndCode) {
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    auto order = engineOrder(merchant_, [](json& reply) { reply["viewSettings"].erase("publicKey"); });
    auto tab = makeTab(order, true, false);
    showCarouselPage(*tab, {savedCard(stored)}, 0);
    tab->txtCvv->setText("123");
    tab->processPayment(form("", "123"), std::nullopt);
    ASSERT_TRUE(waitForResults(1));
    auto registrations = engines().deviceRegistrations();
    ASSERT_FALSE(registrations.empty());
    EXPECT_EQ(registrations.back().signature, "");
    EXPECT_EQ(registrations.back().securityCodeSent, "");
    EXPECT_EQ(requestsTo(kAuthorize).size(), 1u);
}

// A card saved a moment ago is passed as the second argument and pays by its own token and
// security token, without a registration. If its token is empty it is ignored and the form's card
// is sent as a new one.
TEST_F(PaymentAuthorizeTest, TheJustSavedCardPaysByItsTokenAndAnEmptyTokenTakesTheNewCardRoad) {
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    ModelCardResult justSaved = savedCard(stored);
    justSaved.securityToken = stored.securityToken;
    // Differs from the false that savedCard sets, so the check of the wallet below shows that the
    // flag comes from this card.
    justSaved.confirmed = true;
    auto tab = makeTab(true, false);
    // With no stored cards, page 0 is the new-card page.
    showCarouselPage(*tab, {}, 0);
    tab->processPayment(form(), justSaved);
    ASSERT_TRUE(waitForResults(1));
    json body = lastBody(kAuthorize);
    EXPECT_EQ(body["payment"]["token"], stored.token);
    EXPECT_EQ(body["payment"]["securityToken"], stored.securityToken);
    EXPECT_EQ(body["features"]["wallet"]["confirmed"], true);
    EXPECT_TRUE(requestsTo(kRegister).empty());

    justSaved.token = "";
    auto again = makeTab(true, false);
    showCarouselPage(*again, {}, 0);
    again->processPayment(form(), justSaved);
    // The list of results was not cleared, so the second payment brings it to two.
    ASSERT_TRUE(waitForResults(2));
    body = lastBody(kAuthorize);
    EXPECT_FALSE(body["payment"].contains("token"));
    EXPECT_FALSE(body["features"].contains("wallet"));
    EXPECT_EQ(engines().authorisations().back().cardNumber, "4111111111111111");
}

// With plans off, or with no plans to choose from, the payment goes out without planQuota. Once
// there are plans, a complete and valid choice is required, and anything else is refused before a
// request is made.
TEST_F(PaymentAuthorizeTest, ThePlanGate) {
    struct Case {
        const char* name;
        bool plansOn;
        std::function<void(CardsController&)> setUp;
        bool sent;
        std::optional<json> planQuota;
        const char* logLine;
    };
    // choosePlan loads the plans first, then the two row indexes are overwritten with the row's
    // values, where nullopt means nothing chosen. The inner lambda captures by value because it
    // runs after this call has returned.
    auto withPlans = [](std::optional<int> plan, std::optional<int> quota) {
        return [plan, quota](CardsController& tab) {
            choosePlan(tab);
            tab.dropDownPayTypeIndex = plan;
            tab.dropDownDueTypeIndex = quota;
        };
    };
    // Row 0 of the plan list is a placeholder, so it is refused, whereas row 0 of the quota list
    // is a real choice: rows 2 and 0 give plan 2 with quota 12. Indexes past the end, such as plan
    // 7 or quota 2, and negative ones are refused like a missing choice.
    const std::vector<Case> cases = {
        {"plans off", false, withPlans(1, 1), true, std::nullopt,
         "ChoosePlansCuotas.Fail: NotenablePlanQuota"},
        {"no reply", true, [](CardsController&) {}, true, std::nullopt,
         "ChoosePlansCuotas.Fail: NotmodelQuotaPlan"},
        {"empty list", true,
         [](CardsController& tab) {
             tab.modelQuotaPlan = ModelQuotaPlan{"00", "OK", std::vector<ModelQuotaPlanList>{}};
             tab.dropDownPayTypeIndex = 0;
         },
         true, std::nullopt, "ChoosePlansCuotas.Fail: NotmodelQuotaPlan"},
        {"valid choice", true, withPlans(2, 0), true, json{{"plan", "2"}, {"quota", "12"}},
         "ChoosePlansCuotas.Success"},
        {"plan only", true, withPlans(1, std::nullopt), false, std::nullopt,
         "ChoosePlansCuotas.Fail: NotSelectedIndex"},
        {"placeholder plan", true, withPlans(0, 0), false, std::nullopt,
         "ChoosePlansCuotas.Fail: NotSelectedIndex"},
        {"stale plan row", true, withPlans(7, 0), false, std::nullopt,
         "ChoosePlansCuotas.Fail: NotSelectedIndex"},
        {"stale quota row", true, withPlans(2, 2), false, std::nullopt,
         "ChoosePlansCuotas.Fail: NotSelectedIndex"},
        {"negative row", true, withPlans(-1, 0), false, std::nullopt,
         "ChoosePlansCuotas.Fail: NotSelectedIndex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearRequests();
        host_->results.clear();
        // Several rows expect the same log text, so a line left from an earlier row would make a
        // later one pass.
        log_->clear();
        auto tab = makeTab(false, c.plansOn);
        tab->removeFromParent();  // the tab's own view is the one in the window: the alert goes over it
        c.setUp(*tab);
        // processPayment is called directly here, so the state that normally precedes it is set by
        // hand: the flag and the loading overlay. The refused rows then check that both are
        // undone.
        tab->paymentInFlight = true;
        tab->createLoadingPayment("Autorizando Proceso ..");
        tab->showLoadingPayment();
        tab->processPayment(form(), std::nullopt);
        EXPECT_TRUE(logged(c.logLine));
        // Logged for the refused rows too, so this line does not mean that a request was sent.
        EXPECT_TRUE(logged("PROCESS PAYMENT BODY"));
        if (c.sent) {
            ASSERT_TRUE(waitForResults(1));
            ASSERT_EQ(requestsTo(kAuthorize).size(), 1u);
            const json features = lastBody(kAuthorize)["features"];
            EXPECT_EQ(features.contains("planQuota"), c.planQuota.has_value());
            if (c.planQuota) {
                EXPECT_EQ(features["planQuota"], *c.planQuota);
            }
            EXPECT_FALSE(tab->uibtnPay->isEnabled());
        } else {
            // Refused at once: the host hears of no payment, the overlay goes, the alert asks for the choice.
            ASSERT_EQ(host_->results.size(), 1u);
            EXPECT_FALSE(host_->results[0].has_value());
            EXPECT_FALSE(overlayUp());
            EXPECT_FALSE(tab->idicatorViewPayment->isAnimating());
            EXPECT_TRUE(tab->uibtnPay->isEnabled());
            EXPECT_FALSE(tab->paymentInFlight);
            EXPECT_TRUE(logged("sendToProcessPayment: Fail"));
            auto alert = presentedAlert();
            // Falls back to what the tab itself presents when the helper finds no alert.
            if (!alert)
                alert = std::dynamic_pointer_cast<ui::AlertController>(tab->presentedViewController());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "Completar Información");
            EXPECT_EQ(alert->message, "Debe seleccionar su plan o cuota");
            // Lets pending work finish first, so that a request sent late would be seen as well.
            drain();
            EXPECT_TRUE(simulator().requests().empty());
        }
    }
}

// Each row takes away something the payment needs: a page that stands for a card, the order, or
// the purchase description. The tab then reports failure to the host, shows the general error
// message and clears its in-flight flag.
TEST_F(PaymentAuthorizeTest, ACarouselBetweenPagesOrAnOrderlessTabRefusesWithoutRequest) {
    struct Case {
        const char* name;
        std::function<void(CardsController&)> setUp;
    };
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    // With one stored card, page 0 is that card and page 1 the new-card page, so 2 and -1 are the
    // nearest pages that stand for nothing.
    const std::vector<Case> cases = {
        {"page past the new-card page",
         [&](CardsController& tab) { showCarouselPage(tab, {savedCard(stored)}, 2); }},
        {"page before the first",
         [&](CardsController& tab) { showCarouselPage(tab, {savedCard(stored)}, -1); }},
        {"no order", [](CardsController& tab) { tab.modelOrder.reset(); }},
        {"no purchase description", [](CardsController& tab) { tab.modelMerchant.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearRequests();
        host_->results.clear();
        auto tab = makeTab(true, false);
        c.setUp(*tab);
        tab->paymentInFlight = true;
        tab->processPayment(form(), std::nullopt);
        // Checked without waiting, since this refusal also comes before the call returns.
        ASSERT_EQ(host_->results.size(), 1u);
        EXPECT_FALSE(host_->results[0].has_value());
        EXPECT_EQ(tab->viewMessageError->text(), "Ocurrio un error");
        EXPECT_FALSE(tab->paymentInFlight);
        drain();
        EXPECT_TRUE(simulator().requests().empty());
    }
}

// A key missing from the form is treated like an empty value: the e-mail falls back to the
// customer's and the document number is left out of the request.
TEST_F(PaymentAuthorizeTest, AMissingFormKeyReadsAsEmptyText) {
    auto tab = makeTab(false, false);
    auto data = form();
    data.erase("cardHolderInformationEmail");
    data.erase("cardHolderInformationDocNuamber");
    tab->processPayment(data, std::nullopt);
    ASSERT_TRUE(waitForResults(1));
    const json holder = lastBody(kAuthorize)["payment"]["cardholderInformation"];
    EXPECT_EQ(holder["email"], "lucia.ramirez@example.pe");
    EXPECT_FALSE(holder.contains("documentNumber"));
}

TEST(JsonString, CompactTextOrNone) {
    // An empty object is valid input and gives text, while the empty array at the end of the test
    // gives none.
    EXPECT_EQ(jsonString(json::object()), "{}");
    EXPECT_EQ(jsonString(json{{"a", {{"b", "c d"}}}}), R"({"a":{"b":"c d"}})");
    // The bytes 0xFF and 0xFE never occur in UTF-8, so the library cannot write this string as
    // JSON, and the caller gets no value instead of an exception.
    EXPECT_EQ(jsonString(json{{"name", "\xff\xfe"}}), std::nullopt);
    EXPECT_EQ(jsonString(json::array()), std::nullopt);
}

}  // namespace
}  // namespace tarvo::testing
