// The card tab's keystroke filter: what each field accepts, what it writes itself, and what the card
// face shows while the user types, deletes, pastes and types over a selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/Calendar.h"
#include "tarvo/platform/foundation/UnicodeText.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/ColorHex.h"
#include "tests/checkout/support/CardTabForm.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using ui::TextRange;

// Pins the wall clock to a local date and forgets the once-per-process values, so the expiry reads it.
class PinnedToday {
  public:
    PinnedToday(int year, int month) {
        foundation::Calendar::setNowForTesting(
            foundation::Calendar::dateFromComponents({year, month, 15, 12}));
        foundation::Calendar::forgetCachedValuesForTesting();
    }
    ~PinnedToday() {
        foundation::Calendar::setNowForTesting(std::nullopt);
        foundation::Calendar::forgetCachedValuesForTesting();
    }
};

class KeystrokeFilter : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Device::current().setMachineIdentifier("iPhone10,1");  // an iPhone 8
        tab->fieldsKeysColor = "#123456";
        tab->fieldsValuesColor = "#654321";
        for (const auto& field : {tab->txtCardNumber, tab->txtMonthYear, tab->txtCvv, tab->txtName,
                                  tab->txtLastname, tab->txtDocumentNumber, tab->txtEmail}) {
            field->setDelegate(tab);
            field->autocorrectionType = ui::TextAutocorrectionType::no;
        }
        for (const auto& field :
             {tab->txtCardNumber, tab->txtMonthYear, tab->txtCvv, tab->txtDocumentNumber}) {
            field->keyboardType = ui::KeyboardType::numberPad;
        }
        tab->txtEmail->keyboardType = ui::KeyboardType::emailAddress;
        wallet = tab->sliderWallet();
        wallet->uilabelCardNumber->setFont(ui::Font::systemFont(10));
        tab->resetCardFace();
        ui::Animation::clearRecorded();
    }
    void TearDown() override { ui::Device::current().reset(); }

    // One keystroke at the end of the field, as the keyboard sends it; the delegate's answer.
    bool key(const std::shared_ptr<ui::TextField>& field, const std::string& character) {
        const auto end = ui::text16::length(field->text());
        return field->replace(TextRange{end, 0}, character);
    }
    std::string face(const std::shared_ptr<ui::Label>& label) { return label->text().value_or("<none>"); }
    double numberFontSize() { return wallet->uilabelCardNumber->font().pointSize(); }
    std::size_t flipCount() {
        std::size_t count = 0;
        for (const auto& animation : ui::Animation::recorded()) {
            if (animation->kind == ui::AnimationKind::transition) ++count;
        }
        return count;
    }

    testing::UiTestScope scope;
    std::shared_ptr<CardsController> tab = ui::make<CardsController>();
    std::shared_ptr<SliderWallet> wallet;
};

// ---------------------------------------------------------------------------------------------------
// Card number

TEST_F(KeystrokeFilter, NumberIsGroupedAsTypedAndADeletionIsTakenAsItComes) {
    struct Step {
        std::string action;  // a digit, or "<" for a backspace
        bool answer;
        std::string text;
    };
    const std::vector<Step> steps{
        {"4", false, "4"},     {"1", false, "41"},  {"1", false, "411"},
        {"1", false, "4111 "}, {"<", true, "4111"}, {"1", false, "4111 1"},
        {"<", true, "4111 "},  {"<", true, "4111"}, {"2", false, "4111 2"},
    };
    for (const auto& step : steps) {
        const bool answer =
            step.action == "<" ? tab->txtCardNumber->deleteBackward() : key(tab->txtCardNumber, step.action);
        EXPECT_EQ(answer, step.answer) << step.action << " before " << step.text;
        EXPECT_EQ(tab->txtCardNumber->text(), step.text);
        EXPECT_EQ(face(wallet->uilabelCardNumber), step.text);
    }
    EXPECT_EQ(tab->cardTypeName, "VISA");
}

TEST_F(KeystrokeFilter, FirstZeroIsRefusedButStillHidesTheAcceptedBrands) {
    EXPECT_FALSE(wallet->viewAvailableBrands->isHidden());
    EXPECT_FALSE(key(tab->txtCardNumber, "0"));
    EXPECT_EQ(tab->txtCardNumber->text(), "");
    EXPECT_EQ(face(wallet->uilabelCardNumber), "Número de tarjeta");
    EXPECT_TRUE(wallet->viewAvailableBrands->isHidden());
    EXPECT_EQ(flipCount(), 0u);
    EXPECT_FALSE(tab->makeInititalReverseCard);

    // A zero after other digits is a digit like any other; the next face reset brings the row back.
    key(tab->txtCardNumber, "5");
    EXPECT_FALSE(key(tab->txtCardNumber, "0"));
    EXPECT_EQ(tab->txtCardNumber->text(), "50");
    tab->txtCardNumber->deleteBackward();
    tab->txtCardNumber->deleteBackward();
    EXPECT_FALSE(wallet->viewAvailableBrands->isHidden());
}

