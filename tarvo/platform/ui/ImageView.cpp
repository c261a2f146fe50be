/*
 * Chooses between a normal and a highlighted image, works out where it goes and draws it. Sizing,
 * placement and drawing all ask displayedImage(), so they agree on which image counts. The setters
 * compare with the current state and go through imageChanged() only when the shown image may
 * differ.
 */
#include "tarvo/platform/ui/ImageView.h"

#include <algorithm>

#include "tarvo/platform/ui/GraphicsContext.h"

namespace tarvo::ui {

ImageView::ImageView(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

// The size is read while the parameter still holds the image; the move comes after the delegated
// constructor has run.
ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{{0, 0}, image ? image->size() : Size{}}) {
    image_ = std::move(image);
}

// Images can differ in size, so the layout size is dropped along with the drawn content.
void ImageView::imageChanged() {
    invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    requireMainThread("ImageView::setImage");
    // Compares pointers, not pixels: an equal-looking image in another object still counts as a
    // change.
    if (image == image_) return;
    image_ = std::move(image);
    imageChanged();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image) {
    requireMainThread("ImageView::setHighlightedImage");
    if (image == highlightedImage_) return;
    highlightedImage_ = std::move(image);
    // While not highlighted this image is not on show, so storing it is enough. Clearing it while
    // highlighted does matter, since image_ then shows again.
    if (highlighted_) imageChanged();
}

void ImageView::setHighlighted(bool highlighted) {
    requireMainThread("ImageView::setHighlighted");
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    // Without a highlighted image both states show image_, and nothing needs redrawing.
    if (highlightedImage_) imageChanged();
}

std::shared_ptr<Image> ImageView::displayedImage() const {
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

Size ImageView::intrinsicContentSize() const {
    auto image = displayedImage();
    return image ? image->size() : Size{-1, -1};
}

Size ImageView::sizeThatFits(Size /*size*/) const {
    auto image = displayedImage();
    return image ? image->size() : Size{};
}

Rect ImageView::imageRect() const {
    auto image = displayedImage();
    const Rect b = bounds();
    if (!image) return b;
    const Size s = image->size();
    auto centred = [&](Size size) {
        return Rect{b.origin.x + (b.size.width - size.width) / 2,
                    b.origin.y + (b.size.height - size.height) / 2, size.width, size.height};
    };
    // An image larger than the bounds makes these offsets negative: 120 points wide in bounds of
    // 100 at x = 0 gives right = -20, so the right edges still meet.
    const double left = b.origin.x, right = b.origin.x + b.size.width - s.width;
    const double top = b.origin.y, bottom = b.origin.y + b.size.height - s.height;
    const Rect c = centred(s);
    switch (contentMode()) {
        case ContentMode::scaleToFill:
        case ContentMode::redraw:
            return b;
        case ContentMode::scaleAspectFit:
        case ContentMode::scaleAspectFill: {
            // Guards the divisions below against an image with no area.
            if (s.width <= 0 || s.height <= 0) return b;
            // For a 40 x 40 image in 100 x 50 bounds at the origin, sx is 2.5 and sy 1.25. Fit
            // takes 1.25 and gives 50 x 50 at (25, 0); fill takes 2.5 and gives 100 x 100 at (0,
            // -25), overflowing above and below.
            const double sx = b.size.width / s.width, sy = b.size.height / s.height;
            const double k =
                contentMode() == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            return centred({s.width * k, s.height * k});
        }
        case ContentMode::center:
            return c;
        case ContentMode::top:
            return {c.origin.x, top, s.width, s.height};
        case ContentMode::bottom:
            return {c.origin.x, bottom, s.width, s.height};
        case ContentMode::left:
            return {left, c.origin.y, s.width, s.height};
        case ContentMode::right:
            return {right, c.origin.y, s.width, s.height};
        case ContentMode::topLeft:
            return {left, top, s.width, s.height};
        case ContentMode::topRight:
            return {right, top, s.width, s.height};
        case ContentMode::bottomLeft:
            return {left, bottom, s.width, s.height};
        case ContentMode::bottomRight:
            return {right, bottom, s.width, s.height};
    }
    return b;
}

void ImageView::draw(GraphicsContext& context, const Rect& /*rect*/) {
    auto image = displayedImage();
    if (!image) return;
    // The tint is looked up at each draw and not baked into the image, so a redraw is enough after
    // the tint changes.
    const bool isTemplate = image->renderingMode() == ImageRenderingMode::alwaysTemplate;
    context.drawImage(*image, imageRect(), isTemplate ? std::optional<Color>(tintColor()) : std::nullopt);
}

}  // namespace tarvo::ui
