#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/StringEncoding.h"
#include "tarvo/platform/foundation/UnicodeText.h"
#include "tests/foundation/GeneratedLogLines.h"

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
        // A card number is a whole run of digits or whole groups: no window inside a longer run is one,
        // and what stands beside a card stays as written.
        {"pan=4111111111111111 1 items", "pan=411111******1111 1 items"},
        {"exp 4111111111111111 12/30", "exp 411111******1111 12/30"},
        {"card 4111-1111-1111-1111-123", "card 4111-11**-****-1111-123"},
        {"ref 12 4111111111111111", "ref 12 411111******1111"},
        {"too long 41111111111111111111", "too long 41111111111111111111"},
        {"valid window inside 4111111111111112", "valid window inside 4111111111111112"},
        {"two 4111111111111111 5500005555555559", "two 411111******1111 550000******5559"},
        {"blanks 4111  1111  1111  1111", "blanks 4111  11**  ****  1111"},
        {"column blanks 4111   1111   1111   1111", "column blanks 4111   11**   ****   1111"},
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
        {"mixed 4111 \u0661\u0661\u0661\u0661 1111 1111", "mixed 4111 \u0661\u0661** **** 1111"},
        // Twelve digits and four are no card's groups.
        {"mixed 4111\u0661\u0661\u0661\u06611111 1111", "mixed 4111\u0661\u0661\u0661\u06611111 1111"},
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