TEST_F(KeystrokeFilter, PastedNumberStartingWithZeroIsTakenWithoutLogoOrFlip) {
    EXPECT_FALSE(tab->txtCardNumber->paste("0123"));
    EXPECT_EQ(tab->txtCardNumber->text(), "0123");
    EXPECT_EQ(face(wallet->uilabelCardNumber), "0123");
    EXPECT_TRUE(wallet->uiimageCardType->isHidden());
    EXPECT_EQ(flipCount(), 0u);
    EXPECT_FALSE(tab->makeInititalReverseCard);
    EXPECT_EQ(tab->cardTypeName, std::nullopt);

    // A pasted number is grouped like a typed one.
    tab->txtCardNumber->setText("");
    tab->txtCardNumber->paste("4111111111111111");
    EXPECT_EQ(tab->txtCardNumber->text(), "4111 1111 1111 1111");
}

TEST_F(KeystrokeFilter, MostDigitsByBrandAndTheSmallFontFromDigitSeventeen) {
    struct Device {
        const char* identifier;
        double large;
        double small;
    };
    const std::vector<Device> devices{
        {"iPhone8,4", 15.5, 11.5},   // SE
        {"iPhone6,1", 15.5, 11.5},   // 5S
        {"iPhone5,1", 15.5, 11.5},   // 5
        {"iPhone10,1", 21.5, 17.5},  // 8
        {"iPhone5,3", 21.5, 17.5},   // 5C
        {"Unknown9,9", 21.5, 17.5},
    };
    struct Brand {
        std::string prefix;
        std::optional<std::string> code;
        std::size_t most;
        bool hasLengths = true;  // without, the font is never touched
    };
    const std::vector<Brand> brands{
        {"4111", "VISA", 19},
        {"5500", "MSCD", 16},
        {"3400", "AMEX", 15},
        {"3000", "DINC", 14},
        {"3528", "JCB", 19},
        {"6011", "DSCB", 16},
        {"9999", std::nullopt, 16, false},
        {"525474", "BCRI", 16, false},
    };
    for (const auto& device : devices) {
        ui::Device::current().setMachineIdentifier(device.identifier);
        const auto sizes = tab->getSizesNumberByDevice();
        EXPECT_EQ(sizes.withSizeCardNumber, device.large) << device.identifier;
        EXPECT_EQ(sizes.withSizeCardNumberLess, device.small) << device.identifier;
        for (const auto& brand : brands) {
            SCOPED_TRACE(std::string(device.identifier) + " " + brand.prefix);
            tab->txtCardNumber->setText("");
            tab->resetCardFace();
            std::string digits = brand.prefix;
            while (digits.size() < brand.most - 1) digits += "1";
            tab->txtCardNumber->type(digits);
            // The last digit allowed, on a face whose number font the test set.
            wallet->uilabelCardNumber->setFont(ui::Font::systemFont(10));
            EXPECT_FALSE(key(tab->txtCardNumber, "1"));
            EXPECT_EQ(tab->cardTypeName, brand.code);
            ASSERT_EQ(tab->txtCardNumber->text().size() - std::count(tab->txtCardNumber->text().begin(),
                                                                     tab->txtCardNumber->text().end(), ' '),
                      brand.most);
            const std::string before = tab->txtCardNumber->text();
            EXPECT_FALSE(key(tab->txtCardNumber, "1"));
            EXPECT_EQ(tab->txtCardNumber->text(), before);
            if (!brand.hasLengths) {
                // Without a list of lengths the font is not touched.
                EXPECT_EQ(numberFontSize(), 10);
            } else {
                EXPECT_EQ(numberFontSize(), brand.most >= 17 ? device.small : device.large);
            }
        }
    }
}

TEST_F(KeystrokeFilter, NumberFontSwitchesAtTheSeventeenthDigitAndBackOnDeletion) {
    tab->txtCardNumber->type("4111111111111111");
    EXPECT_EQ(numberFontSize(), 21.5);
    key(tab->txtCardNumber, "1");
    EXPECT_EQ(numberFontSize(), 17.5);
    key(tab->txtCardNumber, "1");
    EXPECT_EQ(numberFontSize(), 17.5);
    tab->txtCardNumber->deleteBackward();
    EXPECT_EQ(numberFontSize(), 17.5);
    tab->txtCardNumber->deleteBackward();
    EXPECT_EQ(numberFontSize(), 21.5);
    // Only the size changes.
    EXPECT_EQ(wallet->uilabelCardNumber->font().withSize(10), ui::Font::systemFont(10));
}

