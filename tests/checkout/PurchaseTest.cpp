// One whole purchase through the checkout screen, driven exactly as the demo drives it.

#include <gtest/gtest.h>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/TestEnvironment.h"
#include "tools/demo/PurchaseDriver.h"

namespace tarvo::testing {
namespace {

// The toolkit's Application and Device, the main run loop and the simulator are shared by the
// whole process, so SetUp and TearDown bracket each test to keep one purchase's state out of the
// next.
class PurchaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Application::shared().reset();
        // The simulator goes back to default order settings with no faults and no recorded
        // requests before the driver is pointed at it, so runPurchase starts from a known state.
        auto& simulator = sharedSimulator();
        simulator.engines().setOrderSettings(enginesim::OrderSettings{});
        simulator.clearFaults();
        simulator.clearRequests();
        demo::useSimulator(simulator);
    }
    void TearDown() override {
        ui::Application::shared().reset();
        ui::Device::current().reset();
        foundation::RunLoop::main().reset();
        foundation::RunLoop::main().setClock(nullptr);
    }
    TemporaryHome home_;
};

TEST_F(PurchaseTest, AWholePurchaseThroughTheScreenIsApprovedAndTheCardKept) {
    foundation::LogCapture log;
    demo::PurchaseOptions options;
    options.walletUser = "demo-user-approved";
    std::vector<std::string> steps;
    options.say = [&](const std::string& line) { steps.push_back(line); };
    const auto outcome = demo::runPurchase(options);
    EXPECT_TRUE(outcome.completed) << outcome.failedStep;
    EXPECT_EQ(outcome.hostResults, 1);
    // Both levels are asserted because the line after them dereferences both; an EXPECT would
    // carry on into an empty value.
    ASSERT_TRUE(outcome.payment);
    ASSERT_TRUE(outcome.payment->payment);
    EXPECT_TRUE(outcome.payment->payment->accepted);

    auto& engines = sharedSimulator().engines();
    const auto saved = engines.savedCards(options.walletUser);
    ASSERT_FALSE(saved.empty());
    const auto authorisation = engines.authorisations().back();
    // The token that was charged must be the one the wallet kept, which ties the payment to the
    // saved card.
    EXPECT_EQ(authorisation.token, saved.back().token);
    EXPECT_TRUE(authorisation.planQuota.is_object());
    // The capture was opened before the purchase, so these lines cover the whole run, and neither
    // the full card number nor the kept card's security token may appear in one.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(options.cardNumber), std::string::npos) << line;
        EXPECT_EQ(line.find(saved.back().securityToken), std::string::npos) << line;
    }
}

// A long-lived host runs purchase after purchase: each one lets go of its window, controllers and views
// when it ends, so the toolkit has nothing of it left to lay out.
TEST_F(PurchaseTest, NothingOfAPurchaseOutlivesIt) {
    for (const bool remember : {true, false}) {
        SCOPED_TRACE(remember);
        demo::PurchaseOptions options;
        options.remember = remember;
        // Each pass has its own wallet user, so the card kept by the first pass is not listed in
        // the second.
        options.walletUser = remember ? "demo-user-kept" : "demo-user-not-kept";
        const auto outcome = demo::runPurchase(options);
        ASSERT_TRUE(outcome.completed) << outcome.failedStep;
        // The lower bounds stop the expiry loops below from passing on empty lists.
        EXPECT_GT(outcome.views.size(), 100u);
        EXPECT_GT(outcome.controllers.size(), 2u);
        for (const auto& view : outcome.views) EXPECT_TRUE(view.expired());
        for (const auto& controller : outcome.controllers) EXPECT_TRUE(controller.expired());
        EXPECT_TRUE(ui::Application::shared().windows().empty());
        EXPECT_FALSE(ui::Application::shared().keyWindow());
    }
}

TEST_F(PurchaseTest, ADeclinedCardEndsOnTheResultViewToo) {
    demo::PurchaseOptions options;
    options.cardNumber = std::string(enginesim::TestCards::declined);
    options.remember = false;
    options.walletUser = "demo-user-declined";
    const auto outcome = demo::runPurchase(options);
    // Completed means the driver got to the end of its steps, not that the bank approved: here it
    // is true while accepted is false.
    EXPECT_TRUE(outcome.completed) << outcome.failedStep;
    ASSERT_TRUE(outcome.payment);
    ASSERT_TRUE(outcome.payment->payment);
    EXPECT_FALSE(outcome.payment->payment->accepted);
}

}  // namespace
}  // namespace tarvo::testing
