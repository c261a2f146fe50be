/*
 * Value types for layout arithmetic: points, sizes, rectangles, insets, index paths and affine
 * transforms. A Rect may hold a negative size; its edge accessors read it as the same area with a
 * positive size, and most rectangle operations build on them. Equality is exact and compares the
 * stored fields, so two rectangles covering the same area can be unequal. Transforms compose
 * through concatenating, where the argument acts before the receiver.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>

namespace tarvo::ui {

struct Point {
    double x = 0;
    double y = 0;
    static constexpr Point zero() { return {}; }
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    static constexpr Size zero() { return {}; }
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    static constexpr Rect zero() { return {}; }

    // Min/mid/max read the standardised rectangle, as the platform does for negative sizes.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    // With x 10 and width -4 the edges are 6 and 10, and width() is 4.
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    // Needs no standardising: half of a signed width leads to the middle from either edge, here 10
    // - 2 = 8.
    double midX() const { return origin.x + size.width / 2; }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    // Only a zero side counts as empty; a negative one still covers an area.
    bool isEmpty() const { return size.width == 0 || size.height == 0; }

    Rect standardized() const { return {minX(), minY(), width(), height()}; }
    // The smallest rectangle with integral coordinates that contains this one.
    Rect integral() const {
        const Rect r = standardized();
        const double x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
        // The far edges are rounded, not the size: x 0.5 with width 1 spans 0.5 to 1.5, so the
        // result is 0 to 2, width 2. Rounding the width alone would give 1 and cut off the end.
        const double x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect insetBy(double dx, double dy) const {
        const Rect r = standardized();
        // Negative amounts grow the rectangle. Nothing is clamped: a width of 10 inset by 6
        // becomes -2.
        return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    // Half-open on the max edges, like the platform.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& other) const {
        // Strict comparisons, so rectangles that only share an edge do not intersect: 0 to 10 and
        // 10 to 15 fail at 10 < 10. A zero-width rectangle strictly inside another does intersect
        // it.
        return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
               other.minY() < maxY();
    }
    Rect unionWith(const Rect& other) const {
        // Empty rectangles are not skipped: the union of zero() and {10, 10, 5, 5} is {0, 0, 15,
        // 15}. A running union should start from the first real rectangle.
        const double x0 = std::min(minX(), other.minX()), y0 = std::min(minY(), other.minY());
        const double x1 = std::max(maxX(), other.maxX()), y1 = std::max(maxY(), other.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    static constexpr EdgeInsets zero() { return {}; }
    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// Works on the stored origin and size without standardising, unlike insetBy. {0, 0, 100, 50} with
// top 10, left 5, bottom 10, right 15 gives {5, 10, 80, 30}.
inline Rect insetRect(const Rect& r, const EdgeInsets& i) {
    return {r.origin.x + i.left, r.origin.y + i.top, r.size.width - i.left - i.right,
            r.size.height - i.top - i.bottom};
}

struct IndexPath {
    // Member order defines the sort order: section first, then item, so {0, 9} comes before {1,
    // 0}. The factories below take the item first and swap it into this order.
    std::ptrdiff_t section = 0;
    std::ptrdiff_t item = 0;  // also the row of a table
    std::ptrdiff_t row() const { return item; }
    static IndexPath forItem(std::ptrdiff_t item, std::ptrdiff_t section = 0) { return {section, item}; }
    static IndexPath forRow(std::ptrdiff_t row, std::ptrdiff_t section = 0) { return {section, row}; }
    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// A 2-D affine transform [a b 0; c d 0; tx ty 1], points as row vectors (x' = a x + c y + tx).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform makeRotation(double angle) {
        // The angle is in radians. A positive angle turns the x axis towards the y axis: a quarter
        // turn takes (1, 0) to (0, 1), up to rounding.
        return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
    }
    // An exact comparison: a rotation by a full turn can miss it through rounding in sin.
    bool isIdentity() const { return *this == identity(); }

    // `t` applied first, then this one.
    AffineTransform concatenating(const AffineTransform& t) const {
        return {t.a * a + t.b * c, t.a * b + t.b * d,        t.c * a + t.d * c,
                t.c * b + t.d * d, t.tx * a + t.ty * c + tx, t.tx * b + t.ty * d + ty};
    }
    // The translation happens in the already-scaled space, as the platform's translatedBy/scaledBy do.
    // So the new step applies first and this transform after it.
    AffineTransform scaledBy(double sx, double sy) const { return concatenating(makeScale(sx, sy)); }
    // For makeScale(2, 2).translatedBy(5, 0) the new tx is 5 * 2 = 10, so (1, 0) moves to (6, 0)
    // and is then scaled to (12, 0).
    AffineTransform translatedBy(double x, double y) const { return concatenating(makeTranslation(x, y)); }
    AffineTransform rotated(double angle) const { return concatenating(makeRotation(angle)); }
    AffineTransform inverted() const {
        const double det = a * d - b * c;
        // A transform that flattens the plane has no inverse and is returned unchanged, so callers
        // that depend on a true inverse must check the determinant first.
        if (det == 0) return *this;
        // For scale 2 with tx 10 the determinant is 4, giving scale 0.5 and tx -20 / 4 = -5; this
        // takes 12 back to 1.
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // A size has no position, so the translation is left out. The result keeps its signs: a
    // quarter turn makes 10 x 4 about -4 x 10.
    Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
    // Returns the upright box around the four transformed corners, with no negative sides. A
    // quarter turn of {0, 0, 10, 4} gives about {-4, 0, 4, 10}. At slanted angles the box is
    // larger than the shape, so applying the inverse does not restore the original.
    Rect apply(const Rect& r) const {
        const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                            apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        // Starts from a real corner; starting from 0 would stretch the box to the origin.
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Size& s) {
    return out << "(" << s.width << " x " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height
               << ")";
}
inline std::ostream& operator<<(std::ostream& out, const EdgeInsets& i) {
    return out << "(" << i.top << ", " << i.left << ", " << i.bottom << ", " << i.right << ")";
}

}  // namespace tarvo::ui