TEST_F(KeystrokeFilter, EmptiedNumberResetsTheWholeFace) {
    tab->txtCardNumber->type("4111");
    tab->txtMonthYear->type("1229");
    tab->txtCvv->type("123");
    tab->txtName->type("Ana");
    EXPECT_EQ(face(wallet->uilabelCardExpired), "12/29");
    EXPECT_EQ(face(wallet->uilabelCardCvv), "***");
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "Ana");

    tab->txtCardNumber->setText("4");
    EXPECT_TRUE(tab->txtCardNumber->deleteBackward());
    EXPECT_EQ(tab->txtCardNumber->text(), "");
    EXPECT_EQ(face(wallet->uilabelCardNumber), "Número de tarjeta");
    EXPECT_EQ(face(wallet->uilabelCardExpired), "MM/YY");
    EXPECT_EQ(face(wallet->uilabelCardCvv), "CVC2");
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "");
    EXPECT_EQ(tab->txtMonthYear->text(), "12/29");
    EXPECT_EQ(tab->txtCvv->text(), "123");
    EXPECT_EQ(tab->txtName->text(), "Ana");
    EXPECT_EQ(wallet->viewCard->backgroundColor(), colorFromHexString("#000000"));
    EXPECT_TRUE(wallet->uiimageCardType->isHidden());
    EXPECT_EQ(wallet->uiimageCardType->image(), nullptr);
    EXPECT_FALSE(wallet->viewAvailableBrands->isHidden());
    EXPECT_EQ(tab->cardTypeName, std::nullopt);
    EXPECT_FALSE(tab->makeInititalReverseCard);
    for (const auto& label : {wallet->uilabelCardNumber, wallet->uilabelCardCvv, wallet->uilabelCardExpired,
                              wallet->uilabelCardHolderName}) {
        EXPECT_EQ(label->textColor(), colorFromHexString("#fff"));
    }
}

TEST_F(KeystrokeFilter, FlipRunsOncePerNumber) {
    tab->txtCardNumber->type("4");
    const auto& recorded = ui::Animation::recorded();
    std::vector<ui::AnimationOptions> options;
    for (const auto& animation : recorded) {
        if (animation->kind != ui::AnimationKind::transition) continue;
        EXPECT_EQ(animation->duration, 0.6);
        EXPECT_EQ(animation->view(), wallet->viewCard);
        options.push_back(ui::transitionOf(animation->options));
        EXPECT_EQ(animation->options, ui::transitionOf(animation->options)) << "no other option";
    }
    using O = ui::AnimationOptions;
    EXPECT_EQ(options, (std::vector<O>{O::transitionFlipFromBottom, O::transitionFlipFromBottom,
                                       O::transitionFlipFromTop, O::transitionFlipFromTop}));
    EXPECT_FALSE(wallet->viewCard->isHidden());
    EXPECT_TRUE(tab->makeInititalReverseCard);
    EXPECT_FALSE(wallet->uiimageCardType->isHidden());

    // More digits, or a selected number typed over by one digit without emptying the field: no flip.
    tab->txtCardNumber->type("111");
    tab->txtCardNumber->setSelectedRange(TextRange{0, ui::text16::length(tab->txtCardNumber->text())});
    tab->txtCardNumber->type("5");
    EXPECT_EQ(tab->txtCardNumber->text(), "5");
    EXPECT_EQ(flipCount(), 4u);

    // Emptied, then typed again: the flip greets the new number.
    tab->txtCardNumber->deleteBackward();
    EXPECT_FALSE(tab->makeInititalReverseCard);
    tab->txtCardNumber->type("3");
    EXPECT_EQ(flipCount(), 8u);
    EXPECT_FALSE(wallet->viewCard->isHidden());
}

