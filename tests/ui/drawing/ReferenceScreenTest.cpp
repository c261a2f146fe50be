/*
 * Renders one small payment screen, built from labels, images, a button, layer effects and a
 * custom-drawn bubble, and compares it with a stored reference image. The first test demands a
 * near match; the second moves one icon and demands that the same comparison fails, which shows
 * that the limits are not too loose. Both build the screen through the same function and render at
 * scale 2, so a change to the layout also calls for a new reference image.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/View.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo::ui {
namespace {

constexpr double kPi = std::numbers::pi;

// Splits 0xRRGGBB into channels from 0 to 1: 0x7A4A00 gives 122 / 255, 74 / 255 and 0.
Color rgb(unsigned hex) {
    return Color::rgba(((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0);
}

// A help bubble with its arrow on the bottom edge, drawn from lines and quarter arcs.
class Bubble : public View {
  public:
    using View::View;
    void draw(GraphicsContext& context, const Rect& rect) override {
        // h is the height of the body without the arrow. In the 76 x 36 frame used below the body
        // is 76 x 28 and the arrow runs from y = 28 down to its tip at (38, 36).
        const double r = 8, arrow = 8, w = rect.size.width, h = rect.size.height - arrow, tip = w / 2;
        BezierPath path;
        path.move({tip, h + arrow});
        path.addLine({tip + arrow / 2, h});
        path.addLine({w - r, h});
        // With y pointing down, angle pi / 2 is the bottom of the circle and 0 its right side. The
        // outline runs from the tip to the right and round with falling angles, so each line must
        // end where the next arc starts, here at (w - r, h).
        path.addArc({w - r, h - r}, r, kPi / 2, 0, false);
        path.addLine({w, r});
        path.addArc({w - r, r}, r, 0, 3 * kPi / 2, false);
        path.addLine({r, 0});
        path.addArc({r, r}, r, 3 * kPi / 2, kPi, false);
        path.addLine({0, h - r});
        path.addArc({r, h - r}, r, kPi, kPi / 2, false);
        path.addLine({tip - arrow / 2, h});
        path.close();
        context.setFillColor(Color::rgba(0.95, 0.65, 0.21, 1));
        // fill() and stroke() take no context, so they paint into the current one; the colours set
        // on the parameter apply because the renderer makes that same context current.
        path.fill();
        context.setStrokeColor(rgb(0x7A4A00));
        path.lineWidth = 1;
        path.stroke();
    }
};

// The order of the root's subviews matters beyond drawing: the title is 0, the card 1 and the
// close icon 2, and the misplacement test picks the icon by that index.
std::shared_ptr<View> smallScreen() {
    auto root = View::create({0, 0, 240, 180});
    root->setBackgroundColor(Color::whiteColor());

    auto title = Label::create({16, 12, 208, 22});
    title->setText("Pagar con tarjeta");
    title->setFont(Font::boldSystemFont(16));
    title->setTextColor(rgb(0x2C3E50));
    root->addSubview(title);

    auto card = View::create({16, 44, 120, 76});
    card->setBackgroundColor(rgb(0xECF0F1));
    card->layer().setCornerRadius(12);
    card->layer().setBorderWidth(2);
    card->layer().setBorderColor(rgb(0x585F65));
    card->layer().setShadowOpacity(0.3);
    card->layer().setShadowOffset({0, 2});
    card->layer().setShadowRadius(3);
    root->addSubview(card);
    auto brand = ImageView::create({10, 10, 48, 30});
    brand->setImage(Image::named("card-visa"));
    card->addSubview(brand);
    auto digits = Label::create({10, 48, 100, 18});
    digits->setText("**** 4242");
    digits->setFont(Font::systemFont(13));
    digits->setTextColor(rgb(0x585F65));
    card->addSubview(digits);

    auto close = ImageView::create({160, 48, 30, 30});
    // Template mode is what lets the tint colour below reach the icon.
    close->setImage(Image::named("icon-close")->withRenderingMode(ImageRenderingMode::alwaysTemplate));
    close->setTintColor(rgb(0xE74C3C));
    root->addSubview(close);

    root->addSubview(make<Bubble>(Rect{150, 84, 76, 36}));

    auto pay = Button::create({16, 132, 208, 36});
    pay->setTitle("Pagar S/ 25.00");
    pay->setTitleColor(Color::whiteColor());
    pay->setBackgroundColor(rgb(0x07478E));
    pay->layer().setCornerRadius(8);
    root->addSubview(pay);

    root->layoutIfNeeded();
    return root;
}

TEST(ReferenceScreen, RendersLikeTheReferenceImage) {
    tarvo::testing::UiTestScope scope;
    auto screen = smallScreen();
    const auto image = tarvo::testing::renderView(*screen, 2);
    // The render is 480 x 360 = 172800 pixels, so 120 allowed pixels are less than 0.1 percent of
    // it.
    EXPECT_TRUE(tarvo::testing::matchesReferenceImage(*image, TARVO_DRAWING_REFERENCE_DIR "/small-screen.png",
                                                      /*tolerance*/ 12, /*allowedPixels*/ 120));
}

TEST(ReferenceScreen, ComparisonNoticesAViewOutOfPlace) {
    tarvo::testing::UiTestScope scope;
    auto screen = smallScreen();
    // The icon's centre was (175, 63), so it moves 5 points right and 7 down, which is 10 and 14
    // pixels at scale 2.
    screen->subviews()[2]->setCenter({180, 70});  // the close icon, 7 points off
    const auto reference = Image::fromFile(TARVO_DRAWING_REFERENCE_DIR "/small-screen.png", 2);
    ASSERT_TRUE(reference);
    const auto difference =
        tarvo::testing::compareImages(*tarvo::testing::renderView(*screen, 2), *reference, 12);
    EXPECT_TRUE(difference.sameSize);
    // Uses the same tolerance and pixel limit as the matching test, so the two must be changed
    // together.
    EXPECT_GT(difference.differingPixels, 120);
}

}  // namespace
}  // namespace tarvo::ui
