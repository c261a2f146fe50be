#include <gtest/gtest.h>

#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {
namespace {

class LabelTest : public ::testing::Test {
  protected:
    // Each character is half the point size wide; a line is 1.2 x the size high.
    ScopedTextMeasurer measurer{std::make_shared<FixedAdvanceTextMeasurer>(0.5, 1.2)};
};

TEST_F(LabelTest, IntrinsicSizeIsTheMeasuredTextRoundedUp) {
    auto label = Label::create();
    EXPECT_EQ(label->intrinsicContentSize(), Size(0, 0));
    EXPECT_EQ(label->font(), Font::systemFont(17));
    label->setText("Tarjetas");  // 8 x 8.5 = 68, 20.4 high
    EXPECT_EQ(label->intrinsicContentSize(), Size(68, 21));
    label->setFont(Font::boldSystemFont(16));
    EXPECT_EQ(label->intrinsicContentSize(), Size(64, 20));

    // Multi-line labels wrap at the preferred width (and at the width asked of sizeThatFits).
    label->setText("uno dos tres");
    label->setNumberOfLines(0);
    EXPECT_EQ(label->intrinsicContentSize(), Size(96, 20));
    label->setPreferredMaxLayoutWidth(60);
    EXPECT_EQ(label->intrinsicContentSize().height, 39);
    EXPECT_EQ(label->sizeThatFits({40, 0}).height, 58);
}

TEST_F(LabelTest, AttributedTextKeepsItsOwnAttributesAndTakesTheLabelsElsewhere) {
    auto label = Label::create();
    label->setFont(Font::systemFont(10));
    label->setTextColor(Color::redColor());
    AttributedString text("PAGAR 10");
    text.addAttributes({Font::boldSystemFont(20), std::nullopt, std::nullopt}, {0, 5});
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), std::optional<std::string>("PAGAR 10"));

    auto resolved = label->attributedText();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->attributes(0).font, Font::boldSystemFont(20));
    EXPECT_EQ(resolved->attributes(6).font, Font::systemFont(10));
    EXPECT_EQ(resolved->attributes(0).foregroundColor, Color::redColor());

    // A font set afterwards covers the whole text, as on the mobile framework.
    label->setFont(Font::systemFont(12));
    EXPECT_EQ(label->attributedText()->attributes(0).font, Font::systemFont(12));

    // Plain text drops the attributes.
    label->setText("x");
    EXPECT_EQ(label->attributedText()->runs().size(), 1u);
    label->setText(std::nullopt);
    EXPECT_FALSE(label->attributedText());
    EXPECT_FALSE(label->isUserInteractionEnabled());

    // A stray byte counts as one unit on both sides, so the runs stay on their characters.
    AttributedString stray(
        "\x80"
        "ab");
    stray.addAttributes({Font::boldSystemFont(20), std::nullopt, std::nullopt}, {1, 1});
    label->setAttributedText(stray);
    EXPECT_EQ(label->attributedText()->attributes(0).font, Font::systemFont(12));
    EXPECT_EQ(label->attributedText()->attributes(1).font, Font::boldSystemFont(20));
    EXPECT_EQ(label->attributedText()->attributes(2).font, Font::systemFont(12));
}

}  // namespace
}  // namespace tarvo::ui
