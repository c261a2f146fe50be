#pragma once

#include <cairo.h>

#include <optional>
#include <ostream>
#include <vector>

#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

class GraphicsContext;

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

// Corners of a rectangle, combinable with |.
enum class RectCorner : unsigned {
    topLeft = 1,
    topRight = 2,
    bottomLeft = 4,
    bottomRight = 8,
    allCorners = 15,
};
constexpr RectCorner operator|(RectCorner a, RectCorner b) {
    return static_cast<RectCorner>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasCorner(RectCorner set, RectCorner corner) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(corner)) != 0;
}

// One recorded step of a path. Arcs stay arcs (centre, radius, angles, direction) so tests can read
// the geometry they asked for; `point` is always where the step ends.
struct PathElement {
    enum class Type { moveTo, lineTo, quadCurveTo, curveTo, arc, closePath };
    Type type = Type::moveTo;
    Point point;
    Point control1;
    Point control2;
    Point center;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = false;

    static PathElement moveTo(Point p) { return {Type::moveTo, p, {}, {}, {}, 0, 0, 0, false}; }
    static PathElement lineTo(Point p) { return {Type::lineTo, p, {}, {}, {}, 0, 0, 0, false}; }
    static PathElement quadCurveTo(Point p, Point c) {
        return {Type::quadCurveTo, p, c, {}, {}, 0, 0, 0, false};
    }
    static PathElement curveTo(Point p, Point c1, Point c2) {
        return {Type::curveTo, p, c1, c2, {}, 0, 0, 0, false};
    }
    static PathElement arc(Point center, double radius, double start, double end, bool clockwise);
    static PathElement closePath() { return {Type::closePath, {}, {}, {}, {}, 0, 0, 0, false}; }

    friend bool operator==(const PathElement&, const PathElement&) = default;
};
std::ostream& operator<<(std::ostream& out, const PathElement& element);

// A path of lines, curves and arcs in a y-down space: angles run from +x towards +y, so `clockwise`
// means increasing angles, clockwise as seen on screen. Paths are values; drawing uses the current
// graphics context (or one passed in) with the path's own line width, cap and join.
class BezierPath {
  public:
    BezierPath() = default;

    static BezierPath rect(const Rect& rect);
    static BezierPath oval(const Rect& rect);
    // Corner radius limited to half the shorter side; radius 0 gives the plain rectangle.
    static BezierPath roundedRect(const Rect& rect, double cornerRadius);
    static BezierPath roundedRect(const Rect& rect, RectCorner corners, Size cornerRadii);
    static BezierPath arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void move(Point point);
    // Lines and curves need a current point; without one they are ignored, as on the platform.
    void addLine(Point point);
    void addQuadCurve(Point to, Point control);
    void addCurve(Point to, Point control1, Point control2);
    // Joins the current point (if any) to the arc's start with a line, like the platform.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void append(const BezierPath& other);
    void removeAllPoints();
    // Transforms every point; arcs stay arcs under translations and uniform scales, else become curves.
    void apply(const AffineTransform& transform);

    const std::vector<PathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    std::optional<Point> currentPoint() const { return current_; }
    // The smallest rectangle holding the drawn outline (no line width).
    Rect bounds() const;
    bool contains(Point point) const;

    double lineWidth = 1;
    LineCap lineCapStyle = LineCap::butt;
    LineJoin lineJoinStyle = LineJoin::miter;
    bool usesEvenOddFillRule = false;

    // Fill or stroke in the current context (no-op without one), with its colours and shadow.
    void fill() const;
    void stroke() const;
    void fill(GraphicsContext& context) const;
    void stroke(GraphicsContext& context) const;
    // Narrows the current context's clip to the inside of the path.
    void addClip() const;

    // Replaces the current path of `cr` with this one.
    void addTo(cairo_t* cr) const;

    friend bool operator==(const BezierPath&, const BezierPath&) = default;

  private:
    std::vector<PathElement> elements_;
    std::optional<Point> current_;
    std::optional<Point> subpathStart_;
};

}  // namespace tarvo::ui
