/*
 * Keeps a row of equally wide segments and turns a finished touch into a selection. Edits to the
 * segment list end in changed(), which asks for a new size and a redraw, and they keep selected_
 * either at noSegment or at a valid index. Drawing and hit testing both divide the bounds by the
 * number of segments, so what the user sees and what a touch hits agree.
 */
#include "tarvo/platform/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {

// The frame is set last because its size is measured from the segments just added. The control is
// not opaque, since draw leaves unselected segments unfilled.
SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : Control(Rect{}) {
    setOpaque(false);
    for (const auto& t : titles) segments_.push_back({t, nullptr, true});
    setFrame({{0, 0}, intrinsicContentSize()});
}

void SegmentedControl::changed() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

// Inserting at or before the selected segment pushes it one place right, so the index follows:
// with 1 selected, an insert at 1 makes it 2, while an insert at 2 leaves it at 1. An index equal
// to the count appends.
void SegmentedControl::insert(Segment segment, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    segments_.insert(segments_.begin() + index, std::move(segment));
    if (selected_ != noSegment && index <= selected_) ++selected_;
    changed();
}

void SegmentedControl::insertSegment(std::optional<std::string> title, int index, bool /*animated*/) {
    requireMainThread("SegmentedControl::insertSegment");
    insert({std::move(title), nullptr, true}, index);
}

void SegmentedControl::insertSegment(std::shared_ptr<Image> image, int index, bool /*animated*/) {
    requireMainThread("SegmentedControl::insertSegment");
    insert({std::nullopt, std::move(image), true}, index);
}

void SegmentedControl::removeSegment(int index, bool /*animated*/) {
    requireMainThread("SegmentedControl::removeSegment");
    if (!valid(index)) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection instead of passing it to a neighbour;
    // removing an earlier one shifts the index down, so 2 becomes 1.
    if (selected_ == index) {
        selected_ = noSegment;
    } else if (selected_ > index) {
        --selected_;
    }
    changed();
}

void SegmentedControl::removeAllSegments() {
    requireMainThread("SegmentedControl::removeAllSegments");
    segments_.clear();
    selected_ = noSegment;
    changed();
}

std::optional<std::string> SegmentedControl::titleForSegment(int index) const {
    return valid(index) ? segments_[index].title : std::nullopt;
}

void SegmentedControl::setTitle(std::optional<std::string> title, int index) {
    requireMainThread("SegmentedControl::setTitle");
    if (!valid(index)) return;
    segments_[index].title = std::move(title);
    // A segment shows one kind of content. The image has to go because measuring and drawing
    // prefer it and would hide the new title.
    segments_[index].image.reset();
    changed();
}

std::shared_ptr<Image> SegmentedControl::imageForSegment(int index) const {
    return valid(index) ? segments_[index].image : nullptr;
}

void SegmentedControl::setImage(std::shared_ptr<Image> image, int index) {
    requireMainThread("SegmentedControl::setImage");
    if (!valid(index)) return;
    segments_[index].image = std::move(image);
    segments_[index].title.reset();
    changed();
}

bool SegmentedControl::isEnabledForSegment(int index) const {
    return valid(index) && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, int index) {
    requireMainThread("SegmentedControl::setEnabled");
    if (!valid(index)) return;
    segments_[index].enabled = enabled;
    // Being enabled has no effect on the width, so a redraw is enough here.
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    requireMainThread("SegmentedControl::setSelectedSegmentIndex");
    // A disabled segment passes this check: only touches are refused on it.
    if (index != noSegment && !valid(index)) return;
    if (index == selected_) return;
    selected_ = index;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int index) const {
    const Rect b = bounds();
    // With no segments every index is invalid, so the division below never has a zero count. For a
    // width of 300 and three segments, index 2 starts at 200 and is 100 wide.
    if (!valid(index)) return {};
    const double w = b.size.width / numberOfSegments();
    return {b.origin.x + w * index, b.origin.y, w, b.size.height};
}