TEST_F(KeystrokeFilter, BrandAppearanceFollowsTheNumber) {
    wallet->uiBtnCardScan->setImage(ui::Image::named("ic_photo_camera"));
    struct Case {
        std::string number;
        std::optional<std::string> code;
        std::string image;  // "" for no logo
        std::string color;
        std::string colorFields;
    };
    const std::vector<Case> cases{
        {"4111", "VISA", "card-visa", "#07478E", "#fff"},
        {"6011", "DSCB", "card-discover", "#c8ccd0", "#000"},
        {"3000", "DINC", "card-diners", "#E1E2E4", "#000"},
        {"9999", std::nullopt, "", "#04CFFF", "#fff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        tab->txtCardNumber->setText("");
        tab->resetCardFace();
        tab->txtCardNumber->type(c.number);
        EXPECT_EQ(tab->cardTypeName, c.code);
        EXPECT_EQ(wallet->viewCard->backgroundColor(), colorFromHexString(c.color));
        for (const auto& label : {wallet->uilabelCardNumber, wallet->uilabelCardCvv,
                                  wallet->uilabelCardExpired, wallet->uilabelCardHolderName}) {
            EXPECT_EQ(label->textColor(), colorFromHexString(c.colorFields));
        }
        const auto logo = wallet->uiimageCardType->image();
        if (c.image.empty()) {
            EXPECT_EQ(logo, nullptr);
        } else {
            ASSERT_NE(logo, nullptr);
            const auto expected = ui::Image::named(c.image);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(logo->pngData(), expected->pngData());
        }
        EXPECT_FALSE(wallet->uiimageCardType->isHidden());
        EXPECT_TRUE(wallet->viewAvailableBrands->isHidden());
        const auto camera = wallet->uiBtnCardScan->imageView();
        ASSERT_NE(camera->image(), nullptr);
        EXPECT_EQ(camera->image()->renderingMode(), ui::ImageRenderingMode::alwaysTemplate);
        EXPECT_EQ(camera->tintColor(), colorFromHexString(c.colorFields));
    }
    // The reset paints the camera white again.
    tab->resetCardFace();
    EXPECT_EQ(wallet->uiBtnCardScan->imageView()->tintColor(), colorFromHexString("#fff"));
}

TEST_F(KeystrokeFilter, DeletionKeepsBrandLogoAndColours) {
    tab->txtCardNumber->type("41111");
    tab->txtCardNumber->setSelectedRange(TextRange{0, 1});
    // Deleting the 4 leaves a number of no known brand, but a deletion never looks the brand up again.
    EXPECT_TRUE(tab->txtCardNumber->deleteBackward());
    EXPECT_EQ(tab->txtCardNumber->text(), "111 1");
    EXPECT_EQ(face(wallet->uilabelCardNumber), "111 1");
    EXPECT_EQ(tab->cardTypeName, "VISA");
    EXPECT_EQ(wallet->viewCard->backgroundColor(), colorFromHexString("#07478E"));
    EXPECT_NE(wallet->uiimageCardType->image(), nullptr);
}

TEST_F(KeystrokeFilter, EditedFieldTakesTheTitleColourEvenWhenRefused) {
    for (const auto& field : {tab->txtCardNumber, tab->txtMonthYear, tab->txtCvv, tab->txtName,
                              tab->txtLastname, tab->txtDocumentNumber, tab->txtEmail}) {
        field->setTextColor(ui::Color::redColor());
    }
    EXPECT_FALSE(key(tab->txtCardNumber, "0"));  // refused
    EXPECT_EQ(tab->txtCardNumber->textColor(), colorFromHexString("#123456"));
    for (const auto& field : {tab->txtMonthYear, tab->txtCvv, tab->txtName, tab->txtLastname,
                              tab->txtDocumentNumber, tab->txtEmail}) {
        key(field, "1");
        EXPECT_EQ(field->textColor(), colorFromHexString("#123456"));
    }
}

// ---------------------------------------------------------------------------------------------------
// Expiry

struct ExpiryStep {
    std::string key;
    bool answer;
    std::string text;
    std::string face;
};

void runExpiry(CardsController& tab, SliderWallet& wallet, const std::vector<ExpiryStep>& steps,
               const std::string& name) {
    tab.txtMonthYear->setText("");
    wallet.uilabelCardExpired->setText("MM/YY");
    for (const auto& step : steps) {
        SCOPED_TRACE(name + ": key " + step.key + " towards " + step.text);
        const bool answer = step.key == "<"
                                ? tab.txtMonthYear->deleteBackward()
                                : tab.txtMonthYear->replace(
                                      TextRange{ui::text16::length(tab.txtMonthYear->text()), 0}, step.key);
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(tab.txtMonthYear->text(), step.text);
        EXPECT_EQ(wallet.uilabelCardExpired->text(), step.face);
    }
}

TEST_F(KeystrokeFilter, ExpiryTypedFromEmpty) {
    PinnedToday today(2018, 6);
    runExpiry(*tab, *wallet, {{"3", false, "03/", "03/"}}, "a lone 3");
    runExpiry(*tab, *wallet, {{"1", true, "1", "1"}, {"3", false, "1", "1"}}, "month 13");
    runExpiry(*tab, *wallet, {{"1", true, "1", "1"}, {"0", false, "10/", "10/"}}, "month 10");
    runExpiry(*tab, *wallet, {{"0", true, "0", "0"}, {"0", false, "0", "0"}}, "month 00");
    runExpiry(*tab, *wallet, {{"1", true, "1", "1"}, {"2", false, "12/", "12/"}, {"0", false, "12/", "12/"}},
              "year starting with 0");
    runExpiry(*tab, *wallet,
              {{"1", true, "1", "1"},
               {"2", false, "12/", "12/"},
               {"2", true, "12/2", "12/2"},
               {"5", true, "12/25", "12/25"},
               {"9", false, "12/25", "12/25"},
               {"<", true, "12/2", "12/2"},
               {"<", true, "12/", "12/"},
               {"<", true, "12", "12"},
               {"3", false, "12/3", "12/3"},
               {"<", true, "12/", "12/"},
               {"<", true, "12", "12"},
               {"<", true, "1", "1"},
               {"<", true, "", "MM/YY"}},
              "typed, full, then deleted");
}

TEST_F(KeystrokeFilter, ExpiryYearAgainstTheCurrentMonth) {
    PinnedToday today(2018, 6);
    EXPECT_EQ(CardsController::CURRENT_YEAR(), 18);
    EXPECT_EQ(CardsController::CURRENT_MONTH(), 6);
    struct Case {
        std::string current;
        std::string key;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"05/1", "8", false}, {"06/1", "8", true}, {"05/1", "9", true},
        {"12/1", "7", false}, {"01/2", "0", true}, {"12/1", "8", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current + c.key);
        tab->txtMonthYear->setText(c.current);
        wallet->uilabelCardExpired->setText(c.current);
        EXPECT_EQ(key(tab->txtMonthYear, c.key), c.accepted);
        EXPECT_EQ(tab->txtMonthYear->text(), c.accepted ? c.current + c.key : c.current);
        EXPECT_EQ(face(wallet->uilabelCardExpired), c.accepted ? c.current + c.key : c.current);
    }
}

