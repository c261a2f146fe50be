#include <gtest/gtest.h>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/checkout/SecondController.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Application.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"

namespace tarvo {
namespace {

using testing::CheckoutHarness;

TEST(CheckoutContainer, OneOrderRequestWithMerchantAndSignatureHeaders) {
    CheckoutHarness harness;
    ASSERT_TRUE(harness.showCheckout());
    const auto requests = harness.simulator().requests();
    int orders = 0;
    for (const auto& request : requests) {
        if (request.target.ends_with("/payment/operation")) {
            ++orders;
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.header("merchant"), "9011");
            EXPECT_EQ(request.header("signature"), harness.delegate()->merchant.getSignature());
        }
    }
    EXPECT_EQ(orders, 1);
    EXPECT_EQ(harness.delegate()->merchantRequests, 1);
    auto pay = harness.payController();
    ASSERT_TRUE(pay->modelOrder().has_value());
    EXPECT_TRUE(pay->tabBarHistory()->isEnabled());
    auto tab = harness.cardsController();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->modelOrder.has_value());
    ASSERT_EQ(pay->viewControllers().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<SecondController>(pay->viewControllers()[1]), nullptr);
}

}  // namespace
}  // namespace tarvo
