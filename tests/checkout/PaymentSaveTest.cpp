// The pay action: the form it reads, whether the card is stored in the wallet first, the token request as
// the wallet engine sees it, and the guards around one payment attempt.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tests/checkout/support/PaymentFixture.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;
using nlohmann::json;

// Fills a card tab, runs its pay action and checks which requests reached the simulated wallet and
// payment engines, what the host was told and what the device's token store keeps. The action
// reads the form, creates a wallet token first when the card is to be remembered, and then
// authorises with that token, or with the typed card if no token came back. Replies are handled on
// the main run loop, so tests wait for a host result or drain the loop before they count requests.
// Engine records, faults and host results outlive a tab, so tests clear them or compare with a
// count taken beforehand.
const std::string kAuthorize = "/payment/authorize";
const std::string kCreate = "/token/create";

class PaymentSaveTest : public PaymentFixture {
  protected:
    // The wallet on, a wallet user in the order, the new-card page shown, remember ticked.
    std::shared_ptr<CardsController> rememberingTab(bool plansOn = false) {
        auto tab = makeTab(true, plansOn);
        // With no saved cards the new-card page is page 0; each saved card would take a page
        // before it.
        showCarouselPage(*tab, {}, 0);
        tab->rememberCard = true;
        fillForm(*tab);
        return tab;
    }
    // The order of the requests that reached the engines, by path suffix.
    std::vector<std::string> requestOrder() {
        std::vector<std::string> out;
        for (const auto& request : simulator().requests()) {
            // Keeps the last two path segments. In "/wallet-engine-rest/token/create" the last
            // slash is at 25; searching back from 24 finds the one at 19, which gives
            // "/token/create", the form kCreate has.
            const auto path = request.target.substr(request.target.rfind('/', request.target.rfind('/') - 1));
            out.push_back(path);
        }
        return out;
    }
};

TEST_F(PaymentSaveTest, TheFormDictionaryFromTheFields) {
    auto tab = makeTab(true, false);
    // Blanks at both ends go from both versions of the number; the inner spaces go from cardNumber
    // only and stay in cardNumberFormat.
    tab->txtCardNumber->setText(" \t4111 1111 1111 1111 ");
    tab->txtMonthYear->setText("07/29 ");
    tab->txtCvv->setText(" 123");
    // Holder fields are passed on as typed: the two blanks here and the one before the e-mail
    // address are expected back, unlike those around the number, expiry and code.
    tab->txtName->setText("  ");
    tab->txtLastname->setText("");
    tab->txtEmail->setText(" ana@example.pe");
    tab->txtDocumentNumber->setText("X123");
    tab->modelDocumentType.index = 1;
    const auto form = tab->formDictionary();
    const CardsController::FormDictionary expected = {{"cardNumber", "4111111111111111"},
                                                      {"cardNumberFormat", "4111 1111 1111 1111"},
                                                      {"cardExpiration", "07/29"},
                                                      {"cardSecurityCode", "123"},
                                                      {"cardHolderInformationName", "  "},
                                                      {"cardHolderInformationLastname", ""},
                                                      {"cardHolderInformationEmail", " ana@example.pe"},
                                                      {"cardHolderInformationDocType", "FOREIGNCARD"},
                                                      {"cardHolderInformationDocNuamber", "X123"},
                                                      {"deviceId", kCheckoutVendor},
                                                      {"userId", kCheckoutUser}};
    EXPECT_EQ(form, expected);

    // An index without a document type gives empty text instead of failing.
    tab->modelDocumentType.index = 4;
    EXPECT_EQ(tab->formDictionary()["cardHolderInformationDocType"], "");
    // Without a vendor identifier the device is empty text.
    ui::Device::current().setIdentifierForVendor(std::nullopt);
    EXPECT_EQ(tab->formDictionary()["deviceId"], "");
}

