// What follows the authorisation: the host's result, the overlay, the result view, and the local
// card-token store.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/foundation/UserDefaults.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/util/LocalStorageCardTokens.h"
#include "tests/checkout/support/PaymentFixture.h"
#include "tests/support/ui/RenderToPng.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;
using nlohmann::json;

// Sends card payments through a card tab against a simulated engine, or calls the tab's view and
// store steps directly, then checks what the host, the key window, the log and the token store
// hold. The engine's answer is handled on the main run loop, so a test must wait for the host's
// result, or for the tagged sheet, before it looks. Host results and log lines outlive a single
// tab, so the loops that read them clear them for each case. Frames and pictures are compared
// after the animations have settled.
class PaymentResultTest : public PaymentFixture {};

TEST_F(PaymentResultTest, TheHandlerTellsTheHostFirstThenShowsTheResult) {
    struct Case {
        const char* name;
        std::string number;
        // Without a fault the simulated engine answers by the card number alone.
        std::optional<Fault> fault;
        // Whether the host receives a payment object. A refused authorisation still hands one
        // over; the HTTP and transport failures hand over an empty optional.
        bool record;
        bool icon;  // success icon
        // Compared as a prefix of a label's text, so "1009: " matches whatever follows it.
        std::string message;
        std::vector<std::string> logLines;
    };
    const std::vector<Case> cases = {
        {"accepted",
         "4111111111111111",
         std::nullopt,
         true,
         true,
         "00: Autorización procesada \n\n\n 00: Aprobada",
         {"ProcessPayment.Success: "}},
        {"not accepted",
         "4000000000000002",
         std::nullopt,
         true,
         false,
         "00: Autorización procesada \n\n\n 05: Denegada",
         {}},
        {"no payment member",
         "4111111111111111",
         Fault::reply(200, R"({"success":true,"messageCode":"00","message":"Procesada"})"),
         true,
         false,
         "00: Procesada",
         {}},
        {"refused",
         "4000000000000119",
         std::nullopt,
         true,
         false,
         "E96: Error en el procesamiento de la autorización",
         {"ProcessPaymentSuccess:  false", "ProcessPaymentStatusCode:  E96", "ProcessPaymentModel:  {"}},
        {"HTTP error",
         "4111111111111111",
         Fault::status(503),
         false,
         false,
         "503: ",
         {"ProcessPaymentSuccess:  false", "ProcessPaymentStatusCode:  503", "ProcessPaymentModel:  "}},
        {"transport error",
         "4111111111111111",
         Fault::resetConnection(),
         false,
         false,
         "1009: ",
         {"ProcessPaymentSuccess:  false", "ProcessPaymentStatusCode:  1009"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault would otherwise outlive its row: the canned reply of "no payment member" would
        // also answer "refused", which sets none.
        simulator().clearFaults();
        if (c.fault) simulator().setFault("/payment-engine-rest/payment/authorize", *c.fault);
        host_->results.clear();
        log_->clear();
        auto tab = makeTab(false, false);
        auto seenOverlay = std::make_shared<std::vector<bool>>();
        // processPayment is called directly, so the in-flight flag, overlay and running indicator
        // are set up by hand; the checks that they go away need them there first.
        tab->paymentInFlight = true;
        tab->createLoadingPayment("Autorizando Proceso ..");
        tab->showLoadingPayment();
        tab->idicatorViewPayment->startAnimating();
        tab->processPayment(form(c.number), std::nullopt);
        // Still up straight after the call, because the answer is handled in a later turn of the
        // run loop.
        EXPECT_TRUE(overlayUp());
        ASSERT_TRUE(waitForResults(1));
        ASSERT_EQ(host_->results.size(), 1u);
        EXPECT_EQ(host_->results[0].has_value(), c.record);
        EXPECT_FALSE(overlayUp());
        EXPECT_FALSE(tab->idicatorViewPayment->isAnimating());
        // The button is disabled in the failed rows as well, so no result here reopens this tab
        // for another payment.
        EXPECT_FALSE(tab->uibtnPay->isEnabled());
        ASSERT_TRUE(tab->uiViewThanks);
        EXPECT_EQ(tab->uiViewThanks->tag(), kResultSheetTag);
        EXPECT_EQ(tab->uiViewThanks->window(), ui::Application::shared().keyWindow());
        // The message is the sheet's label; the transport text after "1009: " is the platform's own.
        bool found = false;
        // A std::function rather than a plain lambda, because the search has to call itself for
        // each child view. A label without text counts as empty.
        std::function<void(const ui::View&)> search = [&](const ui::View& view) {
            if (auto label = dynamic_cast<const ui::Label*>(&view)) {
                if (label->text().value_or("").starts_with(c.message)) found = true;
            }
            for (const auto& child : view.subviews()) search(*child);
        };
        search(*tab->uiViewThanks);
        EXPECT_TRUE(found) << c.message;
        for (const auto& line : c.logLines) EXPECT_TRUE(logged(line)) << line;
        // The success line is expected exactly when the row has the success icon, so "not
        // accepted" must not log it although its authorisation was processed with code 00.
        EXPECT_EQ(logged("ProcessPayment.Success: "), c.icon);
    }
}

TEST_F(PaymentResultTest, TheHostHearsBeforeTheOverlayGoes) {
    struct Watcher : HostDelegate {
        using HostDelegate::HostDelegate;
        std::function<bool()> overlay;
        std::vector<bool> overlayAtResult;
        void onPaymentResult(const std::optional<ModelPayment>& payment) override {
            // Sampled inside the callback, because once waitForResults returns the overlay is gone
            // and the order can no longer be seen.
            overlayAtResult.push_back(overlay());
            HostDelegate::onPaymentResult(payment);
        }
    };
    auto watcher = std::make_shared<Watcher>(merchant_);
    watcher->overlay = [this] { return overlayUp(); };
    // Replaced before makeTab, so that the new tab reports to the watcher.
    host_ = watcher;
    auto tab = makeTab(false, false);
    tab->createLoadingPayment("Autorizando Proceso ..");
    tab->showLoadingPayment();
    tab->processPayment(form(), std::nullopt);
    ASSERT_TRUE(waitForResults(1));
    // Comparing the whole vector also proves that the host was called exactly once.
    EXPECT_EQ(watcher->overlayAtResult, std::vector<bool>{true});
}

TEST_F(PaymentResultTest, WithoutHostEverythingElseHappens) {
    auto tab = makeTab(false, false);
    tab->setTarvoProtocol(std::weak_ptr<TarvoProtocol>());
    tab->processPayment(form(), std::nullopt);
    // No host means no result to wait for, so the sheet's tag marks the end. The condition
    // dereferences uiViewThanks at each poll, so the view must already exist.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil(
        [&] { return tab->uiViewThanks->tag() == kResultSheetTag; }, 20));
    EXPECT_TRUE(logged("ProcessPayment.Success: "));
}