TEST_F(KeystrokeFilter, CurrentYearAndMonthKeepTheirFirstReading) {
    PinnedToday today(2018, 6);
    EXPECT_EQ(CardsController::CURRENT_YEAR(), 18);
    foundation::Calendar::setNowForTesting(foundation::Calendar::dateFromComponents({2031, 1, 2, 12}));
    EXPECT_EQ(CardsController::CURRENT_YEAR(), 18);
    EXPECT_EQ(CardsController::CURRENT_MONTH(), 6);
    tab->txtMonthYear->setText("07/1");
    EXPECT_TRUE(key(tab->txtMonthYear, "8"));
}

TEST_F(KeystrokeFilter, ExpiryEditedAwayFromTheEndStaysMonthSlashYear) {
    // Typed, pasted or deleted over a selection or at a caret inside the text, the expiry is "MM/YY" or
    // the start of it afterwards, or the edit is refused.
    PinnedToday today(2018, 6);
    enum class How { replace, paste };
    struct Case {
        std::string current;
        TextRange range;
        How how;
        std::string edit;
        bool answer;
        std::string text;  // the field afterwards
        std::string face;  // the face afterwards ("face" when left alone)
    };
    const auto R = How::replace, P = How::paste;
    const std::vector<Case> cases{
        // A selection typed over.
        {"12/29", {0, 1}, R, "9", false, "12/29", "face"},  // not 92/29
        {"12/29", {1, 1}, R, "5", false, "12/29", "face"},  // not 15/29
        {"12/29", {0, 1}, R, "0", true, "02/29", "02/29"},
        {"12/29", {3, 2}, R, "3", true, "12/3", "12/3"},
        {"12/25", {0, 5}, R, "5", false, "05/", "05/"},  // as 5 typed into the empty field
        {"12/25", {0, 5}, R, "1", true, "1", "1"},
        // A caret inside the text.
        {"12", {1, 0}, R, "0", false, "10/2", "10/2"},      // not 120/
        {"123", {2, 0}, R, "4", false, "12/43", "12/43"},   // not 123/4
        {"02/", {2, 0}, R, "9", false, "02/9", "02/9"},     // not 02//9
        {"09/", {0, 0}, R, "1", false, "10/9", "10/9"},     // not 109/
        {"10/9", {1, 0}, R, "0", false, "10/9", "face"},    // not 109/0/: a year from 0 is refused
        {"12/2", {1, 0}, R, "3", false, "12/2", "face"},    // not 12/23/
        {"12/29", {3, 0}, R, "3", false, "12/29", "face"},  // six characters
        // A paste over a selection or inside the text.
        {"12/29", {0, 1}, P, "9 ", false, "12/29", "face"},
        {"12/29", {0, 5}, P, "0 7", false, "07/", "07/"},
        {"12/29", {3, 2}, P, "3 1", false, "12/31", "12/31"},
        {"12/", {1, 0}, P, "1/2", false, "11/22", "11/22"},
        // A deletion inside the text.
        {"12/25", {1, 1}, R, "", false, "12/5", "12/5"},    // not 1/25
        {"12/25", {2, 1}, R, "", false, "12/25", "12/25"},  // not 1225
        {"12/25", {0, 2}, R, "", false, "02/5", "02/5"},    // the digits left, typed again
        {"12/25", {0, 4}, R, "", false, "05/", "05/"},
        {"12/25", {1, 3}, R, "", false, "12/25", "face"},  // 15 is no month
        // At the end a deletion is taken as it comes.
        {"12/25", {4, 1}, R, "", true, "12/2", "12/2"},
        {"12/25", {2, 3}, R, "", true, "12", "12"},
        {"12/25", {0, 5}, R, "", true, "", "MM/YY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.current + "' [" + std::to_string(c.range.location) + ", " +
                     std::to_string(c.range.length) + "] " + (c.how == P ? "paste" : "replace") + " '" +
                     c.edit + "'");
        tab->txtMonthYear->setText(c.current);
        wallet->uilabelCardExpired->setText("face");
        tab->txtMonthYear->setSelectedRange(c.range);
        const bool answer =
            c.how == P ? tab->txtMonthYear->paste(c.edit) : tab->txtMonthYear->replace(c.range, c.edit);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(tab->txtMonthYear->text(), c.text);
        EXPECT_EQ(face(wallet->uilabelCardExpired), c.face);
    }

    // Typing 9, the caret back to the start, then 1 and 0: never past five characters.
    tab->txtMonthYear->setText("");
    tab->txtMonthYear->type("9");
    tab->txtMonthYear->setSelectedRange(TextRange{0, 0});
    tab->txtMonthYear->type("10");
    EXPECT_EQ(tab->txtMonthYear->text(), "10/90");
}

