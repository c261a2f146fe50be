// The card tab's side of the card-capture screen: presenting it, its cancel and done, and what the form
// and the card face look like afterwards. The whole checkout runs against the engine simulator, so a
// request sent by the hand-off would show.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureDataEntryViewController.h"
#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/ColorHex.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"

namespace tarvo {
namespace {

// Each test starts on the new-card form of a running checkout. The request count is kept as a
// baseline, so a test can show that the hand-off itself sent nothing.
class CardCaptureHandOff : public ::testing::Test {
  protected:
    void SetUp() override {
        // The settings are read, changed in one flag and written back, so the rest keep their
        // values. This has to come before the checkout is shown, which decides on the first form.
        auto settings = harness.engines().orderSettings();
        settings.enableWallet = false;  // straight to the new-card form
        harness.engines().setOrderSettings(settings);
        ASSERT_TRUE(harness.showCheckout());
        tab = harness.cardsController();
        ASSERT_TRUE(tab);
        harness.advance(1);
        wallet = tab->sliderWallet();
        // Taken after a second of simulated time, so requests sent while the checkout opens fall
        // into the baseline.
        requestsBefore = harness.simulator().requests().size();
        // goToStep walks these steps. A fatal failure in SetUp keeps the test body from running on
        // a form without them.
        ASSERT_GE(tab->scrollViewSteps()->subviews().size(), 7u) << "the form has its steps";
    }

    // Null both when nothing is presented and when the presented screen is of another type.
    std::shared_ptr<CardCapturePaymentViewController> presented() {
        return std::dynamic_pointer_cast<CardCapturePaymentViewController>(tab->presentedViewController());
    }
    std::shared_ptr<CardCapturePaymentViewController> presentCapture() {
        // The presentation is animated, so time has to pass before the screen is looked up.
        tab->scanCard(nullptr);
        harness.advance(0.5);
        return presented();
    }
    static std::shared_ptr<CardCaptureDataEntryViewController> entryOf(
        const std::shared_ptr<CardCapturePaymentViewController>& capture) {
        return std::dynamic_pointer_cast<CardCaptureDataEntryViewController>(capture->topViewController());
    }
    // The user types the number on the capture screen and taps Done.
    void captureNumber(const std::string& number) {
        // The fatal checks in this helper return from the helper alone. The calling test goes on,
        // and its later expectations then fail as well.
        auto capture = presentCapture();
        ASSERT_TRUE(capture);
        auto entry = entryOf(capture);
        ASSERT_TRUE(entry);
        entry->numberTextField->type(number);
        entry->done();
        harness.advance(0.5);
    }
    // Moves the form to the step of `tag` as the arrows would.
    void goToStep(int tag) {
        // Moves forward only, so a test has to visit steps in form order. The page check ends the
        // loop with a failure if the tag never turns up. No field needs to be filled in to move
        // on, and several tests pass empty steps this way.
        while (tab->getCurrentContentView()->tag() != tag) {
            ASSERT_LT(tab->currentPageSteps, 8);
            tab->nextPage();
            harness.advance(0.5);
        }
    }
    // The marker keeps a label with no text apart from one whose text is empty.
    std::string face(const std::shared_ptr<ui::Label>& label) { return label->text().value_or("<none>"); }

    testing::CheckoutHarness harness;
    std::shared_ptr<CardsController> tab;
    std::shared_ptr<SliderWallet> wallet;
    std::size_t requestsBefore = 0;
};

TEST_F(CardCaptureHandOff, EachTapPresentsANewNumberOnlyScreenOverTheTab) {
    // The returned pointer is dropped at once. The lock below succeeds because the presentation
    // itself keeps the screen alive.
    std::weak_ptr<CardCapturePaymentViewController> first = presentCapture();
    auto capture = first.lock();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->paymentDelegate(),
              std::static_pointer_cast<CardCapturePaymentViewControllerDelegate>(tab));
    EXPECT_FALSE(capture->collectCardholderName());
    EXPECT_TRUE(capture->hideCardCaptureLogo());
    EXPECT_FALSE(capture->collectCVV());
    EXPECT_FALSE(capture->collectExpiry());
    EXPECT_TRUE(capture->disableManualEntryButtons());
    EXPECT_EQ(capture->modalPresentationStyle, ui::ModalPresentationStyle::currentContext);
    auto entry = entryOf(capture);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->visibleTextFields, std::vector<std::shared_ptr<ui::TextField>>{entry->numberTextField});
    // The test's own references have to go, here and after the cancel, or the expiry check below
    // would measure them instead of the tab's.
    capture.reset();

