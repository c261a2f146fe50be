/*
 * Computes the frames of all items in one pass and answers later questions from that stored
 * result. A single cursor runs along the scroll direction through the sections, each adding its
 * insets and its items, and its final value becomes the content length. Each query first calls
 * prepareIfNeeded, so a changed setting takes effect at the next question.
 */
#include "tarvo/platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

#include "tarvo/platform/ui/CollectionView.h"

namespace tarvo::ui {

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
    // Here and in the other setters, an equal value returns early, so that it neither discards the
    // frames nor asks for a layout pass.
    if (direction == scrollDirection_) return;
    scrollDirection_ = direction;
    changed();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    if (spacing == minimumLineSpacing_) return;
    minimumLineSpacing_ = spacing;
    changed();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    if (spacing == minimumInteritemSpacing_) return;
    minimumInteritemSpacing_ = spacing;
    changed();
}

void CollectionViewFlowLayout::setItemSize(Size size) {
    if (size == itemSize_) return;
    itemSize_ = size;
    changed();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& inset) {
    if (inset == sectionInset_) return;
    sectionInset_ = inset;
    changed();
}

void CollectionViewFlowLayout::changed() {
    invalidateLayout();
}

Size CollectionViewFlowLayout::sizeForItemAt(CollectionView& collectionView, const IndexPath& indexPath) {
    // The cast fails for a delegate without sizing support and for one that is gone. Both cases,
    // like an empty answer, fall back to itemSize_.
    if (auto flowDelegate =
            std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(collectionView.delegate())) {
        if (auto size = flowDelegate->sizeForItemAt(collectionView, *this, indexPath)) return *size;
    }
    return itemSize_;
}

void CollectionViewFlowLayout::prepare() {
    // Cleared before the view is checked, so a layout without a view reports no items and a zero
    // size.
    sections_.clear();
    contentSize_ = {};
    auto view = collectionView();
    if (!view) return;
    const Size boundsSize = view->bounds().size;
    const std::ptrdiff_t sectionCount = view->numberOfSections();
    double cursor = 0;  // along the scroll direction
    for (std::ptrdiff_t section = 0; section < sectionCount; ++section) {
        std::vector<CollectionViewLayoutAttributes> items;
        const std::ptrdiff_t count = view->numberOfItems(section);
        items.reserve(static_cast<std::size_t>(std::max<std::ptrdiff_t>(count, 0)));
        const EdgeInsets& inset = sectionInset_;
        if (scrollDirection_ == CollectionViewScrollDirection::horizontal) {
            const double columnHeight = boundsSize.height - inset.top - inset.bottom;
            double x = cursor + inset.left;
            for (std::ptrdiff_t item = 0; item < count; ++item) {
                const IndexPath path{section, item};
                const Size size = sizeForItemAt(*view, path);
                // An item 40 high in a column of 100 starts 30 below the top inset. For a taller
                // item the max gives 0, which keeps it from starting above the inset.
                const double y = inset.top + std::max(0.0, (columnHeight - size.height) * 0.5);
                items.push_back({path, Rect{x, y, size.width, size.height}});
                // Spacing goes only between items, so the last one is followed directly by the
                // right inset.
                x += size.width + (item + 1 < count ? minimumLineSpacing_ : 0);
            }
            cursor = x + inset.right;
        } else {
            const double rowWidth = boundsSize.width - inset.left - inset.right;
            double y = cursor + inset.top;
            double x = inset.left;
            double rowHeight = 0;
            for (std::ptrdiff_t item = 0; item < count; ++item) {
                const IndexPath path{section, item};
                const Size size = sizeForItemAt(*view, path);
                // The first test keeps an item wider than the row on the line it starts, instead
                // of leaving an empty row above it. With a width of 320, no insets, items 100 wide
                // and spacing 10, the third item ends at exactly 320 and fits; the fourth would
                // end at 430 and wraps.
                if (x > inset.left && x + size.width > inset.left + rowWidth) {
                    y += rowHeight + minimumLineSpacing_;
                    x = inset.left;
                    rowHeight = 0;
                }
                items.push_back({path, Rect{x, y, size.width, size.height}});
                x += size.width + minimumInteritemSpacing_;
                rowHeight = std::max(rowHeight, size.height);
            }
            // The last row's height has not been added to y yet. An empty section adds just its
            // top and bottom insets.
            cursor = y + rowHeight + inset.bottom;
        }
        // Empty sections are stored too, so that an index into sections_ equals the section
        // number.
        sections_.push_back(std::move(items));
    }
    if (scrollDirection_ == CollectionViewScrollDirection::horizontal) {
        // Across the scroll direction the content is as large as the bounds, whatever the item
        // sizes.
        contentSize_ = {cursor, boundsSize.height};
    } else {
        contentSize_ = {boundsSize.width, cursor};
    }
}

Size CollectionViewFlowLayout::collectionViewContentSize() {
    prepareIfNeeded();
    return contentSize_;
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElements(
    const Rect& rect) {
    prepareIfNeeded();
    std::vector<CollectionViewLayoutAttributes> result;
    for (const auto& section : sections_) {
        // Every item is tested, so the cost grows with the total count, and results come out in
        // section and item order.
        for (const auto& attributes : section) {
            if (attributes.frame.intersects(rect)) result.push_back(attributes);
        }
    }
    return result;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& indexPath) {
    prepareIfNeeded();
    if (indexPath.section < 0 || indexPath.section >= static_cast<std::ptrdiff_t>(sections_.size())) {
        return std::nullopt;
    }
    const auto& section = sections_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.item < 0 || indexPath.item >= static_cast<std::ptrdiff_t>(section.size()))
        return std::nullopt;
    return section[static_cast<std::size_t>(indexPath.item)];
}

}  // namespace tarvo::ui
