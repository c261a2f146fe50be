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

bool castsShadow(const std::optional<ui::Color>& color) {
    return color && *color != ui::Color::clearColor();
}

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
    dotSize_ = 6;
    dotShadowOffset_ = {0, 1};
    selectedDotShadowOffset_ = {0, 1};
}

// ---- Properties

std::shared_ptr<DotPageControlDelegate> DotPageControl::delegate() const {
    return delegate_.lock();
}

void DotPageControl::setDelegate(std::weak_ptr<DotPageControlDelegate> delegate) {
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

void DotPageControl::setMeasure(double& stored, double value) {
    if (!(std::abs(value - stored) > kMeasureThreshold)) return;
    stored = value;
    setNeedsDisplay();
}

std::shared_ptr<ui::Image> DotPageControl::dotImage() const {
    return dotImage_;
}
void DotPageControl::setDotImage(std::shared_ptr<ui::Image> image) {
    if (image == dotImage_) return;
    dotImage_ = std::move(image);
    setNeedsDisplay();
}
const DotShape& DotPageControl::dotShape() const {
    return dotShape_;
}
void DotPageControl::setDotShape(DotShape shape) {
    if (shape == dotShape_) return;
    dotShape_ = std::move(shape);
    setNeedsDisplay();
}
double DotPageControl::dotSize() const {
    return dotSize_;
}
void DotPageControl::setDotSize(double size) {
    setMeasure(dotSize_, size);
}
std::optional<ui::Color> DotPageControl::dotColor() const {
    return dotColor_;
}
void DotPageControl::setDotColor(std::optional<ui::Color> color) {
    if (color == dotColor_) return;
    dotColor_ = color;
    setNeedsDisplay();
}
std::optional<ui::Color> DotPageControl::dotShadowColor() const {
    return dotShadowColor_;
}
void DotPageControl::setDotShadowColor(std::optional<ui::Color> color) {
    if (color == dotShadowColor_) return;
    dotShadowColor_ = color;
    setNeedsDisplay();
}
double DotPageControl::dotShadowBlur() const {
    return dotShadowBlur_;
}
void DotPageControl::setDotShadowBlur(double blur) {
    setMeasure(dotShadowBlur_, blur);
}
ui::Size DotPageControl::dotShadowOffset() const {
    return dotShadowOffset_;
}
void DotPageControl::setDotShadowOffset(ui::Size offset) {
    if (offset == dotShadowOffset_) return;
    dotShadowOffset_ = offset;
    setNeedsDisplay();
}

std::shared_ptr<ui::Image> DotPageControl::selectedDotImage() const {
    return selectedDotImage_;
}
void DotPageControl::setSelectedDotImage(std::shared_ptr<ui::Image> image) {
    if (image == selectedDotImage_) return;
    selectedDotImage_ = std::move(image);
    setNeedsDisplay();
}
const DotShape& DotPageControl::selectedDotShape() const {
    return selectedDotShape_;
}
void DotPageControl::setSelectedDotShape(DotShape shape) {
    if (shape == selectedDotShape_) return;
    selectedDotShape_ = std::move(shape);
    setNeedsDisplay();
}
double DotPageControl::selectedDotSize() const {
    return selectedDotSize_;
}
void DotPageControl::setSelectedDotSize(double size) {
    setMeasure(selectedDotSize_, size);
}
std::optional<ui::Color> DotPageControl::selectedDotColor() const {
    return selectedDotColor_;
}
void DotPageControl::setSelectedDotColor(std::optional<ui::Color> color) {
    if (color == selectedDotColor_) return;
    selectedDotColor_ = color;
    setNeedsDisplay();
}
std::optional<ui::Color> DotPageControl::selectedDotShadowColor() const {
    return selectedDotShadowColor_;
}
void DotPageControl::setSelectedDotShadowColor(std::optional<ui::Color> color) {
    if (color == selectedDotShadowColor_) return;
    selectedDotShadowColor_ = color;
    setNeedsDisplay();
}
double DotPageControl::selectedDotShadowBlur() const {
    return selectedDotShadowBlur_;
}
void DotPageControl::setSelectedDotShadowBlur(double blur) {
    setMeasure(selectedDotShadowBlur_, blur);
}
ui::Size DotPageControl::selectedDotShadowOffset() const {
    return selectedDotShadowOffset_;
}
void DotPageControl::setSelectedDotShadowOffset(ui::Size offset) {
    if (offset == selectedDotShadowOffset_) return;
    selectedDotShadowOffset_ = offset;
    setNeedsDisplay();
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
        if (numberOfPages_ <= 0) return 0;
        // A true modulo: every page, however far below zero, lands on a valid one.
        const int wrapped = page % numberOfPages_;
        return wrapped < 0 ? wrapped + numberOfPages_ : wrapped;
    }
    if (page < 0) page = 0;
    if (page > numberOfPages_ - 1) page = numberOfPages_ - 1;
    return page;
}

void DotPageControl::updateCurrentPageDisplay() {
    setNeedsDisplay();
}

// ---- Size

