/*
 * Decides when a layout's stored result is stale, through invalidation or a new bounds size, and
 * runs prepare() only then; the base class itself places no items.
 */
#include "tarvo/platform/ui/CollectionViewLayout.h"

#include "tarvo/platform/ui/CollectionView.h"

namespace tarvo::ui {

std::vector<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForElements(const Rect&) {
    return {};
}

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForItem(
    const IndexPath&) {
    return std::nullopt;
}

void CollectionViewLayout::invalidateLayout() {
    prepared_ = false;
    if (auto view = collectionView()) view->setNeedsLayout();
}

bool CollectionViewLayout::shouldInvalidateLayout(const Rect& newBounds) const {
    return newBounds.size != preparedSize_;
}

void CollectionViewLayout::prepareIfNeeded() {
    // `prepare()` may itself ask for attributes (through the delegate); it sees the previous answers.
    if (preparing_) return;
    auto view = collectionView();
    const Rect bounds = view ? view->bounds() : Rect{};
    if (prepared_ && !shouldInvalidateLayout(bounds)) return;
    preparing_ = true;
    // Size and flag are recorded before prepare() runs, so an invalidation made during it leaves
    // prepared_ false and the next question prepares again.
    preparedSize_ = bounds.size;
    prepared_ = true;
    prepare();
    preparing_ = false;
}

}  // namespace tarvo::ui
