/*
 * Shows a data source's items as cells placed by a layout object, with live cells only for items
 * that meet the bounds. Reloads, layout changes and scrolling mostly mark state as stale and ask
 * for a layout pass; layoutSubviews then recycles old cells, prepares the layout and matches the
 * cell pool to the items in view. Item counts are cached until the next reload, and geometry
 * questions prepare the layout on demand. Selection is a set of index paths kept apart from the
 * cells, so it outlives a cell that is recycled.
 */
#include "tarvo/platform/ui/CollectionView.h"

#include <algorithm>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/GestureRecognizer.h"

namespace tarvo::ui {

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    // A null layout stops here, so the other methods use layout_ without checking it.
    if (!layout_)
        foundation::fatalError("UICollectionView must be initialized with a non-nil layout parameter");
}

CollectionView::~CollectionView() = default;

void CollectionView::didConstruct() {
    ScrollView::didConstruct();
    // Both the layout's back pointer and the tap action need shared ownership of this object,
    // which does not exist yet while the constructor runs.
    attachLayout();
    auto tap = TapGestureRecognizer::create();
    // A strong capture would let the view's own recognizer keep the view alive. With a weak one
    // the action does nothing once the view is gone.
    std::weak_ptr<View> weak = weak_from_this();
    tap->addAction(this, [weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) static_cast<CollectionView&>(*self).handleTap(recognizer);
    });
    addGestureRecognizer(tap);
}

void CollectionView::attachLayout() {
    layout_->collectionView_ = std::static_pointer_cast<CollectionView>(shared_from_this());
    // The layout may have been prepared for another view, so it must run again against this view's
    // counts and bounds.
    layout_->prepared_ = false;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
    requireMainThread("CollectionView::setCollectionViewLayout");
    if (!layout || layout == layout_) return;
    // Without this reset, a later change to the old layout would still ask this view for a layout
    // pass.
    layout_->collectionView_.reset();
    layout_ = std::move(layout);
    attachLayout();
    setNeedsLayout();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    requireMainThread("CollectionView::setDataSource");
    dataSource_ = std::move(dataSource);
    // The cached counts and the live cells came from the previous source.
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    requireMainThread("CollectionView::setDelegate");
    delegate_ = std::move(delegate);
    // The cast gives null when the object is not a ScrollViewDelegate or is already gone, so the
    // previous scroll delegate is replaced in either case.
    ScrollView::setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(delegate_.lock()));
    // A flow layout takes item sizes from the delegate, so frames computed under the previous one
    // are stale.
    layout_->invalidateLayout();
}

void CollectionView::registerCell(CellFactory factory, const std::string& reuseIdentifier) {
    requireMainThread("CollectionView::registerCell");
    cells_.registerFactory(std::move(factory), reuseIdentifier);
}

void CollectionView::registerNib(std::shared_ptr<Nib> nib, const std::string& reuseIdentifier) {
    requireMainThread("CollectionView::registerNib");
    // The nib is wrapped in a factory so that both kinds of registration share one path. A null
    // nib, or one that does not build a cell, is therefore reported when the factory runs, not at
    // registration.
    registerCell(
        [nib, reuseIdentifier]() -> std::shared_ptr<CollectionViewCell> {
            auto cell = nib ? std::dynamic_pointer_cast<CollectionViewCell>(nib->instantiate()) : nullptr;
            if (!cell) {
                foundation::fatalError("invalid nib registered for identifier (" + reuseIdentifier +
                                       ") - nib must contain exactly one top level object which must be a "
                                       "UICollectionViewCell instance");
            }
            return cell;
        },
        reuseIdentifier);
}

// The index path plays no part in the choice: cells are found by identifier alone, and makeCell
// gives them the item's attributes afterwards.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath&) {
    requireMainThread("CollectionView::dequeueReusableCell");
    auto cell = cells_.dequeue(reuseIdentifier);
    if (!cell) {
        foundation::fatalError(
            "could not dequeue a view of kind: UICollectionElementKindCell with identifier " +
            reuseIdentifier +
            " - must register a nib or a class for the identifier or connect a prototype "
            "cell in a storyboard");
    }
    return cell;
}

void CollectionView::reloadData() {
    requireMainThread("CollectionView::reloadData");
    // Counts are fetched again at the next question, which may come before the layout pass; the
    // old cells stay until that pass sees reloadPending_. Several calls before one pass cost a
    // single reload.
    countsValid_ = false;
    reloadPending_ = true;
    layout_->invalidateLayout();
    setNeedsLayout();
}

void CollectionView::refreshCountsIfNeeded() {
    if (countsValid_) return;
    // Set before the source is called, so a source that asks this view for its counts from inside
    // these callbacks gets what is gathered so far instead of recursing. Without a source, the
    // empty result also counts as valid until the next reload.
    countsValid_ = true;
    counts_.clear();
    auto source = dataSource();
    if (!source) return;
    const std::ptrdiff_t sections = std::max<std::ptrdiff_t>(source->numberOfSections(*this), 0);
    for (std::ptrdiff_t section = 0; section < sections; ++section) {
        // A negative answer counts as an empty section: answers of 3 and -1 are stored as 3 and 0.
        counts_.push_back(std::max<std::ptrdiff_t>(source->numberOfItemsInSection(*this, section), 0));
    }
}