    entry->cancel();
    entry.reset();
    harness.advance(0.5);
    EXPECT_EQ(tab->presentedViewController(), nullptr);
    EXPECT_TRUE(first.expired()) << "the tab keeps no reference to the screen";

    // The carousel's camera button goes through the same presenter.
    wallet->scanCard(wallet->uiBtnCardScan);
    harness.advance(0.5);
    auto second = presented();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->modalPresentationStyle, ui::ModalPresentationStyle::currentContext);
    EXPECT_FALSE(second->collectCVV());
    EXPECT_EQ(harness.simulator().requests().size(), requestsBefore);
}

// Typing a number on the capture screen and then cancelling must leave no trace in the form, on
// the card face or in the brand. The page and the half-typed expiry stay, and the field in
// whatFieldSelected becomes first responder again.
TEST_F(CardCaptureHandOff, CancelGivesTheKeyboardBackOnTheSameStep) {
    goToStep(kStepExpiry);
    ASSERT_EQ(tab->whatFieldSelected, tab->txtMonthYear);
    tab->txtMonthYear->type("12");
    const int page = tab->currentPageSteps;
    const std::string faceNumber = face(wallet->uilabelCardNumber);

    auto capture = presentCapture();
    ASSERT_TRUE(capture);
    entryOf(capture)->numberTextField->type("4111111111111111");
    entryOf(capture)->cancel();
    capture.reset();
    harness.advance(0.5);

    EXPECT_EQ(tab->presentedViewController(), nullptr);
    EXPECT_EQ(tab->currentPageSteps, page);
    EXPECT_TRUE(tab->txtMonthYear->isFirstResponder());
    // The field adds the slash itself once the month has two digits.
    EXPECT_EQ(tab->txtMonthYear->text(), "12/");
    EXPECT_EQ(tab->txtCardNumber->text(), "");
    EXPECT_EQ(face(wallet->uilabelCardNumber), faceNumber);
    EXPECT_EQ(tab->cardTypeName, std::nullopt);
}

// The pay step has no input, so whatFieldSelected is null here. Cancelling must cope with that and
// must not fall back to some other field.
TEST_F(CardCaptureHandOff, CancelOnThePayStepFocusesNothing) {
    goToStep(kStepPay);
    ASSERT_EQ(tab->whatFieldSelected, nullptr);
    auto capture = presentCapture();
    ASSERT_TRUE(capture);
    entryOf(capture)->cancel();
    capture.reset();
    harness.advance(0.5);
    EXPECT_EQ(tab->presentedViewController(), nullptr);
    EXPECT_EQ(tab->getCurrentContentView()->tag(), kStepPay);
    for (const auto& field : {tab->txtCardNumber, tab->txtMonthYear, tab->txtCvv, tab->txtName,
                              tab->txtLastname, tab->txtDocumentNumber, tab->txtEmail}) {
        EXPECT_FALSE(field->isFirstResponder());
    }
}