TEST_F(PaymentSaveTest, EveryUnicodeBlankAroundTheCardFieldsIsTrimmed) {
    // What a paste can bring along: the no-break spaces, the other Unicode spaces, line breaks.
    const std::vector<std::string> blanks = {"\u00A0", "\u2007", "\u202F", "\u3000", "\u1680", "\u2003",
                                             "\n",     "\r\n",   "\u2028", "\u0085", "\t",     " "};
    // One tab serves all the blanks, since formDictionary reads the fields anew at each call.
    auto tab = makeTab(false, false);
    for (const auto& blank : blanks) {
        // PrintToString escapes characters that cannot be seen, so a failure shows which blank it
        // was.
        SCOPED_TRACE(::testing::PrintToString(blank));
        tab->txtCardNumber->setText(blank + "4111 1111 1111 1111" + blank);
        tab->txtMonthYear->setText(blank + "07/29" + blank);
        tab->txtCvv->setText(blank + "123" + blank);
        const auto form = tab->formDictionary();
        EXPECT_EQ(form.at("cardNumber"), "4111111111111111");
        EXPECT_EQ(form.at("cardNumberFormat"), "4111 1111 1111 1111");
        EXPECT_EQ(form.at("cardExpiration"), "07/29");
        EXPECT_EQ(form.at("cardSecurityCode"), "123");
    }
    // A zero-width space is no white space: it stays, and the step checks see it.
    tab->txtCvv->setText("123\u200B");
    EXPECT_EQ(tab->formDictionary().at("cardSecurityCode"), "123\u200B");
}

TEST_F(PaymentSaveTest, APastedNoBreakSpaceNeverReachesTheCiphertext) {
    auto tab = makeTab(false, false);
    fillForm(*tab, "4111 1111 1111 1111\u00A0", "07/29\u00A0", "123\u00A0");
    tab->save(tab->uibtnPay);
    ASSERT_TRUE(waitForResults(1));
    // The card values as the payment engine read them from the request, so a blank that survived
    // trimming would show up here.
    const auto seen = engines().authorisations().back();
    EXPECT_EQ(seen.cardNumber, "4111111111111111");
    // The expiry travels without its slash: "07/29" becomes "0729".
    EXPECT_EQ(seen.expiry, "0729");
    EXPECT_EQ(seen.securityCode, "123");
}

TEST_F(PaymentSaveTest, TheHolderDataHasOnlyTheKeysTheFormHas) {
    auto tab = makeTab(true, false);
    tab->txtName->setText("Ana");
    tab->txtEmail->setText("ana@example.pe");
    // Index 3 yields no document type, and the document number is then left out with it. The empty
    // last name is left out too.
    tab->modelDocumentType.index = 3;
    EXPECT_EQ(tab->holderDictionary(),
              (std::map<std::string, std::string>{{"name", "Ana"}, {"email", "ana@example.pe"}}));
    // With a type chosen, the document number is present even when it is empty.
    tab->modelDocumentType.index = 0;
    tab->txtLastname->setText("Quispe");
    EXPECT_EQ(tab->holderDictionary(), (std::map<std::string, std::string>{{"name", "Ana"},
                                                                           {"lastName", "Quispe"},
                                                                           {"email", "ana@example.pe"},
                                                                           {"documentType", "DNI"},
                                                                           {"documentNumber", ""}}));
}

// Storing needs the wallet switched on, a wallet user in the order, the remember tick and the
// new-card page. The first row has all four and each other row takes one away.
TEST_F(PaymentSaveTest, WhetherTheCardIsStoredFirst) {
    struct Case {
        const char* name;
        bool walletOn;
        bool userCode;
        bool remember;
        bool newCardPage;
        bool tokenised;
    };
    const std::vector<Case> cases = {
        {"all four", true, true, true, true, true},
        {"wallet off", false, true, true, true, false},
        {"no wallet user", true, false, true, true, false},
        {"remember not ticked", true, true, false, true, false},
        {"a saved card shown", true, true, true, false, false},
    };
    // A card the wallet engine knows, so that the row showing a saved card can pay by a real
    // token.
    auto stored = engines().addSavedCard(kCheckoutUser, "5555555555554444");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearRequests();
        host_->results.clear();
        // The callback edits the order's reply before the tab gets it; an empty userCode stands
        // for an order without a wallet user.
        auto order = engineOrder(merchant_, [&](json& reply) {
            if (!c.userCode) reply["operation"]["features"]["wallet"]["userCode"] = "";
        });
        auto tab = makeTab(order, c.walletOn, false);
        ModelCardResult card;
        card.token = stored.token;
        // The list holds one card, so page 0 shows that card and page 1 is the new-card page.
        showCarouselPage(*tab, {card}, c.newCardPage ? 1 : 0);
        tab->rememberCard = c.remember;
        fillForm(*tab);
        tab->save(tab->uibtnPay);
        ASSERT_TRUE(waitForResults(1));
        // Counting is sound at this point because the host's result comes after both requests. A
        // payment is authorised once whether or not a token was made.
        EXPECT_EQ(requestsTo(kCreate).size(), c.tokenised ? 1u : 0u);
        ASSERT_EQ(requestsTo(kAuthorize).size(), 1u);
        if (c.tokenised) {
            // This order is the list of request paths and hides the engine order above. Both paths
            // are known to be in it from the counts, so comparing the two positions is meaningful.
            auto order = requestOrder();
            EXPECT_LT(std::find(order.begin(), order.end(), kCreate),
                      std::find(order.begin(), order.end(), kAuthorize));
        }
    }
}

