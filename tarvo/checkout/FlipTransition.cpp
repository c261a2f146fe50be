/*
 * Starts up to two separate flips of equal length and direction; a null view is skipped, and each
 * block's captured pointer keeps its view alive until the block is released.
 */
#include "tarvo/checkout/FlipTransition.h"

#include "tarvo/platform/ui/Animation.h"

namespace tarvo {

void flipTransition(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& view2,
                    bool isReverse) {
    constexpr double duration = 0.6;
    const auto options = isReverse ? ui::AnimationOptions::transitionFlipFromTop
                                   : ui::AnimationOptions::transitionFlipFromBottom;
    if (view) ui::View::transition(view, duration, options, [view] { view->setHidden(true); });
    if (view2) ui::View::transition(view2, duration, options, [view2] { view2->setHidden(false); });
}

}  // namespace tarvo
