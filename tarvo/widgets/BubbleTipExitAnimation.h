#pragma once

namespace tarvo {

// How a tooltip leaves the screen. `custom` hands the work to the tooltip's exit handler; `none` removes
// it at once.
enum class BubbleTipExitAnimation { scale, fadeOut, custom, none };

}  // namespace tarvo
