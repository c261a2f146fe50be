/*
 * Draws a row or column of page dots and turns touches into page changes. Setters store a plain
 * and a selected look and request a redraw when a look changes. On drawing, draw centres the row,
 * resolveDot settles each dot's look from the delegate first and the stored looks second, and
 * drawDot paints it. The measuring code and the drawing code share sizeForNumberOfPages and the
 * same spacing rule, so a change to one must be matched in the other. Page numbers from both
 * setters and touches pass through clampedPageValue.
 */
#include "tarvo/pager/DotPageControl.h"

#include <algorithm>
#include <cmath>

#include "tarvo/platform/ui/GraphicsContext.h"

namespace tarvo {

namespace {

// Measures closer than this to the stored value change nothing.
constexpr double kMeasureThreshold = 0.001;
constexpr double kMinimumCrossSize = 36;
constexpr double kUnselectedFallbackAlpha = 0.25;

// A clear colour counts as no shadow, so it neither enlarges the fitted size nor sets a shadow
// while drawing.
bool castsShadow(const std::optional<ui::Color>& color) {
    return color && *color != ui::Color::clearColor();
}

// The delegate's providers for one kind of dot.
struct DotProviders {
    // These point to virtual members, so a call through them still reaches the delegate's
    // overrides. Holding them in a table lets one resolving routine serve both kinds of dot.
    std::shared_ptr<ui::Image> (DotPageControlDelegate::*image)(DotPageControl&, int);
    std::optional<DotShape> (DotPageControlDelegate::*shape)(DotPageControl&, int);
    std::optional<ui::Color> (DotPageControlDelegate::*color)(DotPageControl&, int);
};
constexpr DotProviders kPlainProviders{&DotPageControlDelegate::imageForDotAtIndex,
                                       &DotPageControlDelegate::shapeForDotAtIndex,
                                       &DotPageControlDelegate::colorForDotAtIndex};
constexpr DotProviders kSelectedProviders{&DotPageControlDelegate::selectedImageForDotAtIndex,
                                          &DotPageControlDelegate::selectedShapeForDotAtIndex,
                                          &DotPageControlDelegate::selectedColorForDotAtIndex};

}  // namespace

// ---- Delegate: nothing unless overridden

std::shared_ptr<ui::Image> DotPageControlDelegate::imageForDotAtIndex(DotPageControl&, int) {
    return nullptr;
}
std::optional<DotShape> DotPageControlDelegate::shapeForDotAtIndex(DotPageControl&, int) {
    return std::nullopt;
}
std::optional<ui::Color> DotPageControlDelegate::colorForDotAtIndex(DotPageControl&, int) {
    return std::nullopt;
}
std::shared_ptr<ui::Image> DotPageControlDelegate::selectedImageForDotAtIndex(DotPageControl&, int) {
    return nullptr;
}
std::optional<DotShape> DotPageControlDelegate::selectedShapeForDotAtIndex(DotPageControl&, int) {
    return std::nullopt;
}
std::optional<ui::Color> DotPageControlDelegate::selectedColorForDotAtIndex(DotPageControl&, int) {
    return std::nullopt;
}

// ---- Construction

DotPageControl::DotPageControl() : DotPageControl(ui::Rect{}) {}

DotPageControl::DotPageControl(const ui::Rect& frame) : ui::Control(frame) {
    setUp();
}

void DotPageControl::setUp() {
    // The dots are drawn for the current size, so any new size draws them again.
    setContentMode(ui::ContentMode::redraw);
    dotSpacing_ = 10;
    // The selected size is left at 0, which makes the selected dot follow this size until it is
    // given its own.
    plain_.size = 6;
    plain_.shadowOffset = {0, 1};
    selected_.shadowOffset = {0, 1};
}

// ---- Properties

std::shared_ptr<DotPageControlDelegate> DotPageControl::delegate() const {
    return delegate_.lock();
}

void DotPageControl::setDelegate(std::weak_ptr<DotPageControlDelegate> delegate) {
    // Compared before the move below empties the argument. The live objects are compared, so
    // swapping an expired reference for an empty one requests no redraw.
    const bool differs = delegate.lock() != delegate_.lock();
    delegate_ = std::move(delegate);
    if (differs) setNeedsDisplay();
}

int DotPageControl::currentPage() const {
    return currentPage_;
}

void DotPageControl::setCurrentPage(int page) {
    currentPage_ = clampedPageValue(page);
    setNeedsDisplay();
}

int DotPageControl::numberOfPages() const {
    return numberOfPages_;
}

void DotPageControl::setNumberOfPages(int count) {
    if (count == numberOfPages_) return;
    // Must be stored before the page is pulled back, since the clamp reads the new count: going
    // from 5 pages to 3 while on page 4 lands on page 2.
    numberOfPages_ = count;
    if (currentPage_ >= count) setCurrentPage(count - 1);
    setNeedsDisplay();
}

bool DotPageControl::defersCurrentPageDisplay() const {
    return defersCurrentPageDisplay_;
}
void DotPageControl::setDefersCurrentPageDisplay(bool defers) {
    defersCurrentPageDisplay_ = defers;
}
bool DotPageControl::hidesForSinglePage() const {
    return hidesForSinglePage_;
}
void DotPageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
}
bool DotPageControl::isWrapEnabled() const {
    return wrapEnabled_;
}
void DotPageControl::setWrapEnabled(bool wrap) {
    wrapEnabled_ = wrap;
}
bool DotPageControl::isVertical() const {
    return vertical_;
}
void DotPageControl::setVertical(bool vertical) {
    vertical_ = vertical;
}