TEST_F(KeystrokeFilter, TheExpiryMonthIsOneToTwelveOnEveryRoad) {
    // "13" and "00" never become a month, typed key by key, pasted, or typed over a selection or at a
    // caret inside the text; the months next to them do. Typed key by key the typing rules and the check
    // of the whole text both refuse a month; pasted or typed inside, the digits are typed again and the
    // typing rules decide alone; typed at the end of a text whose month is out of range (set by the
    // host), only the check of the whole text does.
    PinnedToday today(2018, 6);
    enum class How { typed, pasted, replaced };
    struct Case {
        std::string current;
        TextRange range;  // where a paste or a replacement goes
        How how;
        std::string edit;
        std::string text;  // the field afterwards
    };
    const auto T = How::typed, P = How::pasted, R = How::replaced;
    const std::vector<Case> cases{
        {"", {0, 0}, T, "13", "1"},          {"", {0, 0}, T, "00", "0"},
        {"", {0, 0}, T, "12", "12/"},        {"", {0, 0}, T, "01", "01/"},
        {"", {0, 0}, P, "13", ""},           {"", {0, 0}, P, "1329", ""},
        {"", {0, 0}, P, "00", ""},           {"", {0, 0}, P, "00/29", ""},
        {"", {0, 0}, P, "1029", "10/29"},    {"1", {1, 0}, P, "3", "1"},
        {"0", {1, 0}, P, "0", "0"},          {"12/29", {1, 1}, R, "3", "12/29"},
        {"10/29", {1, 1}, R, "3", "10/29"},  {"01/29", {1, 1}, R, "0", "01/29"},
        {"12/29", {0, 2}, P, "13", "12/29"}, {"12/29", {0, 2}, P, "00", "12/29"},
        {"12/29", {1, 1}, R, "1", "11/29"},  {"12/", {1, 0}, R, "3", "12/"},  // a caret inside: 132
        {"02/", {0, 0}, R, "0", "02/"},                                       // a caret inside: 002
        {"13", {2, 0}, T, "2", "13"},        {"13/", {3, 0}, T, "2", "13/"},  // a month out of range
        {"00/", {3, 0}, T, "5", "00/"},                                       // already in the field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.current + "' [" + std::to_string(c.range.location) + ", " +
                     std::to_string(c.range.length) + "] " + "'" + c.edit + "'");
        tab->txtMonthYear->setText(c.current);
        tab->txtMonthYear->setSelectedRange(c.range);
        if (c.how == T) {
            tab->txtMonthYear->type(c.edit);
        } else if (c.how == P) {
            tab->txtMonthYear->paste(c.edit);
        } else {
            tab->txtMonthYear->replace(c.range, c.edit);
        }
        EXPECT_EQ(tab->txtMonthYear->text(), c.text);
    }
}

TEST_F(KeystrokeFilter, ExpiryRefusesTextThatIsNoNumberWhereAValueIsNeeded) {
    PinnedToday today(2018, 6);
    struct Case {
        std::string current;
        TextRange range;
        std::string pasted;
    };
    const std::vector<Case> cases{
        {"", {0, 0}, "a"},     {"", {0, 0}, "٣"},  // a digit of another script
        {"1", {1, 0}, "x"},    {"12/", {3, 0}, "-"},  {"12/", {3, 0}, "99999999999999999999999"},
        {"12/2", {4, 0}, "z"}, {"1/25", {4, 0}, "9"},  // left by a deletion inside 12/25
        {"ab/2", {4, 0}, "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.current + "' + '" + c.pasted + "'");
        tab->txtMonthYear->setText(c.current);
        wallet->uilabelCardExpired->setText("face");
        EXPECT_FALSE(tab->shouldChangeCharacters(*tab->txtMonthYear, c.range, c.pasted));
        EXPECT_EQ(tab->txtMonthYear->text(), c.current);
        EXPECT_EQ(face(wallet->uilabelCardExpired), "face");
    }
}

// ---------------------------------------------------------------------------------------------------
// Pastes on the number pads

TEST_F(KeystrokeFilter, APasteOnANumberPadKeepsItsDigitsAndTypesThemAsKeys) {
    PinnedToday today(2018, 6);
    tab->modelDocumentType.index = 0;
    struct Case {
        std::shared_ptr<ui::TextField> field;
        std::shared_ptr<ui::Label> face;  // none: the face does not show the field
        std::string current;
        std::string pasted;
        std::string text;      // the field afterwards
        std::string faceText;  // the face afterwards ("face" when left alone)
    };
    const auto& number = wallet->uilabelCardNumber;
    const auto& expiry = wallet->uilabelCardExpired;
    const auto& code = wallet->uilabelCardCvv;
    const std::vector<Case> cases{
        // Expiry: the digits go in one by one, as typed, with the month's 0 and the "/".
        {tab->txtMonthYear, expiry, "", "09", "09/", "09/"},
        {tab->txtMonthYear, expiry, "", "12", "12/", "12/"},
        {tab->txtMonthYear, expiry, "", "1229", "12/29", "12/29"},
        {tab->txtMonthYear, expiry, "", "12/29", "12/29", "12/29"},
        {tab->txtMonthYear, expiry, "", "5", "05/", "05/"},
        {tab->txtMonthYear, expiry, "", "1a", "1", "1"},
        {tab->txtMonthYear, expiry, "12/", " 5", "12/5", "12/5"},
        {tab->txtMonthYear, expiry, "", "\u00A012/29\u00A0", "12/29", "12/29"},
        // ... and one digit the keys would refuse refuses the whole paste.
        {tab->txtMonthYear, expiry, "0", "abc", "0", "face"},
        {tab->txtMonthYear, expiry, "", "1329", "", "face"},
        {tab->txtMonthYear, expiry, "", "0517", "", "face"},  // before the current month
        {tab->txtMonthYear, expiry, "", "12/291", "", "face"},
        {tab->txtMonthYear, expiry, "12/2", "0 1", "12/2", "face"},
        // Security code: only its digits, within its length.
        {tab->txtCvv, code, "", "a b", "", "face"},
        {tab->txtCvv, code, "", "1 2 3", "123", "***"},
        {tab->txtCvv, code, "", "123\u00A0", "123", "***"},
        {tab->txtCvv, code, "12", "-34", "1234", "****"},
        {tab->txtCvv, code, "", "1 2 3 4 5", "", ""},
        // Card number: the digits, grouped for the brand.
        {tab->txtCardNumber, number, "", "4111-1111-1111-1111", "4111 1111 1111 1111", "4111 1111 1111 1111"},
        {tab->txtCardNumber, number, "", "card", "", "face"},
        // Document: the digits, up to the kind's length.
        {tab->txtDocumentNumber, nullptr, "", "4567-8912", "45678912", "face"},
        {tab->txtDocumentNumber, nullptr, "", "4567 8912 3", "", "face"},
        {tab->txtDocumentNumber, nullptr, "", "DNI", "", "face"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.current + "' + '" + c.pasted + "'");
        c.field->setText(c.current);
        if (c.face) c.face->setText("face");
        c.field->paste(c.pasted);
        EXPECT_EQ(c.field->text(), c.text);
        if (c.face) {
            EXPECT_EQ(face(c.face), c.faceText);
        }
    }
}

TEST_F(KeystrokeFilter, APasteOnAnyOtherKeyboardIsTakenAsItIs) {
    EXPECT_TRUE(tab->txtName->paste("a b"));
    EXPECT_EQ(tab->txtName->text(), "a b");
    EXPECT_TRUE(tab->txtEmail->paste("1 a@b.pe"));
    EXPECT_EQ(tab->txtEmail->text(), "1 a@b.pe");
}

TEST_F(KeystrokeFilter, RangePastTheEndIsCutToTheText) {
    tab->txtName->setText("Ana");
    EXPECT_TRUE(tab->shouldChangeCharacters(*tab->txtName, TextRange{10, 5}, "X"));
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "AnaX");
}

