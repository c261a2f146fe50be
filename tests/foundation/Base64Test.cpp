/*
 * Checks the encoder and both decoders: strict accepts only well-formed text, lenient also passes
 * over foreign characters, and both refuse bad padding.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/foundation/Base64.h"

using namespace tarvo::foundation;

TEST(Base64, EncodesPublishedVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // A last group of one byte ends in "==", of two in "=", of three in no padding; the list
    // reaches each case twice.
    for (const auto& [clear, encoded] : cases) {
        EXPECT_EQ(base64Encode(dataFromString(clear)), encoded);
        EXPECT_EQ(base64DecodeStrict(encoded), dataFromString(clear)) << encoded;
    }
}

TEST(Base64, StrictRefusesWhatLenientSkips) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Zm9v\nYmFy", "foobar"},  // line break
        {" Zm9vYmFy ", "foobar"},  // blanks
        {"Zm9v*YmFy", "foobar"},   // other characters
    };
    for (const auto& [text, clear] : cases) {
        EXPECT_FALSE(base64DecodeStrict(text).has_value()) << text;
        EXPECT_EQ(base64DecodeLenient(text), dataFromString(*clear)) << text;
    }
}

TEST(Base64, RefusesMalformedPadding) {
    // In turn: one pad short, a single letter (six bits, less than a byte), data after padding,
    // padding inside a group, padding first.
    for (const char* text : {"Zg=", "Z===", "Zg==Zg==", "Zm=v", "=Zm9"}) {
        EXPECT_FALSE(base64DecodeStrict(text).has_value()) << text;
        EXPECT_FALSE(base64DecodeLenient(text).has_value()) << text;
    }
}

TEST(Base64, RoundTripsEveryByte) {
    Data all;
    // 256 bytes are 85 groups of three and one byte over, so padding is exercised too. The counter
    // is an int because a uint8_t would never reach 256.
    for (int i = 0; i < 256; ++i) all.push_back(std::uint8_t(i));
    EXPECT_EQ(base64DecodeStrict(base64Encode(all)), all);
}
