/*
 * Records vector outlines as a list of steps and replays them into Cairo for drawing, measuring
 * and hit testing. The building methods append to elements_ and keep current_ and subpathStart_ in
 * step with it, so edits that bypass them must update both. Factory shapes, append and apply are
 * built on those same methods. addTo turns the list into a Cairo path; bounds and contains run it
 * on a per-thread scratch context, while fill, stroke and addClip hand the path to a graphics
 * context.
 */
#include "tarvo/platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tarvo/platform/ui/CairoHandles.h"
#include "tarvo/platform/ui/GraphicsContext.h"

namespace tarvo::ui {

namespace {

constexpr double kPi = std::numbers::pi;

// Angles are in radians and y grows downwards, so an angle of pi/2 gives the point below the
// centre.
Point pointOnCircle(Point center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// Signed sweep of an arc as Cairo draws it: clockwise arcs run forwards to the first end angle not
// before the start, counter-clockwise ones backwards likewise.
double sweepOf(double start, double end, bool clockwise) {
    if (clockwise) {
        // From 3*pi/2 to 0 the difference is -3*pi/2, and one added turn makes it pi/2: the
        // quarter used for a top-right corner. Equal angles give 0, not a full circle; 0 to 2*pi
        // gives the full turn.
        double sweep = end - start;
        while (sweep < 0) sweep += 2 * kPi;
        return sweep;
    }
    // From 0 to pi/2 counter-clockwise is the long way round: -pi/2 plus a turn is 3*pi/2,
    // returned as -3*pi/2. The negative sign lets callers step through the arc by plain addition.
    double sweep = start - end;
    while (sweep < 0) sweep += 2 * kPi;
    return -sweep;
}

// A scratch context for geometric questions (extents, hit tests) that draw nothing.
cairo_t* scratch() {
    // One pixel is enough, because path extents and fill tests work from the geometry and ignore
    // the surface's size. Each thread has its own pair, so no locking is needed; the returned
    // pointer is borrowed and must not be destroyed by the caller.
    thread_local SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    thread_local CairoPtr cr(cairo_create(surface.get()));
    return cr.get();
}

}  // namespace

// Stores the end point along with the arc's parameters, so addArc can take the new current point
// straight from the element.
PathElement PathElement::arc(Point center, double radius, double start, double end, bool clockwise) {
    return {Type::arc, pointOnCircle(center, radius, end), {}, {}, center, radius, start, end, clockwise};
}

std::ostream& operator<<(std::ostream& out, const PathElement& e) {
    // Prints only the fields that the step's type uses; the others hold their defaults.
    switch (e.type) {
        case PathElement::Type::moveTo:
            return out << "move" << e.point;
        case PathElement::Type::lineTo:
            return out << "line" << e.point;
        case PathElement::Type::quadCurveTo:
            return out << "quad" << e.point << " control" << e.control1;
        case PathElement::Type::curveTo:
            return out << "curve" << e.point << " controls" << e.control1 << e.control2;
        case PathElement::Type::arc:
            return out << "arc centre" << e.center << " r " << e.radius << " from " << e.startAngle << " to "
                       << e.endAngle << (e.clockwise ? " clockwise" : " counter-clockwise");
        case PathElement::Type::closePath:
            return out << "close";
    }
    return out;
}

BezierPath BezierPath::rect(const Rect& r) {
    BezierPath path;
    const Rect s = r.standardized();
    path.move({s.minX(), s.minY()});
    path.addLine({s.maxX(), s.minY()});
    path.addLine({s.maxX(), s.maxY()});
    path.addLine({s.minX(), s.maxY()});
    path.close();
    return path;
}

BezierPath BezierPath::oval(const Rect& r) {
    // Four cubic quarters, clockwise on screen from the right-hand point.
    constexpr double k = 0.5522847498307936;
    const Rect s = r.standardized();
    const double rx = s.width() / 2, ry = s.height() / 2, cx = s.midX(), cy = s.midY();
    BezierPath path;
    path.move({cx + rx, cy});
    // Each quarter ends where the next begins. The control points lie on the tangents, k times the
    // radius from the quarter's ends; apply's formula gives the same k for a quarter turn, 4/3 *
    // tan(pi/8), about 0.5523.
    path.addCurve({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    path.addCurve({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    path.addCurve({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    path.addCurve({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    path.close();
    return path;
}

BezierPath BezierPath::roundedRect(const Rect& r, double cornerRadius) {
    return roundedRect(r, RectCorner::allCorners, {cornerRadius, cornerRadius});
}

BezierPath BezierPath::roundedRect(const Rect& r, RectCorner corners, Size radii) {
    const Rect s = r.standardized();
    // Half the shorter side is the most that two corners on one side can share: a 100 by 40
    // rectangle asked for 30 gets 20. The width of radii serves for every chosen corner.
    const double radius = std::clamp(radii.width, 0.0, std::min(s.width(), s.height()) / 2);
    if (radius <= 0) return rect(s);
    // A corner that is not in the set gets radius 0, so the lines on both sides of it run to the
    // true corner and its arc is skipped.
    auto cornerRadius = [&](RectCorner c) { return hasCorner(corners, c) ? radius : 0.0; };
    const double tl = cornerRadius(RectCorner::topLeft), tr = cornerRadius(RectCorner::topRight);
    const double br = cornerRadius(RectCorner::bottomRight), bl = cornerRadius(RectCorner::bottomLeft);
    BezierPath path;
    path.move({s.minX() + tl, s.minY()});
    path.addLine({s.maxX() - tr, s.minY()});
    // The arc starts exactly where the preceding line ended, so the join that addArc implies has
    // no length. Its end angle of 0 lies below the start, and the clockwise sweep wraps to a
    // quarter turn. The other corners follow in clockwise order.
    if (tr > 0) path.addArc({s.maxX() - tr, s.minY() + tr}, tr, 3 * kPi / 2, 0, true);
    path.addLine({s.maxX(), s.maxY() - br});
    if (br > 0) path.addArc({s.maxX() - br, s.maxY() - br}, br, 0, kPi / 2, true);
    path.addLine({s.minX() + bl, s.maxY()});
    if (bl > 0) path.addArc({s.minX() + bl, s.maxY() - bl}, bl, kPi / 2, kPi, true);
    path.addLine({s.minX(), s.minY() + tl});
    if (tl > 0) path.addArc({s.minX() + tl, s.minY() + tl}, tl, kPi, 3 * kPi / 2, true);
    path.close();
    return path;
}

BezierPath BezierPath::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    BezierPath path;
    path.addArc(center, radius, startAngle, endAngle, clockwise);
    return path;
}

void BezierPath::move(Point point) {
    elements_.push_back(PathElement::moveTo(point));
    // The subpath's start is remembered because close returns the current point to it.
    current_ = subpathStart_ = point;
}

void BezierPath::addLine(Point point) {
    if (!current_) return;
    elements_.push_back(PathElement::lineTo(point));
    current_ = point;
}

void BezierPath::addQuadCurve(Point to, Point control) {
    if (!current_) return;
    elements_.push_back(PathElement::quadCurveTo(to, control));
    current_ = to;
}

void BezierPath::addCurve(Point to, Point control1, Point control2) {
    if (!current_) return;
    elements_.push_back(PathElement::curveTo(to, control1, control2));
    current_ = to;
}

void BezierPath::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    const PathElement element = PathElement::arc(center, radius, startAngle, endAngle, clockwise);
    // With no current point the arc itself opens the subpath, so a later close must return to the
    // arc's first point. Otherwise the arc continues the open subpath and the start stays as it
    // was.
    if (!current_) subpathStart_ = pointOnCircle(center, radius, startAngle);
    elements_.push_back(element);
    current_ = element.point;
}

void BezierPath::close() {
    if (!current_) return;
    elements_.push_back(PathElement::closePath());
    // The current point stays set after closing, so a line or arc added next starts from the
    // subpath's first point, as it does in Cairo.
    current_ = subpathStart_;
}

void BezierPath::append(const BezierPath& other) {
    // Replays the other path's steps so that the current point and subpath start follow along.
    // Only geometry is taken over: line width, cap, join and fill rule stay this path's own. A
    // leading arc gets joined to the current point here, if there is one.
    for (const auto& e : other.elements_) {
        switch (e.type) {
            case PathElement::Type::moveTo:
                move(e.point);
                break;
            case PathElement::Type::arc:
                addArc(e.center, e.radius, e.startAngle, e.endAngle, e.clockwise);
                break;
            case PathElement::Type::closePath:
                close();
                break;
            default:
                // Lines and curves of a path that starts without a move follow on from our current point.
                if (current_) {
                    elements_.push_back(e);
                    current_ = e.point;
                }
                break;
        }
    }
}

// Forgets the geometry and the current point but keeps the line style and fill rule.
void BezierPath::removeAllPoints() {
    elements_.clear();
    current_.reset();
    subpathStart_.reset();
}

void BezierPath::apply(const AffineTransform& t) {
    // Only a positive uniform scale, with or without a translation, leaves an arc's angles and
    // direction valid. Rotations, flips and uneven scales take the curve route below.
    const bool similarity = t.b == 0 && t.c == 0 && t.a == t.d && t.a > 0;
    std::vector<PathElement> old = std::move(elements_);
    // Resetting the current point matters as well as emptying the list: a path that opens with an
    // arc would otherwise be joined to its old end point.
    removeAllPoints();
    for (const auto& e : old) {
        switch (e.type) {
            case PathElement::Type::moveTo:
                move(t.apply(e.point));
                break;
            case PathElement::Type::lineTo:
                addLine(t.apply(e.point));
                break;
            case PathElement::Type::quadCurveTo:
                addQuadCurve(t.apply(e.point), t.apply(e.control1));
                break;
            case PathElement::Type::curveTo:
                addCurve(t.apply(e.point), t.apply(e.control1), t.apply(e.control2));
                break;
            case PathElement::Type::closePath:
                close();
                break;
            case PathElement::Type::arc: {
                if (similarity) {
                    // With a scale of 2, a radius of 10 becomes 20 while both angles stay the
                    // same.
                    addArc(t.apply(e.center), e.radius * t.a, e.startAngle, e.endAngle, e.clockwise);
                    break;
                }
                // Cubic pieces of at most a quarter turn each.
                const double sweep = sweepOf(e.startAngle, e.endAngle, e.clockwise);
                const Point start = t.apply(pointOnCircle(e.center, e.radius, e.startAngle));
                // Makes explicit what an arc step implies: a line from the current point to the
                // arc's start, or a new subpath if there is no current point.
                if (current_) {
                    addLine(start);
                } else {
                    move(start);
                }
                // The small tolerance keeps a quarter turn that rounding left slightly too long
                // from becoming two pieces. A sweep of 3*pi/2 gives three pieces, and a zero sweep
                // still gives one, which avoids dividing by zero below.
                const int pieces =
                    std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 2) - 1e-9)));
                const double step = sweep / pieces;
                // A counter-clockwise step is negative and so is k, which turns the control points
                // to the other side without a separate case.
                const double k = 4.0 / 3.0 * std::tan(step / 4);
                for (int i = 0; i < pieces; ++i) {
                    const double a0 = e.startAngle + i * step, a1 = a0 + step;
                    const Point p0 = pointOnCircle(e.center, e.radius, a0);
                    const Point p1 = pointOnCircle(e.center, e.radius, a1);
                    // The direction of increasing angle at a is (-sin a, cos a). The first control
                    // point goes forward along it from p0, the second goes back from p1.
                    // Transforming the control points afterwards gives exactly the transformed
                    // curve.
                    const Point c1{p0.x - k * e.radius * std::sin(a0), p0.y + k * e.radius * std::cos(a0)};
                    const Point c2{p1.x + k * e.radius * std::sin(a1), p1.y - k * e.radius * std::cos(a1)};
                    addCurve(t.apply(p1), t.apply(c1), t.apply(c2));
                }
                break;
            }
        }
    }
}

void BezierPath::addTo(cairo_t* cr) const {
    cairo_new_path(cr);
    Point current;
    for (const auto& e : elements_) {
        switch (e.type) {
            case PathElement::Type::moveTo:
                cairo_move_to(cr, e.point.x, e.point.y);
                break;
            case PathElement::Type::lineTo:
                cairo_line_to(cr, e.point.x, e.point.y);
                break;
            case PathElement::Type::quadCurveTo: {
                // Cairo has only cubic curves, so each control point goes two thirds of the way
                // from an end to the quadratic's control. From (0,0) to (6,0) with control (3,3),
                // they become (2,2) and (4,2).
                const Point c1{current.x + 2.0 / 3 * (e.control1.x - current.x),
                               current.y + 2.0 / 3 * (e.control1.y - current.y)};
                const Point c2{e.point.x + 2.0 / 3 * (e.control1.x - e.point.x),
                               e.point.y + 2.0 / 3 * (e.control1.y - e.point.y)};
                cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.point.x, e.point.y);
                break;
            }
            case PathElement::Type::curveTo:
                cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x,
                               e.point.y);
                break;
            case PathElement::Type::arc:
                // An arc without a positive radius shrinks to its centre, still joined to what
                // came before; with no current point, Cairo treats this line as a move.
                if (e.radius <= 0) {
                    cairo_line_to(cr, e.center.x, e.center.y);
                } else if (e.clockwise) {
                    cairo_arc(cr, e.center.x, e.center.y, e.radius, e.startAngle, e.endAngle);
                } else {
                    cairo_arc_negative(cr, e.center.x, e.center.y, e.radius, e.startAngle, e.endAngle);
                }
                break;
            case PathElement::Type::closePath:
                cairo_close_path(cr);
                break;
        }
        // Asking Cairo covers every step alike, including a close, which jumps back to the
        // subpath's start. The quadratic case needs this point for its first control.
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &current.x, &current.y);
    }
}

Rect BezierPath::bounds() const {
    if (elements_.empty()) return Rect::zero();
    cairo_t* cr = scratch();
    addTo(cr);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Extents follow the outline rather than the filled area, so a line from (0,0) to (10,0) has
    // width 10 and height 0.
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    cairo_new_path(cr);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool BezierPath::contains(Point point) const {
    cairo_t* cr = scratch();
    addTo(cr);
    // The scratch context keeps its fill rule between calls, so it is set each time. Inside two
    // nested rectangles drawn in the same direction, the winding rule says inside and even-odd
    // says outside.
    cairo_set_fill_rule(cr, usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    const bool inside = cairo_in_fill(cr, point.x, point.y);
    cairo_new_path(cr);
    return inside;
}

void BezierPath::fill() const {
    if (GraphicsContext* context = GraphicsContext::current()) fill(*context);
}

void BezierPath::stroke() const {
    if (GraphicsContext* context = GraphicsContext::current()) stroke(*context);
}

void BezierPath::fill(GraphicsContext& context) const {
    context.fill(*this);
}

void BezierPath::stroke(GraphicsContext& context) const {
    context.stroke(*this);
}

void BezierPath::addClip() const {
    if (GraphicsContext* context = GraphicsContext::current()) context->clip(*this);
}

}  // namespace tarvo::ui