// ---------------------------------------------------------------------------------------------------
// Security code, names, document, other fields

TEST_F(KeystrokeFilter, SecurityCodeShowsAsterisksUpToFour) {
    const std::vector<ExpiryStep> steps{
        {"1", true, "1", "*"},       {"2", true, "12", "**"},      {"3", true, "123", "***"},
        {"4", true, "1234", "****"}, {"5", false, "1234", "****"}, {"<", true, "123", "***"},
        {"<", true, "12", "**"},     {"<", true, "1", "*"},        {"<", true, "", "CVC2"},
    };
    for (const auto& step : steps) {
        const bool answer = step.key == "<" ? tab->txtCvv->deleteBackward() : key(tab->txtCvv, step.key);
        EXPECT_EQ(answer, step.answer) << step.key;
        EXPECT_EQ(tab->txtCvv->text(), step.text);
        EXPECT_EQ(face(wallet->uilabelCardCvv), step.face);
    }
    // A paste is measured whole; the face never shows the digits.
    EXPECT_FALSE(tab->txtCvv->paste("98765"));
    EXPECT_EQ(face(wallet->uilabelCardCvv), "");
    EXPECT_TRUE(tab->txtCvv->paste("987"));
    EXPECT_EQ(face(wallet->uilabelCardCvv), "***");
}

TEST_F(KeystrokeFilter, HolderNamesUpToFiftyCharactersAsTyped) {
    // Characters, not bytes: "é" (precomposed or with a combining accent) and an emoji with a
    // modifier count as one each.
    const std::string fifty = "Jose\u0301 Ñandú Pérez 👍🏽" + std::string(32, 'a');
    ASSERT_EQ(foundation::characterCount(fifty), 50u);
    EXPECT_TRUE(tab->txtName->paste(fifty));
    EXPECT_EQ(tab->txtName->text(), fifty);
    EXPECT_EQ(face(wallet->uilabelCardHolderName), fifty);
    EXPECT_FALSE(key(tab->txtName, "b"));
    EXPECT_EQ(tab->txtName->text(), fifty);
    EXPECT_EQ(face(wallet->uilabelCardHolderName), fifty);
    tab->txtName->deleteBackward();
    EXPECT_EQ(face(wallet->uilabelCardHolderName), fifty.substr(0, fifty.size() - 1));

    // Ranges count UTF-16 units: after "😀" (two units) the caret stands at 2.
    tab->txtName->setText("😀");
    EXPECT_TRUE(tab->txtName->replace(TextRange{2, 0}, "b"));
    EXPECT_EQ(tab->txtName->text(), "😀b");
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "😀b");
}

TEST_F(KeystrokeFilter, DocumentLengthByDocumentKind) {
    struct Case {
        std::int64_t index;
        std::size_t most;
    };
    for (const auto& c : std::vector<Case>{{0, 8}, {1, 12}, {2, 12}}) {
        SCOPED_TRACE(c.index);
        tab->modelDocumentType.index = c.index;
        tab->txtDocumentNumber->setText("");
        const std::string full(c.most, '7');
        tab->txtDocumentNumber->type(full);
        EXPECT_EQ(tab->txtDocumentNumber->text(), full);
        EXPECT_FALSE(key(tab->txtDocumentNumber, "7"));
        EXPECT_EQ(tab->txtDocumentNumber->text(), full);
    }
    // The face does not show the document.
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "");
}

