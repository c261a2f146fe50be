#include <gtest/gtest.h>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"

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
        {"mixed 4111 /1111\u00A0.1111\t-1111", "mixed 4111 /11**\u00A0.****\t-1111"},
        {"three part 4111\t.\t1111\t.\t1111\t.\t1111", "three part 4111\t.\t1111\t.\t1111\t.\t1111"},
        // Dates and amounts joined by them are digits like any other: in clear unless they hold a valid
        // window.
        {"due 12/2027 paid 3.50/12.00/7.25/1.10", "due 12/2027 paid 3.50/12.00/7.25/1.10"},
        {"dates 12/2027 01/2030/2", "dates 12/2027 01/2030/2"},
        {"amounts 1.50/2.75/3.20/4.05/10.00", "amounts 1.50/2.75/3.**/*.*5/10.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskCardNumbersInText(c.line), c.logged) << c.line;
    LogCapture capture;
    log("card:", "4111111111111111");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"card: 411111******1111"});
}

}  // namespace
}  // namespace tarvo::foundation
