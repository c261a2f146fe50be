/*
 * Gives a cell a content view, made on first use and kept at the size of the cell's bounds, and
 * copies layout attributes onto the cell.
 */
#include "tarvo/platform/ui/CollectionViewCell.h"

namespace tarvo::ui {

void CollectionViewCell::didConstruct() {
    View::didConstruct();
    contentView();
}

std::shared_ptr<View> CollectionViewCell::contentView() {
    if (!contentView_) {
        contentView_ = View::create(Rect{{0, 0}, bounds().size});
        contentView_->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight);
        // Below anything a subclass added directly to the cell.
        insertSubview(contentView_, 0);
    }
    return contentView_;
}

// A reused cell still carries the previous item's values, so all four are written each time,
// defaults included.
void CollectionViewCell::apply(const CollectionViewLayoutAttributes& attributes) {
    setFrame(attributes.frame);
    setAlpha(attributes.alpha);
    setHidden(attributes.isHidden);
    layer().setZPosition(attributes.zIndex);
}

void CollectionViewCell::layoutSubviews() {
    View::layoutSubviews();
    if (contentView_) contentView_->setFrame(Rect{{0, 0}, bounds().size});
}

}  // namespace tarvo::ui