// A card is a card by its shape: a whole run of 13 to 19 digits, or whole groups printed as cards are,
// joined by one kind of separator, where an issuer issues such a number and the Luhn check passes.
TEST(LogMaskingHelpers, ACardIsACardByItsShapeNotByALuckyWindow) {
    for (const char* line : {
             // A window of a longer run, or groups that are no card's, however Luhn-valid.
             "order 112-4417193-3816309 shipped",
             "counts 4111 11 1111 1111 11",
             "counts 4111 111111111111",
             "long 41111111111111111111 and 4111111111111111111111",
             // Luhn-valid, but in no issuer's range, or of a length the issuer does not issue.
             "order 1234567812345670 and 9900000000000002",
             "amex of sixteen 3700000000000007, visa of fifteen 411111111111116",
             // The card's groups inside a longer chain of fours: a hex dump, not a card.
             "dump 3132 4111 1111 1111 1111 3334",
             "dump 31 4111 1111 1111 1111 3334 35",
             // An IBAN: its groups of four follow the check digits inside the country's letters.
             "transfer to DE44 6200 0000 0000 0000 05 today",
             // Hex dumps, UUIDs, ISBNs, phone numbers, an id then a date and a time.
             "dump 34 31 31 31 31 31 31 31 31 31 31 31 31 31 31 31",
             "request 41111111-1111-1111-1111-111111111111 done",
             "isbn 978-0-306-40615-7 and 9780306406157",
             "call +1 415-555-0132 or +44 20 7946 0958",
             "id 4417193816 2026-11-25 09:09:10",
             // A line break parts a card's groups.
             "card 4111 1111\n1111 1111",
         }) {
        EXPECT_EQ(maskCardNumbersInText(line), line);
    }
    struct Case {
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        // A card at the start of a longer chain: an expiry, a year or another card after it.
        {"4111.1111.1111.1111/12/29", "4111.11**.****.1111/12/29"},
        {"4111/1111/1111/1111/12/29", "4111/11**/****/1111/12/29"},
        {"4111.1111.1111.1111/12.26", "4111.11**.****.1111/12.26"},
        {"4111.1111.1111.1111.2026", "4111.11**.****.1111.2026"},
        {"4111 1111 1111 1111 12/29 ok", "4111 11** **** 1111 12/29 ok"},
        {"4111/1111/1111/1111/5500/0055/5555/5559/12/29", "4111/11**/****/1111/5500/00**/****/5559/12/29"},
        {"two 4111111111111111/5500005555555559", "two 411111******1111/550000******5559"},
        // Or at its end, after a count.
        {"qty 2 4111 1111 1111 1111 ok", "qty 2 4111 11** **** 1111 ok"},
        {"qty 2 4111-1111-1111-1111", "qty 2 4111-11**-****-1111"},
        // Or between groups that are not fours, with the same separator on both sides.
        {"batch 12 4111 1111 1111 1111 77", "batch 12 4111 11** **** 1111 77"},
        // A spaced dash, column blanks, a query string and JSON escapes of a blank.
        {"4111 - 1111 - 1111 - 1111", "4111 - 11** - **** - 1111"},
        {"4111      1111      1111      1111", "4111      11**      ****      1111"},
        {"pan=4111+1111+1111+1111&exp=12%2F29", "pan=4111+11**+****+1111&exp=12%2F29"},
        {"pan=4111%201111%201111%201111", "pan=4111%2011**%20****%201111"},
        {R"({"pan":"4111\t1111\t1111\t1111"})", R"({"pan":"4111\t11**\t****\t1111"})"},
        {R"({"pan":"4111\u00a01111\u00A01111\u00a01111"})",
         R"({"pan":"4111\u00a011**\u00A0****\u00a01111"})"},
        {R"({"pan":"4111\u00201111\u00201111\u00201111"})",
         R"({"pan":"4111\u002011**\u0020****\u00201111"})"},
        {R"({"pan":"\u00a04111111111111111"})", R"({"pan":"\u00a0411111******1111"})"},
        {R"({"a":"\t1/1111/1111/5500/0055/5555/5559 ok"})",
         R"({"a":"\t1/1111/1111/5500/00**/****/5559 ok"})"},
        {"pan=%204111111111111111", "pan=%20411111******1111"},
        // The networks' test cards, each in its issuer's range and length.
        {"mastercard 2223003122003222 5105105105105100", "mastercard 222300******3222 510510******5100"},
        {"unionpay 6200000000000005 maestro 6759649826438453",
         "unionpay 620000******0005 maestro 675964******8453"},
        {"mir 2200000000000004 jcb 3530111333300000", "mir 220000******0004 jcb 353011******0000"},
        {"diners 38520000023237 discover 6011111111111117",
         "diners 385200****3237 discover 601111******1117"},
        {"visa 4222222222222 4111111111111111110", "visa 422222***2222 411111*********1110"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskCardNumbersInText(c.line), c.logged) << c.line;
}

// Cards beside what a log line often holds right before them: a word ending in a digit, a time, a "%"
// of a pattern or a card track; and the JCB ranges outside 3528-3589.
TEST(LogMaskingHelpers, CardsAfterAWordsTailATimeOrAPercentAreMasked) {
    struct Case {
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        {"WHERE pan LIKE '%4111111111111111%'", "WHERE pan LIKE '%411111******1111%'"},
        {"swipe raw=%B4111111111111111^DOE/JANE^2912", "swipe raw=%B411111******1111^DOE/JANE^2912"},
        {"like '%5500005555555559' or '%3530111333300000'",
         "like '%550000******5559' or '%353011******0000'"},
        {"card 3088000000000017 ok", "card 308800******0017 ok"},
        {"jcb 3094000000000001 3096000000000009 3102000000000001",
         "jcb 309400******0001 309600******0009 310200******0001"},
        {"jcb 3112000000000009 3120000000000009 3158000000000004",
         "jcb 311200******0009 312000******0009 315800******0004"},
        {"jcb 3159000000000003 3337000000000008 3349000000000004",
         "jcb 315900******0003 333700******0008 334900******0004"},
        {"card1 4111 1111 1111 1111", "card1 4111 11** **** 1111"},
        {"TLSv1 4111 1111 1111 1111", "TLSv1 4111 11** **** 1111"},
        {"v2 4111-1111-1111-1111", "v2 4111-11**-****-1111"},
        {"trace c758081ce5a6ffd2 4111 1111 1111 1111 ok", "trace c758081ce5a6ffd2 4111 11** **** 1111 ok"},
        {"16:06:16 4111 1111 1111 1111 12/29", "16:06:16 4111 11** **** 1111 12/29"},
        // The word before a card is read as written: an escape's letters and digits are none of it.
        {R"({"t":"\tab1 4111 1111 1111 1111"})", R"({"t":"\tab1 4111 11** **** 1111"})"},
        {"q=%20a1 4111 1111 1111 1111", "q=%20a1 4111 11** **** 1111"},
        // Stay as written: an IBAN is printed in fours from its first letter, so its check digits are a
        // four; a "%" other than "%20" and its hex digits are no card.
        {"iban DE44 4111 1111 1111 1111 00", "iban DE44 4111 1111 1111 1111 00"},
        {R"({"t":"\u00a0abc1 4111 1111 1111 1111 ok"})", R"({"t":"\u00a0abc1 4111 1111 1111 1111 ok"})"},
        {"like '%4111111111111112%'", "like '%4111111111111112%'"},
        // Luhn-valid, just outside JCB's ranges.
        {"ids 3087000000000000 3105000000000008 3121000000000008 3336000000000009 3350000000000000",
         "ids 3087000000000000 3105000000000008 3121000000000008 3336000000000009 3350000000000000"},
        // A blank beside a dot, a slash or a plus joins nothing.
        {"4111 .1111 .1111 .1111", "4111 .1111 .1111 .1111"},
        {"4111. 1111. 1111. 1111", "4111. 1111. 1111. 1111"},
        {"4111 /1111 /1111 /1111 and 4111+ 1111+ 1111+ 1111",
         "4111 /1111 /1111 /1111 and 4111+ 1111+ 1111+ 1111"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskCardNumbersInText(c.line), c.logged) << c.line;
}

// A URL or form body that holds a JSON or quoted value puts an escape right before the card: its hex
// digits must not glue onto the card's first digit. The escapes stay as they were.
TEST(LogMaskingHelpers, ACardRightAfterAUrlEscapeIsMasked) {
    struct Case {
        const char* line;
        const char* logged;
    };
    const Case cases[] = {
        {"data=%7B%22pan%22%3A%224111111111111111%22%7D", "data=%7B%22pan%22%3A%22411111******1111%22%7D"},
        {"q=pan%3D%224111111111111111%22", "q=pan%3D%22411111******1111%22"},
        {"pan=%274111111111111111%27", "pan=%27411111******1111%27"},
        {"data=%7B%22pan%22%3A%224111+1111+1111+1111%22%7D",
         "data=%7B%22pan%22%3A%224111+11**+****+1111%22%7D"},
        {"q=%284111%201111%201111%201111%29", "q=%284111%2011**%20****%201111%29"},
        {"amex=%223782%20822463%2010005%22", "amex=%223782%2082****%20*0005%22"},
        // Read as an escape, "%41" is one character and no part of the word before the chain.
        {"%41a1 4111 1111 1111 1111 00", "%41a1 4111 11** **** 1111 00"},
        // An escape's hex digits are no part of a run: after an escaped "@" the 19 digits are a run of
        // their own, though the line shows 21 in a row.
        {"WHERE pan LIKE '%406255818935935972029%'", "WHERE pan LIKE '%40625581*********2029%'"},
        // An escape joins nothing: groups parted by one stay as written.
        {"ids=4111%2C1111%2C1111%2C1111", "ids=4111%2C1111%2C1111%2C1111"},
        // Stays as written, as the README says: a double-encoded quote, as a parameter holding an encoded
        // URL carries one. Read as an escape, "%25" leaves the "22" glued onto the card, a run of 18.
        {"next=%2F%3Fpan%3D%25224111111111111111%2522", "next=%2F%3Fpan%3D%25224111111111111111%2522"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskCardNumbersInText(c.line), c.logged) << c.line;
}

// Every separator that joins a card's groups, and no other character: each Unicode space separator
// (Zs) and dash (Pd, as of Unicode 15.0), tab, the minus sign, the invisible ones (zero-width space,
// word joiner, zero-width no-break space, soft hyphen), a dot, a slash (full-width ones too) and "+".
TEST(LogMaskingHelpers, TheSeparatorsThatJoinACardAreExactlyTheBlanksDashesDotsSlashesAndPlus) {
    const std::vector<char32_t> joining = {
        // Zs
        0x0020, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008,
        0x2009, 0x200A, 0x202F, 0x205F, 0x3000,
        // Pd
        0x002D, 0x058A, 0x05BE, 0x1400, 0x1806, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2E17,
        0x2E1A, 0x2E3A, 0x2E3B, 0x2E40, 0x2E5D, 0x301C, 0x3030, 0x30A0, 0xFE31, 0xFE32, 0xFE58, 0xFE63,
        0xFF0D, 0x10EAD,
        // tab, minus, the invisible ones
        0x0009, 0x2212, 0x200B, 0x2060, 0xFEFF, 0x00AD,
        // dots, slashes, plus
        0x002E, 0x002F, 0xFF0E, 0xFF0F, 0x002B};
    std::string wrong;  // the code points that join and should not, or should and do not
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || decimalDigitValue(c) >= 0) continue;
        std::string separator;
        appendUtf8(separator, c);
        const std::string line =
            "card 4111" + separator + "1111" + separator + "1111" + separator + "1111 ok";
        const bool masked = maskCardNumbersInText(line) != line;
        if (masked == (std::find(joining.begin(), joining.end(), c) != joining.end())) continue;
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X ", static_cast<unsigned>(c));
        wrong += name;
    }
    EXPECT_EQ(wrong, "");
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

// The scrub's own record of the figures: each shape's changed lines, for the failure message.
std::string perShape(const std::vector<int>& counts, const std::vector<int>& totals, const auto& names) {
    std::string out;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        if (counts[s] == 0) continue;
        out +=
            std::string(names[s]) + ": " + std::to_string(counts[s]) + "/" + std::to_string(totals[s]) + "; ";
    }
    return out;
}

// Ordinary lines of every shape a checkout's log holds: IBANs, counts, hex dumps, order ids, ids with a
// date, ISBNs, UUIDs, phone numbers, dates, times and amounts. At most one in a hundred changes.
TEST(LogMaskingHelpers, AtMostOneOrdinaryLineInAHundredOfEveryShapeIsChanged) {
    testing::LogLineGenerator generator(20261214);
    constexpr int kLines = 40000;
    const auto shapes = testing::LogLineGenerator::kOrdinaryShapes.size();
    std::vector<int> changed(shapes), total(shapes);
    int allChanged = 0;
    for (int i = 0; i < kLines; ++i) {
        const auto shape = static_cast<std::size_t>(i) % shapes;
        const auto line = generator.ordinaryLine(shape);
        ++total[shape];
        if (maskCardNumbersInText(line) == line) continue;
        ++changed[shape];
        ++allChanged;
    }
    std::printf("ordinary lines changed: %d of %d (%.2f %%); %s\n", allChanged, kLines,
                100.0 * allChanged / kLines,
                perShape(changed, total, testing::LogLineGenerator::kOrdinaryShapes).c_str());
    EXPECT_LE(allChanged, kLines / 100)
        << perShape(changed, total, testing::LogLineGenerator::kOrdinaryShapes);
}

// A published test card printed in every way above: none stays in clear. Each line must hide every
// digit of its card but the first six and the last four.
TEST(LogMaskingHelpers, NoTestCardPrintedInAnyWayStaysInClear) {
    testing::LogLineGenerator generator(20261215);
    constexpr int kLines = 25000;
    const auto shapes = testing::LogLineGenerator::kCardShapes.size();
    std::vector<int> clear(shapes), total(shapes);
    int inClear = 0;
    std::vector<std::string> examples;
    for (int i = 0; i < kLines; ++i) {
        const auto shape = static_cast<std::size_t>(i) % shapes;
        const auto card = generator.cardLine(shape);
        const auto logged = maskCardNumbersInText(card.line);
        ++total[shape];
        // Count the card's hidden digits: ASCII ones become "*", full-width ones a full-width "*", so the
        // card keeps its place in the line.
        std::size_t hidden = 0, seen = 0;
        for (std::size_t at = card.at; at < card.at + card.length && at < logged.size(); ++at) {
            const bool fullWidthDigit = card.line.compare(at, 2, "\xEF\xBC") == 0 &&
                                        static_cast<unsigned char>(card.line[at + 2]) >= 0x90 &&
                                        static_cast<unsigned char>(card.line[at + 2]) <= 0x99;
            const bool asciiDigit = card.line[at] >= '0' && card.line[at] <= '9' &&
                                    !(at >= 2 && card.line[at - 2] == '\\' && card.line[at - 1] == 'u') &&
                                    !(at >= 3 && card.line[at - 3] == '\\' && card.line[at - 2] == 'u') &&
                                    !(at >= 4 && card.line[at - 4] == '\\' && card.line[at - 3] == 'u') &&
                                    !(at >= 5 && card.line[at - 5] == '\\' && card.line[at - 4] == 'u') &&
                                    !(at >= 1 && card.line.compare(at - 1, 3, "%20") == 0) &&
                                    !(at >= 2 && card.line.compare(at - 2, 3, "%20") == 0);
            if (!fullWidthDigit && !asciiDigit) continue;
            const bool masked = fullWidthDigit ? logged.compare(at, 3, "\uFF0A") == 0 : logged[at] == '*';
            const bool middle = seen >= 6 && seen + 4 < card.digits;
            hidden += masked && middle;
            ++seen;
            if (fullWidthDigit) at += 2;
        }
        EXPECT_EQ(seen, card.digits) << card.line;
        if (hidden == card.digits - 10) continue;
        ++clear[shape];
        ++inClear;
        if (examples.size() < 5) examples.push_back(card.line + " -> " + logged);
    }
    std::printf("card lines left in clear: %d of %d; %s\n", inClear, kLines,
                perShape(clear, total, testing::LogLineGenerator::kCardShapes).c_str());
    EXPECT_EQ(inClear, 0) << perShape(clear, total, testing::LogLineGenerator::kCardShapes)
                          << ::testing::PrintToString(examples);
}

}  // namespace
}  // namespace tarvo::foundation
