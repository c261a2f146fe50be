#pragma once

namespace tarvo {

// Where a tooltip sits relative to its target: `up` above it with the arrow on the bubble's bottom edge,
// `down` below with the arrow on the top edge, `left` with the arrow on the right edge, `right` with the
// arrow on the left edge, `none` centred on the target without an arrow.
enum class BubbleTipDirection { up, down, left, right, none };

}  // namespace tarvo