TEST_F(PaymentResultTest, TheResultViewSlidesUnderTheHeader) {
    for (const Phone phone : {Phone::regular, Phone::tall}) {
        SCOPED_TRACE(phone == Phone::tall ? "notched" : "regular");
        usePhone(phone);
        auto tab = makeTab(false, false);
        auto history = ui::make<ui::Button>();
        // Enabled first, so that finding it disabled at the end shows a change.
        history->setEnabled(true);
        fixture_.pay->setTabBarHistory(history);
        tab->createViewThanks(true, "00: Aprobada");
        tab->showMessageSaveCard();
        settleAnimations();
        const ui::Rect screen = ui::Screen::main().bounds();
        // The sheet starts below the header, at 80 on the tall phone and 64 on the regular one,
        // and keeps the full screen height instead of giving up that offset.
        const double top = phone == Phone::tall ? 80 : 64;
        EXPECT_EQ(tab->uiViewThanks->frame(), (ui::Rect{0, top, screen.size.width, screen.size.height}));
        EXPECT_EQ(tab->uiViewThanks->tag(), kResultSheetTag);
        EXPECT_EQ(tab->uiViewThanks->backgroundColor(), ui::Color::whiteColor());
        EXPECT_FALSE(history->isEnabled());
    }
}

TEST_F(PaymentResultTest, TheResultViewComesInWithoutCheckoutScreenOrHistoryButton) {
    auto tab = makeTab(false, false);
    tab->createViewThanks(false, "05: Denegada");
    tab->showMessageSaveCard();  // the history button was never loaded
    settleAnimations();
    EXPECT_EQ(tab->uiViewThanks->frame().origin.y, 64);

    // The second round runs with the tab detached from its parent and expects the same tag and the
    // same 64.
    tab->removeFromParent();
    tab->createViewThanks(false, "05: Denegada");
    tab->showMessageSaveCard();
    settleAnimations();
    EXPECT_EQ(tab->uiViewThanks->tag(), kResultSheetTag);
    EXPECT_EQ(tab->uiViewThanks->frame().origin.y, 64);
}

