#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/platform/foundation/UnicodeText.h"

namespace tarvo::foundation {
namespace {

TEST(LogMaskingHelpers, CardNumbersKeepTheirGroupsAndShowSixAndFourDigits) {
    struct Case {
        const char* number;
        const char* masked;
    };
    for (const auto& c :
         {Case{"4111 1111 1111 1111", "4111 11** **** 1111"}, Case{"3782 822463 10005", "3782 82**** *0005"},
          Case{"4111111111111111", "411111******1111"}, Case{"4111 1111 11", "**** **** **"}, Case{"", ""}}) {
        EXPECT_EQ(maskedCardNumber(c.number), c.masked) << c.number;
    }
}

TEST(LogMaskingHelpers, SecretsNeverAndTokensAtMostTheirLastFour) {
    EXPECT_EQ(maskedSecret("123"), "****");
    EXPECT_EQ(maskedSecret("07/29"), "****");
    EXPECT_EQ(maskedSecret(""), "");
    EXPECT_EQ(maskedToken("tok_9f8e7d6c5b4a3210"), "****3210");
    EXPECT_EQ(maskedToken("short12"), "****");
    EXPECT_EQ(maskedToken(""), "");
}

TEST(LogMaskingHelpers, SensitiveNamesMatchWithoutRegardToCaseAtAnyDepth) {
    auto value = nlohmann::json::parse(
        R"({"PAN":"4111111111111111","card":{"Number":"5500005555555559","CVV":"123","cvc":"999",)"
        R"("ExpiryDate":"12/30"},"list":[{"Signature":"abc"}],"amount":"10.00","holder":"Ana"})");
    maskForLog(value);
    EXPECT_EQ(value["PAN"], "****");
    EXPECT_EQ(value["card"]["Number"], "****");
    EXPECT_EQ(value["card"]["CVV"], "****");
    EXPECT_EQ(value["card"]["cvc"], "****");
    EXPECT_EQ(value["card"]["ExpiryDate"], "****");
    EXPECT_EQ(value["list"][0]["Signature"], "****");
    EXPECT_EQ(value["amount"], "10.00");
    EXPECT_EQ(value["holder"], "Ana");
}

TEST(LogMaskingHelpers, CardNumbersAreMaskedWhereverTheyStandInALine) {
    struct Case {
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        {"pan=4111111111111111;", "pan=411111******1111;"},
        {"typed 4111 1111 1111 1111 ok", "typed 4111 11** **** 1111 ok"},
        {"dashes 5500-0055-5555-5559", "dashes 5500-00**-****-5559"},
        {"{\"n\":\"378282246310005\"}", "{\"n\":\"378282*****0005\"}"},
        {"fails luhn 4111111111111113", "fails luhn 4111111111111113"},
        {"too short 411111111111", "too short 411111111111"},
        {"no valid window 11111111111111111111", "no valid window 11111111111111111111"},
        {"amount 10.00 and 2026", "amount 10.00 and 2026"},
        // A card number inside a longer run of digits: every valid window of 13 to 19 digits loses its
        // middle, so the windows overlapping it may hide more than the card's own six and four.
        {"pan=4111111111111111 1 items", "pan=411111******1111 1 items"},
        {"exp 4111111111111111 12/30", "exp 411111********11 12/30"},
        {"card 4111-1111-1111-1111-123", "card 4111-11**-****-**11-123"},
        {"ref 12 4111111111111111", "ref 12 4111********1111"},
        {"too long 41111111111111111111", "too long 411111******11111111"},
        {"valid window inside 4111111111111112", "valid window inside 411111111***1112"},
        {"two 4111111111111111 5500005555555559", "two 411111******1*** ************5559"},
        {"blanks 4111  1111  1111  1111", "blanks 4111  11**  ****  1111"},
        {"three blanks part 4111   1111   1111   1111", "three blanks part 4111   1111   1111   1111"},
        {"wide "
         "\uFF14\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11\uFF11",
         "wide "
         "\uFF14\uFF11\uFF11\uFF11\uFF11\uFF11\uFF0A\uFF0A\uFF0A\uFF0A\uFF0A\uFF0A\uFF11\uFF11\uFF11\uFF11"},
        {"wide groups \uFF14\uFF11\uFF11\uFF11\u3000\uFF11\uFF11\uFF11\uFF11\uFF0D\uFF11\uFF11\uFF11\uFF11 "
         "1111",
         "wide groups \uFF14\uFF11\uFF11\uFF11\u3000\uFF11\uFF11\uFF0A\uFF0A\uFF0D\uFF0A\uFF0A\uFF0A\uFF0A "
         "1111"},
        {"mixed 4111\uFF11"
         "11111111111",
         "mixed 4111\uFF11"
         "1******1111"},
        // Groups joined the way forms, spreadsheets and pasted text join them.
        {"no-break 4111\u00A01111\u00A01111\u00A01111", "no-break 4111\u00A011**\u00A0****\u00A01111"},
        {"narrow 4111\u202F1111\u202F1111\u202F1111", "narrow 4111\u202F11**\u202F****\u202F1111"},
        {"thin 4111\u20091111\u20091111\u20091111", "thin 4111\u200911**\u2009****\u20091111"},
        {"tabs 4111\t1111\t1111\t1111", "tabs 4111\t11**\t****\t1111"},
        {"dots 4111.1111.1111.1111", "dots 4111.11**.****.1111"},
        {"slashes 4111/1111/1111/1111", "slashes 4111/11**/****/1111"},
        {"three part 4111\t.\t1111\t.\t1111\t.\t1111", "three part 4111\t.\t1111\t.\t1111\t.\t1111"},
        // Dots and slashes join only a number printed with one of them throughout.
        {"mixed 4111 /1111\u00A0.1111\t-1111", "mixed 4111 /1111\u00A0.1111\t-1111"},
        {"dot and slash 4111.1111/1111.1111", "dot and slash 4111.1111/1111.1111"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskCardNumbersInText(c.line), c.logged) << c.line;
    LogCapture capture;
    log("card:", "4111111111111111");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"card: 411111******1111"});
}

// Blanks and dashes of every kind join digits, and the digits of every script count.
TEST(LogMaskingHelpers, CardNumbersAreMaskedWhateverBlankOrDashJoinsTheirGroups) {
    const char* const separators[] = {
        // figure, en, em, hair, Ogham, medium mathematical and ideographic spaces
        "\u2007",
        "\u2002",
        "\u2003",
        "\u200A",
        "\u1680",
        "\u205F",
        "\u3000",
        // zero-width space, word joiners, soft hyphen
        "\u200B",
        "\u2060",
        "\uFEFF",
        "\u00AD",
        // hyphen, non-breaking hyphen, figure, en and em dashes, minus sign, small hyphen-minus
        "\u2010",
        "\u2011",
        "\u2012",
        "\u2013",
        "\u2014",
        "\u2212",
        "\uFE63",
    };
    for (const std::string separator : separators) {
        const auto line = [&](const char* middle, const char* third) {
            return "card 4111" + separator + middle + separator + third + separator + "1111 ok";
        };
        EXPECT_EQ(maskCardNumbersInText(line("1111", "1111")), line("11**", "****")) << line("1111", "1111");
    }
    struct Case {
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        // Arabic-Indic, Devanagari and mathematical bold digits; a hidden one becomes an asterisk.
        {"\u0664\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661\u0661",
         "\u0664\u0661\u0661\u0661\u0661\u0661******\u0661\u0661\u0661\u0661"},
        {"card \u096A\u0967\u0967\u0967 \u0967\u0967\u0967\u0967 \u0967\u0967\u0967\u0967 "
         "\u0967\u0967\u0967\u0967",
         "card \u096A\u0967\u0967\u0967 \u0967\u0967** **** \u0967\u0967\u0967\u0967"},
        {"bold \U0001D7D2\U0001D7CF\U0001D7CF\U0001D7CF-\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF-"
         "\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF-\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF",
         "bold \U0001D7D2\U0001D7CF\U0001D7CF\U0001D7CF-\U0001D7CF\U0001D7CF**-****-"
         "\U0001D7CF\U0001D7CF\U0001D7CF\U0001D7CF"},
        {"mixed 4111\u0661\u0661\u0661\u06611111 1111", "mixed 4111\u0661\u0661****** 1111"},
        // Dots and slashes join a number printed as cards are: groups of four, or four, six and five or
        // four, six and four.
        {"amex 3782.822463.10005", "amex 3782.82****.*0005"},
        {"diners 3056/930902/5904", "diners 3056/93****/5904"},
        {"thirteen 4222.2222.2222.2", "thirteen 4222.22**.*222.2"},
        {"wide \uFF14\uFF11\uFF11\uFF11\uFF0E\uFF11\uFF11\uFF11\uFF11\uFF0E\uFF11\uFF11\uFF11\uFF11\uFF0E"
         "\uFF11\uFF11\uFF11\uFF11",
         "wide \uFF14\uFF11\uFF11\uFF11\uFF0E\uFF11\uFF11\uFF0A\uFF0A\uFF0E\uFF0A\uFF0A\uFF0A\uFF0A\uFF0E"
         "\uFF11\uFF11\uFF11\uFF11"},
        {"wide slashes 4111\uFF0F1111\uFF0F1111\uFF0F1111",
         "wide slashes 4111\uFF0F11**\uFF0F****\uFF0F1111"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskCardNumbersInText(c.line), c.logged) << c.line;
}

std::string utf8(char32_t c) {
    std::string out;
    appendUtf8(out, c);
    return out;
}

TEST(LogMaskingHelpers, ACardNumberInTheDigitsOfAnyScriptIsMasked) {
    int scripts = 0;
    for (char32_t zero = 0; zero <= 0x10FFFF; ++zero) {
        if (decimalDigitValue(zero) != 0) continue;
        ++scripts;
        const auto four = utf8(zero + 4), one = utf8(zero + 1);
        const std::string hidden = zero == 0xFF10 ? "\uFF0A" : "*";
        std::string number = four, masked = four;
        for (int i = 1; i < 16; ++i) {
            number += one;
            masked += i >= 6 && i < 12 ? hidden : one;
        }
        EXPECT_EQ(maskCardNumbersInText("card " + number + " ok"), "card " + masked + " ok")
            << std::hex << static_cast<std::uint32_t>(zero);
    }
    EXPECT_EQ(scripts, 68);
}

// Dots and slashes are how dates, times, amounts and lists are written: they join no digits there.
TEST(LogMaskingHelpers, DatesTimesAmountsAndIdentifierListsStayAsWritten) {
    for (const char* line : {
             "2026.11.25 09.09.10 8997.63",
             "orders 1001/1002/1003/1004/1005",
             "amounts 1.50/2.75/3.20/4.05/10.00",
             "due 12/2027 paid 3.50/12.00/7.25/1.10",
             "dates 12/2027 01/2030/2",
             "25.11.2026 14.05.33 total 1.234.567,89 PEN",
             "2026/11/25 2026/12/25 2027/01/25 2027/02/25",
             "from 2026-11-25 09.09.10 to 2026-11-26 10.11.12",
             "ip 192.168.100.254 10.0.0.21 port 8443",
             "version 10.4.2.1873 build 20261125.1",
             "batch 4821/77031/2/99054/31 sent",
             "lots 7741.0032.9981.4420.1187 ok",
             "paid 8997.63 8997.63 8997.63 4411.20",
         }) {
        EXPECT_EQ(maskCardNumbersInText(line), line);
    }
}

// Log lines as hosts write them, with dates, times, amounts and identifiers in many shapes and no card
// number: the scrub leaves almost all of them alone.
std::string generatedLogLine(std::mt19937& random) {
    const auto pick = [&](std::uint32_t count) { return random() % count; };
    const auto digits = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += static_cast<char>('0' + pick(10));
        return out;
    };
    const auto padded = [&](std::uint32_t low, std::uint32_t high) {
        const auto value = std::to_string(low + pick(high - low + 1));
        return value.size() < 2 ? "0" + value : value;
    };
    const auto year = [&] { return std::to_string(2019 + pick(12)); };
    const auto date = [&]() -> std::string {
        const std::string separator(1, "-/."[pick(3)]);
        const auto day = padded(1, 28);
        const auto month = padded(1, 12);
        switch (pick(3)) {
            case 0:
                return year() + separator + month + separator + day;
            case 1:
                return day + separator + month + separator + year();
            default:
                return month + separator + day + separator + year().substr(2);
        }
    };
    const auto time = [&] {
        const std::string separator(1, ":."[pick(2)]);
        std::string out = padded(0, 23) + separator + padded(0, 59);
        if (pick(2) == 0) out += separator + padded(0, 59);
        if (pick(4) == 0) out += "." + digits(3);
        return out;
    };
    const auto amount = [&]() -> std::string {
        std::string whole = std::to_string(pick(100000));
        if (pick(3) == 0 && whole.size() > 3) whole.insert(whole.size() - 3, pick(2) == 0 ? "," : ".");
        return whole + (pick(2) == 0 ? "." : ",") + digits(2);
    };
    const auto identifiers = [&] {
        const std::string separator(1, "/.,"[pick(3)]);
        auto count = 2 + pick(6);
        const int length = static_cast<int>(3 + pick(6));
        if (count == 4 && length == 4) ++count;  // four groups of four are how a card number is printed
        std::string out = std::to_string(1 + pick(9)) + digits(length - 1);
        for (std::uint32_t i = 1; i < count; ++i)
            out += separator + std::to_string(1 + pick(9)) + digits(length - 1);
        return out;
    };
    const auto field = [&]() -> std::string {
        switch (pick(10)) {
            case 0:
                return date();
            case 1:
                return time();
            case 2:
                return date() + (pick(2) == 0 ? "T" : " ") + time();
            case 3:
                return amount();
            case 4:
                return std::string(pick(2) == 0 ? "S/ " : "USD ") + amount();
            case 5:
                return identifiers();
            case 6:
                return "v" + std::to_string(pick(20)) + "." + std::to_string(pick(40)) + "." +
                       std::to_string(pick(300));
            case 7:
                return std::to_string(1 + pick(254)) + "." + std::to_string(pick(256)) + "." +
                       std::to_string(pick(256)) + "." + std::to_string(pick(256));
            case 8:
                return std::string(pick(2) == 0 ? "ORD-" : "") + year() + "-" +
                       digits(static_cast<int>(4 + pick(3)));
            default:
                return std::to_string(pick(100000));
        }
    };
    static const char* const words[] = {"order", "paid", "amount", "ref", "at",
                                        "items", "due",  "batch",  "id",  "ok"};
    std::string line = "[" + date() + " " + time() + "]";
    for (std::uint32_t n = 2 + pick(4); n > 0; --n) {
        line += pick(10) == 0 ? " " : std::string(" ") + words[pick(10)] + " ";
        line += field();
    }
    return line;
}

TEST(LogMaskingHelpers, AtMostOneLineInAHundredWithoutACardNumberIsChanged) {
    std::mt19937 random(20261125);
    int changed = 0;
    std::vector<std::string> examples;
    for (int i = 0; i < 3000; ++i) {
        const auto line = generatedLogLine(random);
        const auto logged = maskCardNumbersInText(line);
        if (logged == line) continue;
        ++changed;
        if (examples.size() < 5) examples.push_back(line + " -> " + logged);
    }
    EXPECT_LE(changed, 30) << ::testing::PrintToString(examples);
}

}  // namespace
}  // namespace tarvo::foundation