std::ptrdiff_t CollectionView::numberOfSections() {
    refreshCountsIfNeeded();
    return static_cast<std::ptrdiff_t>(counts_.size());
}

std::ptrdiff_t CollectionView::numberOfItems(std::ptrdiff_t section) {
    refreshCountsIfNeeded();
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

bool CollectionView::isValid(const IndexPath& indexPath) {
    // An out-of-range section needs no test of its own, because numberOfItems returns 0 for it and
    // no item index passes both comparisons.
    return indexPath.item >= 0 && indexPath.item < numberOfItems(indexPath.section);
}

void CollectionView::prepareLayout() {
    // Work is skipped only when the layout is prepared and still fits the bounds. Otherwise the
    // content size follows at once, so that callers outside a layout pass, such as scrollToItem,
    // clamp against current content.
    if (layout_->isPrepared() && !layout_->shouldInvalidateLayout(bounds())) return;
    layout_->prepareIfNeeded();
    setContentSize(layout_->collectionViewContentSize());
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(
    const IndexPath& indexPath) {
    prepareLayout();
    return layout_->layoutAttributesForItem(indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForItem(Point point) {
    prepareLayout();
    // The 1 by 1 rect only gathers candidates and may touch a neighbour, so the point itself is
    // tested as well. Where frames overlap, the first one the layout returns wins.
    for (const auto& attributes : layout_->layoutAttributesForElements(Rect{point, Size{1, 1}})) {
        if (!attributes.isHidden && attributes.frame.contains(point)) return attributes.indexPath;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& indexPath) const {
    return cells_.cellAt(indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) const {
    return cells_.indexPathOf(cell);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    return cells_.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    return cells_.indexPaths();
}

void CollectionView::recycle(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    // Clearing the flags does not touch selected_; makeCell restores the selected state from there
    // when the item comes back. The delegate is told before the cell enters the pool, while it
    // cannot yet be handed out for another item.
    cell->setHighlighted(false);
    cell->setSelected(false);
    if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, indexPath);
    cells_.enqueue(cell);
}

std::shared_ptr<CollectionViewCell> CollectionView::makeCell(
    const IndexPath& indexPath, const CollectionViewLayoutAttributes& attributes) {
    auto source = dataSource();
    if (!source) return nullptr;
    auto cell = source->cellForItemAt(*this, indexPath);
    if (!cell) foundation::fatalError("the cell returned from cellForItemAt must not be nil");
    cell->apply(attributes);
    cell->setSelected(selected_.contains(indexPath));
    // A cell that went through recycle has lost its superview and is added again here. The
    // delegate hears of the cell last, once its attributes, selection and parent are set.
    if (cell->superview().get() != this) addSubview(cell);
    if (auto d = delegate()) d->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // Data source and delegate callbacks run during the pass and may drop the last outside
    // reference to this view.
    auto self = shared_from_this();
    if (reloadPending_) {
        // Cleared before any callback, so a reloadData made from didEndDisplayingCell marks the
        // next pass instead of being lost. Recycling everything first also makes the old cells
        // available to this same pass.
        reloadPending_ = false;
        for (const auto& [path, cell] : cells_.takeAll()) recycle(path, cell);
        // Selections of items that are gone go too.
        std::erase_if(selected_, [this](const IndexPath& path) { return !isValid(path); });
    }
    prepareLayout();
    // If the layout was prepared by a question put to it directly, prepareLayout returns early and
    // this view has not yet received the new content size.
    setContentSize(layout_->collectionViewContentSize());

    std::map<IndexPath, CollectionViewLayoutAttributes> wanted;
    for (auto& attributes : layout_->layoutAttributesForElements(bounds())) {
        // Paths beyond the cached counts are dropped, so the data source is not asked for items it
        // did not report.
        if (isValid(attributes.indexPath)) wanted.emplace(attributes.indexPath, attributes);
    }
    // The pool receives the target state and three actions: retire a cell, apply fresh attributes
    // to a live one, and build one for a path.
    cells_.update(
        wanted, [this](const IndexPath& path, const auto& cell) { recycle(path, cell); },
        [](CollectionViewCell& cell, const CollectionViewLayoutAttributes& attributes) {
            cell.apply(attributes);
        },
        [this](const IndexPath& path, const CollectionViewLayoutAttributes& attributes) {
            return makeCell(path, attributes);
        });
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
    requireMainThread("CollectionView::reloadItems");
    if (indexPaths.empty()) return;
    auto self = shared_from_this();
    // Invalidating makes the layout compute its frames again, but the cached counts stay: a
    // changed number of items needs reloadData.
    layout_->invalidateLayout();
    for (const auto& path : indexPaths) {
        if (!isValid(path)) continue;
        auto old = cells_.take(path);
        // An item without a live cell needs nothing now, since its cell is built when it comes
        // into view.
        if (!old) continue;
        recycle(path, old);
        if (auto attributes = layoutAttributesForItem(path)) {
            if (auto cell = makeCell(path, *attributes)) cells_.show(path, cell);
        }
    }
}

void CollectionView::contentOffsetDidChange() {
    ScrollView::contentOffsetDidChange();
    // Scrolling brings other items into the bounds. The layout itself is not invalidated, as its
    // default test looks only at the bounds size.
    setNeedsLayout();
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
}

void CollectionView::selectItem(const std::optional<IndexPath>& indexPath, bool animated,
                                CollectionViewScrollPosition position) {
    requireMainThread("CollectionView::selectItem");
    // The loop runs over a copy, because deselectItem erases from selected_. A null or
    // out-of-range path leaves nothing else selected, and then the method returns.
    for (const auto& path : indexPathsForSelectedItems()) {
        if (indexPath && path == *indexPath) continue;
        deselectItem(path, false);
    }
    if (!indexPath || !isValid(*indexPath)) return;
    selected_.insert(*indexPath);
    // An item out of view has no cell to update; makeCell reads selected_ when it builds one.
    if (auto cell = cellForItem(*indexPath)) cell->setSelected(true);
    if (position != CollectionViewScrollPosition::none) scrollToItem(*indexPath, position, animated);
}

void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    requireMainThread("CollectionView::deselectItem");
    selected_.erase(indexPath);
    if (auto cell = cellForItem(indexPath)) cell->setSelected(false);
}

void CollectionView::scrollToItem(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                  bool animated) {
    requireMainThread("CollectionView::scrollToItem");
    auto attributes = layoutAttributesForItem(indexPath);
    if (!attributes) return;
    const Rect frame = attributes->frame;
    const Size size = bounds().size;
    const Size content = contentSize();
    // Starting from the current offset leaves the axis that the position does not name unchanged,
    // apart from the clamping below.
    Point offset = contentOffset();
    switch (position) {
        case CollectionViewScrollPosition::none:
            break;
        case CollectionViewScrollPosition::left:
            offset.x = frame.minX();
            break;
        case CollectionViewScrollPosition::centeredHorizontally:
            // For an item at x 300, 100 wide, in a view 200 wide, midX is 350 and the offset 250,
            // which leaves 50 on each side.
            offset.x = frame.midX() - size.width / 2;
            break;
        case CollectionViewScrollPosition::right:
            offset.x = frame.maxX() - size.width;
            break;
        case CollectionViewScrollPosition::top:
            offset.y = frame.minY();
            break;
        case CollectionViewScrollPosition::centeredVertically:
            offset.y = frame.midY() - size.height / 2;
            break;
        case CollectionViewScrollPosition::bottom:
            offset.y = frame.maxY() - size.height;
            break;
    }
    const EdgeInsets inset = contentInset();
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. With content 100 wide, a view 200 wide and no insets, the limits are 0 and 0, not
    // 0 and -100.
    offset.x =
        std::clamp(offset.x, -inset.left, std::max(-inset.left, content.width + inset.right - size.width));
    offset.y =
        std::clamp(offset.y, -inset.top, std::max(-inset.top, content.height + inset.bottom - size.height));
    setContentOffset(offset, animated);
}

void CollectionView::tapItem(const IndexPath& indexPath) {
    requireMainThread("CollectionView::tapItem");
    if (!isValid(indexPath)) return;
    auto self = shared_from_this();
    auto d = delegate();
    if (d && !d->shouldHighlightItemAt(*this, indexPath)) return;
    if (auto cell = cellForItem(indexPath)) cell->setHighlighted(true);
    if (d) d->didHighlightItemAt(*this, indexPath);
    // The cell is looked up again after each round of callbacks, because the delegate may have
    // reloaded the item and put another cell in its place.
    if (auto cell = cellForItem(indexPath)) cell->setHighlighted(false);
    if (d) d->didUnhighlightItemAt(*this, indexPath);
    if (!allowsSelection) return;
    if (d && !d->shouldSelectItemAt(*this, indexPath)) return;
    for (const auto& path : indexPathsForSelectedItems()) {
        if (path == indexPath) continue;
        // A refusal leaves that item selected alongside the new one.
        if (d && !d->shouldDeselectItemAt(*this, path)) continue;
        deselectItem(path, false);
        if (d) d->didDeselectItemAt(*this, path);
    }
    selected_.insert(indexPath);
    if (auto cell = cellForItem(indexPath)) cell->setSelected(true);
    // This also runs for a tap on an item that was already selected; the insert above then changes
    // nothing.
    if (d) d->didSelectItemAt(*this, indexPath);
}

void CollectionView::handleTap(GestureRecognizer& recognizer) {
    // A tap in the space between items finds no path and is ignored.
    if (auto path = indexPathForItem(recognizer.location(this))) tapItem(*path);
}

}  // namespace tarvo::ui
