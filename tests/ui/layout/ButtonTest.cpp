/*
 * The tests set title, colour and image per control state on a button and read back both the
 * stored values and what its label and image view show. State changes reach those subviews without
 * a layout pass, whereas frames are read after layoutIfNeeded. The layout test swaps in a
 * fixed-width text measurer, so its expected frames follow from simple arithmetic.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {
namespace {

using S = ControlState;

// Each call yields a separate image object, and the tests compare the shared pointers, so a match
// means the very same image and not just one of equal size.
std::shared_ptr<Image> blankImage(int width, int height) {
    return ImageContext(Size{double(width), double(height)}, false, 1).image();
}

TEST(Button, StateValuesFallBackToTheNormalStateOnly) {
    auto button = Button::create({0, 0, 100, 40});
    auto normalImage = blankImage(4, 4), selectedImage = blankImage(6, 6);
    button->setTitle("normal");
    button->setTitle("selected", S::selected);
    button->setTitleColor(Color::redColor(), S::selected);
    button->setImage(normalImage);
    button->setImage(selectedImage, S::selected);

    struct Case {
        ControlState state;
        const char* title;
        Color color;
        std::shared_ptr<Image> image;
    };
    for (const Case& c : {Case{S::normal, "normal", Color::whiteColor(), normalImage},
                          Case{S::highlighted, "normal", Color::whiteColor(), normalImage},
                          Case{S::disabled, "normal", Color::whiteColor(), normalImage},
                          Case{S::selected, "selected", Color::redColor(), selectedImage},
                          // selected and highlighted has nothing of its own: normal, not selected
                          Case{S::selected | S::highlighted, "normal", Color::whiteColor(), normalImage}}) {
        EXPECT_EQ(button->title(c.state), std::optional<std::string>(c.title)) << int(c.state);
        EXPECT_EQ(button->titleColor(c.state), c.color) << int(c.state);
        EXPECT_EQ(button->image(c.state), c.image) << int(c.state);
    }
    // The IfSet getters skip the fallback: titleColor gives white for highlighted, while this one
    // reports that nothing was stored for that state.
    EXPECT_EQ(button->titleColorIfSet(S::highlighted), std::nullopt);
    EXPECT_EQ(button->imageIfSet(S::selected), selectedImage);

    // The label and image view follow the state.
    EXPECT_EQ(button->titleLabel()->text(), std::optional<std::string>("normal"));
    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->text(), std::optional<std::string>("selected"));
    EXPECT_EQ(button->titleLabel()->textColor(), Color::redColor());
    EXPECT_EQ(button->imageView()->image(), selectedImage);
    // The state is now selected plus highlighted, a combination with no title of its own, so the
    // label goes back to the normal title although the button is still selected.
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->text(), std::optional<std::string>("normal"));

    // Removing the normal title leaves nothing to fall back to.
    button->setTitle(std::nullopt);
    EXPECT_EQ(button->title(S::highlighted), std::nullopt);

    auto system = Button::create(ButtonType::system);
    EXPECT_EQ(system->titleColor(S::normal), system->tintColor());
    EXPECT_EQ(button->subviews().size(), 2u);
}

TEST(Button, LaysOutImageAndTitleWithTheEdgeInsets) {
    ScopedTextMeasurer measurer(std::make_shared<FixedAdvanceTextMeasurer>(0.5, 1.2));
    auto button = Button::create({0, 0, 200, 40});
    button->setTitle("Pay");  // 3 x 7.5 = 22.5, rounded up to 23; 18 high
    button->setImage(blankImage(20, 10));
    // Widths add up and the taller part sets the height: 20 + 23 = 43, and 18 from the title over
    // 10 from the image.
    EXPECT_EQ(button->intrinsicContentSize(), Size(43, 18));

    button->layoutIfNeeded();
    // The 43 point pair is centred in 200: (200 - 43) / 2 = 78.5, and the title starts 20 later.
    // Vertically each is centred by itself: (40 - 10) / 2 = 15 and (40 - 18) / 2 = 11.
    EXPECT_EQ(button->imageView()->frame(), Rect(78.5, 15, 20, 10));
    EXPECT_EQ(button->titleLabel()->frame(), Rect(98.5, 11, 23, 18));

    // An inset moves the centre of its own rectangle: half the inset for centred content.
    button->setTitleEdgeInsets({0, 10, 0, 0});
    button->setImageEdgeInsets({0, 0, 0, 10});
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel()->frame(), Rect(103.5, 11, 23, 18));
    EXPECT_EQ(button->imageView()->frame(), Rect(73.5, 15, 20, 10));

    button->setTitleEdgeInsets({});
    button->setImageEdgeInsets({});
    button->setContentEdgeInsets({0, 20, 0, 0});
    button->setContentHorizontalAlignment(ContentHorizontalAlignment::left);
    button->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), Rect(20, 15, 20, 10));
    EXPECT_EQ(button->titleLabel()->frame(), Rect(40, 11, 23, 18));
    // The content inset counts towards the intrinsic width, 43 + 20 = 63.
    EXPECT_EQ(button->intrinsicContentSize(), Size(63, 18));
}

}  // namespace
}  // namespace tarvo::ui
