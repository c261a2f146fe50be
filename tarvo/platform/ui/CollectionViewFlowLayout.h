#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "tarvo/platform/ui/CollectionViewLayout.h"

namespace tarvo::ui {

enum class CollectionViewScrollDirection { vertical, horizontal };

// Items in lines, as on the mobile framework: horizontally, one item per column, left to right, at
// `sectionInset.left + sum(widths) + minimumLineSpacing` between them and centred in the column's height (a
// taller item starts at the top inset); vertically, rows filled left to right with `minimumInteritemSpacing`
// and wrapped, rows `minimumLineSpacing` apart. Item sizes come from the delegate's `sizeForItemAt` when it
// answers, else from `itemSize`. Changing a value invalidates the layout.
class CollectionViewFlowLayout : public CollectionViewLayout {
  public:
    static std::shared_ptr<CollectionViewFlowLayout> create() {
        return std::make_shared<CollectionViewFlowLayout>();
    }

    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection direction);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size size);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& inset);

    void prepare() override;
    Size collectionViewContentSize() override;
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElements(const Rect& rect) override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(
        const IndexPath& indexPath) override;

  private:
    Size sizeForItemAt(CollectionView& collectionView, const IndexPath& indexPath);
    void changed();

    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::vertical;
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    Size itemSize_{50, 50};
    EdgeInsets sectionInset_;

    std::vector<std::vector<CollectionViewLayoutAttributes>> sections_;
    Size contentSize_;
};

}  // namespace tarvo::ui