TEST_F(PaymentSaveTest, TheTokenRequestAsTheWalletEngineSeesItAndPayingByTheNewToken) {
    // Token creations add up in the engine, so the test checks for one more than before instead of
    // a fixed number.
    const auto before = engines().tokenCreations().size();
    auto tab = rememberingTab();
    // Replaces the 12/30 that fillForm types, so the 0729 expected below can only come from this
    // field.
    tab->txtMonthYear->setText("07/29");
    tab->save(tab->uibtnPay);
    ASSERT_TRUE(waitForResults(1));

    auto creations = engines().tokenCreations();
    ASSERT_EQ(creations.size(), before + 1);
    const auto& created = creations.back();
    EXPECT_EQ(created.merchant, "9011");
    EXPECT_EQ(created.user, kCheckoutUser);
    EXPECT_EQ(created.device, kCheckoutVendor);
    EXPECT_EQ(created.cardNumber, "4111111111111111");
    EXPECT_EQ(created.expirationDate, "0729");
    EXPECT_EQ(created.securityCode, "123");
    EXPECT_TRUE(created.signatureVerified());
    EXPECT_EQ(created.cardHolderInformation, (json{{"name", "Lucia"},
                                                   {"lastName", "Ramirez Soto"},
                                                   {"email", "lucia@example.pe"},
                                                   {"documentType", "DNI"},
                                                   {"documentNumber", "45678912"}}));
    // The comparison above works on parsed JSON and cannot see its layout, so the raw text is
    // checked separately for being on one line.
    EXPECT_EQ(created.cardHolderInformationText.find('\n'), std::string::npos);

    // The new card is kept on the device and pays by its token.
    auto saved = engines().savedCards(kCheckoutUser);
    // back() on an empty vector is undefined, so the test has to stop here if nothing was saved.
    ASSERT_FALSE(saved.empty());
    const auto& card = saved.back();
    // The token is the key that ties the engine's saved card to the device's entry; the security
    // token must be the same in both.
    EXPECT_EQ(LocalStorageCardTokens::sharedInstance().first(card.token)->securityToken, card.securityToken);
    const json body = lastBody(kAuthorize);
    EXPECT_EQ(body["payment"]["token"], card.token);
    EXPECT_EQ(body["payment"]["securityToken"], card.securityToken);
    // A payment by token must not carry the typed number as well.
    EXPECT_FALSE(body["payment"].contains("cardNumber"));
    ASSERT_TRUE(host_->results[0]);
    EXPECT_TRUE(host_->results[0]->payment->accepted);
}

// A host's card tab that overrides the pay road's steps, recording each call before the library's own.
class OverridingTab : public CardsController {
  public:
    // Recorded before the library's step runs, so the call is noted whatever that step does. An
    // empty saveCard means that the typed card pays, and it is noted under a fixed text instead of
    // a token.
    void processPayment(FormDictionary dataWallet, std::optional<ModelCardResult> saveCard) override {
        payments.push_back(saveCard ? saveCard->token : std::string("<typed card>"));
        CardsController::processPayment(std::move(dataWallet), std::move(saveCard));
    }
    void saveCardToken(FormDictionary dataWallet, const std::map<std::string, std::string>& holder) override {
        storedHolders.push_back(holder);
        // After storing, the library's step has to reach processPayment through the virtual call;
        // otherwise the override above would record nothing for a remembered card.
        CardsController::saveCardToken(std::move(dataWallet), holder);
    }
    std::vector<std::string> payments;  // the token paid with, for each call
    std::vector<std::map<std::string, std::string>> storedHolders;
};

