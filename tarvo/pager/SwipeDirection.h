#pragma once

#include <ostream>

namespace tarvo {

// Which way the pages are moving under the finger (or an animation): `left` when the offset grows.
enum class SwipeDirection { left, right, none };

inline std::ostream& operator<<(std::ostream& out, SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::left:
            return out << "left";
        case SwipeDirection::right:
            return out << "right";
        case SwipeDirection::none:
            return out << "none";
    }
    return out;
}

}  // namespace tarvo
