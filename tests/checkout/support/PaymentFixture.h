#pragma once

// The pay tests' fixture: a card tab from the checkout's scene under its checkout screen, on a phone-sized
// key window, its order made by the engine simulator, a recording host, and helpers to fill the form and
// wait for the engines (real loopback TLS).

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/Log.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::testing {

class PaymentFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    enginesim::EngineSimulator& simulator() { return sharedSimulator(); }
    enginesim::SimulatedEngines& engines() { return sharedSimulator().engines(); }

    // A card tab with `order` loaded as start-up leaves it (clients, flags from the order), then the
    // wallet and plan flags as given; the form fields are empty; no request has been made.
    std::shared_ptr<CardsController> makeTab(const ModelOrder& order, bool walletOn, bool plansOn);
    std::shared_ptr<CardsController> makeTab(bool walletOn = false, bool plansOn = false) {
        return makeTab(engineOrder(merchant_), walletOn, plansOn);
    }
    // The fields as a user would have typed them.
    static void fillForm(CardsController& tab, const std::string& number = "4111 1111 1111 1111",
                         const std::string& expiry = "12/30", const std::string& code = "123");
    // The simulator's default plans loaded, with plan "1" / instalments "3" chosen.
    static void choosePlan(CardsController& tab);
    // The carousel on `page` with these saved cards.
    static void showCarouselPage(CardsController& tab, std::vector<ModelCardResult> cards, int page);
    // The form dictionary of a typical new card (as the pay action builds it).
    static CardsController::FormDictionary form(const std::string& number = "4111111111111111",
                                                const std::string& code = "123");

    // Pumps until the host has heard `count` results (real time, bounded), then idles.
    bool waitForResults(std::size_t count, double seconds = 20);
    // Returns once everything sent so far has arrived and been answered (see settleTransfers).
    void drain();
    // Moves the manual clock past the result view's entrance.
    void settleAnimations() { ui_->advance(0.5); }
    // The payment overlay is on the key window.
    bool overlayUp() const;
    std::vector<enginesim::RecordedRequest> requestsTo(const std::string& suffix) const;
    nlohmann::json lastBody(const std::string& suffix) const;
    // Whether any captured log line contains `fragment`.
    bool logged(const std::string& fragment) const { return log_->contains(fragment); }

    ModelMerchant merchant_ = checkoutMerchant();
    std::unique_ptr<UiTestScope> ui_;
    std::unique_ptr<TemporaryHome> home_;
    std::shared_ptr<HostDelegate> host_;
    CardsTab fixture_;
    std::shared_ptr<CardsController> tab_;
    std::unique_ptr<foundation::LogCapture> log_;
};

}  // namespace tarvo::testing