// Follows both overrides through one payment: saveCardToken runs only for a remembered card, and
// processPayment runs once in each row, with the new token or, when storing was refused or not
// asked for, without one.
TEST_F(PaymentSaveTest, AnOverriddenProcessPaymentIsCalledAfterTheCardIsStored) {
    struct Case {
        const char* name;
        // Empty means that the wallet engine stores the card normally.
        std::optional<Fault> tokenFault;
        bool remember;
        bool paysByNewToken;
    };
    const std::vector<Case> cases = {
        {"stored first", std::nullopt, true, true},
        {"storing refused", Fault::refused("W15", "Tarjeta inválida"), true, false},
        {"not stored", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearFaults();
        simulator().clearRequests();
        if (c.tokenFault) simulator().setFault("/wallet-engine-rest/token/create", *c.tokenFault);
        host_->results.clear();
        // Reset first, because a plain assignment would build the new home before destroying the
        // old one, and the old one's clean-up would then put back the earlier home over the new.
        home_.reset();
        home_ = std::make_unique<TemporaryHome>();
        // The engine keeps the cards stored by earlier rows, so the success row compares against
        // this count.
        const auto savedBefore = engines().savedCards(kCheckoutUser).size();

        // The other tests get their tab from makeTab; a tab of the host's own class is wired by
        // hand, with order, merchant, switches and host all set before the pay action.
        auto tab = ui::make<OverridingTab>();
        fixture_ = makeCardsTab(engineOrder(merchant_), merchant_, true, tab);
        tab_ = tab;
        tab->modelOrder = engineOrder(merchant_);
        tab->modelMerchant = merchant_;
        tab->settingsGlobalsParams();
        tab->enabledWallet = true;
        tab->enablePlanQuota = false;
        tab->setTarvoProtocol(host_);
        showCarouselPage(*tab, {}, 0);
        tab->rememberCard = c.remember;
        fillForm(*tab);

        tab->save(tab->uibtnPay);
        ASSERT_TRUE(waitForResults(1));
        EXPECT_EQ(requestsTo(kCreate).size(), c.remember ? 1u : 0u);
        EXPECT_EQ(tab->storedHolders.size(), c.remember ? 1u : 0u);
        ASSERT_EQ(requestsTo(kAuthorize).size(), 1u);
        const json body = lastBody(kAuthorize);
        if (c.paysByNewToken) {
            const auto saved = engines().savedCards(kCheckoutUser);
            ASSERT_EQ(saved.size(), savedBefore + 1);
            // One entry proves that the override was called once, and its value that it received
            // the card just stored.
            EXPECT_EQ(tab->payments, std::vector<std::string>{saved.back().token});
            EXPECT_EQ(body["payment"]["token"], saved.back().token);
            EXPECT_EQ(body["payment"]["securityToken"], saved.back().securityToken);
        } else {
            // A refused storing still reaches the override, only without a saved card.
            EXPECT_EQ(tab->payments, std::vector<std::string>{"<typed card>"});
            EXPECT_FALSE(body["payment"].contains("token"));
            const auto seen = engines().authorisations().back();
            EXPECT_EQ(seen.cardNumber, "4111111111111111");
            // fillForm's default expiry 12/30, sent without the slash.
            EXPECT_EQ(seen.expiry, "1230");
            EXPECT_EQ(seen.securityCode, "123");
        }
        ASSERT_TRUE(host_->results[0]);
        EXPECT_TRUE(host_->results[0]->payment->accepted);
    }
}

TEST_F(PaymentSaveTest, AReplyWithSeveralCardsStoresAndPaysWithTheLast) {
    // Both cards are added beforehand so that the tokens in the canned reply belong to cards the
    // wallet engine has.
    auto a = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    auto b = engines().addSavedCard(kCheckoutUser, "5555555555554444");
    json reply = {{"success", true}, {"messageCode", "00"}, {"message", "OK"}};
    reply["cards"] = json::array({a.toJson(), b.toJson()});
    // setFault can also give a successful answer: this reply takes the place of the engine's own
    // and lists a before b.
    simulator().setFault("/wallet-engine-rest/token/create", Fault::reply(200, reply.dump()));
    auto tab = rememberingTab();
    tab->save(tab->uibtnPay);
    ASSERT_TRUE(waitForResults(1));
    EXPECT_EQ(lastBody(kAuthorize)["payment"]["token"], b.token);
    const auto table = LocalStorageCardTokens::sharedInstance().get();
    ASSERT_TRUE(table);
    // Only the last card, b, is kept on the device; a leaves no entry although the reply named it.
    EXPECT_EQ(*table, (LocalStorageCardTokens::Table{{b.token, b.securityToken}}));
}

TEST_F(PaymentSaveTest, WithoutAStoredCardThePaymentGoesOnWithTheTypedCard) {
    struct Case {
        const char* name;
        Fault fault;
    };
    // The last two rows are successful replies without a card to pay with, so the success flag
    // alone must not lead to a token payment.
    const std::vector<Case> cases = {
        {"refused", Fault::refused("W15", "Tarjeta inválida")},
        {"status 500", Fault::status(500)},
        {"success without cards", Fault::reply(200, R"({"success":true,"messageCode":"00","message":"OK"})")},
        {"success with no card",
         Fault::reply(200, R"({"success":true,"messageCode":"00","message":"OK","cards":[]})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simulator().clearRequests();
        simulator().setFault("/wallet-engine-rest/token/create", c.fault);
        host_->results.clear();
        home_.reset();  // restores the previous home before the next one is made
        home_ = std::make_unique<TemporaryHome>();
        auto tab = rememberingTab();
        tab->save(tab->uibtnPay);
        ASSERT_TRUE(waitForResults(1));
        ASSERT_EQ(requestsTo(kAuthorize).size(), 1u);
        const json body = lastBody(kAuthorize);
        EXPECT_FALSE(body["payment"].contains("token"));
        EXPECT_EQ(engines().authorisations().back().cardNumber, "4111111111111111");
        // No table at all, not an empty one: a failed storing writes nothing. This relies on the
        // fresh home, since an earlier table would still be found.
        EXPECT_FALSE(LocalStorageCardTokens::sharedInstance().get().has_value());
        EXPECT_FALSE(overlayUp());
        settleAnimations();
        EXPECT_EQ(tab->uiViewThanks->tag(), kResultSheetTag);
    }
}

TEST_F(PaymentSaveTest, OneAttemptAtATime) {
    // Two taps in a row, and one more while the token request is out: one token, one charge, one result.
    auto tab = rememberingTab();
    tab->save(tab->uibtnPay);
    // This tap comes before the run loop has turned, so the first attempt must already be marked
    // as under way when save returns.
    tab->save(tab->uibtnPay);
    // Stops as soon as the token request is out, so the next tap falls between the two requests of
    // the attempt.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !requestsTo(kCreate).empty(); }, 10));
    tab->save(tab->uibtnPay);
    ASSERT_TRUE(waitForResults(1));
    // A tap after the result must not start a second payment either.
    tab->save(tab->uibtnPay);
    // Gives a request started by mistake the chance to be sent before the counts are taken.
    drain();
    EXPECT_EQ(requestsTo(kCreate).size(), 1u);
    EXPECT_EQ(requestsTo(kAuthorize).size(), 1u);
    EXPECT_EQ(host_->results.size(), 1u);
}

TEST_F(PaymentSaveTest, ARefusedAttemptMayBeRetriedAndStoresNothing) {
    // The plan gate would refuse: nothing is stored, nothing is sent, and the user may choose and pay.
    const auto before = engines().tokenCreations().size();
    auto tab = rememberingTab(/*plansOn=*/true);
    tab->removeFromParent();
    choosePlan(*tab);
    // choosePlan makes a complete choice; taking the due type away leaves a plan that is chosen
    // but incomplete.
    tab->dropDownDueTypeIndex.reset();
    tab->save(tab->uibtnPay);
    // Checked without waiting, because the refusal reaches the host during save itself. It arrives
    // as an empty result.
    ASSERT_EQ(host_->results.size(), 1u);
    EXPECT_FALSE(host_->results[0].has_value());
    drain();
    EXPECT_TRUE(simulator().requests().empty());
    EXPECT_EQ(engines().tokenCreations().size(), before);
    // The flag must be released and the button left enabled, or the retry below would be stopped
    // by the guard against double payments.
    EXPECT_FALSE(tab->paymentInFlight);
    EXPECT_TRUE(tab->uibtnPay->isEnabled());

    // An alert, if one was presented, is closed as the user would do it before the second attempt.
    if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(tab->presentedViewController())) {
        alert->triggerAction("OK");
        foundation::RunLoop::main().runUntilIdle();
    }
    tab->dropDownDueTypeIndex = 1;
    tab->save(tab->uibtnPay);
    // Waits for two because the refused attempt already counts as one.
    ASSERT_TRUE(waitForResults(2));
    // Exactly one token over both attempts shows that the refused one stored nothing.
    EXPECT_EQ(engines().tokenCreations().size(), before + 1);
    EXPECT_EQ(lastBody(kAuthorize)["features"]["planQuota"], (json{{"plan", "1"}, {"quota", "3"}}));
}

TEST_F(PaymentSaveTest, ANoAnswerRegistrationEndsAtItsDeadlineAndThePaymentGoesOn) {
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    simulator().setFault("/wallet-engine-rest/token/registerDevice", Fault::neverAnswer());
    // The registration never gets an answer, so the attempt lasts until this deadline; a short one
    // keeps the test quick.
    ServiceVODODUV::setSynchronousDeadline(1);
    auto tab = makeTab(true, false);
    ModelCardResult card;
    // Only the token is given and the device has no security token for it, so the tab has to ask
    // the wallet engine to register the device.
    card.token = stored.token;
    showCarouselPage(*tab, {card}, 0);
    tab->txtCvv->setText("123");
    tab->save(tab->uibtnPay);
    ASSERT_TRUE(waitForResults(1));
    // Without a registration the payment is still sent, with the security token as empty text.
    EXPECT_EQ(lastBody(kAuthorize)["payment"]["securityToken"], "");
    EXPECT_TRUE(logged("serviceDeviceData.e2: "));
    settleAnimations();
    EXPECT_EQ(tab->uiViewThanks->tag(), kResultSheetTag);
}

TEST_F(PaymentSaveTest, AKeyProblemIsReportedOncePerEncryptionStep) {
    // The order's key is read once per attempt; each step that needs it still reports a failure as its own.
    struct Case {
        const char* name;
        // Changes the order's reply before the tab is made, to spoil the key or remove it.
        std::function<void(json&)> key;
        bool savedCardShown;
        std::map<std::string, std::size_t> lines;  // label -> number of lines
    };
    auto unusable = [](json& reply) { reply["viewSettings"]["publicKey"] = "not a key"; };
    auto none = [](json& reply) { reply["viewSettings"].erase("publicKey"); };
    // A key that cannot be used is logged by each step that tries it, while a missing key logs
    // none of these lines.
    const std::vector<Case> cases = {
        {"stored first, unusable key", unusable, false, {{"e: ", 2}, {"eProcessWithWallet: ", 1}}},
        {"stored first, no key", none, false, {{"e: ", 0}, {"eProcessWithWallet: ", 0}}},
        {"saved card, unusable key",
         unusable,
         true,
         {{"====> StoreCard.Api.Error: ", 1}, {"eDeleteApiCard: ", 1}}},
        {"saved card, no key", none, true, {{"====> StoreCard.Api.Error: ", 0}, {"eDeleteApiCard: ", 0}}},
    };
    auto stored = engines().addSavedCard(kCheckoutUser, "4111111111111111");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_->results.clear();
        // Cleared before the tab is made, so the counts cover this row's log only.
        log_->clear();
        auto tab = makeTab(engineOrder(merchant_, c.key), true, false);
        ModelCardResult card;
        card.token = stored.token;
        showCarouselPage(
            *tab, c.savedCardShown ? std::vector<ModelCardResult>{card} : std::vector<ModelCardResult>{}, 0);
        // Ticked in all rows; it makes no difference where a saved card is shown, since only the
        // new-card page leads to storing.
        tab->rememberCard = true;
        fillForm(*tab);
        tab->save(tab->uibtnPay);
        // A key problem does not swallow the result: the host is told in each row.
        ASSERT_TRUE(waitForResults(1));
        for (const auto& [label, count] : c.lines) {
            const auto lines = log_->lines();
            // Labels are matched at the start of the line, so "eProcessWithWallet: " is not
            // counted under "e: ", as its second character is already different. The added blank
            // is the second one after the colon.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.starts_with(label + " "); }),
                      count)
                << label;
        }
    }
}

