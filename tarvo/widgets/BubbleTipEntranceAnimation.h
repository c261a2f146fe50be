#pragma once

namespace tarvo {

// How a tooltip comes on screen. `custom` hands the work to the tooltip's entrance handler; `none`
// shows it at once.
enum class BubbleTipEntranceAnimation { scale, transition, fadeIn, custom, none };

}  // namespace tarvo
