// The plan and instalment the user chose on the pay step are the ones the payment engine receives, on a
// saved card and on a new card: choosing another plan asks for its instalment again.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/platform/ui/ActivityIndicator.h"
#include "tests/checkout/support/CardTabForm.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"

namespace tarvo {
namespace {

using nlohmann::json;
using testing::CheckoutHarness;
using testing::hasSpinner;

class InstalmentChoiceTest : public ::testing::Test {
  protected:
    // The checkout shown for a wallet user of this test, with `savedCard` in the wallet when not empty.
    bool show(const std::string& savedCard) {
        enginesim::OrderSettings settings;
        settings.userCode =
            std::string("plans-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        settings.paymentDynamicFields = false;
        if (!savedCard.empty()) harness.engines().addSavedCard(*settings.userCode, savedCard);
        harness.engines().setOrderSettings(settings);
        if (!harness.showCheckout()) return false;
        tab = harness.cardsController();
        return tab && harness.pumpUntil([&] { return !tab->uiViewLoadingCardList->superview(); });
    }
    // Waits until the plan list of the shown card has arrived.
    bool plansListed() {
        return harness.pumpUntil(
            [&] { return !hasSpinner(tab->btnPayType) && tab->dropDownPayType->dataSource().size() == 3; });
    }
    void choosePlan(int row) {
        tab->dropDownPayType->selectionAction(row, tab->dropDownPayType->dataSource().at(row));
    }
    void chooseInstalment(int row) {
        tab->dropDownDueType->selectionAction(row, tab->dropDownDueType->dataSource().at(row));
    }
    std::string instalmentShown() { return tab->btnDueType->title(ui::ControlState::normal).value_or(""); }
    std::size_t authorisations() { return harness.engines().authorisations().size(); }
    // Pays and waits for the host's answer; the plan gate's refusal answers at once.
    bool pay(std::size_t results) {
        tab->save(tab->uibtnPay);
        return harness.pumpUntil([&] { return harness.delegate()->results.size() >= results; });
    }

    // Plan row 1 with its instalment row 1, then plan row 2: the button shows the new plan's first
    // instalment, which nobody chose, so nothing counts as chosen.
    void changePlanAfterChoosingAnInstalment() {
        choosePlan(1);
        chooseInstalment(1);
        choosePlan(2);
        EXPECT_EQ(instalmentShown(), "12 cuotas");
        EXPECT_EQ(tab->dropDownDueTypeIndex, std::nullopt);
    }
    // Paying now asks for the choice: the host hears of no payment and the engine of no request.
    void expectPayAsksForTheInstalment() {
        const std::size_t before = authorisations();
        ASSERT_TRUE(pay(1));
        EXPECT_FALSE(harness.delegate()->results[0].has_value());
        EXPECT_EQ(authorisations(), before);
        ASSERT_TRUE(testing::triggerAlertAction("OK"));
    }

    CheckoutHarness harness;
    std::shared_ptr<CardsController> tab;
};

// Plan row 1, its instalment row 1, then plan row 2: the button shows the new plan's first instalment,
// which nobody chose; paying asks for the choice rather than charging another row of the new plan.
TEST_F(InstalmentChoiceTest, ASavedCardPaysTheInstalmentChosenForTheCurrentPlan) {
    ASSERT_TRUE(show("5555555555554444"));
    ASSERT_TRUE(plansListed());
    changePlanAfterChoosingAnInstalment();
    tab->txtCvv->setText("123");

    const std::size_t before = authorisations();
    expectPayAsksForTheInstalment();
    if (HasFatalFailure()) return;

    chooseInstalment(1);
    ASSERT_TRUE(pay(2));
    ASSERT_EQ(authorisations(), before + 1);
    EXPECT_EQ(harness.engines().authorisations().back().planQuota, (json{{"plan", "2"}, {"quota", "24"}}));
    EXPECT_EQ(instalmentShown(), "24 cuotas");
}

TEST_F(InstalmentChoiceTest, ANewCardPaysTheInstalmentChosenForTheCurrentPlan) {
    ASSERT_TRUE(show(""));
    tab->txtCardNumber->type("4111111111111111");
    tab->btnGoNavigationRight();
    ASSERT_TRUE(plansListed());
    changePlanAfterChoosingAnInstalment();
    tab->txtMonthYear->setText("12/30");
    tab->txtCvv->setText("123");

    const std::size_t before = authorisations();
    expectPayAsksForTheInstalment();
    if (HasFatalFailure()) return;

    chooseInstalment(0);
    ASSERT_TRUE(pay(2));
    ASSERT_EQ(authorisations(), before + 1);
    EXPECT_EQ(harness.engines().authorisations().back().planQuota, (json{{"plan", "2"}, {"quota", "12"}}));
}

}  // namespace
}  // namespace tarvo