TEST_F(KeystrokeFilter, ADocumentLongerThanTheKindChosenAfterItTakesEveryDeletion) {
    // Twelve characters for a foreigner's card, then "DNI" chosen in the list: the delete key still
    // empties the field, one character a press.
    const testing::CardTabForm form(tab);
    tab->statusDocument = StatusField::editable;
    tab->statusDocumentEditable = true;
    testing::buildStepFields(*tab);
    tab->addSectionsOnCardNew();
    const auto& choose = tab->dropDownDocType->selectionAction;
    ASSERT_TRUE(choose);
    const auto& field = tab->txtDocumentNumber;
    for (const bool pasted : {false, true}) {
        SCOPED_TRACE(pasted ? "pasted" : "typed");
        field->setText("");
        choose(1, "Carné de extranjeria");
        if (pasted) {
            field->paste("AB1234567890");
        } else {
            field->type("123456789012");
        }
        ASSERT_EQ(field->text().size(), 12u);
        choose(0, "DNI");
        std::size_t applied = 0;
        for (int press = 0; press < 12; ++press) {
            const std::size_t before = field->text().size();
            field->deleteBackward();
            if (field->text().size() + 1 == before) ++applied;
        }
        EXPECT_EQ(applied, 12u);
        EXPECT_EQ(field->text(), "");
    }
}

TEST_F(KeystrokeFilter, AChangeThatShortensATextOverItsLimitIsTaken) {
    // A text can stand over its field's limit: a document typed for a longer kind, a holder's name preset
    // longer than typing allows, a number whose brand changed with its first digit. What shortens it is
    // taken; what keeps or grows its length is refused as before.
    tab->modelDocumentType.index = 0;  // DNI: 8
    const auto& document = tab->txtDocumentNumber;
    const auto& name = tab->txtName;
    const auto& number = tab->txtCardNumber;
    const std::string twelve = "ABC123456789";
    const std::string sixty(60, 'a');
    // Left by deleting the 4 of a 19-digit Visa number: American Express takes 15 digits.
    const std::string eighteen = "371 1111 1111 1111 111";
    struct Case {
        const char* name;
        std::shared_ptr<ui::TextField> field;
        std::string current;
        TextRange range;
        std::string replacement;
        std::string text;  // the field afterwards
    };
    const std::vector<Case> cases{
        {"document: delete", document, twelve, {11, 1}, "", "ABC12345678"},
        {"document: three typed over by one", document, twelve, {0, 3}, "9", "9123456789"},
        {"document: one typed over by one", document, twelve, {0, 1}, "9", twelve},
        {"document: typed at the end", document, twelve, {12, 0}, "9", twelve},
        {"name: delete", name, sixty, {59, 1}, "", std::string(59, 'a')},
        {"name: ten typed over by two", name, sixty, {0, 10}, "Bo", "Bo" + std::string(50, 'a')},
        {"name: one typed over by one", name, sixty, {0, 1}, "B", sixty},
        {"name: typed at the end", name, sixty, {60, 0}, "b", sixty},
        {"number: three typed over by one", number, eighteen, {19, 3}, "2", "3711 111111 111112"},
        {"number: typed at the end", number, eighteen, {22, 0}, "2", eighteen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.field->setText(c.current);
        c.field->replace(c.range, c.replacement);
        EXPECT_EQ(c.field->text(), c.text);
    }
}

TEST_F(KeystrokeFilter, TypedDocumentCharactersAreCountedNotTested) {
    // On the number pad only digits can be typed; on any other keyboard every character the length
    // allows goes in, whatever the kind (the step check judges them).
    for (const std::int64_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        tab->modelDocumentType.index = kind;
        tab->txtDocumentNumber->keyboardType = ui::KeyboardType::numberPad;
        tab->txtDocumentNumber->setText("");
        tab->txtDocumentNumber->type("A1b2");
        EXPECT_EQ(tab->txtDocumentNumber->text(), "12");
        tab->txtDocumentNumber->keyboardType = ui::KeyboardType::defaultType;
        tab->txtDocumentNumber->setText("");
        tab->txtDocumentNumber->type("A-1 b");
        EXPECT_EQ(tab->txtDocumentNumber->text(), "A-1 b");
    }
}

TEST_F(KeystrokeFilter, LastNamesAndEmailTakeAnything) {
    const std::string longText(500, 'x');
    EXPECT_TRUE(tab->txtLastname->paste(longText));
    EXPECT_TRUE(tab->txtEmail->paste(longText + "@example.com"));
    EXPECT_EQ(tab->txtLastname->text(), longText);
    EXPECT_EQ(face(wallet->uilabelCardHolderName), "");
    // A field of no step at all is not filtered either.
    auto stray = ui::make<ui::TextField>();
    stray->setDelegate(tab);
    EXPECT_TRUE(stray->paste(longText));
}

}  // namespace
}  // namespace tarvo