int SegmentedControl::segmentAt(Point point) const {
    const Rect b = bounds();
    if (segments_.empty() || !b.contains(point)) return noSegment;
    const int index = int(std::floor((point.x - b.origin.x) / (b.size.width / numberOfSegments())));
    // Rounding in the division could give an index equal to the count near the right edge; the
    // clamp keeps it on the last segment.
    return std::clamp(index, 0, numberOfSegments() - 1);
}

void SegmentedControl::touchesEnded(Point point) {
    // Action handlers may release the last outside reference to the control, so it holds itself
    // until the method returns. The enabled state is read before the base class runs, so a handler
    // that changes it does not affect this touch.
    auto self = shared_from_this();
    const bool enabled = isEnabled();
    Control::touchesEnded(point);
    if (!enabled || !isTouchInside()) return;
    const int index = segmentAt(point);
    if (index == noSegment || !segments_[index].enabled || index == selected_) return;
    // The new selection is stored before the event goes out, so handlers read the new index.
    selected_ = index;
    setNeedsDisplay();
    sendActions(ControlEvent::valueChanged);
}

Size SegmentedControl::intrinsicContentSize() const {
    double widest = 0;
    for (const auto& s : segments_) {
        double w = 0;
        if (s.image) {
            w = s.image->size().width;
        } else if (s.title && !s.title->empty()) {
            w = TextMeasurer::current().size(*s.title, font_).width;
        }
        widest = std::max(widest, w);
    }
    // The widest content sets the width of all segments, with 12 points on both sides: a widest
    // content of 40.3 in three segments gives 64.3 * 3 = 192.9, rounded up to 193. Without
    // segments the width is 0.
    return {std::ceil((widest + 2 * 12) * numberOfSegments()), defaultHeight};
}

void SegmentedControl::draw(GraphicsContext& context, const Rect& /*rect*/) {
    const Rect b = bounds();
    const Color tint = tintColor();
    context.setStrokeColor(tint);
    context.setFillColor(tint);
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Rect r = segmentRect(i);
        // The fill goes down before the content, which is white on the selected segment and tinted
        // elsewhere, with alpha 0.4 when disabled.
        if (i == selected_) context.fillRect(r);
        const Segment& s = segments_[i];
        const Color content =
            i == selected_ ? Color::whiteColor() : tint.withAlphaComponent(s.enabled ? tint.alpha : 0.4);
        if (s.image) {
            const Size is = s.image->size();
            const bool isTemplate = s.image->renderingMode() != ImageRenderingMode::alwaysOriginal;
            context.drawImage(*s.image,
                              {r.midX() - is.width / 2, r.midY() - is.height / 2, is.width, is.height},
                              isTemplate ? std::optional<Color>(content) : std::nullopt);
        } else if (s.title && !s.title->empty()) {
            ParagraphStyle paragraph;
            paragraph.alignment = TextAlignment::center;
            paragraph.lineBreakMode = LineBreakMode::byTruncatingTail;
            const AttributedString text(*s.title, {font_, content, paragraph});
            const double h = TextMeasurer::current().size(text).height;
            // The text box leaves 4 points free at both sides and is centred vertically by its
            // measured height; a longer title is truncated at its tail.
            context.drawText(text, {r.origin.x + 4, r.midY() - h / 2, r.size.width - 8, h}, 1);
        }
    }
    // A stroke lies on both sides of its path, so the outline is pulled in by half a point. The
    // separators start at segment 1, giving two lines for three segments.
    BezierPath border = BezierPath::roundedRect(b.insetBy(0.5, 0.5), 4);
    for (int i = 1; i < numberOfSegments(); ++i) {
        const double x = segmentRect(i).origin.x;
        border.move({x, b.minY()});
        border.addLine({x, b.maxY()});
    }
    context.stroke(border);
}

}  // namespace tarvo::ui
