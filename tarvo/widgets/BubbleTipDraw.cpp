/*
 * Draws a tooltip's bubble: builds its outline with the arrow on the side its direction calls for,
 * fills it, strokes the border and refreshes the label. draw() gathers the settings from the
 * object and hands them to pathWith(), which computes from its arguments alone. The corner radius
 * is settled before the outline is built, because a rounded bubble derives it from the current
 * height and stores it back on the object.
 */
#include <numbers>

#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/widgets/BubbleTip.h"

namespace tarvo {

using ui::Point;
using ui::Rect;
using ui::Size;

// Angles run from the positive x axis with y growing downwards, so pi / 2 points to the bottom and
// 3 * pi / 2 to the top. Each arc must start where the line before it ends, and its flag follows
// the way round: false for `up` and `left`, which go anticlockwise on screen, true for `down` and
// `right`.
ui::BezierPath BubbleTip::pathWith(const Rect& rect, const Rect& frame, BubbleTipDirection direction,
                                   Size arrowSize, Point arrowPosition, double borderWidth, double radius) {
    constexpr double pi = std::numbers::pi;
    const double aw = arrowSize.width;
    const double ah = arrowSize.height;
    const double px = arrowPosition.x;
    const double py = arrowPosition.y;
    const double bw = borderWidth;
    const double r = radius;

    // Each outline starts at the arrow's tip, runs round the body through four quarter arcs and comes
    // back down the arrow's other side.
    ui::BezierPath path;
    switch (direction) {
        case BubbleTipDirection::up: {
            const double w = rect.size.width - 2 * bw;
            // The arrow takes its depth from the body's height. With a rect 100 by 50, an arrow 10
            // deep and a border of 1, w is 98 and h is 38, so the bottom edge runs at y = 37.
            const double h = rect.size.height - ah - 2 * bw;
            path.move({px, py - bw});
            path.addLine({px + aw / 2, py - ah - bw});
            path.addLine({w - r, h - bw});
            path.addArc({w - r, h - r - bw}, r, pi / 2, 0, false);
            path.addLine({w, r + bw});
            path.addArc({w - r, r + bw}, r, 0, 3 * pi / 2, false);
            path.addLine({bw + r, bw});
            path.addArc({bw + r, r + bw}, r, 3 * pi / 2, pi, false);
            path.addLine({bw, h - r - bw});
            path.addArc({bw + r, h - r - bw}, r, pi, pi / 2, false);
            path.addLine({px - aw / 2, py - ah - bw});
            break;
        }
        case BubbleTipDirection::down: {
            const double w = rect.size.width - 2 * bw;
            const double h = rect.size.height - ah - 2 * bw;
            path.move({px, py + bw});
            path.addLine({px + aw / 2, py + ah + bw});
            path.addLine({w - r, ah + bw});
            path.addArc({w - r, ah + r + bw}, r, 3 * pi / 2, 0, true);
            path.addLine({w, h + ah - r});
            path.addArc({w - r, h + ah - r}, r, 0, pi / 2, true);
            path.addLine({bw + r, h + ah});
            path.addArc({bw + r, h + ah - r}, r, pi / 2, pi, true);
            path.addLine({bw, ah + r + bw});
            path.addArc({bw + r, ah + r + bw}, r, pi, 3 * pi / 2, true);
            path.addLine({px - aw / 2, py + ah + bw});
            break;
        }
        case BubbleTipDirection::left: {
            // The arrow points sideways, so its height is taken from the width, while its width
            // spans the edge: aw / 2 above and below py.
            const double w = rect.size.width - ah - 2 * bw;
            const double h = rect.size.height - 2 * bw;
            path.move({px - bw, py});
            path.addLine({px - ah - bw, py - aw / 2});
            path.addLine({w - bw, r + bw});
            path.addArc({w - r - bw, r + bw}, r, 0, 3 * pi / 2, false);
            path.addLine({bw + r, bw});
            path.addArc({bw + r, r + bw}, r, 3 * pi / 2, pi, false);
            path.addLine({bw, h - r - bw});
            path.addArc({bw + r, h - r - bw}, r, pi, pi / 2, false);
            path.addLine({w - r - bw, h - bw});
            path.addArc({w - r - bw, h - r - bw}, r, pi / 2, 0, false);
            path.addLine({px - ah - bw, py + aw / 2});
            break;
        }
        case BubbleTipDirection::right: {
            const double w = rect.size.width - ah - 2 * bw;
            const double h = rect.size.height - 2 * bw;
            path.move({px + bw, py});
            path.addLine({px + ah + bw, py - aw / 2});
            path.addLine({ah + bw, r + bw});
            path.addArc({ah + r + bw, r + bw}, r, pi, 3 * pi / 2, true);
            path.addLine({w + ah - r - bw, bw});
            path.addArc({w + ah - r - bw, r + bw}, r, 3 * pi / 2, 0, true);
            path.addLine({w + ah - bw, h - r - bw});
            path.addArc({w + ah - r - bw, h - r - bw}, r, 0, pi / 2, true);
            path.addLine({ah + r + bw, h - bw});
            path.addArc({ah + r + bw, h - r - bw}, r, pi / 2, pi, true);
            path.addLine({px + ah + bw, py + aw / 2});
            break;
        }
        case BubbleTipDirection::none:
            // Sizes come from frame here rather than rect, and the finished shape is returned
            // without reaching close() below.
            return ui::BezierPath::roundedRect(
                {bw, bw, frame.size.width - 2 * bw, frame.size.height - 2 * bw}, r);
    }
    path.close();
    return path;
}

void BubbleTip::draw(ui::GraphicsContext& context, const Rect& rect) {
    const BubbleTipDirection dir = direction();
    if (isRounded()) {
        const bool sideways = dir == BubbleTipDirection::left || dir == BubbleTipDirection::right;
        // Half the body's height gives semicircular ends. The arrow's height counts only when it
        // does not lie at the side: with a frame 50 high and an arrow of 10, `up` gives 20 and
        // `left` 25.
        setCornerRadius((frame().size.height - (sideways ? 0 : arrowSize().height)) * 0.5);
    }
    ui::BezierPath path =
        pathWith(rect, frame(), dir, arrowSize(), arrowPosition(), borderWidth(), cornerRadius());
    context.setFillColor(bubbleColor());
    context.fill(path);
    context.setStrokeColor(borderColor());
    path.lineWidth = borderWidth();
    context.stroke(path);
    refreshLabel();
}

}  // namespace tarvo
