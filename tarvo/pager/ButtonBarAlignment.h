#pragma once

namespace tarvo {

// How a discrete selection change scrolls the tab strip.
enum class PagerScroll { no, yes, scrollOnlyIfOutOfScreen };

// Where the selected tab stands horizontally once the strip has scrolled to it.
enum class SelectedBarAlignment { left, center, right, progressive };

// Where the selected bar sits vertically inside the strip.
enum class SelectedBarVerticalAlignment { top, middle, bottom };

}  // namespace tarvo