TEST_F(CardCaptureHandOff, DoneOnALaterStepWritesTheNumberAndReturnsToTheFirstStep) {
    // These texts are set directly to give the form and the face known values, so that the checks
    // after the hand-off can tell kept from overwritten.
    tab->txtMonthYear->setText("12/29");
    wallet->uilabelCardExpired->setText("12/29");
    wallet->uilabelCardCvv->setText("***");
    wallet->uilabelCardHolderName->setText("ANA");
    goToStep(kStepEmail);
    ASSERT_EQ(tab->whatFieldSelected, tab->txtEmail);
    // Cleared after the walk through the steps, which may animate too, so that the records below
    // belong to the hand-off.
    ui::Animation::clearRecorded();
    foundation::LogCapture log;

    captureNumber("4111111111111111");

    EXPECT_EQ(tab->presentedViewController(), nullptr);
    // Done goes back to the number step wherever it started, so the user can see the captured
    // number. The left arrow is hidden there because no earlier step exists.
    EXPECT_EQ(tab->currentPageSteps, 0);
    EXPECT_EQ(tab->getCurrentContentView()->tag(), kStepCardNumber);
    EXPECT_TRUE(tab->btnNavigationLeft->isHidden());
    EXPECT_FALSE(tab->btnNavigationRight->isHidden());
    EXPECT_TRUE(tab->txtCardNumber->isFirstResponder());
    EXPECT_EQ(tab->whatFieldSelected, tab->txtCardNumber);

    EXPECT_EQ(tab->txtCardNumber->text(), "4111 1111 1111 1111");
    EXPECT_EQ(face(wallet->uilabelCardNumber), "4111 1111 1111 1111");
    EXPECT_EQ(wallet->uilabelCardNumber->font().pointSize(),
              tab->getSizesNumberByDevice().withSizeCardNumber);
    EXPECT_EQ(tab->cardTypeName, "VISA");
    EXPECT_FALSE(wallet->uiimageCardType->isHidden());
    EXPECT_NE(wallet->uiimageCardType->image(), nullptr);
    EXPECT_TRUE(wallet->viewAvailableBrands->isHidden());
    EXPECT_EQ(wallet->viewCard->backgroundColor(), colorFromHexString("#07478E"));
    // The other texts of the face stay; only their colours follow the brand.
    EXPECT_EQ(face(wallet->uilabelCardExpired), "12/29");
    EXPECT_EQ(face(wallet->uilabelCardCvv), "***");
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "ANA");
    EXPECT_EQ(tab->txtMonthYear->text(), "12/29");
    for (const auto& label : {wallet->uilabelCardNumber, wallet->uilabelCardCvv, wallet->uilabelCardExpired,
                              wallet->uilabelCardHolderName}) {
        EXPECT_EQ(label->textColor(), colorFromHexString("#fff"));
    }
    // The tint is checked only if the button has an image. A template image is drawn in its tint
    // colour, so both properties are needed for the icon to follow the brand.
    if (auto camera = wallet->uiBtnCardScan->imageView(); camera && camera->image()) {
        EXPECT_EQ(camera->image()->renderingMode(), ui::ImageRenderingMode::alwaysTemplate);
        EXPECT_EQ(camera->tintColor(), colorFromHexString("#fff"));
    }
    // No flip, and the flip's flag is left alone.
    for (const auto& animation : ui::Animation::recorded()) {
        EXPECT_NE(animation->kind, ui::AnimationKind::transition);
    }
    EXPECT_FALSE(tab->makeInititalReverseCard);

    // Nothing was asked of the engines: the number step's check and look-ups wait for the arrow.
    EXPECT_EQ(harness.simulator().requests().size(), requestsBefore);

    // The log block, without the full number.
    const auto lines = log.lines();
    const std::string banner =
        "============================== SCAN CARD INFO ==================================";
    // Guards the literal above: a mistyped banner would otherwise show up only as a count of 0
    // below.
    ASSERT_EQ(banner.size(), 80u);
    // One banner opens the block and one closes it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), banner), 2);
    // Without this flag the loop would also pass if the number line were absent. The line keeps
    // the first six and last four digits and masks the six between, and the full number may appear
    // neither plain nor grouped.
    bool sawNumber = false;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("4111111111111111"), std::string::npos) << line;
        EXPECT_EQ(line.find("4111 1111 1111 1111"), std::string::npos) << line;
        if (line.starts_with("cardInfoNumber: ")) {
            sawNumber = true;
            EXPECT_EQ(line, "cardInfoNumber: 411111******1111");
        }
    }
    EXPECT_TRUE(sawNumber);
    EXPECT_TRUE(log.contains("_settingBrand:  SliderWalletBrand(code: \"VISA\""));
    EXPECT_TRUE(log.contains("cardInfoRedacterNumber: ••••••••••••1111"));
    EXPECT_TRUE(log.contains("cardInfoCardTypeRawValue: 52"));
}

// The grouping follows the brand: fifteen digits as 4-6-5 for AMEX, fourteen as 4-4-4-2 for DINC.
// Each capture starts with the previous number still in the field, so the exact texts also show
// that the new number replaces the old one instead of being appended.
TEST_F(CardCaptureHandOff, DoneGroupsByTheBrandAndASecondCaptureReplacesTheFirst) {
    captureNumber("4111111111111111");
    ASSERT_EQ(tab->cardTypeName, "VISA");
    const auto visaLogo = wallet->uiimageCardType->image();

    captureNumber("378282246310005");
    EXPECT_EQ(tab->txtCardNumber->text(), "3782 822463 10005");
    EXPECT_EQ(face(wallet->uilabelCardNumber), "3782 822463 10005");
    EXPECT_EQ(tab->cardTypeName, "AMEX");
    EXPECT_NE(wallet->uiimageCardType->image(), visaLogo);
    EXPECT_EQ(wallet->viewCard->backgroundColor(), colorFromHexString("#888889"));

    captureNumber("30569309025904");
    EXPECT_EQ(tab->txtCardNumber->text(), "3056 9309 0259 04");
    EXPECT_EQ(tab->cardTypeName, "DINC");
    // The earlier brand had set these labels to white, so black shows that the colours are set
    // anew with each capture.
    for (const auto& label : {wallet->uilabelCardNumber, wallet->uilabelCardCvv, wallet->uilabelCardExpired,
                              wallet->uilabelCardHolderName}) {
        EXPECT_EQ(label->textColor(), colorFromHexString("#000"));
    }
    EXPECT_EQ(harness.simulator().requests().size(), requestsBefore);
}

