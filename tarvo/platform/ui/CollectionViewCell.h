#pragma once

#include <memory>
#include <string>

#include "tarvo/platform/ui/CollectionViewLayoutAttributes.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

class CollectionView;

// One reusable item view of a collection view. Its content goes into `contentView()`, which always
// fills the cell. Build cells with `ui::make<Cell>(...)` (the content view is added after construction).
class CollectionViewCell : public View {
  public:
    CollectionViewCell() = default;
    explicit CollectionViewCell(const Rect& frame) : View(frame) {}

    void didConstruct() override;

    std::shared_ptr<View> contentView();
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    // Called before the cell is handed out again by a dequeue.
    virtual void prepareForReuse() {}
    virtual void apply(const CollectionViewLayoutAttributes& attributes);

    void layoutSubviews() override;

  private:
    friend class CollectionView;
    std::shared_ptr<View> contentView_;
    std::string reuseIdentifier_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace tarvo::ui
