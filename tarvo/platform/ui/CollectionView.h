#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tarvo/platform/ui/CollectionViewCell.h"
#include "tarvo/platform/ui/CollectionViewLayout.h"
#include "tarvo/platform/ui/Nib.h"
#include "tarvo/platform/ui/ReusableCellPool.h"
#include "tarvo/platform/ui/ScrollView.h"

namespace tarvo::ui {

class CollectionView;

// Supplies the items of a collection view.
class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    virtual std::ptrdiff_t numberOfSections(CollectionView& /*collectionView*/) { return 1; }
    virtual std::ptrdiff_t numberOfItemsInSection(CollectionView& collectionView, std::ptrdiff_t section) = 0;
    // A cell from `collectionView.dequeueReusableCell(...)`, configured for the item.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& collectionView,
                                                              const IndexPath& indexPath) = 0;
};

// Told of highlights, selections and cells coming and going; every method is optional. An object that
// is also a ScrollViewDelegate hears the collection view's scrolling too, as on the mobile framework.
class CollectionViewDelegate {
  public:
    virtual ~CollectionViewDelegate() = default;
    virtual bool shouldHighlightItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
    virtual void didHighlightItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {}
    virtual void didUnhighlightItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {}
    virtual bool shouldSelectItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
    virtual void didSelectItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {}
    virtual bool shouldDeselectItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
    virtual void didDeselectItemAt(CollectionView& /*collectionView*/, const IndexPath& /*indexPath*/) {}
    virtual void willDisplayCell(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/,
                                 const IndexPath& /*indexPath*/) {}
    virtual void didEndDisplayingCell(CollectionView& /*collectionView*/, CollectionViewCell& /*cell*/,
                                      const IndexPath& /*indexPath*/) {}
};

// A delegate that also sizes the items of a flow layout.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
  public:
    // None keeps the layout's `itemSize`.
    virtual std::optional<Size> sizeForItemAt(CollectionView& /*collectionView*/,
                                              CollectionViewLayout& /*layout*/,
                                              const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
};

enum class CollectionViewScrollPosition {
    none,
    left,
    centeredHorizontally,
    right,
    top,
    centeredVertically,
    bottom
};

// A scroll view of items placed by a layout. Cells are made lazily: `reloadData()` only marks, and the
// next layout pass asks the data source for the cells of the items in view, reusing cells that left the
// view. Counts, item frames and the content size can be asked for at any time.
class CollectionView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    static std::shared_ptr<CollectionView> create(const Rect& frame,
                                                  std::shared_ptr<CollectionViewLayout> layout) {
        return make<CollectionView>(frame, std::move(layout));
    }
    void didConstruct() override;

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll delegate when the object is one.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // ---- Cells
    // Cells for `reuseIdentifier` are made by `factory`.
    void registerCell(CellFactory factory, const std::string& reuseIdentifier);
    // Cells for `reuseIdentifier` are made from a named cell layout; it must build one CollectionViewCell.
    void registerNib(std::shared_ptr<Nib> nib, const std::string& reuseIdentifier);
    // A cell that left the view, or a new one; stops the process for an unregistered identifier.
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                            const IndexPath& indexPath);

    // ---- Data
    // Forgets the counts and cells; the next layout pass asks the data source again.
    void reloadData();
    // Replaces the cells of the given items that are in view (out-of-range paths are skipped).
    void reloadItems(const std::vector<IndexPath>& indexPaths);
    std::ptrdiff_t numberOfSections();
    std::ptrdiff_t numberOfItems(std::ptrdiff_t section);

    // ---- Geometry, on demand
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItem(Point point);

    // ---- Cells in view
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;

    // ---- Selection (single). Programmatic selection never calls the delegate.
    bool allowsSelection = true;
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void selectItem(const std::optional<IndexPath>& indexPath, bool animated,
                    CollectionViewScrollPosition position);
    void deselectItem(const IndexPath& indexPath, bool animated);
    void scrollToItem(const IndexPath& indexPath, CollectionViewScrollPosition position, bool animated);

    // A simulated tap on an item: highlight, unhighlight, then (when allowed) select and did-select.
    // Taps at window points on the collection view come here through its tap recogniser.
    void tapItem(const IndexPath& indexPath);

    void layoutSubviews() override;

  protected:
    void contentOffsetDidChange() override;

  private:
    bool isValid(const IndexPath& indexPath);
    void refreshCountsIfNeeded();
    // Prepares the layout when stale and keeps the content size in step with it.
    void prepareLayout();
    void recycle(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    std::shared_ptr<CollectionViewCell> makeCell(const IndexPath& indexPath,
                                                 const CollectionViewLayoutAttributes& attributes);
    void handleTap(GestureRecognizer& recognizer);
    void attachLayout();

    std::shared_ptr<CollectionViewLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> delegate_;
    ReusableCellPool<CollectionViewCell> cells_{
        [](CollectionViewCell& cell, const std::string& identifier) { cell.reuseIdentifier_ = identifier; }};
    std::set<IndexPath> selected_;
    std::vector<std::ptrdiff_t> counts_;
    bool countsValid_ = false;
    bool reloadPending_ = false;
};

}  // namespace tarvo::ui
