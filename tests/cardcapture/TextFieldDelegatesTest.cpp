/*
 * Drives the text field delegates of card entry through typing, pasting, deleting and ending an
 * edit, and checks the text shown, the caret and the number of refusals. An edit first goes to the
 * delegate, which accepts or refuses it; an accepted one fires editingChanged, where the clean-up
 * reformats the text and moves the caret. Refusals are counted through the alert sound, a
 * process-wide counter that has to be reset before counting. The later cases call formatters,
 * validators and static helpers directly, without typing. Offsets and lengths are in UTF-16 units,
 * so an emoji counts as two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureCVVTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureCardholderNameTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureCreditCardExpiryFormatter.h"
#include "tarvo/cardcapture/CardCaptureCreditCardNumberFormatter.h"
#include "tarvo/cardcapture/CardCaptureExpiryTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureNumbersTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCapturePostalCodeTextFieldDelegate.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/SystemSound.h"
#include "tarvo/platform/ui/TableViewCell.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using ui::TextRange;

// A refused edit plays the alert sound once, so the play count is the number of refusals since the
// last resetCounts().
std::size_t refusals() {
    return ui::SystemSound::playCount(CardCaptureConfigurableTextFieldDelegate::alertSoundID);
}

// A field being edited in a window, with the delegate and the clean-up the entry screen wires to every
// change of the text.
template <typename Delegate>
class FieldTest : public ::testing::Test {
  protected:
    // The order matters: the field has to be in a visible key window before it can become first
    // responder, and the clean-up has to be wired before the first edit.
    void SetUp() override {
        ui::SystemSound::resetCounts();
        window->addSubview(field);
        window->makeKeyAndVisible();
        field->keyboardType = ui::KeyboardType::numberPad;
        field->setDelegate(delegate);
        // Decided at compile time: only delegates that have cleanupTextField get the action, so
        // the fixture also works for those without one.
        if constexpr (requires(Delegate & d, ui::TextField & f) { d.cleanupTextField(f); }) {
            // The field keeps the action, and a weak reference prevents the action from keeping
            // the delegate alive; once the delegate is gone the action does nothing.
            std::weak_ptr<Delegate> weak = delegate;
            field->addAction(
                [weak](ui::Control& control) {
                    if (auto d = weak.lock()) d->cleanupTextField(static_cast<ui::TextField&>(control));
                },
                ui::ControlEvent::editingChanged);
        }
        ASSERT_TRUE(field->becomeFirstResponder());
        // Registered last and limited to this field, so notifications sent during set-up or by
        // other objects are not counted.
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            ui::TextField::textDidChangeNotification, field.get(), [this](const auto&) { ++changes; });
    }
    // The observer captures `this`, so it has to be removed before the fixture is destroyed.
    void TearDown() override { foundation::NotificationCenter::defaultCenter().removeObserver(token); }

    // Declared first, so it is constructed before the window, field and delegate and destroyed
    // after them.
    testing::UiTestScope scope;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 320, 480});
    std::shared_ptr<ui::TextField> field = ui::TextField::create({10, 10, 300, 30});
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    foundation::NotificationCenter::Token token = 0;
    // Counts text change notifications; cases set it to zero just before the step they measure.
    int changes = 0;
};

using NumberFieldTest = FieldTest<CardCaptureNumbersTextFieldDelegate>;
using ExpiryFieldTest = FieldTest<CardCaptureExpiryTextFieldDelegate>;

TEST_F(NumberFieldTest, GroupsByTypeAndStopsAtTheTypesLength) {
    struct Case {
        std::string typed;
        std::string shown;
        std::size_t refused;
    };
    // Text is typed one character at a time, so a refusal drops only that digit and typing goes
    // on. Of the 17 Visa digits the first 16 stay and one refusal is counted.
    const std::vector<Case> cases = {
        {"41111111111111112", "4111 1111 1111 1111", 1},  // a 17th Visa digit
        {"3782822463100059", "3782 822463 10005", 1},     // American Express stops at 15
        {"300000000000049", "3000 0000 0000 04", 1},      // typed Discover, 14 digits
        // After the refusal the cap is 16 again, and fifteen digits beginning 36 fit no row.
        {"3600000000000499", "360000000000049", 1},
        {"5500000000000004", "5500 0000 0000 0004", 0},
        {"1234567890123456", "1234567890123456", 0},  // unrecognised: no spaces
        {"12345678901234567", "1234567890123456", 1},
    };
    for (const auto& c : cases) {
        field->setText("");
        ui::SystemSound::resetCounts();
        field->type(c.typed);
        EXPECT_EQ(field->text(), c.shown) << c.typed;
        EXPECT_EQ(refusals(), c.refused) << c.typed;
        // The caret must end up behind the last shown character, separators included: 19 for a
        // full Visa number, not 16.
        EXPECT_EQ(field->selectedRange(), (TextRange{ui::text16::length(c.shown), 0})) << c.typed;
        // The delegate is shared by all rows and remembers the cap of the last recognised type,
        // such as 15 after an American Express number. Setting 16 keeps the rows independent.
        delegate->setMaxLength(16);
    }
}

TEST_F(NumberFieldTest, CaretFollowsTheDigitsAcrossInsertedAndRemovedSeparators) {
    field->type("4111");
    EXPECT_EQ(field->text(), "4111");
    field->type("1");
    EXPECT_EQ(field->text(), "4111 1");
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 0}));  // after the separator and the new digit

    field->type("111");
    EXPECT_EQ(field->text(), "4111 1111");
    // The caret stands after "41". The new digit shifts the others along, and the last one starts
    // a third group, yet the caret only moves past the digit typed.
    field->setSelectedRange({2, 0});
    field->type("2");
    EXPECT_EQ(field->text(), "4121 1111 1");
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));

    // A selection across a separator: "1 1" goes, the caret stays after the third digit.
    field->setSelectedRange({3, 3});
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "4121 111");
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
    // Moving and removing separators must not be taken for refused input.
    EXPECT_EQ(refusals(), 0u);
}

TEST_F(NumberFieldTest, PastesAreFilteredByTheCleanUpAndLongPastesRefused) {
    // The paste is accepted as it is and the clean-up then drops the hyphen and groups the digits.
    // This differs from the plain filter of the security code field, which refuses such a text
    // outright.
    EXPECT_TRUE(field->paste("4111-1111"));
    EXPECT_EQ(field->text(), "4111 1111");
    // The answer is true although nothing remains of the paste, because the letters are removed
    // after it was accepted.
    EXPECT_TRUE(field->paste("ab\U0001F600"));
    EXPECT_EQ(field->text(), "4111 1111");
    EXPECT_EQ(refusals(), 0u);

    field->setText("");
    // Too many digits are refused as a whole; the text is not filled up to the cap.
    EXPECT_FALSE(field->paste(std::string(300, '4')));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(refusals(), 1u);

    // On a number pad a letter or an emoji is no key at all: nothing typed, nothing refused.
    field->type("a\U0001F600");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(refusals(), 1u);
}

TEST_F(NumberFieldTest, TheCapStaysAtTheLastRecognisedLengthUntilARefusal) {
    field->type("37");
    // Two digits are enough to recognise the type, and its length of 15 becomes the cap at once.
    EXPECT_EQ(delegate->maxLength(), 15);
    field->deleteBackward();
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
    // Emptying the field did not raise the cap again, so fifteen digits are the most it takes for
    // now.
    field->type("111111111111111");  // fifteen digits of an unrecognised number
    EXPECT_EQ(field->text(), "111111111111111");
    field->type("1");
    EXPECT_EQ(field->text(), "111111111111111");
    EXPECT_EQ(refusals(), 1u);
    // The refusal itself restores the cap to 16, which is why the same key is accepted on the
    // second try.
    EXPECT_EQ(delegate->maxLength(), 16);
    field->type("1");
    EXPECT_EQ(field->text(), "1111111111111111");
}

TEST_F(NumberFieldTest, EndOfEditingFormatsAndPostsOneNotification) {
    field->setText("41111111 11111111");
    // Cleared after the text is set, so only what the end of editing posts is counted.
    changes = 0;
    EXPECT_TRUE(field->resignFirstResponder());
    // The text was set by the program and not typed, so it was still ungrouped until this moment.
    EXPECT_EQ(field->text(), "4111 1111 1111 1111");
    EXPECT_EQ(changes, 1);
}

TEST_F(ExpiryFieldTest, MonthThenSeparatorThenYear) {
    struct Case {
        std::string typed;
        std::string shown;
        std::size_t refused;
    };
    // The first digit decides: 2 to 9 cannot begin a two-digit month, so "4" becomes "04" with its
    // separator, while 0 and 1 wait for a second digit. "13" and "00" are no months, so their
    // second digit is refused. "122567" is full after "12 / 25" and loses two digits.
    const std::vector<Case> cases = {
        {"4", "04 / ", 0}, {"1225", "12 / 25", 0}, {"1", "1", 0},      {"13", "1", 1},
        {"00", "0", 1},    {"0", "0", 0},          {"09", "09 / ", 0}, {"122567", "12 / 25", 2},
    };
    for (const auto& c : cases) {
        field->setText("");
        ui::SystemSound::resetCounts();
        field->type(c.typed);
        EXPECT_EQ(field->text(), c.shown) << c.typed;
        EXPECT_EQ(refusals(), c.refused) << c.typed;
        EXPECT_EQ(field->selectedRange(), (TextRange{ui::text16::length(c.shown), 0})) << c.typed;
    }
}

TEST_F(ExpiryFieldTest, ADeletionStandsUntilTheNextInsertion) {
    field->type("4");
    ASSERT_EQ(field->text(), "04 / ");
    // One backspace removes the trailing space only. If the clean-up reformatted after a deletion
    // it would put the space back, and the separator could never be deleted.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "04 /");
    EXPECT_FALSE(delegate->backspacing);  // the clean-up cleared it, leaving the text alone
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->text(), "04 ");
    // The next insertion formats again: the digits 042 become "04 / 2", with the caret behind the
    // new digit at offset 6.
    field->type("2");
    EXPECT_EQ(field->text(), "04 / 2");
    EXPECT_EQ(field->selectedRange(), (TextRange{6, 0}));
}

// Edits that once got past a cap or the clean-up: the cap holds on what the field would show, a
// deletion's flag lives only until the next insertion, and a range is counted by whole characters.
TEST(CardCaptureFieldEditsTest, CapsHoldOnTheShownTextAndDeletionsDoNotOutliveTheirEdit) {
    enum class Kind { expiry, postalCode };
    struct Case {
        std::string name;
        Kind kind;
        std::string start;
        std::function<void(ui::TextField&)> edit;
        std::string shown;
        std::size_t refused;
    };
    // Twenty UTF-16 units, the last two one character.
    const std::string twenty = std::string(18, 'x') + "\U0001F600";
    const std::vector<Case> cases = {
        {"a paste that would show 10 / 000", Kind::expiry, "",
         [](ui::TextField& f) {
             f.type("1");
             // The digits 10000 would be shown as "10 / 000", one longer than a full "12 / 25",
             // though the raw paste has only four characters.
             f.paste("0000");
         },
         "1", 1},
        {"a paste that fits once formatted", Kind::expiry, "",
         [](ui::TextField& f) {
             f.type("1");
             // Here 1 and 225 make "12 / 25", which is exactly the full length once the separator
             // is added.
             f.paste("225");
         },
         "12 / 25", 0},
        {"a year digit past the formatted length", Kind::expiry, "",
         [](ui::TextField& f) { f.type("04256"); }, "04 / 25", 1},
        {"a backspace at the start, then a pasted letter", Kind::expiry, "",
         [](ui::TextField& f) {
             f.type("4");
             f.setSelectedRange({0, 0});
             // The caret is at the start, so this removes nothing, but it still counts as a
             // deletion. The paste after it must be cleaned up as an insertion, or the letter
             // would stay in front of the month.
             f.deleteBackward();
             f.paste("a");
         },
         "04 / ", 0},
        {"a range starting inside a surrogate pair", Kind::postalCode, twenty,
         [](ui::TextField& f) {
             f.replace({19, 1}, "a");
         },
         twenty, 1},
        {"a range covering the pair", Kind::postalCode, twenty,
         [](ui::TextField& f) {
             // Twenty units minus the two of the pair plus two new letters make twenty again,
             // which the cap allows.
             f.replace({18, 2}, "ab");
         },
         std::string(18, 'x') + "ab", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own scope, window, field and delegate, so no cap or deletion flag
        // passes from one row to the next.
        testing::UiTestScope scope;
        ui::SystemSound::resetCounts();
        auto window = ui::Window::create({0, 0, 320, 480});
        auto field = ui::TextField::create({10, 10, 300, 30});
        window->addSubview(field);
        window->makeKeyAndVisible();
        std::shared_ptr<ui::TextFieldDelegate> delegate;
        if (c.kind == Kind::expiry) {
            auto expiry = std::make_shared<CardCaptureExpiryTextFieldDelegate>();
            field->keyboardType = ui::KeyboardType::numberPad;
            field->addAction(
                [expiry](ui::Control& control) {
                    expiry->cleanupTextField(static_cast<ui::TextField&>(control));
                },
                ui::ControlEvent::editingChanged);
            // Kept in a variable that lives until the end of the row, so the delegate exists while
            // the edit runs. Only the expiry field has a clean-up to wire.
            delegate = expiry;
        } else {
            delegate = std::make_shared<CardCapturePostalCodeTextFieldDelegate>();
        }
        field->setDelegate(delegate);
        ASSERT_TRUE(field->becomeFirstResponder());
        // Set before the edit and not subject to the cap; only the edit itself is judged.
        field->setText(c.start);
        c.edit(*field);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(refusals(), c.refused);
    }
}

TEST_F(ExpiryFieldTest, EndOfEditingWritesMonthAndYearAndPostsOneNotification) {
    field->type("1");
    changes = 0;
    EXPECT_TRUE(field->resignFirstResponder());
    // A single digit is padded to a month and the missing year is written as 00.
    EXPECT_EQ(field->text(), "01 / 00");
    EXPECT_EQ(changes, 1);
}

TEST(CardCaptureFormattersTest, NumberBothWays) {
    CardCaptureCreditCardNumberFormatter formatter;
    // What the object holds on entry chooses the result: with a card record inside, the digits go
    // into its number; otherwise a string of digits is stored.
    CardCaptureFormatterObject object = CardCaptureCreditCardInfo{};
    EXPECT_TRUE(formatter.getObjectValue(object, "4111 1111-1111 1111"));
    EXPECT_EQ(std::get<CardCaptureCreditCardInfo>(object).cardNumber(), "4111111111111111");
    CardCaptureFormatterObject text;
    EXPECT_TRUE(formatter.getObjectValue(text, "37 82"));
    EXPECT_EQ(std::get<std::string>(text), "3782");

    // Grouping follows the type, 4-4-4-4 or 4-6-5, and applies to an incomplete number such as
    // "37828" as well. Numbers longer than their type allows lose the type and with it the spaces.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"4111111111111111999", "4111111111111111999"},  // typed as a whole: nineteen digits fit no row
        {"41111111111111119", "41111111111111119"},
        {"378282246310005", "3782 822463 10005"},
        {"37828", "3782 8"},
        {"30000000000004", "3000 0000 0000 04"},
        {"1234567", "1234567"},
        {"", ""},
    };
    for (const auto& [number, expected] : shown)
        EXPECT_EQ(formatter.stringForObjectValue(number), expected) << number;
    CardCaptureCreditCardInfo info;
    info.setCardNumber("6011000000000004");
    EXPECT_EQ(formatter.stringForObjectValue(info), "6011 0000 0000 0004");
    // With no value there is no text either, which is different from the empty string returned for
    // an empty number.
    EXPECT_EQ(formatter.stringForObjectValue(std::monostate{}), std::nullopt);
}

TEST(CardCaptureFormattersTest, ExpiryBothWays) {
    CardCaptureCreditCardExpiryFormatter formatter;
    struct Case {
        std::string text;
        unsigned long month, year;
    };
    // The part before the first slash is the month, limited to 12, and the part after it the year.
    // Years of one or two digits count from 2000, so 5 gives 2005, while 2031 is kept. A missing
    // year gives 2000, text after a second slash is ignored, and a month far beyond the number
    // range still ends as 12.
    const std::vector<Case> cases = {
        {"12 / 5", 12, 2005}, {"12 / 2031", 12, 2031},
        {"13/99", 12, 2099},  {"04 / ", 4, 2000},
        {"", 0, 2000},        {"7", 7, 2000},
        {"1/2/3", 1, 2002},   {"99999999999999999999999/1", 12, 2001},
    };
    for (const auto& c : cases) {
        CardCaptureFormatterObject object = CardCaptureCreditCardInfo{};
        EXPECT_TRUE(formatter.getObjectValue(object, c.text)) << c.text;
        EXPECT_EQ(std::get<CardCaptureCreditCardInfo>(object).expiryMonth(), c.month) << c.text;
        EXPECT_EQ(std::get<CardCaptureCreditCardInfo>(object).expiryYear(), c.year) << c.text;
    }
    // Unlike the number formatter, this one fills only a card record; any string in the object is
    // refused with an error text.
    CardCaptureFormatterObject other = std::string("12/25");
    std::string error;
    EXPECT_FALSE(formatter.getObjectValue(other, "12/25", &error));
    EXPECT_EQ(error, "Unknown object type");

    CardCaptureCreditCardInfo info;
    info.setExpiryMonth(3);
    info.setExpiryYear(2031);
    // Both parts are written with two digits, so 3 becomes 03 and the century of 2031 is dropped.
    EXPECT_EQ(formatter.stringForObjectValue(info), "03 / 31");
    EXPECT_EQ(formatter.stringForObjectValue(std::string("x")), std::nullopt);
}

TEST(CardCaptureValidatorsTest, CodePostalCodeAndName) {
    struct Case {
        std::string cvv, number;
        bool valid;
    };
    // The card type fixes the length: three for Visa, four for American Express. When the number
    // is empty, unrecognised or ambiguous no length is known, and both three and four digits pass
    // while two do not.
    const std::vector<Case> cases = {
        {"123", "4111111111111111", true},
        {"1234", "4111111111111111", false},
        {"123", "378282246310005", false},
        {"1234", "378282246310005", true},
        {"12", "1234", false},
        {"1234", "1234", true},
        {"123", "", true},
        {"12", "5", false},
        {"123", "5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardCaptureCVVTextFieldDelegate::isValidCVV(c.cvv, c.number), c.valid)
            << c.cvv << " " << c.number;
    // Only an empty text is invalid; a single space passes, in the name as well.
    EXPECT_TRUE(CardCapturePostalCodeTextFieldDelegate::isValidPostalCode(" "));
    EXPECT_FALSE(CardCapturePostalCodeTextFieldDelegate::isValidPostalCode(""));
    EXPECT_TRUE(CardCaptureCardholderNameTextFieldDelegate::isValidCardholderName(" "));
    EXPECT_FALSE(CardCaptureCardholderNameTextFieldDelegate::isValidCardholderName(""));
}

TEST(CardCaptureDelegateSettingsTest, InitialSettingsAndCaps) {
    CardCaptureNumbersTextFieldDelegate numbers;
    CardCaptureExpiryTextFieldDelegate expiry;
    CardCaptureCVVTextFieldDelegate cvv;
    CardCapturePostalCodeTextFieldDelegate postal;
    CardCaptureCardholderNameTextFieldDelegate name;
    EXPECT_TRUE(numbers.numbersOnly);
    EXPECT_EQ(numbers.maxLength(), 16);
    EXPECT_TRUE(expiry.numbersOnly);
    // The expiry delegate does not work with this cap; its limit applies to the formatted text.
    EXPECT_EQ(expiry.maxLength(), 0);
    EXPECT_FALSE(expiry.backspacing);
    EXPECT_TRUE(cvv.numbersOnly);
    EXPECT_EQ(cvv.maxLength(), 4);
    EXPECT_FALSE(postal.numbersOnly);
    EXPECT_EQ(postal.maxLength(), 20);
    EXPECT_FALSE(name.numbersOnly);
    EXPECT_EQ(name.maxLength(), 175);
    // Values of zero or less and values above four leave the cap at 4, so it can be lowered but
    // not switched off or raised.
    for (long value : {0L, -1L, 5L, 100L}) {
        cvv.setMaxLength(value);
        EXPECT_EQ(cvv.maxLength(), 4) << value;
    }
    cvv.setMaxLength(3);
    EXPECT_EQ(cvv.maxLength(), 3);
}

TEST(CardCaptureDelegateSettingsTest, BaseFilterRefusesNonDigitsAndOverlongText) {
    ui::SystemSound::resetCounts();
    auto field = ui::TextField::create();
    auto cvv = std::make_shared<CardCaptureCVVTextFieldDelegate>();
    field->setDelegate(cvv);
    // One letter refuses the whole paste, digits included; nothing is filtered out.
    EXPECT_FALSE(field->paste("1a"));
    EXPECT_FALSE(field->paste("\u0661"));  // an Arabic-Indic one is not a digit here
    EXPECT_TRUE(field->paste("1234"));
    EXPECT_FALSE(field->paste("5"));
    EXPECT_EQ(field->text(), "1234");
    // "1a", the Arabic-Indic digit and the fifth digit each count once.
    EXPECT_EQ(refusals(), 3u);
    field->setSelectedRange({0, 4});
    EXPECT_TRUE(field->paste("987"));  // replacing the selection stays within the cap
    EXPECT_EQ(field->text(), "987");

    auto name = std::make_shared<CardCaptureCardholderNameTextFieldDelegate>();
    field->setDelegate(name);
    field->setText("");
    // The accented letter is two bytes but one UTF-16 unit, so the text has exactly 175 units and
    // fills the cap.
    EXPECT_TRUE(field->paste(std::string(174, 'a') + "\u00e9"));
    EXPECT_FALSE(field->paste("b"));
    auto postal = std::make_shared<CardCapturePostalCodeTextFieldDelegate>();
    field->setDelegate(postal);
    field->setText("");
    // Nine characters and an emoji of two units make 11. Nine more reach the cap of 20, and the
    // next one is refused.
    EXPECT_TRUE(field->paste("SW1A-1AA \U0001F600"));  // any characters, counted in UTF-16 units
    EXPECT_TRUE(field->paste(std::string(9, 'x')));
    EXPECT_FALSE(field->paste("y"));
    EXPECT_EQ(refusals(), 5u);
}

TEST(CardCaptureDelegateSettingsTest, ACapLoweredUnderTheTextStillTakesWhatShortensIt) {
    // The owner may lower a cap under the text already typed (the entry screen does so for the security
    // code when the card type changes); the way back under it stays open, while what keeps or grows the
    // length is refused as before.
    struct Case {
        const char* name;
        std::shared_ptr<CardCaptureConfigurableTextFieldDelegate> delegate;
        std::string text;
        long cap;
        TextRange range;
        std::string replacement;
        bool answer;
        std::string after;
    };
    // One delegate serves several rows, so its cap is whatever the last row or refusal left behind
    // until the row sets it again.
    const auto cvv = std::make_shared<CardCaptureCVVTextFieldDelegate>();
    const auto number = std::make_shared<CardCaptureNumbersTextFieldDelegate>();
    const std::string sixteen(16, '1');  // no known type, so the cap stays as set
    // Replacing two digits of "1234" by one gives "934", still over the cap of 2 but shorter than
    // before, so it is accepted. Replacing one by one keeps the length and is refused. A letter is
    // refused even where the text would get shorter, because the digit rule still applies.
    const std::vector<Case> cases = {
        {"code: delete", cvv, "1234", 2, {3, 1}, "", true, "123"},
        {"code: two typed over by one", cvv, "1234", 2, {0, 2}, "9", true, "934"},
        {"code: one typed over by one", cvv, "1234", 2, {0, 1}, "9", false, "1234"},
        {"code: typed at the end", cvv, "1234", 2, {4, 0}, "5", false, "1234"},
        {"code: a letter over two", cvv, "1234", 2, {0, 2}, "a", false, "1234"},
        {"number: delete", number, sixteen, 14, {15, 1}, "", true, std::string(15, '1')},
        {"number: two typed over by one", number, sixteen, 14, {0, 2}, "9", true, "9" + std::string(14, '1')},
        {"number: one typed over by one", number, sixteen, 14, {0, 1}, "9", false, sixteen},
    };
    auto field = ui::TextField::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::SystemSound::resetCounts();
        field->setDelegate(c.delegate);
        // The text comes first and the cap after it, as when a cap is lowered under existing text.
        // From the second row on an earlier cap is still in force here, but text set by the
        // program is not checked against it.
        field->setText(c.text);
        c.delegate->setMaxLength(c.cap);
        EXPECT_EQ(field->replace(c.range, c.replacement), c.answer);
        EXPECT_EQ(field->text(), c.after);
        // A refusal must also be audible, and an accepted shortening must not be.
        EXPECT_EQ(refusals(), c.answer ? 0u : 1u);
    }
}

TEST(CardCaptureDelegateHelpersTest, DigitCountsOverUtf16Offsets) {
    auto field = ui::TextField::create();
    // Offsets: the digits 1 and 2 at 0 and 1, space, slash and space at 2 to 4, the emoji at 5 and
    // 6, 3 at 7, a space at 8 and 4 at 9, ten units in all.
    field->setText("12 / \U0001F6003 4");
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::nonDigitsInTextField(*field, 0), 0u);
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::nonDigitsInTextField(*field, 5), 3u);
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::nonDigitsInTextField(*field, 7),
              5u);  // the emoji is two
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::positionInTextField(*field, 0), 0u);
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::positionInTextField(*field, 2), 2u);
    // The offset just behind the third digit: it stands at 7, so the answer is 8 and all
    // separators before it are skipped.
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::positionInTextField(*field, 3), 8u);
    // Asking for more digits than the text holds gives its end and does not fail.
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::positionInTextField(*field, 9), 10u);
    using Selection = CardCaptureConfigurableTextFieldDelegate::DigitSelection;
    // The range covers offsets 1 to 8. One digit lies before its start and three before its end,
    // so the pair holds two digit positions and not a position and a length.
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::getSelectionInTextField(*field, TextRange{1, 7}),
              (Selection{1, 3}));
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::getSelectionInTextField(*field, std::nullopt),
              (Selection{}));
    // Four units, minus the one replaced, plus two new ones.
    EXPECT_EQ(CardCaptureConfigurableTextFieldDelegate::lengthOfString("12\U0001F600", {0, 1}, "ab"), 5u);
    // A deletion arrives as an empty replacement, so the digit rule has to let an empty text
    // through.
    EXPECT_TRUE(CardCaptureConfigurableTextFieldDelegate::containsNumbersOnly(""));
    EXPECT_FALSE(CardCaptureConfigurableTextFieldDelegate::containsNumbersOnly("1 2"));
}

TEST(CardCaptureDelegateScrollTest, BeginningToEditScrollsTheCellIntoTheFirstScrollingAncestor) {
    testing::UiTestScope scope;
    auto window = ui::Window::create({0, 0, 320, 480});
    auto outer = ui::ScrollView::create({0, 0, 320, 480});
    outer->setContentSize({320, 2000});
    auto inner = ui::ScrollView::create({0, 0, 320, 200});
    inner->setContentSize({320, 1000});
    auto locked = ui::ScrollView::create({0, 0, 320, 1000});
    // A scroll view that cannot scroll is passed over, so the search goes on from here to `inner`.
    locked->isScrollEnabled = false;
    auto cell = ui::make<ui::TableViewCell>(ui::Rect{0, 600, 320, 44});
    auto field = ui::TextField::create({10, 7, 300, 30});
    window->addSubview(outer);
    outer->addSubview(inner);
    inner->addSubview(locked);
    locked->addSubview(cell);
    cell->addSubview(field);
    window->makeKeyAndVisible();
    auto delegate = std::make_shared<CardCaptureNumbersTextFieldDelegate>();
    field->setDelegate(delegate);

    ASSERT_TRUE(field->becomeFirstResponder());
    // The offsets are read only after time has moved on, so that a scroll in progress has ended.
    scope.advance(1);
    // 10 points below the cell's bottom (644) reach the inner view's bottom edge; the outer one stays.
    EXPECT_EQ(inner->contentOffset(), (ui::Point{0, 454}));
    EXPECT_EQ(outer->contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(locked->contentOffset(), (ui::Point{0, 0}));

    // The return key ends editing.
    field->pressReturn();
    EXPECT_FALSE(field->isFirstResponder());

    // Without an enclosing cell the field itself is kept in view (not the top of the content).
    auto loose = ui::TextField::create({10, 500, 300, 30});
    outer->addSubview(loose);
    // The same delegate serves a second field, so the place to scroll to is worked out from the
    // field that begins editing.
    loose->setDelegate(delegate);
    ASSERT_TRUE(loose->becomeFirstResponder());
    scope.advance(1);
    EXPECT_EQ(outer->contentOffset(), (ui::Point{0, 60}));  // 530 + 10 - 480
}

}  // namespace
}  // namespace tarvo
