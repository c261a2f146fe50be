/*
 * A plain value type for colours, with constexpr factories for common ones. Components are stored
 * and compared exactly as given, so red 1 and red 2 are unequal although clamping makes them draw
 * alike.
 */
#pragma once

#include <ostream>

namespace tarvo::ui {

// An RGBA colour, components 0...1 as given (clamped only when drawing).
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static constexpr Color white(double w, double a = 1) { return {w, w, w, a}; }
    static constexpr Color blackColor() { return {0, 0, 0, 1}; }
    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }
    static constexpr Color clearColor() { return {0, 0, 0, 0}; }
    static constexpr Color redColor() { return {1, 0, 0, 1}; }
    static constexpr Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }

    // Replaces the alpha, it does not multiply it. clearColor() is black at alpha 0, so
    // clearColor().withAlphaComponent(1) is opaque black.
    constexpr Color withAlphaComponent(double a) const { return {red, green, blue, a}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Color& c) {
    return out << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}

}  // namespace tarvo::ui
