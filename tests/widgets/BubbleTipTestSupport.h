/*
 * Gives the BubbleTip tests a way to read the bubble's internals, one shared styling and tolerant
 * comparisons. Tests create the inspectable subclass, style it with the helper, run the bubble,
 * and then check the exposed state directly or through the near-matchers, which return googletest
 * results that explain a mismatch.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/widgets/BubbleTip.h"

namespace tarvo::testing {

// A tooltip whose internal state a test may read.
class InspectableBubbleTip : public BubbleTip {
  public:
    using BubbleTip::BubbleTip;
    using BubbleTip::rectContained;
    using BubbleTip::textBounds;
    // Where the content sits in the bubble's own coordinates. A custom view's frame is expected to
    // equal it.
    ui::Rect contentRect() const { return textBounds_; }
    double wrapWidth() const { return maxWidth_; }
    std::shared_ptr<ui::Label> label() const { return label_; }
    std::shared_ptr<ui::View> shownCustomView() const { return customView_; }
    std::optional<ui::AttributedString> shownAttributedText() const { return attributedText_; }
    // Returns the bubble's own recogniser object, so a test can look for that very pointer in the
    // container's list.
    std::shared_ptr<ui::TapGestureRecognizer> tapOutsideRecognizer() const {
        return tapRemoveGestureRecognizer_;
    }
    std::shared_ptr<ui::SwipeGestureRecognizer> swipeRecognizer() const { return swipeGestureRecognizer_; }
};

// The hint bubble of the saved-card carousel, styled as the carousel styles it.
inline void styleLikeTheCarousel(BubbleTip& tip) {
    // Text colour and alignment are left alone, so tests see the bubble's defaults for both.
    tip.setFont(ui::Font::named("Avenir-Medium", 10));
    // All three ways of dismissing are switched on. A test about a gesture that must not dismiss
    // has to switch its own off again.
    tip.setShouldDismissOnTap(true);
    tip.setShouldDismissOnTapOutside(true);
    tip.setShouldDismissOnSwipeOutside(true);
    tip.setEdgeMargin(5);
    tip.setOffset(2);
    tip.setBubbleOffset(0);
    tip.setEdgeInsets({0, 10, 0, 10});
    tip.setActionAnimation(BubbleTipActionAnimation::bounce(8));
    tip.setBubbleColor(ui::Color::rgba(0.95, 0.65, 0.21, 1));
}

// Being inline, this is one object shared by every source that includes the header. In UTF-8 its
// three accented letters take two bytes each, so its size in bytes is larger than its number of
// characters.
inline const std::string kSecurityCodeHint =
    "El código de seguridad de 3 o 4 dígitos se encuentra detrás de su tarjeta";

inline ::testing::AssertionResult rectNear(const ui::Rect& actual, const ui::Rect& expected) {
    // An absolute tolerance that absorbs rounding only: 0.1 + 0.2 matches 0.3, while a difference
    // of 0.000001 fails. A NaN fails too, because its comparisons are false.
    const double e = 1e-9;
    if (std::abs(actual.origin.x - expected.origin.x) < e &&
        std::abs(actual.origin.y - expected.origin.y) < e &&
        std::abs(actual.size.width - expected.size.width) < e &&
        std::abs(actual.size.height - expected.size.height) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// Takes the variant used for animated values, and a view's transform converts to it as well. A
// value of another kind gives a failed result instead of an exception.
inline ::testing::AssertionResult transformNear(const ui::AnimationValue& value,
                                                const ui::AffineTransform& expected) {
    const auto* t = std::get_if<ui::AffineTransform>(&value);
    if (!t) return ::testing::AssertionFailure() << "not a transform";
    // Small enough to tell the exit's scale of 0.0001 from zero.
    const double e = 1e-9;
    if (std::abs(t->a - expected.a) < e && std::abs(t->b - expected.b) < e &&
        std::abs(t->c - expected.c) < e && std::abs(t->d - expected.d) < e &&
        std::abs(t->tx - expected.tx) < e && std::abs(t->ty - expected.ty) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "transform [" << t->a << " " << t->b << " " << t->c << " " << t->d
                                         << " " << t->tx << " " << t->ty << "]";
}

}  // namespace tarvo::testing
