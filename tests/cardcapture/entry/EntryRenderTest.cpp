/*
 * Draws the form in two states and compares each picture with a stored reference, using real text
 * measurement in place of the fixture's.
 */
#include <gtest/gtest.h>

#include "tests/cardcapture/entry/EntryTestSupport.h"
#include "tests/support/ui/RenderToPng.h"

namespace tarvo {
namespace {

// The real text measurer while it lives, so what is laid out is what is drawn.
class RealTextScope {
  public:
    // Setting a measurer returns the one it replaces, which the destructor puts back. Copying is
    // barred because a second destructor would restore it again.
    RealTextScope() : previous_(ui::TextMeasurer::setCurrent(nullptr)) {}
    ~RealTextScope() { ui::TextMeasurer::setCurrent(previous_); }
    RealTextScope(const RealTextScope&) = delete;
    RealTextScope& operator=(const RealTextScope&) = delete;

  private:
    std::shared_ptr<const ui::TextMeasurer> previous_;
};

using testing::EntryScreenTest;

TEST_F(EntryScreenTest, RendersTheCheckoutFormWithABrandLogo) {
    // Declared before present() so that the first layout already uses real text widths.
    RealTextScope text;
    auto capture = present(checkoutOptions, ui::ModalPresentationStyle::currentContext, {375, 667});
    auto entry = entryOf(*capture);
    // Twelve digits are enough to show the brand but not to be judged, so the number is not red.
    entry->numberTextField->type("411111111111");
    ui.advance(0.5);
    window->layoutIfNeeded();
    const auto image = testing::renderView(*window);
    EXPECT_TRUE(testing::matchesReferenceImage(
        *image, TARVO_CARDCAPTURE_ENTRY_REFERENCE_DIR "/EntryCheckout.png", 8, 200));
}

TEST_F(EntryScreenTest, RendersTheDefaultFormWithARedNumber) {
    RealTextScope text;
    auto capture = present({}, ui::ModalPresentationStyle::currentContext, {375, 667});
    auto entry = entryOf(*capture);
    // The last digit breaks the Luhn check, so the complete number is drawn red.
    entry->numberTextField->type("4111111111111112");
    ui.advance(0.5);
    window->layoutIfNeeded();
    const auto image = testing::renderView(*window);
    EXPECT_TRUE(testing::matchesReferenceImage(
        *image, TARVO_CARDCAPTURE_ENTRY_REFERENCE_DIR "/EntryDefaultRed.png", 8, 200));
}

}  // namespace
}  // namespace tarvo
