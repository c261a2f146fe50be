// The card brand table: the face colours, number grouping and lengths of each brand, the spacing of a
// number by a brand's grouping, and the merchant's accepted brand codes as brands and as logos.

#include <algorithm>
#include <array>
#include <cstddef>

#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/util/ValidateCard.h"

namespace tarvo {

namespace {

// A brand as plain literals, from which brandRecords builds the records handed out.
struct BrandRow {
    CreditCardType type;
    const char* code;
    const char* name;
    const char* image;
    const char* color;
    const char* colorFields;
    const char* cardFormat;
    // An initializer_list does not own its numbers, so the records copy them into vectors.
    std::initializer_list<int> cardLenght;
};

// One row per brand, in the brands' declared order. Some entries look odd but are what saved cards have
// always shown: JCB's name "jbc", Cmr sharing Maestro's green, the two Ripley images crossed, and no
// length for Banco Ripley.
const std::array<BrandRow, 12>& brandRows() {
    // A new brand needs a row here and a larger size in this array and in brandRecords. A size
    // without its row would leave null text pointers, which cannot be turned into strings.
    static const std::array<BrandRow, 12> rows{{
        {CreditCardType::JCB,
         "JCB",
         "jbc",
         "card-jcb",
         "#000080",
         "#fff",
         "XXXX XXXXXXX XXXX",
         {16, 17, 18, 19}},
        {CreditCardType::Discover,
         "DSCB",
         "discover",
         "card-discover",
         "#c8ccd0",
         "#000",
         "XXXX XXXX XXXX XXXX",
         {16}},
        {CreditCardType::DinersClub,
         "DINC",
         "diners_club_international",
         "card-diners",
         "#E1E2E4",
         "#000",
         "XXXX XXXX XXXX XX",
         {14}},
        {CreditCardType::AmericanExpress,
         "AMEX",
         "amex",
         "card-amex",
         "#888889",
         "#fff",
         "XXXX XXXXXX XXXXX",
         {15}},
        {CreditCardType::Cmr,
         "CMR",
         "tarjeta_cmr",
         "card-cmr",
         "#006622",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {16}},
        {CreditCardType::Maestro,
         "MST",
         "tarjeta_maestro",
         "card-maestro",
         "#006622",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {13, 14, 15, 16, 17, 18, 19}},
        {CreditCardType::Visa,
         "VISA",
         "visa",
         "card-visa",
         "#07478E",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {13, 14, 15, 16, 17, 18, 19}},
        {CreditCardType::VisaElectron,
         "VISA",
         "visa_electron",
         "card-visa",
         "#07478E",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {16}},
        {CreditCardType::BancoRipley,
         "BCRI",
         "banco_ripley",
         "card-ripley",
         "#403D3B",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {}},
        {CreditCardType::TarjetaRipley,
         "TJRI",
         "tarjeta_ripley",
         "card-banco-ripley",
         "#403D3B",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {16}},
        {CreditCardType::MasterCard,
         "MSCD",
         "mastercard",
         "card-mc",
         "#585F65",
         "#fff",
         "XXXX XXXX XXXX XXXX",
         {16}},
        {CreditCardType::NotRecognized, "", "", "", "#04CFFF", "#fff", "", {}},
    }};
    return rows;
}

// The records built once, so a keystroke only copies one.
const std::array<SliderWalletBrand, 12>& brandRecords() {
    // Built on the first call and kept for the program's life.
    static const std::array<SliderWalletBrand, 12> records = [] {
        std::array<SliderWalletBrand, 12> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const BrandRow& row = brandRows()[i];
            // Stored by the type's numeric value, so buildBrand can index directly and the row
            // order does not matter. This needs the types to be distinct and numbered 0 to 11.
            out[static_cast<std::size_t>(row.type)] = SliderWalletBrand{row.code,
                                                                        row.name,
                                                                        row.image,
                                                                        row.color,
                                                                        row.colorFields,
                                                                        row.cardFormat,
                                                                        std::vector<int>(row.cardLenght)};
        }
        return out;
    }();
    return records;
}

// Separate from BrandRow because codes are looked up by text, and the logo may differ from the
// face image.
struct CodeRow {
    std::string_view code;
    CreditCardType type;
    std::string_view image;
};

// The accepted-brand codes the merchant may send. Here "TJRI" shows "card-ripley", unlike the brand table.
constexpr std::array<CodeRow, 10> kCodes{{
    {"VISA", CreditCardType::Visa, "card-visa"},
    {"MSCD", CreditCardType::MasterCard, "card-mc"},
    {"DINC", CreditCardType::DinersClub, "card-diners"},
    {"AMEX", CreditCardType::AmericanExpress, "card-amex"},
    {"DSCB", CreditCardType::Discover, "card-discover"},
    {"JCB", CreditCardType::JCB, "card-jcb"},
    {"BCRI", CreditCardType::BancoRipley, "card-ripley"},
    {"TJRI", CreditCardType::TarjetaRipley, "card-ripley"},
    {"CMR", CreditCardType::Cmr, "card-cmr"},
    {"MST", CreditCardType::Maestro, "card-maestro"},
}};

// Exact, case-sensitive match: "VISA" is found, "visa" gives null. The pointer leads into the
// constant table, so it stays valid.
const CodeRow* codeRow(std::string_view code) {
    for (const auto& row : kCodes) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

// In UTF-8, bytes of the form 10xxxxxx continue a character. For "é", stored as C3 A9, C3 counts
// as a start and A9 does not.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

// The checker's type is used as an index without a range test, so its value must stay below 12.
// The caller gets its own copy of the record.
SliderWalletBrand SliderWallet::buildBrand(const std::string& bin) {
    const CreditCardType type = ValidateCard::typeCheckingPrefixOnly(bin, ValidateCard::allTypes());
    return brandRecords()[static_cast<std::size_t>(type)];
}

// Turns the pattern into break positions, then copies the number and adds a space after each
// break. "XXXX XXXXXX XXXXX" has groups of 4, 6 and 5, so the breaks are 3 and 9, and
// "123456789012345" becomes "1234 567890 12345". Only group lengths matter; the pattern's letters
// are not compared with the number.
std::string SliderWallet::createFormat(const std::string& format, const std::string& cardNumber) {
    // Index of the last character of every group but the last one.
    std::vector<std::size_t> breaks;
    std::size_t position = 0;
    bool firstGroup = true;
    std::size_t groupLength = 0;
    auto closeGroup = [&] {
        // Leading, doubled or trailing spaces in the pattern form no group.
        if (groupLength == 0) return;
        // Positions count from 0, so a first group of 4 ends at 3; a following group of 6 then
        // ends at 3 + 6 = 9.
        position = firstGroup ? groupLength - 1 : position + groupLength;
        firstGroup = false;
        breaks.push_back(position);
        groupLength = 0;
    };
    for (char c : format) {
        if (c == ' ') {
            closeGroup();
        } else if (startsCharacter(c)) {
            ++groupLength;
        }
    }
    closeGroup();
    // No space follows the last group, and surplus digits join it: 19 digits in the 4-4-4-4
    // pattern come out as 4, 4, 4 and 7. An empty or one-group pattern leaves no breaks, so the
    // number only loses its spaces.
    if (!breaks.empty()) breaks.pop_back();

    std::string out;
    out.reserve(cardNumber.size() + breaks.size());
    std::size_t index = 0;  // characters, not bytes
    std::size_t nextBreak = 0;
    for (std::size_t i = 0; i < cardNumber.size(); ++i) {
        const char c = cardNumber[i];
        // Old spaces are dropped and not counted, so a number that is already formatted can be
        // passed in again.
        if (c == ' ') continue;
        out.push_back(c);
        const bool lastByteOfCharacter = i + 1 == cardNumber.size() || startsCharacter(cardNumber[i + 1]);
        // Waits for the character's last byte, so a space cannot split a multi-byte character.
        if (!lastByteOfCharacter) continue;
        // Breaks rise, so one cursor is enough. The space comes as soon as a group is full: "1234"
        // returns with a space at its end.
        if (nextBreak < breaks.size() && breaks[nextBreak] == index) {
            out.push_back(' ');
            ++nextBreak;
        }
        ++index;
    }
    return out;
}

// Unknown codes are skipped and repeats are kept, so a position in the result need not match the
// position in `brands`.
std::vector<CreditCardType> SliderWallet::setBrandsCodesToEnums(const std::vector<std::string>& brands) {
    std::vector<CreditCardType> out;
    out.reserve(brands.size());
    for (const auto& code : brands) {
        if (const CodeRow* row = codeRow(code)) out.push_back(row->type);
    }
    return out;
}

std::vector<std::shared_ptr<ui::Image>> SliderWallet::createImagesListBrands(
    const std::vector<std::string>& brands) {
    // Each image once, in the order its code first appears.
    std::vector<std::string_view> names;
    for (const auto& code : brands) {
        const CodeRow* row = codeRow(code);
        // Compared by image, not by code: "BCRI", "VISA", "TJRI" give two names, card-ripley and
        // card-visa, because both Ripley codes share a logo.
        if (row && std::find(names.begin(), names.end(), row->image) == names.end())
            names.push_back(row->image);
    }
    std::vector<std::shared_ptr<ui::Image>> images;
    for (auto name : names) {
        // A name for which no image is found is left out, so the result holds no null entries.
        if (auto image = ui::Image::named(std::string(name))) images.push_back(std::move(image));
    }
    return images;
}

}  // namespace tarvo
