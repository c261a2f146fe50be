#pragma once

#include <optional>

namespace tarvo {

// The animation a shown tooltip repeats to draw the eye. The payload is the distance in points for
// `bounce` and `floating` and the scale factor for `pulse`; none means the tooltip's default.
// Deliberately without equality: two bounces with different payloads are still both bounces.
struct BubbleTipActionAnimation {
    enum class Kind { bounce, floating, pulse, none };

    Kind kind = Kind::none;
    std::optional<double> offset;

    static BubbleTipActionAnimation bounce(std::optional<double> offset = std::nullopt) {
        return {Kind::bounce, offset};
    }
    // The float animation (`float` is taken by the language).
    static BubbleTipActionAnimation floating(std::optional<double> offset = std::nullopt) {
        return {Kind::floating, offset};
    }
    static BubbleTipActionAnimation pulse(std::optional<double> factor = std::nullopt) {
        return {Kind::pulse, factor};
    }
    static BubbleTipActionAnimation none() { return {}; }
};

}  // namespace tarvo
