/*
 * Checks the entry form's behaviour: which fields and rows the options produce, how typing colours
 * text and moves the cursor, when Done is enabled and what the delegate receives. Input mostly
 * goes through type(), which runs the form's change handlers; these update the card info, the
 * colours and the focus, and Done follows from the validity of all visible fields. Pressing Done
 * or Cancel reports to the delegate and leaves dismissal to the host. A few tests build the form
 * from a context directly, to fill in card data before its view loads or to push a second form.
 */
#include <gtest/gtest.h>

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/cardcapture/CardCaptureMultipleFieldTableViewCell.h"
#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/Label.h"
#include "tests/cardcapture/entry/EntryTestSupport.h"

namespace tarvo {
namespace {

using testing::EntryScreenTest;

TEST_F(EntryScreenTest, CheckoutOptionsGiveTheNumberRowAloneWithTheCursorInIt) {
    auto capture = present(checkoutOptions);
    auto entry = entryOf(*capture);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->manualEntry);
    ASSERT_NE(entry->numberTextField, nullptr);
    EXPECT_EQ(entry->expiryTextField, nullptr);
    EXPECT_EQ(entry->cvvTextField, nullptr);
    EXPECT_EQ(entry->postalCodeTextField, nullptr);
    EXPECT_EQ(entry->cardholderNameTextField, nullptr);
    // The list holds the fields that exist, in order. With a single entry there is nowhere for the
    // cursor to advance to.
    EXPECT_EQ(entry->visibleTextFields.size(), 1u);
    EXPECT_EQ(entry->tableView->numberOfRows(0), 1);
    EXPECT_TRUE(entry->numberTextField->isEditing());
    // Done starts disabled because an empty number is not valid.
    EXPECT_FALSE(doneEnabled(*entry));
    EXPECT_EQ(entry->title(), "Card");
    EXPECT_EQ(entry->navigationItem().leftBarButtonItem()->title, "Cancel");
    EXPECT_EQ(entry->navigationItem().rightBarButtonItem()->title, "Done");
    EXPECT_EQ(entry->navigationItem().rightBarButtonItem()->style, ui::BarButtonItemStyle::done);
    EXPECT_EQ(entry->numberTextField->placeholder(), "Card Number");
    EXPECT_EQ(entry->numberTextField->keyboardType, ui::KeyboardType::numberPad);
    EXPECT_FALSE(entry->numberTextField->isSecureTextEntry());
    EXPECT_FALSE(entry->tableView->isHidden());
    // The form lies below the navigation bar.
    EXPECT_EQ(entry->view()->frame().minY(), ui::NavigationBar::kHeight);
}

TEST_F(EntryScreenTest, DefaultOptionsShareTheExpiryAndCvvRowWhenBothLabelsFit) {
    struct Case {
        double advance;  // points per character
        std::ptrdiff_t rows;
    };
    // "Expires" is 7 characters: 7 x 19 + 21 = 154 fits 160; 7 x 20 + 21 = 161 does not.
    for (const Case c : {Case{19, 2}, Case{20, 3}}) {
        SCOPED_TRACE(c.advance);
        // In place before present(), because the label widths are measured when the rows are
        // built.
        testing::FixedAdvanceMeasurerScope widths{c.advance, 20};
        auto capture = present([](CardCapturePaymentViewController& p) {
            p.setCollectPostalCode(false);
            p.setMaskManualEntryDigits(true);
        });
        auto entry = entryOf(*capture);
        EXPECT_EQ(entry->tableView->numberOfRows(0), c.rows);
        ASSERT_EQ(entry->visibleTextFields.size(), 3u);
        EXPECT_EQ(entry->visibleTextFields[1], entry->expiryTextField);
        EXPECT_EQ(entry->visibleTextFields[2], entry->cvvTextField);
        EXPECT_EQ(entry->expiryTextField->placeholder(), "MM / YY");
        EXPECT_EQ(entry->cvvTextField->placeholder(), "CVV");
        EXPECT_TRUE(entry->numberTextField->isSecureTextEntry());
        auto shared = std::dynamic_pointer_cast<CardCaptureMultipleFieldTableViewCell>(
            entry->tableView->cellForRow(ui::IndexPath::forRow(1)));
        ASSERT_NE(shared, nullptr);
        // Row 1 uses the same cell type either way. With two rows it carries expiry and CVV; with
        // three it carries the expiry alone and the CVV follows in its own row.
        EXPECT_EQ(shared->numberOfFields(), c.rows == 2 ? 2u : 1u);
        host->dismiss(false);
        ui.advance(0.1);
    }
}

TEST_F(EntryScreenTest, AllRowsInFormOrder) {
    auto capture = present([](CardCapturePaymentViewController& p) {
        p.setCollectPostalCode(true);
        p.setRestrictPostalCodeToNumericOnly(true);
        p.setCollectCardholderName(true);
    });
    auto entry = entryOf(*capture);
    // Five fields in four rows, as expiry and CVV share one.
    EXPECT_EQ(entry->tableView->numberOfRows(0), 4);
    // The order is more than appearance: when a field is completed, the cursor looks along this
    // list for the next empty one.
    EXPECT_EQ(entry->visibleTextFields,
              (std::vector<std::shared_ptr<ui::TextField>>{entry->numberTextField, entry->expiryTextField,
                                                           entry->cvvTextField, entry->postalCodeTextField,
                                                           entry->cardholderNameTextField}));
    EXPECT_EQ(entry->postalCodeTextField->keyboardType, ui::KeyboardType::numberPad);
    EXPECT_TRUE(entry->postalCodeRowTextFieldDelegate->numbersOnly);
    EXPECT_EQ(entry->cardholderNameTextField->autocapitalizationType, ui::TextAutocapitalizationType::words);
    EXPECT_EQ(entry->cardholderNameTextField->placeholder(), "Cardholder Name");
}

TEST_F(EntryScreenTest, NumberHandlerColoursLogoCvvLengthAndAdvance) {
    auto capture = present();
    auto entry = entryOf(*capture);
    auto& number = *entry->numberTextField;
    const auto red = CardCaptureDataEntryViewController::wrongTextColor();
    const auto normal = CardCaptureDataEntryViewController::normalTextColor();

    // Ambiguous partial numbers are never red; a recognised complete one failing Luhn is.
    number.type("3");
    EXPECT_EQ(number.textColor(), normal);
    EXPECT_EQ(number.rightView(), nullptr);
    number.setText("");
    // Fifteen of Visa's sixteen digits: the brand is known, which sets the logo and a three-digit
    // CVV, but the number is incomplete and so not judged.
    number.type("411111111111111");
    EXPECT_EQ(number.textColor(), normal);
    EXPECT_EQ(entry->cvvRowTextFieldDelegate->maxLength(), 3);
    ASSERT_NE(number.rightView(), nullptr);
    EXPECT_EQ(number.rightViewMode(), ui::TextFieldViewMode::always);
    EXPECT_EQ(number.rightView()->accessibilityLabel(), "Visa");
    EXPECT_EQ(entry->cardTypeForLogo, CardCaptureCreditCardTypeVisa);
    // The Luhn sum of 4111111111111111 is 30. Ending in 2 it is 31, not a multiple of 10, so the
    // number turns red and the cursor stays for correction.
    number.type("2");
    EXPECT_EQ(number.text(), "4111 1111 1111 1112");
    EXPECT_EQ(number.textColor(), red);
    EXPECT_TRUE(number.isEditing());
    EXPECT_FALSE(doneEnabled(*entry));

    // A valid number moves the cursor to the next empty field.
    number.deleteBackward();
    // Valid again, so the cursor leaves for the expiry. The card info keeps bare digits, without
    // the spaces shown in the field.
    number.type("1");
    EXPECT_EQ(number.textColor(), normal);
    EXPECT_TRUE(entry->expiryTextField->isEditing());
    EXPECT_EQ(entry->cardInfo.cardNumber(), "4111111111111111");

    // American Express: a four-digit code, and a CVV longer than the new type allows turns red.
    entry->cvvTextField->setText("1234");
    entry->cvvDidChange();
    number.setText("");
    // The valid number above moved the cursor away, so the focus is brought back before typing on.
    number.becomeFirstResponder();
    // One digit short of a full American Express number. The type is already recognised, but the
    // cursor does not advance.
    number.type("37828224631000");
    EXPECT_EQ(entry->cvvRowTextFieldDelegate->maxLength(), 4);
    EXPECT_EQ(entry->cvvTextField->textColor(), normal);
    number.setText("");
    // Back to Visa: the limit falls to 3 while the CVV still holds "1234". The text is kept and
    // marked red instead of being cut.
    number.type("411111111111111");
    EXPECT_EQ(entry->cvvTextField->textColor(), red);
    EXPECT_EQ(entry->cvvRowTextFieldDelegate->maxLength(), 3);
}

TEST_F(EntryScreenTest, UnrecognisedNumbersTurnRedOnlyAtSixteenDigits) {
    auto capture = present(checkoutOptions);
    auto entry = entryOf(*capture);
    auto& number = *entry->numberTextField;
    // No brand is recognised, so there is no known length to judge by; at fifteen digits the text
    // keeps its normal colour.
    number.type("912345678901234");
    EXPECT_EQ(number.textColor(), CardCaptureDataEntryViewController::normalTextColor());
    number.type("5");  // 16 digits, Luhn fails
    // The Luhn sum is 77, not a multiple of 10. Confirming this first shows that the red comes
    // from an invalid number and not just from its length.
    ASSERT_FALSE(CardCaptureCreditCardNumber::isValidNumber("9123456789012345"));
    EXPECT_EQ(number.textColor(), CardCaptureDataEntryViewController::wrongTextColor());
    EXPECT_EQ(number.rightView(), nullptr);

    // The only field: a valid number keeps the cursor and enables Done.
    number.setText("");
    number.type("4111111111111111");
    EXPECT_TRUE(number.isEditing());
    EXPECT_TRUE(doneEnabled(*entry));
}

TEST_F(EntryScreenTest, ExpiryWindowRunsFromThisMonthToFifteenYearsAhead) {
    struct Case {
        unsigned long month, year;
        bool valid;
    };
    // A card counts until its month ends, so the first day of the next month is compared with now,
    // 2026-12-12. 12/2026 ends on 2027-01-01 and is still good; 11/2026 ended on 2026-12-01 and is
    // not.
    const Case cases[] = {
        {12, 2026, true},   // this month, until it ends (December rolls into next January)
        {11, 2026, false},  // last month
        {1, 2027, true},
        {11, 2041, true},   // ends 2041-12-01, within 15 x 365.25 days of 2026-12-12
        {12, 2041, false},  // ends 2042-01-01, beyond
        {0, 2030, false},
        {5, 0, false},
        // Years compared in their own width: one that would narrow to 2027, one past the int range.
        {1, (1UL << 32) + 2027, false},
        {1, 1UL << 31, false},
        {1, ~0UL, false},
    };
    // The check needs card info and the current time but no form, so nothing is presented here.
    for (const auto& c : cases) {
        CardCaptureCreditCardInfo info;
        info.setExpiryMonth(c.month);
        info.setExpiryYear(c.year);
        EXPECT_EQ(CardCaptureDataEntryViewController::cardExpiryIsValid(info), c.valid)
            << c.month << "/" << c.year;
    }
}

TEST_F(EntryScreenTest, ExpiryAndCvvAdvanceAndColour) {
    auto capture = present();
    auto entry = entryOf(*capture);
    entry->numberTextField->type("4111111111111111");
    auto& expiry = *entry->expiryTextField;
    ASSERT_TRUE(expiry.isEditing());
    // The last two digits are read as a year in this century. 12/2045 lies past the fifteen-year
    // limit, so the field turns red and keeps the cursor.
    expiry.type("1245");  // December 2045: too far ahead
    EXPECT_EQ(expiry.text(), "12 / 45");
    EXPECT_EQ(expiry.textColor(), CardCaptureDataEntryViewController::wrongTextColor());
    EXPECT_TRUE(expiry.isEditing());
    // Taking away the year's digits leaves an incomplete date, which is not treated as wrong.
    expiry.deleteBackward();
    expiry.deleteBackward();
    EXPECT_EQ(expiry.textColor(), CardCaptureDataEntryViewController::normalTextColor());
    // 12/30 is stored as month 12 and year 2030. Being complete and in range, it sends the cursor
    // on to the CVV.
    expiry.type("30");
    EXPECT_EQ(entry->cardInfo.expiryMonth(), 12u);
    EXPECT_EQ(entry->cardInfo.expiryYear(), 2030u);
    EXPECT_EQ(expiry.textColor(), CardCaptureDataEntryViewController::normalTextColor());
    EXPECT_TRUE(entry->cvvTextField->isEditing());
    EXPECT_FALSE(doneEnabled(*entry));

    // The Visa number typed above asks for three digits, so two leave Done disabled although the
    // other fields are valid.
    entry->cvvTextField->type("12");
    EXPECT_FALSE(doneEnabled(*entry));
    entry->cvvTextField->type("3");
    EXPECT_TRUE(doneEnabled(*entry));
    EXPECT_EQ(entry->cardInfo.cvv(), "123");
}

TEST_F(EntryScreenTest, DoneSendsDigitsTrimmedPostalCodeAndNoneForAbsentFieldsAndNeverDismisses) {
    auto capture = present([](CardCapturePaymentViewController& p) {
        p.setCollectExpiry(false);
        p.setCollectCVV(false);
        p.setCollectPostalCode(true);
    });
    auto entry = entryOf(*capture);
    entry->numberTextField->type("4111111111111111");
    // Expiry and CVV are switched off, so the postal code is the next field after the number.
    ASSERT_TRUE(entry->postalCodeTextField->isEditing());
    // The spaces are typed into the field but trimmed from the value sent.
    entry->postalCodeTextField->type("  15074 ");
    ASSERT_TRUE(doneEnabled(*entry));
    entry->navigationItem().rightBarButtonItem()->sendAction();
    ASSERT_EQ(delegate->provided.size(), 1u);
    const auto& info = delegate->provided.front();
    EXPECT_EQ(info.cardNumber(), "4111111111111111");
    EXPECT_EQ(info.postalCode(), "15074");
    // A field that was not shown is sent as no value instead of an empty string, so the delegate
    // can tell the two apart.
    EXPECT_EQ(info.cvv(), std::nullopt);
    EXPECT_EQ(info.cardholderName(), std::nullopt);
    EXPECT_EQ(delegate->controller, capture);
    // The delegate has been told, yet the screen is still up: taking it down is the host's job.
    EXPECT_EQ(host->presentedViewController(), capture);

    entry->navigationItem().leftBarButtonItem()->sendAction();
    EXPECT_EQ(delegate->cancels, 1);
    // Gives any dismissal time to finish, so a controller still presented afterwards was really
    // not dismissed.
    ui.advance(1);
    EXPECT_EQ(host->presentedViewController(), capture);
}

TEST_F(EntryScreenTest, DoneOnAnInvalidFormSendsNothing) {
    auto capture = present(checkoutOptions);
    auto entry = entryOf(*capture);
    entry->numberTextField->type("4111111111111112");
    // Called directly, past the disabled button, to show that done() checks the form itself.
    entry->done();
    EXPECT_TRUE(delegate->provided.empty());
}

TEST_F(EntryScreenTest, ADelegateReleasedBeforeDoneHearsNothing) {
    auto capture = present(checkoutOptions);
    auto entry = entryOf(*capture);
    // The number is valid, so done() gets as far as looking for its delegate.
    entry->numberTextField->type("4111111111111111");
    // The controller's hold on the delegate is weak. Both calls below must cope with finding none;
    // the test passes if they simply return.
    delegate.reset();
    EXPECT_EQ(capture->paymentDelegate(), nullptr);
    entry->done();
    entry->cancel();
}

TEST_F(EntryScreenTest, PlainInitialiserThrowsWrongInitializer) {
    try {
        // Without a context the form has no options to read, so this factory throws instead of
        // building one.
        CardCaptureDataEntryViewController::create();
        FAIL() << "no exception";
    } catch (const CardCaptureException& e) {
        EXPECT_EQ(e.name(), "Wrong initializer");
        EXPECT_EQ(e.reason(),
                  "CardCaptureDataEntryViewController's designated initializer is initWithContext:");
    }
}

TEST_F(EntryScreenTest, ExpiryFromTheCardIsShownAndRedWhenOutOfWindow) {
    auto context = std::make_shared<CardCaptureContext>();
    context->setLanguageOrLocale("en");
    auto entry = CardCaptureDataEntryViewController::create(context, false);
    entry->manualEntry = true;
    // Set before the view loads, since loading is what writes known card data into the fields.
    entry->cardInfo.setExpiryMonth(3);
    entry->cardInfo.setExpiryYear(2020);
    entry->loadViewIfNeeded();
    // The month is padded to two digits and the year shortened to its last two. March 2020 lies
    // before the current month, so it is red without any typing.
    EXPECT_EQ(entry->expiryTextField->text(), "03 / 20");
    EXPECT_EQ(entry->expiryTextField->textColor(), CardCaptureDataEntryViewController::wrongTextColor());
    EXPECT_EQ(entry->cvvPlaceholder(), "1234");
}

TEST_F(EntryScreenTest, RightToLeftLanguagesAlignTheFieldsRight) {
    // Alignment follows the language's direction, with Arabic as the right-to-left example.
    auto capture = present([](CardCapturePaymentViewController& p) { p.setLanguageOrLocale("ar"); });
    auto entry = entryOf(*capture);
    EXPECT_EQ(entry->numberTextField->textAlignment(), ui::TextAlignment::right);
    host->dismiss(false);
    ui.advance(0.1);
    // A language without a table of its own reads English texts, left to right.
    capture = present([](CardCapturePaymentViewController& p) { p.setLanguageOrLocale("xx_YY"); });
    entry = entryOf(*capture);
    EXPECT_EQ(entry->title(), "Card");
    EXPECT_EQ(entry->numberTextField->textAlignment(), ui::TextAlignment::left);
}

TEST_F(EntryScreenTest, CameraButtonOfASecondScreenPopsToTheTop) {
    auto capture = present(checkoutOptions);
    // The second form shares the controller's context, so it shows the same options and language
    // as the first.
    auto second = CardCaptureDataEntryViewController::create(capture->context(), false);
    second->manualEntry = true;
    capture->pushViewController(second, false);
    ui.advance(0.1);
    // Only the form at the bottom of the stack offers Cancel; one pushed on top goes back instead.
    ASSERT_EQ(second->navigationItem().leftBarButtonItem()->title, "Camera");
    // Focused on purpose, so that the check further down can show that the button takes the
    // keyboard away.
    second->numberTextField->becomeFirstResponder();
    second->navigationItem().leftBarButtonItem()->sendAction();
    ui.advance(0.5);
    EXPECT_EQ(capture->viewControllers().size(), 1u);
    // The flag turns false although the one controller left is the form made at creation, so it
    // records what the button asked for and not what is on the stack.
    EXPECT_FALSE(capture->currentViewControllerIsDataEntry());
    // The form at the bottom shows the bar again as it appears.
    EXPECT_FALSE(capture->isNavigationBarHidden());
    EXPECT_FALSE(second->numberTextField->isEditing());
    EXPECT_EQ(capture->initialInterfaceOrientationForViewcontroller(), ui::InterfaceOrientation::portrait);
}

}  // namespace
}  // namespace tarvo
