#pragma once

#include <memory>

#include "tarvo/platform/ui/View.h"

namespace tarvo {

// Two 0.6 s flip transitions, one per view: the first hides `view`, the second shows `view2`. Flips from
// the top when `isReverse`, else from the bottom. With one view passed twice, it ends shown.
void flipTransition(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& view2,
                    bool isReverse);

}  // namespace tarvo
