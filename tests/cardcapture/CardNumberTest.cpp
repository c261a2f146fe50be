/*
 * Checks card numbers at three levels: the prefix table and checksum that work on digit arrays,
 * the functions that take a number as text, and the card record that masks and prints it. Text
 * goes through toNumberArray before it reaches the two dmz functions, while the type, length and
 * validity functions take raw text with its separators. withCheckDigit builds numbers that pass
 * the checksum and failingLuhn spoils them, so a pair that differs only in its last digit
 * separates the checksum from the type and length rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"
#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/cardcapture/DmzCardInfo.h"
#include "tests/cardcapture/CardCaptureTestSupport.h"

namespace tarvo {
namespace {

using Number = CardCaptureCreditCardNumber;

// Appends the check digit that makes `digits` pass the Luhn check.
std::string withCheckDigit(const std::string& digits) {
    // The last digit is not doubled by the Luhn sum, so the ten candidates give ten different
    // remainders modulo 10 and exactly one of them passes. For "37828224631000" that is 5.
    for (char c = '0'; c <= '9'; ++c)
        if (Number::passesLuhnChecksum(digits + c)) return digits + c;
    // With digits alone the loop always returns, so this is reached only when `digits` holds
    // something the checksum rejects, and the text then comes back without a check digit.
    return digits;
}

// A number that fails the Luhn check: the valid one with its last digit moved on by one.
std::string failingLuhn(std::string valid) {
    // The modulo turns a final 9 into 0. The Luhn total of 4111111111111111 is 30; ending in 2 it
    // is 31 and fails. The text must not be empty, since back() on an empty string is undefined.
    valid.back() = static_cast<char>('0' + (valid.back() - '0' + 1) % 10);
    return valid;
}

// A number shorter than a row's prefix is compared with the prefix range cut to the same number of
// digits. "35" fits 3528-3589 because both ends scale to 35, and "352" fits 352-358, but the full
// "3527" lies just below the range.
TEST(DmzCoreTest, PrefixTableEdgesAsPartialAndFullNumbers) {
    struct Case {
        std::string digits;
        bool ambiguousOk;
        DmzCardInfo expected;
    };
    // Also expected for an empty number: it could still become anything, yet it is not reported as
    // ambiguous.
    const DmzCardInfo unrecognized{};
    const DmzCardInfo ambiguous{DmzCardTypeAmbiguous, -1, 1, 9, 9};
    // Expected rows read as type, number length, prefix length, lowest and highest prefix. "5" is
    // ambiguous because 50 and 51-55 belong to different rows; a second digit settles it. The last
    // three entries pass false, which demands the row's full length: "4" is then unrecognised,
    // while sixteen digits are Visa.
    const std::vector<Case> cases = {
        {"", true, unrecognized},
        {"3", true, ambiguous},
        {"30", true, ambiguous},  // 300-305 and 309 both scale to 30: two rows, even of one type
        {"300", true, DmzCardInfo{DmzCardTypeDiscover, 14, 3, 300, 305}},
        {"306", true, unrecognized},
        {"34", true, DmzCardInfo{DmzCardTypeAmex, 15, 2, 34, 34}},
        {"35", true, DmzCardInfo{DmzCardTypeJCB, 16, 4, 3528, 3589}},
        {"352", true, DmzCardInfo{DmzCardTypeJCB, 16, 4, 3528, 3589}},
        {"3527", true, unrecognized},
        {"3589", true, DmzCardInfo{DmzCardTypeJCB, 16, 4, 3528, 3589}},
        {"3590", true, unrecognized},
        {"37", true, DmzCardInfo{DmzCardTypeAmex, 15, 2, 37, 37}},
        {"39", true, DmzCardInfo{DmzCardTypeDiscover, 14, 2, 38, 39}},
        {"4", true, DmzCardInfo{DmzCardTypeVisa, 16, 1, 4, 4}},
        {"5", true, ambiguous},
        {"50", true, DmzCardInfo{DmzCardTypeMaestro, 16, 2, 50, 50}},
        {"55", true, DmzCardInfo{DmzCardTypeMastercard, 16, 2, 51, 55}},
        {"60", true, DmzCardInfo{DmzCardTypeDiscover, 16, 4, 6011, 6011}},
        {"6012", true, unrecognized},
        {"64", true, DmzCardInfo{DmzCardTypeDiscover, 16, 3, 644, 649}},
        {"643", true, unrecognized},
        {"88", true, DmzCardInfo{DmzCardTypeDiscover, 16, 2, 88, 88}},
        {"1", true, unrecognized},
        {"41111111111111111", true, unrecognized},  // 17 digits: no row is that long
        // Exact lengths only.
        {"4", false, unrecognized},
        {"4111111111111111", false, DmzCardInfo{DmzCardTypeVisa, 16, 1, 4, 4}},
        {"30000000000000", false, DmzCardInfo{DmzCardTypeDiscover, 14, 3, 300, 305}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dmz_card_info_for_prefix_and_length(Number::toNumberArray(c.digits), c.ambiguousOk),
                  c.expected)
            << c.digits << " ambiguous_ok " << c.ambiguousOk;
    }
}

TEST(DmzCoreTest, LuhnOverEmptyShortAndLongArrays) {
    // An empty array sums to 0, which is a multiple of ten. Callers that must refuse an empty
    // number need a check of their own.
    EXPECT_TRUE(dmz_passes_luhn_checksum(DmzDigits{}));
    EXPECT_TRUE(dmz_passes_luhn_checksum(DmzDigits{0}));
    EXPECT_FALSE(dmz_passes_luhn_checksum(DmzDigits{1}));
    // From the right, with every second digit doubled, the sum is 70. Ending in 0 instead of 3 it
    // is 67 and fails.
    EXPECT_TRUE(dmz_passes_luhn_checksum(Number::toNumberArray("79927398713")));
    EXPECT_FALSE(dmz_passes_luhn_checksum(Number::toNumberArray("79927398710")));
    // Far longer than any card, and longer than a byte can count: neither cut nor overrun.
    const std::string longNumber = withCheckDigit(std::string(400, '7'));
    // 401 would wrap to 145 in a one-byte counter, so a truncated length would show here.
    EXPECT_EQ(Number::toNumberArray(longNumber).size(), 401u);
    EXPECT_TRUE(dmz_passes_luhn_checksum(Number::toNumberArray(longNumber)));
    // The 400 sevens sum to 2400, so the check digit is 0 and the spoilt number ends in 1, one
    // past a multiple of ten.
    EXPECT_FALSE(dmz_passes_luhn_checksum(Number::toNumberArray(failingLuhn(longNumber))));
}

// Type and length follow from the leading digits, so they are reported for an incomplete or
// misspelt number too; validity also needs the checksum and, for a known type, the full length.
// Fifteen digits of the Visa number are therefore Visa, length 16, not valid.
TEST(CardCaptureCreditCardNumberTest, TypeLengthAndValidity) {
    const std::string visa = "4111111111111111";
    const std::string amex = withCheckDigit("37828224631000");   // 15 digits
    const std::string diners = withCheckDigit("3000000000000");  // 14 digits, typed Discover
    // The doubled 5 counts as 1, so the check digit is 9. Shorter numbers beginning 50 keep the
    // reported length 16, yet fourteen digits are accepted and thirteen are not, even with a
    // correct check digit.
    const std::string maestro = withCheckDigit("500000000000000");
    struct Case {
        std::string number;
        CardCaptureCreditCardType type;
        int length;
        bool valid;
    };
    // Dropped characters can change the outcome. Without its Arabic-Indic four the number is
    // fifteen ones, whose sum of 22 fails, whereas an ASCII 4 in that place would make a valid
    // Visa number. An emoji between the groups changes nothing.
    const std::vector<Case> cases = {
        {"", CardCaptureCreditCardTypeUnrecognized, -1, false},
        {"abc", CardCaptureCreditCardTypeUnrecognized, -1, false},
        {"4111 1111 1111 1111", CardCaptureCreditCardTypeVisa, 16, true},
        {"4111-1111-1111-1111", CardCaptureCreditCardTypeVisa, 16, true},
        {visa, CardCaptureCreditCardTypeVisa, 16, true},
        {failingLuhn(visa), CardCaptureCreditCardTypeVisa, 16, false},
        {visa.substr(0, 15), CardCaptureCreditCardTypeVisa, 16, false},
        {amex, CardCaptureCreditCardTypeAmex, 15, true},
        {failingLuhn(amex), CardCaptureCreditCardTypeAmex, 15, false},
        // Sixteen digits beginning 37 fit no row: the unrecognised rule (Luhn alone) decides.
        {withCheckDigit(amex), CardCaptureCreditCardTypeUnrecognized, -1, true},
        {failingLuhn(withCheckDigit(amex)), CardCaptureCreditCardTypeUnrecognized, -1, false},
        {diners, CardCaptureCreditCardTypeDiscover, 14, true},
        {withCheckDigit("360000000000000"), CardCaptureCreditCardTypeUnrecognized, -1,
         true},  // 16 digits, 36
        {"5", CardCaptureCreditCardTypeAmbiguous, -1, false},
        {"3", CardCaptureCreditCardTypeAmbiguous, -1, false},
        {"5500000000000004", CardCaptureCreditCardTypeMastercard, 16, true},
        {"6011000000000004", CardCaptureCreditCardTypeDiscover, 16, true},
        {withCheckDigit("353000000000000"), CardCaptureCreditCardTypeJCB, 16, true},
        // Maestro is unrecognised in public, yet its row's length is reported.
        {maestro, CardCaptureCreditCardTypeUnrecognized, 16, true},
        {withCheckDigit("5000000000000"), CardCaptureCreditCardTypeUnrecognized, 16, true},  // 14 digits
        {withCheckDigit("500000000000"), CardCaptureCreditCardTypeUnrecognized, 16, false},  // 13 digits
        // Nineteen-digit Visa: no row, accepted on the Luhn check.
        {withCheckDigit("411111111111111111"), CardCaptureCreditCardTypeUnrecognized, -1, true},
        // Unicode digits are not digits: "٤" (Arabic-Indic four) and full-width digits drop out.
        {"\u0664111111111111111", CardCaptureCreditCardTypeUnrecognized, -1, false},
        {"\uFF14111111111111111", CardCaptureCreditCardTypeUnrecognized, -1, false},
        {"4111\U0001F6001111 1111 1111", CardCaptureCreditCardTypeVisa, 16, true},
        {withCheckDigit(std::string(300, '4')), CardCaptureCreditCardTypeUnrecognized, -1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Number::cardTypeForCardNumber(c.number), c.type) << c.number;
        EXPECT_EQ(Number::numberLengthForCardNumber(c.number), c.length) << c.number;
        EXPECT_EQ(Number::isValidNumber(c.number), c.valid) << c.number;
    }
}

TEST(CardCaptureCreditCardNumberTest, SmallOperations) {
    EXPECT_EQ(Number::stringByRemovingNonNumbers("4111-11\u0663 11\uFF11a9"), "411111119");
    // Only spaces go; the hyphen stays, unlike in the digit filter above.
    EXPECT_EQ(Number::stringbyRemovingSpaces(" 41 11-1 "), "4111-1");
    // The checksum alone accepts an empty text, though isValidNumber refuses one.
    EXPECT_TRUE(Number::passesLuhnChecksum(""));
    EXPECT_FALSE(Number::passesLuhnChecksum("4111 1111 1111 1111"));  // only digits count as digits
    EXPECT_TRUE(Number::passesLuhnChecksum("4111111111111111"));
    // Types are character codes such as '3' and 'J', plus the small values 0 and 1. Whatever has
    // no known code length, '7' included, gives -1.
    const std::vector<std::pair<CardCaptureCreditCardType, int>> cvv = {
        {'3', 4}, {'4', 3}, {'5', 3}, {'6', 3}, {'J', 3}, {0, -1}, {1, -1}, {'7', -1}};
    for (const auto& [type, length] : cvv) EXPECT_EQ(Number::cvvLengthForCardType(type), length) << type;
    // Core values without a public counterpart, here 7 and 99, fall back to 0 and not to a
    // neighbouring type.
    const std::vector<std::pair<std::uint32_t, CardCaptureCreditCardType>> map = {
        {0, 0}, {1, 1}, {2, '3'}, {3, 'J'}, {4, '4'}, {5, '5'}, {6, '6'}, {7, 0}, {99, 0}};
    for (const auto& [core, type] : map) EXPECT_EQ(Number::cardTypeFromDmzCardType(core), type) << core;
}

TEST(CardCaptureCreditCardInfoTest, RedactionAndClampedMonth) {
    CardCaptureCreditCardInfo info;
    // The last four characters stay readable and each one before them becomes a bullet, so "12345"
    // shows one bullet and texts of up to four characters appear whole. Counting goes by
    // character, not by byte.
    const std::vector<std::pair<std::string, std::string>> redactions = {
        {"", ""},
        {"123", "123"},
        {"1234", "1234"},
        {"12345", "\u20222345"},
        {"4111111111111111", "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20221111"},
        {"\u00e91234", "\u20221234"},  // a two-byte character is one bullet
    };
    for (const auto& [number, redacted] : redactions) {
        info.setCardNumber(number);
        EXPECT_EQ(info.redactedCardNumber(), redacted) << number;
    }
    // Zero stands for a month not yet set; the setter limits only what is passed to it, so 13 is
    // stored as 12.
    EXPECT_EQ(info.expiryMonth(), 0u);
    info.setExpiryMonth(13);
    EXPECT_EQ(info.expiryMonth(), 12u);
    info.setExpiryMonth(7);
    EXPECT_EQ(info.expiryMonth(), 7u);
    EXPECT_FALSE(info.scanned());
    EXPECT_FALSE(info.cvv());
}

TEST(CardCaptureCreditCardInfoTest, DescriptionNeverHoldsTheNumberOrTheCode) {
    testing::CardCaptureCacheScope cache;  // the type's name comes from the string tables
    CardCaptureCreditCardInfo info;
    info.setCardNumber("4111111111111111");
    info.setExpiryMonth(3);
    info.setExpiryYear(2031);
    // The code, postal code and name are still unset, and their parts are left out rather than
    // printed empty.
    EXPECT_EQ(info.description(),
              "{Visa \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20221111; expiry: "
              "3/2031}");
    info.setCvv("123");
    info.setPostalCode("15001");
    info.setCardholderName("Ana Q");
    const std::string text = info.description();
    EXPECT_EQ(text,
              "{Visa \u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u20221111; expiry: "
              "3/2031; cvv: ***; postal code: 15001; cardholder name: Ana Q}");
    EXPECT_EQ(text.find("4111111111111111"), std::string::npos);
    // The postal code and name contain no "123", so a match could only come from the security
    // code.
    EXPECT_EQ(text.find("123"), std::string::npos);
    // An empty code is treated like a missing one: its whole part disappears, stars included.
    info.setCvv("");
    EXPECT_EQ(info.description().find("cvv"), std::string::npos);
    info.setCardNumber("123");
    // rfind with position 0 tests for a prefix. The space after the brace remains although no type
    // name precedes it.
    EXPECT_EQ(info.description().rfind("{ 123; expiry", 0), 0u);  // unrecognised: no type name
}

TEST(CardCaptureCreditCardInfoTest, CopiesAreIndependentAndClampThroughTheSetter) {
    CardCaptureCreditCardInfo info;
    info.setCardNumber("378282246310005");
    info.setExpiryMonth(12);
    info.setExpiryYear(2030);
    info.setCvv("1234");
    info.setPostalCode("B1");
    info.setCardholderName("N");
    info.setScanned(true);
    // The fields are compared one by one because the copy has to carry the optional ones and the
    // scanned flag as well.
    CardCaptureCreditCardInfo copy = info.copy();
    EXPECT_EQ(copy.cardNumber(), info.cardNumber());
    EXPECT_EQ(copy.expiryMonth(), 12u);
    EXPECT_EQ(copy.expiryYear(), 2030u);
    EXPECT_EQ(copy.cvv(), info.cvv());
    EXPECT_EQ(copy.postalCode(), info.postalCode());
    EXPECT_EQ(copy.cardholderName(), info.cardholderName());
    EXPECT_TRUE(copy.scanned());
    // No type was ever set on the record; the copy derives it from the copied number, which begins
    // 37.
    EXPECT_EQ(copy.cardType(), CardCaptureCreditCardTypeAmex);
    // Changing the copy must leave the source alone, so the source's number is read again
    // afterwards.
    copy.setCardNumber("4");
    EXPECT_EQ(info.cardNumber(), "378282246310005");
}

}  // namespace
}  // namespace tarvo
