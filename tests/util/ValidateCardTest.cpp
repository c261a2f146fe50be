#include "tarvo/util/ValidateCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/util/Validations.h"

namespace tarvo {
namespace {

using T = CreditCardType;

struct CardCase {
    std::string number;
    T brand;     // brand lookup over every brand
    bool valid;  // all three checks over every brand
};

// Each number below carries a correct Luhn check digit unless its name says otherwise.
const std::vector<CardCase> kCards = {
    // JCB: 2131, 1800 and 35, lengths 16-19.
    {"2131000000000008", T::JCB, true},
    {"18000000000000002", T::JCB, true},
    {"350000000000000009", T::JCB, true},
    {"3528000000000000007", T::JCB, true},
    // Discover, ahead of Maestro's 56-69 for 6011, 622126-622925, 644-649 and 65.
    {"6011000000000004", T::Discover, true},
    {"6221260000000000", T::Discover, true},
    {"6229250000000000006", T::Discover, true},
    {"6221250000000001", T::Maestro, true},
    {"6229260000000002", T::Maestro, true},
    {"6440000000000005", T::Discover, true},
    {"6490000000000004", T::Discover, true},
    {"6430000000000007", T::Maestro, true},
    {"6500000000000000003", T::Discover, true},
    // American Express takes 15 digits only.
    {"340000000000009", T::AmericanExpress, true},
    {"370000000000002", T::AmericanExpress, true},
    {"3700000000000007", T::AmericanExpress, false},
    // Diners Club: 300-305, 309, 36, 38-39; 306 is nobody's.
    {"30000000000004", T::DinersClub, true},
    {"30500000000003", T::DinersClub, true},
    {"30900000000005", T::DinersClub, true},
    {"30600000000001", T::NotRecognized, false},
    {"36000000000008", T::DinersClub, true},
    {"38000000000006", T::DinersClub, true},
    {"39000000000005", T::DinersClub, true},
    // Cmr comes before Visa and Maestro.
    {"4474000000000009", T::Cmr, true},
    {"6271000000000009", T::Cmr, true},
    // Maestro from 12 to 19 digits.
    {"500000000009", T::Maestro, true},
    {"5600000000002", T::Maestro, true},
    {"5700000000000002", T::Maestro, true},
    {"6900000000000000005", T::Maestro, true},
    // Visa Electron comes before Visa; its numbers have 16 digits only, even where Visa takes 13.
    {"4026000000000002", T::VisaElectron, true},
    {"4175000000000001", T::VisaElectron, true},
    {"4405000000000003", T::VisaElectron, true},
    {"4508000000000009", T::VisaElectron, true},
    {"4844000000000002", T::VisaElectron, true},
    {"4913000000000008", T::VisaElectron, true},
    {"4917000000000004", T::VisaElectron, true},
    {"4026000000001", T::VisaElectron, false},
    {"4175010000000000", T::Visa, true},
    // Visa: 13, 16 or 19 digits; 450000 is Visa because Visa comes before Banco Ripley.
    {"4000000000006", T::Visa, true},
    {"4111111111111111", T::Visa, true},
    {"4000000000000000006", T::Visa, true},
    {"400000000000006", T::Visa, false},
    {"4500000000000007", T::Visa, true},
    // Banco Ripley takes 96041 and 960430 before Tarjeta Ripley, and 525474 before MasterCard.
    {"9604100000000009", T::BancoRipley, true},
    {"9604300000000005", T::BancoRipley, true},
    {"5254740000000003", T::BancoRipley, true},
    {"5420200000000007", T::BancoRipley, true},
    // MasterCard: 2221-2720 and 51-55.
    {"2221000000000009", T::MasterCard, true},
    {"2720000000000005", T::MasterCard, true},
    {"5100000000000008", T::MasterCard, true},
    {"5500000000000004", T::MasterCard, true},
    {"5555555555554444", T::MasterCard, true},
    {"2220000000000000", T::NotRecognized, false},
    {"2721000000000004", T::NotRecognized, false},
    {"7000000000000005", T::NotRecognized, false},
    // Luhn failures.
    {"4111111111111112", T::Visa, false},
    {"5555555555554443", T::MasterCard, false},
    {"340000000000008", T::AmericanExpress, false},
    // Lengths no brand takes.
    {"40000000006", T::Visa, false},
    {"30000000000000000004", T::DinersClub, false},
    {std::string(30, '4'), T::Visa, false},
    // White space of every kind is dropped, including no-break and ideographic spaces.
    {"4111 1111 1111 1111", T::Visa, true},
    {" 4111\t1111\n1111\r1111 ", T::Visa, true},
    {"4111\u00A01111\u00A01111\u00A01111", T::Visa, true},
    {"4111\u30001111\u30001111\u30001111", T::Visa, true},
    {"4111\u20281111\u20031111\u202F1111\u0085", T::Visa, true},
    {"4 026 0000 0000 0002", T::VisaElectron, true},
    // Everything else stays and spoils the number.
    {"4111-1111-1111-1111", T::Visa, false},
    {"4111.1111.1111.1111", T::Visa, false},
    {"4111a11111111111", T::Visa, false},
    {"4111\u200B1111111111111", T::Visa, false},
    {"+4111111111111111", T::NotRecognized, false},
    {"-4111111111111111", T::NotRecognized, false},
    {"\xFF\xFE"
     "4111111111111111",
     T::NotRecognized, false},
    {"4111111111111111\xC3", T::Visa, false},
    // A combining mark makes its digit a different character.
    {"4\u0301111111111111111", T::NotRecognized, false},
    {"４１１１１１１１１１１１１１１１", T::NotRecognized, false},
    {"", T::NotRecognized, false},
    {"   ", T::NotRecognized, false},
    {"4", T::Visa, false},
};

TEST(ValidateCard, brandAndVerdictOverEveryBrand) {
    for (const auto& c : kCards) {
        SCOPED_TRACE("number: " + c.number);
        EXPECT_EQ(ValidateCard::typeCheckingPrefixOnly(c.number), c.brand);
        EXPECT_EQ(ValidateCard::validate(c.number), c.valid);
        EXPECT_EQ(ValidateCard::validate(c.number, true, true, true, ValidateCard::allTypes()), c.valid);
    }
}

TEST(ValidateCard, onlyTheBrandsOfTheListAreConsidered) {
    const std::vector<T> masterCardOnly = {T::MasterCard};
    const std::vector<T> visaOnly = {T::Visa};
    const std::vector<T> none;

    EXPECT_FALSE(ValidateCard::validate("4111111111111111", true, true, true, masterCardOnly));
    EXPECT_TRUE(ValidateCard::validate("4111111111111111", false, true, true, masterCardOnly));
    // The 13-digit 4026 number is refused by Visa Electron but accepted when Visa stands alone.
    EXPECT_TRUE(ValidateCard::validate("4026000000001", true, true, true, visaOnly));
    // Tarjeta Ripley is reached only when Banco Ripley is not in the list.
    EXPECT_EQ(ValidateCard::typeCheckingPrefixOnly("9604100000000009", std::vector<T>{T::TarjetaRipley}),
              T::TarjetaRipley);
    EXPECT_EQ(ValidateCard::typeCheckingPrefixOnly("4111111111111111", none), T::NotRecognized);
    EXPECT_FALSE(ValidateCard::validate("4111111111111111", true, true, true, none));
    // The list order decides, not the declaration order.
    EXPECT_EQ(
        ValidateCard::typeCheckingPrefixOnly("4026000000000002", std::vector<T>{T::Visa, T::VisaElectron}),
        T::Visa);
}

TEST(ValidateCard, lengthFilterRunsOverEveryBrandWhateverTheList) {
    // 15 digits fit American Express and Maestro, so with the prefix check off the length check passes.
    EXPECT_TRUE(ValidateCard::validate("400000000000006", false, true, true, std::vector<T>{T::Visa}));
    for (int length : {11, 20}) {
        const std::string number(static_cast<std::size_t>(length), '0');
        EXPECT_FALSE(ValidateCard::validate(number, false, true, false, ValidateCard::allTypes())) << length;
        EXPECT_TRUE(ValidateCard::validate(number, false, false, false, ValidateCard::allTypes())) << length;
    }
}

TEST(ValidateCard, luhnNeedsDigitsThatFitInSigned64Bits) {
    const auto luhnOnly = [](const std::string& n) {
        return ValidateCard::validate(n, false, false, true, {});
    };
    EXPECT_TRUE(luhnOnly("79927398713"));
    EXPECT_FALSE(luhnOnly("79927398710"));
    EXPECT_TRUE(luhnOnly("9223372036854775791"));
    // Right check digits, but above 9223372036854775807 or 2^64.
    EXPECT_FALSE(luhnOnly("9223372036854775809"));
    EXPECT_FALSE(luhnOnly("9300000000000000005"));
    EXPECT_FALSE(luhnOnly("18446744073709551611"));
    EXPECT_FALSE(luhnOnly(std::string(30, '9')));
    // Leading zeros count as digits but not towards the size of the value.
    EXPECT_TRUE(luhnOnly(std::string(30, '0')));
    EXPECT_TRUE(luhnOnly("0079927398713"));
    EXPECT_FALSE(luhnOnly(""));
    EXPECT_FALSE(luhnOnly("+79927398713"));
    // With Luhn on, a 19-digit number of no brand still passes when prefixes are not checked.
    EXPECT_TRUE(ValidateCard::validate("9223372036854775791", false, true, true, ValidateCard::allTypes()));
}

TEST(ValidateCard, instancesCarryTheBrandTable) {
    const ValidateCard visaElectron(T::VisaElectron);
    ASSERT_EQ(visaElectron.prefixes().size(), 7u);
    EXPECT_EQ(visaElectron.prefixes()[1].rangeStart, 417500);
    EXPECT_EQ(visaElectron.prefixes()[1].prefixLength, 6);
    EXPECT_EQ(visaElectron.lengths(), std::vector<std::int64_t>{16});
    const ValidateCard discover(T::Discover);
    EXPECT_EQ(discover.prefixes()[1].rangeEnd, 622925);
    EXPECT_EQ(discover.lengths(), (std::vector<std::int64_t>{16, 19}));
    const ValidateCard none(T::NotRecognized);
    EXPECT_TRUE(none.prefixes().empty());
    EXPECT_TRUE(none.lengths().empty());

    const auto all = ValidateCard::allTypes();
    EXPECT_EQ(std::vector<T>(all.begin(), all.end()),
              (std::vector<T>{T::JCB, T::Discover, T::AmericanExpress, T::DinersClub, T::Cmr, T::Maestro,
                              T::VisaElectron, T::Visa, T::BancoRipley, T::TarjetaRipley, T::MasterCard}));
}

TEST(CreditCardType, rawValues) {
    EXPECT_EQ(creditCardTypeFromRawValue("AMEX"), T::AmericanExpress);
    EXPECT_EQ(creditCardTypeFromRawValue("AmericanExpress"), std::nullopt);
    EXPECT_EQ(creditCardTypeFromRawValue("amex"), std::nullopt);
    EXPECT_EQ(creditCardTypeFromRawValue("visa"), std::nullopt);
    EXPECT_EQ(creditCardTypeFromRawValue("Visa "), std::nullopt);
    for (int i = 0; i <= static_cast<int>(T::NotRecognized); ++i) {
        const auto type = static_cast<T>(i);
        EXPECT_EQ(creditCardTypeFromRawValue(rawValue(type)), type) << rawValue(type);
    }
    EXPECT_EQ(rawValue(T::VisaElectron), "VisaElectron");
}

TEST(Validations, numericAndAlphanumeric) {
    struct Case {
        std::string text;
        bool numeric;
        bool alphanumeric;
    };
    const Case cases[] = {
        {"", false, false},      {"0123", true, true},   {"12 3", false, false},   {"AB12cd", false, true},
        {"ñ1", false, false},    {"١٢٣", false, false},  {"-12", false, false},    {"12\n", false, false},
        {"ABC-1", false, false}, {"\xFF", false, false}, {"12345678", true, true}, {"zZ09", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isNumeric(c.text), c.numeric) << c.text;
        EXPECT_EQ(isAlphanumeric(c.text), c.alphanumeric) << c.text;
    }
}

TEST(Validations, whiteSpaceRemoval) {
    EXPECT_EQ(removingWhitespaceAndNewlines(" a\tb\u00A0c\u3000d\u2029e\u1680f\u200Bg- "), "abcdef\u200Bg-");
    EXPECT_EQ(removingWhitespaceAndNewlines("\xFF \xC3"), "\xFF\xC3");
    EXPECT_EQ(removingCharactersInSet("a1b2", [](char32_t c) { return c >= '0' && c <= '9'; }), "ab");
}

}  // namespace
}  // namespace tarvo