TEST_F(PaymentSaveTest, WithoutOrderThePayActionRefusesInOrder) {
    auto tab = makeTab(false, false);
    fillForm(*tab);
    // Taken away after the tab is built, so only the pay action meets the missing order.
    tab->modelOrder.reset();
    tab->save(tab->uibtnPay);
    // No waiting: the refusal is complete when save returns, with the host told, the message shown
    // and the in-flight flag released.
    ASSERT_EQ(host_->results.size(), 1u);
    EXPECT_EQ(tab->viewMessageError->text(), "Ocurrio un error");
    EXPECT_FALSE(overlayUp());
    EXPECT_FALSE(tab->paymentInFlight);
    // Lets pending work run first, so the empty request list also covers anything that was queued.
    drain();
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(PaymentSaveTest, NoLineOfAWholePaymentHoldsCardSecrets) {
    // Remembering the card puts both the token request and the authorisation into the log of one
    // payment.
    auto tab = rememberingTab();
    tab->txtCvv->setText("987");
    tab->txtMonthYear->setText("11/31");
    tab->save(tab->uibtnPay);
    ASSERT_TRUE(waitForResults(1));
    auto saved = engines().savedCards(kCheckoutUser);
    ASSERT_FALSE(saved.empty());
    const auto& card = saved.back();
    const auto lines = log_->lines();
    // With no lines the loop below would pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("4111111111111111"), std::string::npos);
        EXPECT_EQ(line.find("4111 1111 1111 1111"), std::string::npos);
        EXPECT_EQ(line.find(card.token), std::string::npos);
        EXPECT_EQ(line.find(card.securityToken), std::string::npos);
        // The labelled lines and JSON members that carry the code or the expiry show them masked.
        static const std::regex labelled(
            R"((cardSecurityCode|cardExpiration|cardExpirationF|txtCvv\.text):  (.*)$)");
        std::smatch match;
        if (std::regex_search(line, match, labelled)) {
            EXPECT_TRUE(match[2] == "****" || match[2] == "") << match[1];
        }
        const auto brace = line.find('{');
        if (brace != std::string::npos) {
            // Takes everything from the first brace to the end of the line as JSON. With
            // exceptions switched off, text that is not JSON comes back as a discarded value and
            // is skipped below.
            auto parsed = json::parse(line.substr(brace), nullptr, false);
            // Calls itself for members and array elements, so a secret is found at any depth; this
            // needs a std::function.
            std::function<void(const json&)> check = [&](const json& value) {
                if (value.is_object()) {
                    for (auto it = value.begin(); it != value.end(); ++it) {
                        const bool secret = it.key() == "securityCode" || it.key() == "cardNumber" ||
                                            it.key() == "securityToken" || it.key() == "token";
                        if (secret && it->is_string()) {
                            // Passes when empty or when it begins with four asterisks, so a mask
                            // that still shows some trailing characters is accepted. Numbers and
                            // nulls are not looked at.
                            EXPECT_TRUE(*it == "****" || *it == "" ||
                                        it->get<std::string>().starts_with("****"))
                                << it.key();
                        }
                        check(*it);
                    }
                } else if (value.is_array()) {
                    for (const auto& element : value) check(element);
                }
            };
            if (!parsed.is_discarded()) check(parsed);
        }
    }
    // The checks above would also hold if the number were never logged. This one requires the
    // masked form: the first six digits, six asterisks and the last four, 16 characters in all.
    EXPECT_TRUE(log_->contains("cardNumber:  411111******1111"));
}

}  // namespace
}  // namespace tarvo::testing
