/*
 * Checks card numbers against constant tables of brand prefixes and lengths, and against the Luhn
 * check digit. The input is wrapped in a CardText, which strips white space once; validate then
 * tests length, brand and check digit in that order and stops at the first failure. lookUp finds
 * the brand, and the order of the list it is given settles overlapping prefixes. The static checks
 * read the tables directly, while a ValidateCard object holds its own copy of one rule set.
 */
#include "tarvo/util/ValidateCard.h"

#include <algorithm>
#include <array>
#include <string>

#include "tarvo/platform/foundation/UnicodeText.h"
#include "tarvo/util/Validations.h"

namespace tarvo {

namespace {

// The brand table. Prefixes stand in the order they are tried.
constexpr CreditCardPrefix kJcbPrefixes[] = {{2131, 2131, 4}, {1800, 1800, 4}, {35, 35, 2}};
constexpr std::int64_t kJcbLengths[] = {16, 17, 18, 19};
// All four ranges also fall under Maestro's 56...69, so Discover has to be tried before Maestro.
constexpr CreditCardPrefix kDiscoverPrefixes[] = {
    {6011, 6011, 4}, {622126, 622925, 6}, {644, 649, 3}, {65, 65, 2}};
constexpr std::int64_t kDiscoverLengths[] = {16, 19};
constexpr CreditCardPrefix kDinersClubPrefixes[] = {{300, 305, 3}, {309, 309, 3}, {36, 36, 2}, {38, 39, 2}};
constexpr std::int64_t kDinersClubLengths[] = {14};
constexpr CreditCardPrefix kAmericanExpressPrefixes[] = {{34, 34, 2}, {37, 37, 2}};
constexpr std::int64_t kAmericanExpressLengths[] = {15};
// 4474 also fits Visa's 4, and 6271 fits Maestro's 56...69; Cmr comes before both in kAllTypes.
constexpr CreditCardPrefix kCmrPrefixes[] = {{4474, 4474, 4}, {6271, 6271, 4}};
constexpr std::int64_t kCmrLengths[] = {16};
constexpr CreditCardPrefix kMaestroPrefixes[] = {{50, 50, 2}, {56, 69, 2}};
constexpr std::int64_t kMaestroLengths[] = {12, 13, 14, 15, 16, 17, 18, 19};
constexpr CreditCardPrefix kVisaPrefixes[] = {{4, 4, 1}};
constexpr std::int64_t kVisaLengths[] = {13, 16, 19};
constexpr CreditCardPrefix kVisaElectronPrefixes[] = {{4026, 4026, 4}, {417500, 417500, 6}, {4405, 4405, 4},
                                                      {4508, 4508, 4}, {4844, 4844, 4},     {4913, 4913, 4},
                                                      {4917, 4917, 4}};
constexpr std::int64_t kVisaElectronLengths[] = {16};
constexpr CreditCardPrefix kBancoRipleyPrefixes[] = {
    {96041, 96041, 5},   {960430, 960430, 6}, {525474, 525474, 6}, {542020, 542020, 6},
    {542070, 542070, 6}, {450000, 450000, 6}, {450007, 450007, 6}, {525435, 525435, 6},
    {450034, 450034, 6}, {450035, 450035, 6}, {521398, 521398, 6}, {530280, 530280, 6}};
constexpr std::int64_t kBancoRipleyLengths[] = {16};
// Both prefixes are in the BancoRipley table too, so whichever of the two types stands earlier in
// the searched list takes the number.
constexpr CreditCardPrefix kTarjetaRipleyPrefixes[] = {{96041, 96041, 5}, {960430, 960430, 6}};
constexpr std::int64_t kTarjetaRipleyLengths[] = {16};
constexpr CreditCardPrefix kMasterCardPrefixes[] = {{2221, 2720, 4}, {51, 55, 2}};
constexpr std::int64_t kMasterCardLengths[] = {16};

// The longest prefix of the table.
constexpr std::size_t kMaxPrefixLength = 6;

// Views into the constant arrays above; nothing is owned, so passing it by value is cheap.
struct Specs {
    std::span<const CreditCardPrefix> prefixes;
    std::span<const std::int64_t> lengths;
};

// NotRecognized gives two empty spans, so it matches no prefix and admits no length. With no
// default case, a compiler that warns about unhandled enumerators can point out a brand added
// without its tables.
constexpr Specs specsOf(CreditCardType type) {
    switch (type) {
        case CreditCardType::JCB:
            return {kJcbPrefixes, kJcbLengths};
        case CreditCardType::Discover:
            return {kDiscoverPrefixes, kDiscoverLengths};
        case CreditCardType::DinersClub:
            return {kDinersClubPrefixes, kDinersClubLengths};
        case CreditCardType::AmericanExpress:
            return {kAmericanExpressPrefixes, kAmericanExpressLengths};
        case CreditCardType::Cmr:
            return {kCmrPrefixes, kCmrLengths};
        case CreditCardType::Maestro:
            return {kMaestroPrefixes, kMaestroLengths};
        case CreditCardType::Visa:
            return {kVisaPrefixes, kVisaLengths};
        case CreditCardType::VisaElectron:
            return {kVisaElectronPrefixes, kVisaElectronLengths};
        case CreditCardType::BancoRipley:
            return {kBancoRipleyPrefixes, kBancoRipleyLengths};
        case CreditCardType::TarjetaRipley:
            return {kTarjetaRipleyPrefixes, kTarjetaRipleyLengths};
        case CreditCardType::MasterCard:
            return {kMasterCardPrefixes, kMasterCardLengths};
        case CreditCardType::NotRecognized:
            break;
    }
    return {};
}

// The first match wins, so the narrower brand must come first. 4026 fits both VisaElectron and
// Visa and comes out as VisaElectron; 525474 fits BancoRipley and MasterCard and comes out as
// BancoRipley.
constexpr CreditCardType kAllTypes[] = {
    CreditCardType::JCB,           CreditCardType::Discover,   CreditCardType::AmericanExpress,
    CreditCardType::DinersClub,    CreditCardType::Cmr,        CreditCardType::Maestro,
    CreditCardType::VisaElectron,  CreditCardType::Visa,       CreditCardType::BancoRipley,
    CreditCardType::TarjetaRipley, CreditCardType::MasterCard,
};

// A card number with its white space removed. Typed numbers are plain ASCII without blanks nearly
// always; those are used in place, without a copy.
class CardText {
  public:
    // One pass decides whether the input can be used in place. The view is kept, not a copy, so
    // the caller's text must outlive this object.
    explicit CardText(std::string_view input) : input_(input) {
        bool hasBlank = false;
        for (char ch : input) {
            const auto b = static_cast<unsigned char>(ch);
            if (b >= 0x80) {
                // The character may be white space beyond ASCII, so the decoding removal has to
                // decide.
                ascii_ = false;
            } else if (b == 0x20 || (b >= 0x09 && b <= 0x0D)) {
                hasBlank = true;
            }
        }
        if (!hasBlank && ascii_) return;
        storage_ = removingWhitespaceAndNewlines(input);
        copied_ = true;
        // Removal may have taken out the only non-ASCII characters, so the flag is measured again.
        // When it holds, the methods below can go byte by byte.
        ascii_ = std::all_of(storage_.begin(), storage_.end(),
                             [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    }
    CardText(const CardText&) = delete;
    CardText& operator=(const CardText&) = delete;

    std::string_view text() const { return copied_ ? std::string_view(storage_) : input_; }

    // Length in characters.
    std::size_t count() const {
        const std::string_view t = text();
        if (ascii_) return t.size();
        return foundation::characterCount(t);
    }

    // The values of the first 1...6 characters read as decimal numbers; -1 where they are fewer or not
    // all digits. A leading sign could never land in a range of the table, so digits alone decide.
    std::array<std::int64_t, kMaxPrefixLength + 1> leadingValues() const {
        // Slot k holds the number made of the first k characters, and slot 0 stays -1. "402x"
        // gives 4, 40 and 402 in slots 1 to 3 and -1 from slot 4 on.
        std::array<std::int64_t, kMaxPrefixLength + 1> values;
        values.fill(-1);
        const std::string_view t = text();
        std::int64_t value = 0;
        std::size_t pos = 0;
        for (std::size_t k = 1; k <= kMaxPrefixLength && pos < t.size(); ++k) {
            const std::size_t end = ascii_ ? pos + 1 : foundation::characterEnd(t, pos);
            // A character longer than one byte ends the run even when its first byte is a digit.
            if (end != pos + 1 || t[pos] < '0' || t[pos] > '9') break;
            value = value * 10 + (t[pos] - '0');
            values[k] = value;
            pos = end;
        }
        return values;
    }

  private:
    std::string_view input_;
    std::string storage_;
    bool copied_ = false;
    bool ascii_ = true;
};

bool matchesPrefixes(std::span<const CreditCardPrefix> prefixes,
                     const std::array<std::int64_t, kMaxPrefixLength + 1>& leading) {
    for (const auto& prefix : prefixes) {
        // A length outside 1...6 has no usable slot in the array, so such a rule never matches.
        if (prefix.prefixLength < 1 || prefix.prefixLength > static_cast<std::int64_t>(kMaxPrefixLength)) {
            continue;
        }
        const std::int64_t value = leading[static_cast<std::size_t>(prefix.prefixLength)];
        // A slot of -1 means too few digits for this rule. For 5412 the two-digit slot holds 54,
        // which lies in 51...55.
        if (value >= 0 && prefix.rangeStart <= value && value <= prefix.rangeEnd) return true;
    }
    return false;
}

bool admitsLength(CreditCardType type, std::size_t count) {
    const auto lengths = specsOf(type).lengths;
    return std::find(lengths.begin(), lengths.end(), static_cast<std::int64_t>(count)) != lengths.end();
}

// The order of the given list decides, not that of kAllTypes. An empty list finds no brand.
CreditCardType lookUp(const CardText& number, std::span<const CreditCardType> types) {
    if (types.empty()) return CreditCardType::NotRecognized;
    const auto leading = number.leadingValues();
    for (CreditCardType type : types) {
        if (matchesPrefixes(specsOf(type).prefixes, leading)) return type;
    }
    return CreditCardType::NotRecognized;
}

// The number must be all digits and no larger than the largest signed 64-bit value.
bool passesLuhn(std::string_view digits) {
    if (digits.empty()) return false;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return false;
    }
    // Leading zeros do not count towards the size. For a number of zeros only the search gives
    // npos, which min turns into the text's end, so substr yields an empty view instead of
    // throwing.
    const std::string_view significant =
        digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    constexpr std::string_view kInt64Max = "9223372036854775807";
    if (significant.size() > kInt64Max.size()) return false;
    // With 19 digits on both sides, text order is the same as numeric order.
    if (significant.size() == kInt64Max.size() && significant > kInt64Max) return false;

    // Counted from the right, every second digit from the second-to-last is doubled.
    int sum = 0;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int d = digits[n - 1 - i] - '0';
        // The remainder by 9 is the digit sum of the doubled digit: 7 gives 14, and both 1 + 4 and
        // 14 % 9 are 5. Nine is kept apart because 18 % 9 is 0 while its digit sum is 9. "18" adds
        // 8 and 2 to 10 and passes.
        sum += (i % 2 == 1) ? (d == 9 ? 9 : (2 * d) % 9) : d;
    }
    return sum % 10 == 0;
}

}  // namespace

ValidateCard::ValidateCard(std::vector<CreditCardPrefix> prefixes, std::vector<std::int64_t> lengths)
    : prefixes_(std::move(prefixes)), lengths_(std::move(lengths)) {}

ValidateCard::ValidateCard(CreditCardType type) {
    const Specs specs = specsOf(type);
    prefixes_.assign(specs.prefixes.begin(), specs.prefixes.end());
    lengths_.assign(specs.lengths.begin(), specs.lengths.end());
}

bool ValidateCard::validate(std::string_view creditCardNumber, bool validatePrefix, bool validateLength,
                            bool useLuhnAlgorithm, std::span<const CreditCardType> types) {
    const CardText number(creditCardNumber);
    const std::size_t count = number.count();
    // A coarse test against every brand, whatever the types argument holds, so it also works
    // without the prefix check. The tables together admit 12 to 19 characters.
    if (validateLength && std::none_of(std::begin(kAllTypes), std::end(kAllTypes),
                                       [&](CreditCardType t) { return admitsLength(t, count); })) {
        return false;
    }
    const CreditCardType type = lookUp(number, types);
    if (validatePrefix && type == CreditCardType::NotRecognized) return false;
    // The found brand is stricter than the coarse test: 15 digits that come out as Visa fail here,
    // since Visa admits 13, 16 or 19.
    if (validatePrefix && validateLength && !admitsLength(type, count)) return false;
    // Only this step looks at what characters stand after the sixth.
    if (useLuhnAlgorithm) return passesLuhn(number.text());
    return true;
}

bool ValidateCard::validate(std::string_view creditCardNumber) {
    return validate(creditCardNumber, true, true, true, allTypes());
}

CreditCardType ValidateCard::typeCheckingPrefixOnly(std::string_view creditCardNumber,
                                                    std::span<const CreditCardType> checkOnlyFromTypes) {
    // Length and check digit play no part, so a number still being typed gets an answer, and it
    // may change: "622" gives Maestro, "622126" gives Discover.
    const CardText number(creditCardNumber);
    return lookUp(number, checkOnlyFromTypes);
}

CreditCardType ValidateCard::typeCheckingPrefixOnly(std::string_view creditCardNumber) {
    return typeCheckingPrefixOnly(creditCardNumber, allTypes());
}

std::span<const CreditCardType> ValidateCard::allTypes() {
    return kAllTypes;
}

}  // namespace tarvo
