// The card tab's saved cards against the engine simulator: the wallet list into the carousel, the signed
// removal and the form that follows it, the saved-card steps and their plan look-up.

#include <gtest/gtest.h>

#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/ActivityIndicator.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tarvo/util/Sha512.h"
#include "tests/checkout/support/CardTabForm.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"

namespace tarvo {
namespace {

using enginesim::Fault;
using enginesim::SavedCard;
using testing::CheckoutHarness;
using testing::hasSpinner;

// Both paths are compared for equality with a request's whole target, so a query string or a
// trailing slash would make the counts miss it.
constexpr const char* kPlanPath = "/payment-engine-rest/payment/getPlanQuota";
constexpr const char* kRemovePath = "/wallet-engine-rest/token/remove";
// The device identifier as the engine must receive it. Case matters, because the same text also
// goes into the digest of a signed removal.
const std::string kUpperVendor = "6F1C2A4E-9B7D-4E21-8A3F-2C5D7E9F1B30";

// Each test adds cards for its own user, adjusts settings, then calls show() and inspects the tab.
// Settings changed after show() do not reach the engine, as show() is what passes them on.
class SavedCardsTest : public ::testing::Test {
  protected:
    void SetUp() override { restart(""); }
    // A fresh checkout (the old one goes first: it resets the shared device state) for a user of its own.
    void restart(const std::string& suffix) {
        // The simulator is reached through the harness, so held replies have to be let go while
        // the old harness still exists.
        if (harness) harness->simulator().stopHoldingReplies();
        harness.reset();
        harness = std::make_unique<CheckoutHarness>();
        // Cards are stored per user, so the test name plus the suffix keeps cases apart: suffix
        // "status" gives a different wallet from suffix "refused" within one test.
        user =
            std::string("wallet-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
        // Only the user code is replaced. Other settings survive a restart, so a table-driven test
        // must set each field it varies on every pass.
        settings.userCode = user;
        tab.reset();
    }
    void TearDown() override {
        if (harness) harness->simulator().stopHoldingReplies();
        harness.reset();
    }

    // The engine creates the card and the tweak edits a local copy, which counts only once
    // updateSavedCard writes it back. Call this before show(), which loads the list; the returned
    // copy carries the token that tests compare with.
    SavedCard addCard(const std::string& number, const std::function<void(SavedCard&)>& tweak = {}) {
        SavedCard card = harness->engines().addSavedCard(user, number);
        if (tweak) {
            tweak(card);
            harness->engines().updateSavedCard(card);
        }
        return card;
    }
    // Shows the checkout and waits for the card list and the first card's plans.
    bool show() {
        harness->engines().setOrderSettings(settings);
        if (!harness->showCheckout()) return false;
        tab = harness->cardsController();
        if (!tab) return false;
        // The list comes first because the plan look-up needs a card's BIN from it; checking the
        // spinners earlier could succeed before they were put up. A failed list also returns true,
        // since only the loading view's removal is awaited, and the failure test relies on that.
        return harness->pumpUntil([&] { return !tab->uiViewLoadingCardList->superview(); }) && plansSettled();
    }
    bool plansSettled() {
        return harness->pumpUntil(
            [&] { return !hasSpinner(tab->btnPayType) && !hasSpinner(tab->btnDueType); });
    }
    // The steps hold the card-number step with the number field (the steps view is tagged 0 itself, so
    // a look-up by tag alone would find it).
    bool newCardFormShown() {
        auto step = tab->getViewByTag(kStepCardNumber);
        // The field must exist and sit inside the step, so a leftover field from a form that was
        // replaced does not count.
        return step && tab->txtCardNumber && tab->txtCardNumber->isDescendant(*step);
    }
    std::shared_ptr<SliderWallet> wallet() { return tab->sliderWallet(); }
    std::shared_ptr<ui::Button> removeButton(int page) {
        return wallet()->getCardButton(tab->scrollViewCards(), page, kFaceRemoveButton);
    }
    std::vector<std::string> planBins() {
        std::vector<std::string> bins;
        for (const auto& request : harness->simulator().requests()) {
            // A request without a BIN is recorded as an empty string rather than dropped, so the
            // list shows each look-up in the order it was sent.
            if (request.target == kPlanPath) bins.push_back(request.jsonBody().value("bin", ""));
        }
        return bins;
    }
    std::size_t requestsTo(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : harness->simulator().requests()) {
            if (request.target == path) ++count;
        }
        return count;
    }
    // Swipes the carousel to `page` as the user would: the offset, then the tab's scroll handler.
    void showPage(int page) {
        auto cards = tab->scrollViewCards();
        // Pages lie side by side at the carousel's width: at a width of 300, page 1 starts at x =
        // 300. Running until idle lets the tab react to the new offset.
        cards->setContentOffset({page * cards->bounds().size.width, 0});
        harness->runUntilIdle();
    }
    // The plan block of the pay step, if any.
    std::shared_ptr<ui::View> planBlock() {
        auto pay = tab->scrollViewSteps()->viewWithTag(kStepPay);
        if (!pay) return nullptr;
        // Only direct children of the pay step are searched. A null result means the block is
        // absent; a hidden block is still returned, and the plan tests depend on that difference.
        for (const auto& subview : pay->subviews()) {
            if (subview->tag() == kPayRowPlanBlock) return subview;
        }
        return nullptr;
    }
    // Confirms the removal of `page` and waits until its reply has been handled.
    bool removeWithConfirmation(int page) {
        // Counted before confirming, so an earlier removal in the same test cannot satisfy the
        // wait.
        const std::size_t before = requestsTo(kRemovePath);
        wallet()->deleteViewCardConfirm(removeButton(page));
        if (!testing::triggerAlertAction("Aceptar")) return false;
        // Both conditions are needed: the count shows the request arrived, and the missing overlay
        // shows its reply was handled. True does not mean the card was removed, since a refusal
        // ends the same way.
        return harness->pumpUntil(
            [&] { return requestsTo(kRemovePath) > before && !tab->uiViewBackgroundPayment->superview(); });
    }

