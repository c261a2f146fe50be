#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "tarvo/platform/ui/CollectionViewLayoutAttributes.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

class CollectionView;

// Places the items of a collection view. Subclasses compute everything in `prepare()`; the collection
// view (and `prepareIfNeeded`) make sure it has run before any question, so attributes and the content
// size can be asked for at any time, before any layout pass.
class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
  public:
    CollectionViewLayout() = default;
    virtual ~CollectionViewLayout() = default;
    CollectionViewLayout(const CollectionViewLayout&) = delete;
    CollectionViewLayout& operator=(const CollectionViewLayout&) = delete;

    // The collection view this layout serves (held weakly; the collection view owns its layout).
    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

    virtual void prepare() {}
    virtual Size collectionViewContentSize() { return {}; }
    // Every item whose frame meets `rect`, in index order.
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElements(const Rect& rect);
    // None when the index path has no item.
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
    // Drops what `prepare()` computed and asks the collection view for a layout pass.
    virtual void invalidateLayout();
    // A new bounds size makes a layout stale; a scroll does not.
    virtual bool shouldInvalidateLayout(const Rect& newBounds) const;

    // Runs `prepare()` when the layout was invalidated or the collection view changed size since.
    void prepareIfNeeded();
    bool isPrepared() const { return prepared_; }

  private:
    friend class CollectionView;
    std::weak_ptr<CollectionView> collectionView_;
    Size preparedSize_;
    bool prepared_ = false;
    bool preparing_ = false;
};

}  // namespace tarvo::ui
