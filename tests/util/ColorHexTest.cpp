#include "tarvo/util/ColorHex.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo {
namespace {

constexpr ui::Color rgba255(int r, int g, int b, int a = 255) {
    return ui::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a / 255.0);
}

TEST(ColorHex, readsThreeSixAndEightDigitsAndGivesBlackOtherwise) {
    struct Case {
        std::string text;
        ui::Color color;
    };
    const ui::Color black = rgba255(0, 0, 0);
    const ui::Color white = rgba255(255, 255, 255);
    const Case cases[] = {
        {"#fff", white},
        {"fff", white},
        {"#FFFFFF", white},
        {"#000", black},
        {"#403D3B", rgba255(0x40, 0x3D, 0x3B)},
        {"  #403D3B \n", rgba255(0x40, 0x3D, 0x3B)},
        {"\u00A0#403d3b\u3000", rgba255(0x40, 0x3D, 0x3B)},
        {"#403D3B;", rgba255(0x40, 0x3D, 0x3B)},
        {"#80FF0000", rgba255(255, 0, 0, 128)},
        {"#00000000", rgba255(0, 0, 0, 0)},
        {"#abc", rgba255(0xAA, 0xBB, 0xCC)},
        // Inner characters stay and count.
        {"#40 3D3B", black},
        {"#12", black},
        {"#1234", black},
        {"#1234567", black},
        {"#123456789", black},
        {"", black},
        {"#", black},
        {"###", black},
        {"  ", black},
        // The scanner takes a 0x prefix and stops at the first character that is not hexadecimal; the
        // length of the whole trimmed text still decides the layout.
        {"0x1234", rgba255(0, 0x12, 0x34)},
        {"0X123456", rgba255(0x12, 0x34, 0x56, 0)},
        {"#ffg", rgba255(0, 255, 255)},
        {"#ggg", black},
        {"#gff", black},
        {"#12345z", rgba255(0x01, 0x23, 0x45)},
        // Letters of other scripts are alphanumeric, so they are not trimmed.
        {"#fffé", black},
        {"ñff", black},
        {"\xFF#fff", white},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colorFromHexString(c.text), c.color) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tarvo