TEST_F(PaymentResultTest, TheTokenStoreWrite) {
    auto tab = makeTab(false, false);
    auto& store = LocalStorageCardTokens::sharedInstance();
    ModelCardResult card;
    card.token = "tok-new";
    card.securityToken = "sec-1";
    tab->saveOnLocalStorage(card);
    EXPECT_EQ(store.get(), (LocalStorageCardTokens::Table{{"tok-new", "sec-1"}}));

    ModelCardResult other;
    other.token = "tok-other";
    other.securityToken = "sec-o";
    tab->saveOnLocalStorage(other);
    // Same token with a new security token: the entry is replaced, not added, and the other card's
    // entry stays.
    card.securityToken = "sec-2";
    tab->saveOnLocalStorage(card);
    EXPECT_EQ(store.get(), (LocalStorageCardTokens::Table{{"tok-new", "sec-2"}, {"tok-other", "sec-o"}}));

    // A card without a security token is logged as a failure and leaves no entry.
    ModelCardResult noSecurityToken;
    noSecurityToken.token = "tok-bare";
    log_->clear();
    tab->saveOnLocalStorage(noSecurityToken);
    EXPECT_TRUE(logged("saveOnLocalStorage.Fail"));
    EXPECT_FALSE(store.get()->contains("tok-bare"));

    // A number where a security token's text belongs makes the stored table unusable. The next
    // save starts from an empty table, so tok-new is gone and only tok-other remains.
    foundation::UserDefaults::standard().set(json{{"tok-new", 5}}, store.sessionKey);
    tab->saveOnLocalStorage(other);
    EXPECT_EQ(store.get(), (LocalStorageCardTokens::Table{{"tok-other", "sec-o"}}));
}

// The result view as the user sees it, over the checkout.
TEST_F(PaymentResultTest, ResultViewPictures) {
    struct Case {
        const char* file;
        std::string number;
    };
    for (const Case& c : {Case{"payment-result-approved.png", "4111111111111111"},
                          Case{"payment-result-declined.png", "4000000000000002"}}) {
        SCOPED_TRACE(c.file);
        // Without this, waitForResults(1) would be satisfied by the previous card's result.
        host_->results.clear();
        auto tab = makeTab(false, false);
        tab->processPayment(form(c.number), std::nullopt);
        ASSERT_TRUE(waitForResults(1));
        // The sheet slides in, so a picture taken earlier would catch it on its way.
        settleAnimations();
        auto window = ui::Application::shared().keyWindow();
        ASSERT_TRUE(window);
        auto image = renderView(*window);
        ASSERT_TRUE(image);
        EXPECT_TRUE(
            matchesReferenceImage(*image, std::string(TARVO_CHECKOUT_REFERENCE_DIR) + "/" + c.file, 8, 40));
    }
}

}  // namespace
}  // namespace tarvo::testing
