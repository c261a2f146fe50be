#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvo::foundation
