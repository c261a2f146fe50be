#pragma once

#include <ostream>

namespace tarvo::ui {

// The edges, sizes and centres a constraint can relate. Leading and trailing are left and right: the
// library lays out left to right only.
enum class LayoutAttribute {
    notAnAttribute,
    left,
    right,
    top,
    bottom,
    leading,
    trailing,
    width,
    height,
    centerX,
    centerY,
};

enum class LayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

// Priorities as on the platform: 1000 is required, lower ones may be broken.
using LayoutPriority = float;
namespace layoutPriority {
inline constexpr LayoutPriority required = 1000;
inline constexpr LayoutPriority defaultHigh = 750;
inline constexpr LayoutPriority defaultLow = 250;
inline constexpr LayoutPriority fittingSizeLevel = 50;
}  // namespace layoutPriority

const char* toString(LayoutAttribute attribute);
const char* toString(LayoutRelation relation);
inline std::ostream& operator<<(std::ostream& out, LayoutAttribute a) {
    return out << toString(a);
}
inline std::ostream& operator<<(std::ostream& out, LayoutRelation r) {
    return out << toString(r);
}

}  // namespace tarvo::ui
