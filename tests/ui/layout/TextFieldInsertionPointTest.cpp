// The field that holds the keyboard shows its insertion point in its tint colour.

#include <gtest/gtest.h>

#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/ui/RenderToPng.h"

namespace tarvo::ui {
namespace {

constexpr Color kTint = Color::rgba(1, 0, 0);

// Columns (in points, at scale 1) where the tint colour shows in the field's middle row.
std::vector<int> tintedColumns(TextField& field) {
    auto image = testing::renderView(field, 1);
    std::vector<int> columns;
    const int y = image->pixelHeight() / 2;
    for (int x = 0; x < image->pixelWidth(); ++x) {
        const Color c = image->pixel(x, y);
        if (c.red > 0.9 && c.green < 0.1 && c.blue < 0.1) columns.push_back(x);
    }
    return columns;
}

struct CaretCase {
    const char* name;
    TextAlignment alignment;
    std::string text;
    std::size_t insertion;
    bool focused;
    int expectedFrom;  // -1: no insertion point drawn
    int expectedTo;
};

TEST(TextFieldInsertionPoint, DrawnOnlyWhileFirstResponderWhereTheSelectionIs) {
    // Left-aligned text begins at x 0 (no border, no padding); centred text around the middle (100).
    const CaretCase cases[] = {
        {"not focused", TextAlignment::left, "1234", 4, false, -1, -1},
        {"empty, left", TextAlignment::left, "", 0, true, 0, 1},
        {"empty, centred", TextAlignment::center, "", 0, true, 100, 101},
        {"start of text", TextAlignment::left, "1234", 0, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Window::create({0, 0, 320, 480});
        auto field = TextField::create({0, 0, 200, 30});
        field->setTintColor(kTint);
        field->setTextAlignment(c.alignment);
        field->setText(c.text);
        window->addSubview(field);
        if (c.focused) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        field->setSelectedRange({c.insertion, 0});
        const auto columns = tintedColumns(*field);
        if (c.expectedFrom < 0) {
            EXPECT_TRUE(columns.empty());
        } else {
            ASSERT_FALSE(columns.empty());
            EXPECT_EQ(columns.front(), c.expectedFrom);
            EXPECT_EQ(columns.back(), c.expectedTo);
        }
    }
}

TEST(TextFieldInsertionPoint, FollowsTheTextAndMovesWithTheSelection) {
    auto window = Window::create({0, 0, 320, 480});
    auto field = TextField::create({0, 0, 200, 30});
    field->setTintColor(kTint);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("4111");
    const auto atEnd = tintedColumns(*field);
    field->setSelectedRange({2, 0});
    const auto inside = tintedColumns(*field);
    ASSERT_FALSE(atEnd.empty());
    ASSERT_FALSE(inside.empty());
    EXPECT_GT(atEnd.front(), inside.front());
    EXPECT_GT(inside.front(), 0);
    // Secure entry puts it after the dots, as many as the characters.
    field->setSecureTextEntry(true);
    field->setSelectedRange({4, 0});
    EXPECT_FALSE(tintedColumns(*field).empty());
    field->resignFirstResponder();
    EXPECT_TRUE(tintedColumns(*field).empty());
}

}  // namespace
}  // namespace tarvo::ui