ui::Size DotPageControl::sizeForNumberOfPages(int /*pageCount*/) const {
    const double length = dotSize_ + (numberOfPages_ - 1) * (dotSize_ + dotSpacing_);
    return vertical_ ? ui::Size{dotSize_, length} : ui::Size{length, dotSize_};
}

ui::Size DotPageControl::sizeThatFits(ui::Size /*size*/) const {
    ui::Size size = sizeForNumberOfPages(numberOfPages_);
    if (selectedDotSize_ != 0) {
        const double extra = selectedDotSize_ - dotSize_;
        const double cross = std::max({kMinimumCrossSize, dotSize_, selectedDotSize_});
        size = vertical_ ? ui::Size{cross, size.height + extra} : ui::Size{size.width + extra, cross};
    }
    if (castsShadow(dotShadowColor_) || castsShadow(selectedDotShadowColor_)) {
        size.width += 2 * std::max(dotShadowOffset_.width, selectedDotShadowOffset_.width);
        size.height += 2 * std::max(dotShadowOffset_.height, selectedDotShadowOffset_.height);
        const double blur = 2 * std::max(dotShadowBlur_, selectedDotShadowBlur_);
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
    const ui::Size row = sizeForNumberOfPages(numberOfPages_);
    const ui::Rect box = frame();
    context.save();
    if (vertical_) {
        context.translate(box.size.width / 2, (box.size.height - row.height) / 2);
    } else {
        context.translate((box.size.width - row.width) / 2, box.size.height / 2);
    }
    auto source = delegate();
    auto selectedColorFor = [&](int index) {
        std::optional<ui::Color> color;
        if (source) color = source->selectedColorForDotAtIndex(*this, index);
        if (!color) color = selectedDotColor_;
        return color.value_or(ui::Color::blackColor());
    };
    for (int i = 0; i < numberOfPages_; ++i) {
        const bool selected = i == currentPage_;
        std::shared_ptr<ui::Image> image;
        std::optional<DotShape> shape;
        ui::Color color;
        double blur = 0;
        std::optional<ui::Color> shadowColor;
        ui::Size shadowOffset;
        double size = dotSize_;
        if (selected) {
            if (source) image = source->selectedImageForDotAtIndex(*this, i);
            if (!image) image = selectedDotImage_;
            if (source) shape = source->selectedShapeForDotAtIndex(*this, i);
            if (!shape) shape = selectedDotShape_.isNone() ? dotShape_ : selectedDotShape_;
            color = selectedColorFor(i);
            blur = selectedDotShadowBlur_;
            shadowColor = selectedDotShadowColor_;
            shadowOffset = selectedDotShadowOffset_;
            if (selectedDotSize_ != 0) size = selectedDotSize_;
        } else {
            if (source) image = source->imageForDotAtIndex(*this, i);
            if (!image) image = dotImage_;
            if (source) shape = source->shapeForDotAtIndex(*this, i);
            if (!shape) shape = dotShape_;
            std::optional<ui::Color> own;
            if (source) own = source->colorForDotAtIndex(*this, i);
            if (!own) own = dotColor_;
            color = own ? *own : selectedColorFor(i).withAlphaComponent(kUnselectedFallbackAlpha);
            blur = dotShadowBlur_;
            shadowColor = dotShadowColor_;
            shadowOffset = dotShadowOffset_;
        }

        context.save();
        // The spacing always uses the plain dot size, so a larger selected dot keeps the same centre.
        const double centre = dotSize_ / 2 + i * (dotSize_ + dotSpacing_);
        if (vertical_) {
            context.translate(0, centre);
        } else {
            context.translate(centre, 0);
        }
        if (castsShadow(shadowColor)) context.setShadow(shadowOffset, blur, shadowColor);
        if (image) {
            const ui::Size own = image->size();
            context.drawImage(*image, ui::Rect{-own.width / 2, -own.height / 2, own.width, own.height});
        } else {
            context.setFillColor(color);
            const ui::Rect dot{-size / 2, -size / 2, size, size};
            const auto* builtIn = shape->builtIn();
            if (shape->isNone() || (builtIn && *builtIn == DotPageControlDotShape::circle)) {
                context.fillEllipse(dot);
            } else if (builtIn && *builtIn == DotPageControlDotShape::square) {
                context.fillRect(dot);
            } else if (builtIn) {
                ui::BezierPath triangle;
                triangle.move({0, -size / 2});
                triangle.addLine({size / 2, size / 2});
                triangle.addLine({-size / 2, size / 2});
                triangle.addLine({0, -size / 2});
                triangle.close();
                context.fill(triangle);
            } else if (const auto* path = shape->path()) {
                context.fill(*path);
            }
        }
        context.restore();
    }
    context.restore();
}

// ---- Touch

void DotPageControl::endTracking(ui::Point point) {
    const ui::Rect box = frame();
    const bool forward = vertical_ ? point.y > box.size.height / 2 : point.x > box.size.width / 2;
    currentPage_ = clampedPageValue(currentPage_ + (forward ? 1 : -1));
    if (!defersCurrentPageDisplay_) setNeedsDisplay();
    sendActions(ui::ControlEvent::valueChanged);
    ui::Control::endTracking(point);
}

}  // namespace tarvo