// Images are compared by pointer, so a different image object triggers a redraw even if its
// picture is the same.
template <class T>
void DotPageControl::setLook(T& stored, T value) {
    if (value == stored) return;
    stored = std::move(value);
    setNeedsDisplay();
}

void DotPageControl::setMeasure(double& stored, double value) {
    // The negated test also turns away NaN, because a comparison with NaN is false. A change from
    // 6 to 6.0005 is dropped, but since the stored value stays at 6, further small steps add up
    // until they pass the threshold.
    if (!(std::abs(value - stored) > kMeasureThreshold)) return;
    stored = value;
    setNeedsDisplay();
}

std::shared_ptr<ui::Image> DotPageControl::dotImage() const {
    return plain_.image;
}
void DotPageControl::setDotImage(std::shared_ptr<ui::Image> image) {
    setLook(plain_.image, std::move(image));
}
const DotShape& DotPageControl::dotShape() const {
    return plain_.shape;
}
void DotPageControl::setDotShape(DotShape shape) {
    setLook(plain_.shape, std::move(shape));
}
double DotPageControl::dotSize() const {
    return plain_.size;
}
void DotPageControl::setDotSize(double size) {
    setMeasure(plain_.size, size);
}
std::optional<ui::Color> DotPageControl::dotColor() const {
    return plain_.color;
}
void DotPageControl::setDotColor(std::optional<ui::Color> color) {
    setLook(plain_.color, color);
}
std::optional<ui::Color> DotPageControl::dotShadowColor() const {
    return plain_.shadowColor;
}
void DotPageControl::setDotShadowColor(std::optional<ui::Color> color) {
    setLook(plain_.shadowColor, color);
}
double DotPageControl::dotShadowBlur() const {
    return plain_.shadowBlur;
}
void DotPageControl::setDotShadowBlur(double blur) {
    setMeasure(plain_.shadowBlur, blur);
}
ui::Size DotPageControl::dotShadowOffset() const {
    return plain_.shadowOffset;
}
void DotPageControl::setDotShadowOffset(ui::Size offset) {
    setLook(plain_.shadowOffset, offset);
}

std::shared_ptr<ui::Image> DotPageControl::selectedDotImage() const {
    return selected_.image;
}
void DotPageControl::setSelectedDotImage(std::shared_ptr<ui::Image> image) {
    setLook(selected_.image, std::move(image));
}
const DotShape& DotPageControl::selectedDotShape() const {
    return selected_.shape;
}
void DotPageControl::setSelectedDotShape(DotShape shape) {
    setLook(selected_.shape, std::move(shape));
}
double DotPageControl::selectedDotSize() const {
    return selected_.size;
}
void DotPageControl::setSelectedDotSize(double size) {
    setMeasure(selected_.size, size);
}
std::optional<ui::Color> DotPageControl::selectedDotColor() const {
    return selected_.color;
}
void DotPageControl::setSelectedDotColor(std::optional<ui::Color> color) {
    setLook(selected_.color, color);
}
std::optional<ui::Color> DotPageControl::selectedDotShadowColor() const {
    return selected_.shadowColor;
}
void DotPageControl::setSelectedDotShadowColor(std::optional<ui::Color> color) {
    setLook(selected_.shadowColor, color);
}
double DotPageControl::selectedDotShadowBlur() const {
    return selected_.shadowBlur;
}
void DotPageControl::setSelectedDotShadowBlur(double blur) {
    setMeasure(selected_.shadowBlur, blur);
}
ui::Size DotPageControl::selectedDotShadowOffset() const {
    return selected_.shadowOffset;
}
void DotPageControl::setSelectedDotShadowOffset(ui::Size offset) {
    setLook(selected_.shadowOffset, offset);
}
double DotPageControl::dotSpacing() const {
    return dotSpacing_;
}
void DotPageControl::setDotSpacing(double spacing) {
    setMeasure(dotSpacing_, spacing);
}