TEST_F(CardCaptureHandOff, NumberOfNoKnownBrandShowsTheEmptyLogo) {
    // Accepted by the capture screen (14 to 16 digits passing Luhn), unknown to the brand table.
    captureNumber("7000000000000005");
    EXPECT_EQ(tab->txtCardNumber->text(), "7000000000000005");
    EXPECT_EQ(tab->cardTypeName, std::nullopt);
    EXPECT_FALSE(wallet->uiimageCardType->isHidden());
    EXPECT_EQ(wallet->uiimageCardType->image(), nullptr);
    EXPECT_TRUE(wallet->viewAvailableBrands->isHidden());
    EXPECT_EQ(wallet->viewCard->backgroundColor(), colorFromHexString("#04CFFF"));
}

// An empty result must not wipe what the user has typed. Field, face and brand are recorded before
// leaving the number step and compared afterwards, and the form also stays on the expiry step
// instead of going back to the first.
TEST_F(CardCaptureHandOff, DoneWithoutANumberOnlyDismisses) {
    tab->txtCardNumber->type("5555");
    const std::string fieldBefore = tab->txtCardNumber->text();
    const std::string faceBefore = face(wallet->uilabelCardNumber);
    const auto typeBefore = tab->cardTypeName;
    goToStep(kStepExpiry);

    auto capture = presentCapture();
    ASSERT_TRUE(capture);
    // The callback is called directly, which delivers an info without a number and leaves the
    // entry screen's own handling of Done out of the test.
    tab->userDidProvideCreditCardInfo(CardCaptureCreditCardInfo{}, capture);
    capture.reset();
    harness.advance(0.5);
    EXPECT_EQ(tab->presentedViewController(), nullptr);
    EXPECT_EQ(tab->txtCardNumber->text(), fieldBefore);
    EXPECT_EQ(face(wallet->uilabelCardNumber), faceBefore);
    EXPECT_EQ(tab->cardTypeName, typeBefore);
    EXPECT_EQ(tab->getCurrentContentView()->tag(), kStepExpiry);
}

// This callback writes to the log and leaves the form alone. Comparing the whole list of lines
// also fixes their order and rules out extra ones.
TEST_F(CardCaptureHandOff, CaptureViewResultIsOnlyLogged) {
    foundation::LogCapture log;
    tab->cardCaptureView(nullptr, std::nullopt);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"err scan"});

    log.clear();
    CardCaptureCreditCardInfo info;
    info.setCardNumber("4111111111111111");
    info.setExpiryMonth(7);
    info.setExpiryYear(2029);
    info.setCvv("123");
    info.setCardholderName("ANA ROJAS");
    tab->cardCaptureView(nullptr, info);
    // The security code is logged as four asterisks although it has three digits, so the line does
    // not give its length away.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ANA ROJAS", "411111******1111", "••••••••••••1111",
                                                     "2029", "7", "****"}));
    EXPECT_EQ(tab->txtCardNumber->text(), "");
    EXPECT_EQ(tab->cardTypeName, std::nullopt);
}

// The pictures cover what the property checks can't: how the texts, logo and colours look
// together. The second one is taken on the same card, with the expiry, code and name still there
// from typing.
TEST_F(CardCaptureHandOff, CardFaceTypedAndCapturedMatchesItsPictures) {
    const std::string reference = TARVO_CHECKOUT_REFERENCE_DIR;
    // The steps are filled in form order, since goToStep can't go back.
    tab->txtCardNumber->type("4111111111111111");
    goToStep(kStepExpiry);
    tab->txtMonthYear->type("1229");
    goToStep(kStepSecurityCode);
    tab->txtCvv->type("123");
    goToStep(kStepNames);
    tab->txtName->setText("");  // the customer's preset, typed over
    tab->txtName->type("Ana Rojas");
    harness.advance(1);  // the first digit's flip is over
    auto typed = testing::renderView(*wallet->viewCard);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(testing::matchesReferenceImage(*typed, reference + "/card-face-typed-visa.png"));

    captureNumber("378282246310005");
    // Lets the changes to the face finish, since a picture taken halfway through an animation
    // would not match.
    harness.advance(1);
    auto captured = testing::renderView(*wallet->viewCard);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(testing::matchesReferenceImage(*captured, reference + "/card-face-captured-amex.png"));
}

}  // namespace
}  // namespace tarvo