    std::unique_ptr<CheckoutHarness> harness;
    std::string user;
    enginesim::OrderSettings settings;
    std::shared_ptr<CardsController> tab;
};

// ---- List

TEST_F(SavedCardsTest, ThreeCardsGiveFourPagesAndTheFirstCardsSteps) {
    addCard("4111111111111111");
    addCard("5555555555554444");
    addCard("378282246310005");
    foundation::LogCapture log;
    ASSERT_TRUE(show());
    EXPECT_EQ(tab->cards.size(), 3u);
    ASSERT_EQ(wallet()->cards.size(), 3u);
    EXPECT_EQ(wallet()->cards[2].lastPan, "0005");
    // One page per saved card plus the new-card page: 3 + 1 = 4. Page tags count from the base, so
    // the new-card page is base + 3.
    EXPECT_EQ(tab->scrollViewCards()->subviews().size(), 4u);
    EXPECT_TRUE(tab->scrollViewCards()->viewWithTag(kSliderWalletPageTag + 3));
    EXPECT_FALSE(testing::presentedAlert());
    EXPECT_FALSE(tab->uiViewLoadingCardList->superview());
    // The first card needs its code (codeRequired): its step is shown and focused.
    EXPECT_EQ(tab->currentPageSteps, 0);
    EXPECT_EQ(tab->whatFieldSelected, tab->txtCvv);
    EXPECT_EQ(wallet()->uilabelCardNumber->text(), "***1111");
    // Its plans were asked with its BIN and fill the plan list.
    EXPECT_EQ(planBins(), (std::vector<std::string>{"411111"}));
    // The first entry is the prompt, so the plans themselves start at index 1.
    EXPECT_EQ(tab->dropDownPayType->dataSource(),
              (std::vector<std::string>{"Forma de Pago", "Sin intereses", "Con intereses"}));
    EXPECT_TRUE(tab->uibtnPay->isEnabled());
    // The "/user/data" request names the device in upper case.
    for (const auto& request : harness->simulator().requests()) {
        if (request.target.ends_with("/user/data")) {
            EXPECT_EQ(request.jsonBody()["device"], kUpperVendor);
        }
    }
    // No card token in clear in the log.
    for (const auto& card : wallet()->cards) {
        for (const auto& line : log.lines()) EXPECT_EQ(line.find(card.token), std::string::npos) << line;
    }
    EXPECT_TRUE(log.contains("====================== StorageCard ======================"));
}

TEST_F(SavedCardsTest, NoSavedCardsGiveTheNewCardPageAndForm) {
    ASSERT_TRUE(show());
    EXPECT_TRUE(tab->cards.empty());
    EXPECT_EQ(tab->scrollViewCards()->subviews().size(), 1u);
    EXPECT_TRUE(newCardFormShown());  // the card-number step
    EXPECT_EQ(wallet()->uilabelCardNumber->text(), "Número de tarjeta");
    EXPECT_FALSE(testing::presentedAlert());
    EXPECT_FALSE(tab->uiViewLoadingCardList->superview());
}

TEST_F(SavedCardsTest, AFailedListEndsInTheCardAlertWhoseOkLeavesTheCheckout) {
    struct Case {
        std::string name;
        Fault fault;
        std::string title;
        std::optional<std::string> message;  // none: any (the platform's text)
    };
    // The title is "Card: " plus a code: the engine's own code for a refusal, the HTTP status for
    // a bad status, and fixed codes for a body that can't be decoded and for a lost connection.
    for (const auto& c : std::vector<Case>{
             {"refused", Fault::refused("W77", "Usuario bloqueado"), "Card: W77", "Usuario bloqueado"},
             {"status", Fault::status(500), "Card: 500", ""},
             {"undecodable", Fault::notJson(), "Card: 666", std::nullopt},
             {"transport", Fault::resetConnection(), "Card: 1009", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        restart(c.name);
        // The user does own a card, so the empty carousel below comes from the failed list and not
        // from an empty wallet.
        addCard("4111111111111111");
        harness->simulator().setFault("/wallet-engine-rest/user/data", c.fault);
        ASSERT_TRUE(show());
        auto alert = testing::presentedAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        if (c.message) {
            EXPECT_EQ(alert->message, c.message);
        } else {
            EXPECT_FALSE(alert->message.value_or("").empty());
        }
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_TRUE(wallet()->cards.empty());
        EXPECT_TRUE(tab->scrollViewCards()->subviews().empty());  // no carousel
        EXPECT_FALSE(tab->uiViewLoadingCardList->superview());
        ASSERT_TRUE(testing::triggerAlertAction("OK"));
        harness->advance(1);
        // OK must leave the checkout altogether: the host's screen is back on top of the
        // navigation stack.
        EXPECT_EQ(harness->navigation()->topViewController(), harness->hostScreen());
    }
}

// ---- Removal

TEST_F(SavedCardsTest, RemovingTheFirstOfTwoSignsTheRequestAndBuildsTheNextCardsForm) {
    const SavedCard first = addCard("4111111111111111");
    addCard("5555555555554444", [](SavedCard& card) { card.codeRequired = false; });
    ASSERT_TRUE(show());
    ASSERT_TRUE(removeWithConfirmation(0));
    const auto removal = harness->engines().tokenRemovals().back();
    EXPECT_EQ(removal.messageCode, "00");
    EXPECT_EQ(removal.token, first.token);
    EXPECT_EQ(removal.device, kUpperVendor);
    // The digest covers the literal "9011", the token, the user and the device, joined in that
    // order without separators. Changing the order or the device's case gives another digest.
    EXPECT_EQ(removal.expectedDigest, sha512Hex("9011" + first.token + user + kUpperVendor));
    // The digest taken from the signature equals the expected one, so the tab signed exactly these
    // values.
    EXPECT_EQ(removal.signedDigest, removal.expectedDigest);
    // The card that moves up has its own plan look-up, which must finish before the form is
    // checked.
    ASSERT_TRUE(plansSettled());

    ASSERT_EQ(wallet()->cards.size(), 1u);
    EXPECT_EQ(tab->cards.size(), 2u);  // the tab's own list keeps every loaded card
    EXPECT_EQ(harness->engines().savedCards(user).size(), 1u);
    // The index stays at 0 while the card behind it changes: the second card has moved into the
    // first page.
    EXPECT_EQ(wallet()->currentPageCards, 0);
    EXPECT_EQ(wallet()->uilabelCardNumber->text(), "***4444");
    // The second card's code is not required and not stored: its code step is shown.
    EXPECT_EQ(tab->currentPageSteps, 0);
    // The last look-up used the first six digits of 5555555555554444, so the plans belong to the
    // card now in view.
    EXPECT_EQ(planBins().back(), "555555");
    EXPECT_FALSE(tab->uiViewBackgroundPayment->superview());
}

TEST_F(SavedCardsTest, RemovingTheLastOfSeveralOrTheOnlyCardBuildsTheNewCardForm) {
    addCard("4111111111111111");
    addCard("5555555555554444");
    ASSERT_TRUE(show());
    showPage(1);
    ASSERT_TRUE(plansSettled());
    ASSERT_TRUE(removeWithConfirmation(1));
    ASSERT_EQ(wallet()->cards.size(), 1u);
    // With one card left the pages are 0 for the card and 1 for the new card, so the unchanged
    // index 1 now points past the end of the cards.
    EXPECT_EQ(wallet()->currentPageCards, 1);  // now the new-card page
    EXPECT_TRUE(newCardFormShown());
    EXPECT_EQ(wallet()->uilabelCardNumber->text(), "Número de tarjeta");
    // viewCard must be the face on the page now in the carousel, not the one that went with the
    // removed card.
    EXPECT_EQ(wallet()->viewCard,
              tab->scrollViewCards()->viewWithTag(kSliderWalletPageTag + 1)->subviews().front());

    showPage(0);
    ASSERT_TRUE(plansSettled());
    ASSERT_TRUE(removeWithConfirmation(0));
    EXPECT_TRUE(wallet()->cards.empty());
    // Removing the only card leaves the new-card page alone, the same state as a wallet that was
    // empty from the start.
    EXPECT_EQ(tab->scrollViewCards()->subviews().size(), 1u);
    EXPECT_TRUE(newCardFormShown());
    EXPECT_EQ(wallet()->uilabelCardNumber->text(), "Número de tarjeta");
}

TEST_F(SavedCardsTest, AWalletFailureKeepsTheCardAndShowsNothing) {
    addCard("4111111111111111");
    ASSERT_TRUE(show());
    // The fault is set after show() and only on the removal path, so the list loads normally and
    // just the removal is refused.
    harness->simulator().setFault(kRemovePath, Fault::refused("W500", "Error"));
    foundation::LogCapture log;
    ASSERT_TRUE(removeWithConfirmation(0));
    // The carousel and the engine must agree that the card is still there; dropping it locally
    // before the reply would break this.
    EXPECT_EQ(wallet()->cards.size(), 1u);
    EXPECT_EQ(harness->engines().savedCards(user).size(), 1u);
    // The confirmation has closed and no error alert replaces it; the refusal can be followed in
    // the log lines checked below.
    EXPECT_FALSE(testing::presentedAlert());
    EXPECT_FALSE(tab->uiViewBackgroundPayment->superview());
    EXPECT_TRUE(log.contains("onSuccess:  false"));
    EXPECT_TRUE(log.contains("message:  W500"));
}

// A missing key and an unreadable key both send the request with an empty signature, which the
// engine refuses with W401, so the card stays. Only the unreadable key leaves an error line in the
// log.
TEST_F(SavedCardsTest, WithoutAUsableKeyTheRemovalGoesOutUnsigned) {
    struct Case {
        std::string name;
        bool omit;
        std::optional<std::string> pem;
        bool printed;
    };
    for (const auto& c :
         std::vector<Case>{{"no key", true, std::nullopt, false},
                           {"broken key", false, std::string(enginesim::kBrokenPublicKeyPem), true}}) {
        SCOPED_TRACE(c.name);
        restart(c.name);
        // Both key settings are assigned on every pass because restart() keeps them: otherwise the
        // second case would still omit the key.
        settings.omitPublicKey = c.omit;
        settings.publicKeyPem = c.pem;
        addCard("4111111111111111");
        ASSERT_TRUE(show());
        // Opened after show(), so only lines from the removal can match.
        foundation::LogCapture log;
        ASSERT_TRUE(removeWithConfirmation(0));
        const auto removal = harness->engines().tokenRemovals().back();
        EXPECT_EQ(removal.signature, "");
        EXPECT_EQ(removal.messageCode, "W401");
        EXPECT_EQ(wallet()->cards.size(), 1u);
        EXPECT_EQ(log.contains("eDeleteApiCard: "), c.printed);
    }
}

TEST_F(SavedCardsTest, ARemovalFromAPageWithoutSavedCardSendsNothing) {
    addCard("4111111111111111");
    ASSERT_TRUE(show());
    const std::size_t before = harness->simulator().requests().size();
    std::vector<bool> answers;
    // With one saved card, page 1 is the new-card page: it has a remove button but no card behind
    // it. The second call uses a button that is in no page at all.
    auto newCardClose = wallet()->getCardButton(tab->scrollViewCards(), 1, kFaceRemoveButton);
    tab->deleteApiCard(newCardClose, [&](bool removed) { answers.push_back(removed); });
    tab->deleteApiCard(ui::make<ui::Button>(), [&](bool removed) { answers.push_back(removed); });
    // Both answers are already there before the run loop is pumped, so the callback runs within
    // the call when there is no card to remove.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(tab->uiViewBackgroundPayment->superview());
    harness->runUntilIdle();
    // All requests are compared, not just removals, so a side request such as a plan look-up would
    // show up too.
    EXPECT_EQ(harness->simulator().requests().size(), before);
    EXPECT_EQ(tab->getSelf(), tab);
}

TEST_F(SavedCardsTest, WithoutVendorIdentifierTheDeviceIsEmptyEverywhere) {
    // Set after the harness exists, because replacing a harness resets the device state, and
    // before show(), which sends the device with the list request.
    ui::Device::current().setIdentifierForVendor(std::nullopt);
    const SavedCard card = addCard("4111111111111111");
    ASSERT_TRUE(show());
    for (const auto& request : harness->simulator().requests()) {
        if (request.target.ends_with("/user/data")) {
            EXPECT_EQ(request.jsonBody()["device"], "");
        }
    }
    ASSERT_TRUE(removeWithConfirmation(0));
    const auto removal = harness->engines().tokenRemovals().back();
    EXPECT_EQ(removal.device, "");
    // An empty device adds nothing to the digest, so the signed text simply ends with the user.
    EXPECT_EQ(removal.expectedDigest, sha512Hex("9011" + card.token + user));
    EXPECT_EQ(removal.signedDigest, removal.expectedDigest);
}

// ---- Card-capture hand-off

TEST_F(SavedCardsTest, EachCameraTapPresentsAFreshNumberOnlyCaptureScreen) {
    // The wallet is empty, so the page in view is the new-card page, whose face carries the camera
    // button.
    ASSERT_TRUE(show());
    auto camera = wallet()->uiBtnCardScan;
    ASSERT_EQ(camera->tag(), kFaceCameraButton);
    std::vector<std::shared_ptr<CardCapturePaymentViewController>> shown;
    for (int tap = 0; tap < 2; ++tap) {
        camera->sendActions(ui::ControlEvent::touchUpInside);
        harness->advance(1);
        // The cast gives null both when nothing is presented and when another kind of screen is,
        // so one assertion covers the two.
        auto capture =
            std::dynamic_pointer_cast<CardCapturePaymentViewController>(tab->presentedViewController());
        ASSERT_TRUE(capture) << tap;
        EXPECT_FALSE(capture->collectCVV());
        EXPECT_FALSE(capture->collectExpiry());
        EXPECT_FALSE(capture->collectCardholderName());
        EXPECT_TRUE(capture->disableManualEntryButtons());
        EXPECT_EQ(capture->modalPresentationStyle, ui::ModalPresentationStyle::currentContext);
        // Keeping the first screen alive makes the comparison below sound: a freed object's
        // address could be reused by the second one.
        shown.push_back(capture);
        tab->dismiss(false);
        harness->advance(1);
    }
    EXPECT_NE(shown[0], shown[1]);

    // Once the tab is gone the carousel reaches nobody.
    auto carousel = wallet();
    std::weak_ptr<CardsController> weakTab = tab;
    tab.reset();
    // The test drops both of its own routes to the tab, its pointer and the harness, and the weak
    // pointer then tells whether another owner remains. TearDown copes with the null harness.
    harness.reset();
    if (!weakTab.expired()) GTEST_SKIP() << "the tab outlives its checkout here";
    // The carousel is still alive and holds its delegate weakly, so a scan with no tab behind it
    // must do nothing instead of calling a dead object.
    carousel->scanCard(camera);
    EXPECT_FALSE(carousel->delegate.lock());
}

// ---- Saved-card steps

TEST_F(SavedCardsTest, TheCodeStepFollowsBusinessCodeRequiredAndTheLocalTokens) {
    struct Case {
        std::string business;
        std::optional<bool> codeRequired;
        bool stored;
        bool codeStep;
    };
    int row = 0;
    // The rows give one rule: "moto" never shows the code step; "ecommerce" shows it when the code
    // is required or no local token is stored. So not required but not stored still shows it,
    // while absent and stored skips it.
    for (const auto& c : std::vector<Case>{
             {"moto", true, false, false},
             {"moto", std::nullopt, false, false},
             {"ecommerce", true, true, true},
             {"ecommerce", false, true, false},
             {"ecommerce", std::nullopt, true, false},
             {"ecommerce", std::nullopt, false, true},
             {"ecommerce", false, false, true},
         }) {
        SCOPED_TRACE(c.business +
                     (c.codeRequired ? (*c.codeRequired ? " required" : " not required") : " absent") +
                     (c.stored ? " stored" : ""));
        // The rows have no names, so the running number keeps their users apart.
        restart(std::to_string(row++));
        settings.businessService = c.business;
        const SavedCard card = addCard("4111111111111111", [&](SavedCard& saved) {
            saved.codeRequired = c.codeRequired.value_or(false);
            // An absent value means the list leaves the field out altogether, which the tab must
            // tell apart from an explicit false or true.
            saved.listCodeRequired = c.codeRequired.has_value();
        });
        // Stored under the card's own token, and before show(), because the first step is chosen
        // while the form is built.
        if (c.stored) LocalStorageCardTokens::sharedInstance().saveOnLocalStorage(card.token, "sec-1");
        ASSERT_TRUE(show());
        auto steps = tab->scrollViewSteps();
        EXPECT_EQ(tab->currentPageSteps, c.codeStep ? 0 : 1);
        // The steps are scrolled by whole widths: 0 for the code step, one width when the form
        // starts at page 1.
        EXPECT_EQ(steps->contentOffset().x, tab->currentPageSteps * tab->widthscrollViewSteps);
        EXPECT_EQ(tab->whatFieldSelected, c.codeStep ? tab->txtCvv : nullptr);
        EXPECT_TRUE(tab->btnNavigationLeft->isHidden());
        // The right arrow appears only when the code step comes first, as there is then a step to
        // move on to. The left one is hidden in both cases, even at page 1, so a skipped code step
        // can't be reached backwards.
        EXPECT_EQ(tab->btnNavigationRight->isHidden(), !c.codeStep);
        EXPECT_EQ(tab->txtCvv->text(), "");
    }
}

// ---- Plans

TEST_F(SavedCardsTest, PlansOffRemoveThePlanBlockAndAskNothing) {
    settings.enablePlanQuota = false;
    addCard("4111111111111111");
    ASSERT_TRUE(show());
    EXPECT_EQ(requestsTo(kPlanPath), 0u);
    // With plans switched off the block is gone from the pay step, not merely hidden as it is for
    // an empty plan list.
    EXPECT_FALSE(planBlock());
}

TEST_F(SavedCardsTest, EveryKindOfPlanReply) {
    struct Case {
        std::string name;
        std::function<void(enginesim::SimulatedEngines&, const std::string&)> reply;
        std::vector<std::string> plans;
        std::optional<std::string> error;  // the form's error text, shown
        bool blockHidden;
    };
    const nlohmann::json two = enginesim::SimulatedEngines::defaultPlans();
    // An accepted reply with an empty or absent list hides the block without an error. A refusal
    // shows the engine's own text, while a bad body or status shows a fixed one; in those cases
    // the list is empty but the block stays visible.
    for (const auto& c : std::vector<Case>{
             {"plans",
              [&](auto&e, auto&bin) { e.setPlanReply(bin, "00", "OK", two); },
              {"Forma de Pago", "Sin intereses", "Con intereses"},
              std::nullopt,
              false},
             {"none listed",
              [](auto&e, auto&bin) { e.setPlanReply(bin, "00", "OK", nlohmann::json::array()); },
              {},
              std::nullopt,
              true},
             {"no list", [](auto&e, auto&bin) { e.setPlanReply(bin, "00", "OK"); }, {}, std::nullopt, true},
             {"refused",
              [](auto&e, auto&bin) { e.setPlanReply(bin, "05", "BIN sin planes"); },
              {},
              "BIN sin planes",
              false},
             {"undecodable",
              [](auto&e, auto&bin) { e.setPlanReplyBody(bin, "[1,2]"); },
              {},
              "Ocurrio un error",
              false},
             {"status",
              [](auto&e, auto&bin) { e.setPlanReplyBody(bin, "{}", 502); },
              {},
              "Ocurrio un error",
              false},
         }) {
        SCOPED_TRACE(c.name);
        restart(c.name);
        // The reply is registered under the first six digits of 4000000000000002, and before
        // show(), because the look-up starts as soon as the list has loaded.
        c.reply(harness->engines(), "400000");
        addCard("4000000000000002");
        ASSERT_TRUE(show());
        EXPECT_EQ(tab->dropDownPayType->dataSource(), c.plans);
        EXPECT_EQ(tab->viewMessageError->isHidden(), !c.error.has_value());
        if (c.error) {
            EXPECT_EQ(tab->viewMessageError->text(), *c.error);
        }
        auto block = planBlock();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->isHidden(), c.blockHidden);
        EXPECT_TRUE(tab->uibtnPay->isEnabled());  // the defaults are back on every path
        EXPECT_EQ(tab->btnDueType->title(ui::ControlState::normal), "Cuotas");
    }
}

TEST_F(SavedCardsTest, ChoosingAPlanFillsItsInstalments) {
    nlohmann::json planes = enginesim::SimulatedEngines::defaultPlans();
    // A new plan name adds a fourth list entry at index 3, after the prompt and the two default
    // plans, and its only instalment has an empty name.
    planes.push_back({{"idGroup", 1},
                      {"idAcquirer", 10},
                      {"idPlan", "9"},
                      {"idQuota", ""},
                      {"namePlan", "Vacío"},
                      {"nameQuota", ""}});
    harness->engines().setPlanReply("411111", "00", "OK", planes);
    addCard("4111111111111111");
    ASSERT_TRUE(show());
    auto& choose = tab->dropDownPayType->selectionAction;
    ASSERT_TRUE(choose);
    // Index 2 is the second plan because the prompt takes index 0. Choosing it fills the
    // instalment list and puts the first one, "12 cuotas", on the button.
    choose(2, "Con intereses");
    EXPECT_EQ(tab->btnPayType->title(ui::ControlState::normal), "Con intereses");
    EXPECT_EQ(tab->dropDownPayTypeIndex, 2);
    EXPECT_EQ(tab->dropDownDueType->dataSource(), (std::vector<std::string>{"12 cuotas", "24 cuotas"}));
    EXPECT_EQ(tab->btnDueType->title(ui::ControlState::normal), "12 cuotas");
    choose(0, "Forma de Pago");
    EXPECT_EQ(tab->btnDueType->title(ui::ControlState::normal), "Cuotas");
    // Going back to the prompt resets only the button's title; the instalments of the plan chosen
    // before stay in the list.
    EXPECT_EQ(tab->dropDownDueType->dataSource(), (std::vector<std::string>{"12 cuotas", "24 cuotas"}));
    // A plan whose one entry has no instalment name still lists that entry.
    choose(3, "Vacío");
    EXPECT_EQ(tab->dropDownDueType->dataSource(), (std::vector<std::string>{""}));
}

TEST_F(SavedCardsTest, AStaleReplyAfterASwipeOnlyStopsItsOwnSpinners) {
    harness->engines().setPlanReply("411111", "00", "OK", enginesim::SimulatedEngines::defaultPlans());
    // The two BINs get different plans, so the list's content reveals whose reply filled it.
    nlohmann::json other = nlohmann::json::array({{{"idGroup", 1},
                                                   {"idAcquirer", 1},
                                                   {"idPlan", "5"},
                                                   {"idQuota", "2"},
                                                   {"namePlan", "Plan B"},
                                                   {"nameQuota", "2 cuotas"}}});
    harness->engines().setPlanReply("555555", "00", "OK", other);
    addCard("4111111111111111", [](SavedCard& card) { card.codeRequired = false; });
    addCard("5555555555554444", [](SavedCard& card) { card.codeRequired = false; });
    harness->simulator().holdReplies(kPlanPath);
    // show() can't be used here: it waits for the plan spinners to stop, and the held replies keep
    // them turning.
    harness->engines().setOrderSettings(settings);
    ASSERT_TRUE(harness->showCheckout());
    tab = harness->cardsController();
    ASSERT_TRUE(harness->pumpUntil([&] { return !tab->uiViewLoadingCardList->superview(); }));
    // Waiting for the first request before swiping fixes the order: reply 0 belongs to the first
    // card and reply 1 to the second.
    ASSERT_TRUE(harness->simulator().waitForHeldReplies(1, 10));
    showPage(1);  // the second card asks for its own plans
    ASSERT_TRUE(harness->simulator().waitForHeldReplies(2, 10));
    EXPECT_TRUE(hasSpinner(tab->btnPayType));

    ASSERT_TRUE(harness->simulator().releaseHeldReply(1));  // the second card's reply first
    ASSERT_TRUE(plansSettled());
    EXPECT_EQ(tab->dropDownPayType->dataSource(), (std::vector<std::string>{"Forma de Pago", "Plan B"}));
    foundation::LogCapture log;
    ASSERT_TRUE(harness->simulator().releaseHeldReply(0));  // then the first card's, late
    // The log line is the signal that the late reply has been handled; checking the list without
    // waiting for it could pass too early.
    ASSERT_TRUE(harness->pumpUntil([&] { return log.contains("StorageCard.Plans.Late"); }));
    EXPECT_EQ(tab->dropDownPayType->dataSource(), (std::vector<std::string>{"Forma de Pago", "Plan B"}));
    // The late reply must not replace the model either: the second card's answer has one entry,
    // while the default list names two plans.
    EXPECT_EQ(tab->modelQuotaPlan->planes->size(), 1u);
}

TEST_F(SavedCardsTest, ACardWithoutBinTakesTheFailedLookUp) {
    addCard("4111111111111111", [](SavedCard& card) { card.listBin = false; });
    ASSERT_TRUE(show());
    // Without a BIN no request is sent, yet the form ends as after a failed look-up: spinners
    // stopped, pay enabled and the fixed error text shown.
    EXPECT_EQ(requestsTo(kPlanPath), 0u);
    EXPECT_FALSE(hasSpinner(tab->btnPayType));
    EXPECT_TRUE(tab->uibtnPay->isEnabled());
    EXPECT_FALSE(tab->viewMessageError->isHidden());
    EXPECT_EQ(tab->viewMessageError->text(), "Ocurrio un error");
    // Its face: the brand of no digits, "***" and the last digits.
    EXPECT_EQ(wallet()->viewCard->backgroundColor(), colorFromHexString("#04CFFF"));
}

}  // namespace
}  // namespace tarvo