// ---- Pages

int DotPageControl::clampedPageValue(int page) const {
    if (wrapEnabled_) {
        // Guards the remainder below against division by zero.
        if (numberOfPages_ <= 0) return 0;
        // A true modulo: every page, however far below zero, lands on a valid one.
        const int wrapped = page % numberOfPages_;
        // The remainder takes the sign of the page in C++: with 5 pages, -1 leaves -1 and becomes
        // 4, while 5 leaves 0.
        return wrapped < 0 ? wrapped + numberOfPages_ : wrapped;
    }
    if (page < 0) page = 0;
    if (page > numberOfPages_ - 1) page = numberOfPages_ - 1;
    return page;
}

void DotPageControl::updateCurrentPageDisplay() {
    // A touch has already stored the new page by the time an owner calls this, so a redraw is
    // enough to show it.
    setNeedsDisplay();
}

// ---- Size

ui::Size DotPageControl::sizeForNumberOfPages(int /*pageCount*/) const {
    const double dotSize = plain_.size;
    // One dot plus a dot and a gap for each further page: 5 pages at size 6 and spacing 10 give 6
    // + 4 * 16 = 70.
    const double length = dotSize + (numberOfPages_ - 1) * (dotSize + dotSpacing_);
    return vertical_ ? ui::Size{dotSize, length} : ui::Size{length, dotSize};
}

ui::Size DotPageControl::sizeThatFits(ui::Size /*size*/) const {
    // The proposed size plays no part; the result follows from the page count, the dot sizes and
    // the shadows.
    ui::Size size = sizeForNumberOfPages(numberOfPages_);
    if (selected_.size != 0) {
        // Only one dot is selected at a time, so the length grows by the size difference once.
        // With the 70-long row above and a selected size of 8, the result is 72 by 36, the cross
        // side being raised to its minimum.
        const double extra = selected_.size - plain_.size;
        const double cross = std::max({kMinimumCrossSize, plain_.size, selected_.size});
        size = vertical_ ? ui::Size{cross, size.height + extra} : ui::Size{size.width + extra, cross};
    }
    if (castsShadow(plain_.shadowColor) || castsShadow(selected_.shadowColor)) {
        // Doubled to leave room on both sides, as the row is drawn centred. With a blur of 3 and
        // offsets of {0, 1}, 72 by 36 becomes 78 by 44.
        size.width += 2 * std::max(plain_.shadowOffset.width, selected_.shadowOffset.width);
        size.height += 2 * std::max(plain_.shadowOffset.height, selected_.shadowOffset.height);
        const double blur = 2 * std::max(plain_.shadowBlur, selected_.shadowBlur);
        size.width += blur;
        size.height += blur;
    }
    return size;
}

ui::Size DotPageControl::intrinsicContentSize() const {
    return sizeThatFits(bounds().size);
}

// ---- Drawing

void DotPageControl::draw(ui::GraphicsContext& context, const ui::Rect&) {
    if (numberOfPages_ <= 1 && hidesForSinglePage_) return;
    // Measured with plain dots only, matching the centres used in drawDot; a larger selected dot
    // spills evenly over its neighbours' gaps.
    const ui::Size row = sizeForNumberOfPages(numberOfPages_);
    const ui::Rect box = frame();
    context.save();
    // Moves the origin to the start of the row and onto its middle line, so drawDot only has to
    // step along one axis. A 70-long row in a 100-wide control starts at 15.
    if (vertical_) {
        context.translate(box.size.width / 2, (box.size.height - row.height) / 2);
    } else {
        context.translate((box.size.width - row.width) / 2, box.size.height / 2);
    }
    // Held for the whole loop, so the delegate stays alive while it is asked about every dot.
    auto source = delegate();
    for (int i = 0; i < numberOfPages_; ++i)
        drawDot(context, resolveDot(source.get(), i, i == currentPage_), i);
    context.restore();
}

DotPageControl::DotLook DotPageControl::resolveDot(DotPageControlDelegate* source, int index, bool selected) {
    const DotLook& look = selected ? selected_ : plain_;
    const DotProviders& ask = selected ? kSelectedProviders : kPlainProviders;
    DotLook dot;
    if (source) dot.image = (source->*ask.image)(*this, index);
    // A selected dot with no image from either source does not borrow the plain image; it is drawn
    // from its shape and colour instead.
    if (!dot.image) dot.image = look.image;
    // Kept optional to tell no answer from an answer of none: the first falls back to the stored
    // shapes, while the second is accepted and drawn as a circle.
    std::optional<DotShape> shape;
    if (source) shape = (source->*ask.shape)(*this, index);
    // A selected dot without a shape of its own takes the plain one.
    dot.shape = shape ? *std::move(shape) : look.shape.isNone() ? plain_.shape : look.shape;
    dot.color = resolveColor(source, index, selected);
    dot.shadowBlur = look.shadowBlur;
    dot.shadowColor = look.shadowColor;
    dot.shadowOffset = look.shadowOffset;
    // A selected size of 0 means the plain size.
    dot.size = look.size != 0 ? look.size : plain_.size;
    return dot;
}

ui::Color DotPageControl::resolveColor(DotPageControlDelegate* source, int index, bool selected) {
    const DotProviders& ask = selected ? kSelectedProviders : kPlainProviders;
    std::optional<ui::Color> color;
    if (source) color = (source->*ask.color)(*this, index);
    // The stored colour of the same kind is the second choice, after the delegate's.
    if (!color) color = selected ? selected_.color : plain_.color;
    if (color) return *color;
    // A plain dot without a colour is a faint copy of the selected colour of the same index.
    if (!selected) return resolveColor(source, index, true).withAlphaComponent(kUnselectedFallbackAlpha);
    return ui::Color::blackColor();
}

void DotPageControl::drawDot(ui::GraphicsContext& context, const DotLook& dot, int index) const {
    // Confines the shift and the shadow to this dot; without it, each dot would be offset from the
    // previous one and inherit its shadow.
    context.save();
    // The spacing always uses the plain dot size, so a larger selected dot keeps the same centre.
    const double centre = plain_.size / 2 + index * (plain_.size + dotSpacing_);
    if (vertical_) {
        context.translate(0, centre);
    } else {
        context.translate(centre, 0);
    }
    if (castsShadow(dot.shadowColor)) context.setShadow(dot.shadowOffset, dot.shadowBlur, dot.shadowColor);
    if (dot.image) {
        // An image takes precedence over shape and colour, and is centred at its own size, so the
        // dot size does not scale it.
        const ui::Size own = dot.image->size();
        context.drawImage(*dot.image, ui::Rect{-own.width / 2, -own.height / 2, own.width, own.height});
    } else {
        const double size = dot.size;
        // Relies on resolveDot having set a colour; a look passed in without one must not reach
        // this line.
        context.setFillColor(*dot.color);
        const ui::Rect rect{-size / 2, -size / 2, size, size};
        const auto* builtIn = dot.shape.builtIn();
        if (dot.shape.isNone() || (builtIn && *builtIn == DotPageControlDotShape::circle)) {
            context.fillEllipse(rect);
        } else if (builtIn && *builtIn == DotPageControlDotShape::square) {
            context.fillRect(rect);
        } else if (builtIn) {
            // For size 6 the corners are (0, -3), (3, 3) and (-3, 3), which fill the same square
            // as the other built-in shapes.
            ui::BezierPath triangle;
            triangle.move({0, -size / 2});
            triangle.addLine({size / 2, size / 2});
            triangle.addLine({-size / 2, size / 2});
            triangle.addLine({0, -size / 2});
            triangle.close();
            context.fill(triangle);
        } else if (const auto* path = dot.shape.path()) {
            context.fill(*path);
        }
    }
    context.restore();
}

// ---- Touch

void DotPageControl::endTracking(ui::Point point) {
    const ui::Rect box = frame();
    // A touch exactly on the middle counts as backward.
    const bool forward = vertical_ ? point.y > box.size.height / 2 : point.x > box.size.width / 2;
    // Written directly because setCurrentPage would redraw at once and defeat the deferral. From
    // page 0 of 5, a backward touch gives 4 when wrapping and stays at 0 otherwise.
    currentPage_ = clampedPageValue(currentPage_ + (forward ? 1 : -1));
    if (!defersCurrentPageDisplay_) setNeedsDisplay();
    // Sent after the page is stored, so handlers read the new value. It is also sent when the
    // clamp left the page unchanged at either end.
    sendActions(ui::ControlEvent::valueChanged);
    ui::Control::endTracking(point);
}

}  // namespace tarvo
