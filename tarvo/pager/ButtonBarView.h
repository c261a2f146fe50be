#pragma once

#include <memory>
#include <optional>

#include "tarvo/pager/ButtonBarAlignment.h"
#include "tarvo/pager/SwipeDirection.h"
#include "tarvo/platform/ui/CollectionView.h"
#include "tarvo/platform/ui/CollectionViewFlowLayout.h"

namespace tarvo {

// The tab strip: a horizontal, single-section collection view of tab cells with a thin bar
// (`selectedBar`) that slides under the selected tab. The pager is its data source and delegate and
// tells it where the selection is; the strip places the bar and scrolls so the selected tab stands where
// `selectedBarAlignment` asks. Its layout must be a flow layout. Build it with `ButtonBarView::create`.
class ButtonBarView : public ui::CollectionView {
  public:
    ButtonBarView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    static std::shared_ptr<ButtonBarView> create(const ui::Rect& frame,
                                                 std::shared_ptr<ui::CollectionViewLayout> layout) {
        return ui::make<ButtonBarView>(frame, std::move(layout));
    }
    void didConstruct() override;

    // Made on first read (width 0, at the bottom, drawn above the cells) and added as a subview when the
    // strip is built. Assigning another view only replaces the reference.
    virtual std::shared_ptr<ui::View> selectedBar();
    virtual void setSelectedBar(std::shared_ptr<ui::View> bar);

    double selectedBarHeight() const { return selectedBarHeight_; }
    // Re-places the bar at once, with the vertical alignment in force.
    void setSelectedBarHeight(double height);
    // A new value shows at the next layout pass.
    SelectedBarVerticalAlignment selectedBarVerticalAlignment = SelectedBarVerticalAlignment::bottom;
    SelectedBarAlignment selectedBarAlignment = SelectedBarAlignment::center;
    int selectedIndex = 0;

    // Selects `index` and puts the bar under its tab (animated over 0.3 s when asked), scrolling the strip.
    virtual void moveTo(int index, bool animated, SwipeDirection swipeDirection, PagerScroll pagerScroll);
    // Follows a swipe from one tab toward another (-1 and the tab count stand for one tab width beyond
    // either end); the bar and the content offset move at once.
    virtual void move(int fromIndex, int toIndex, double progressPercentage, PagerScroll pagerScroll);
    virtual void updateSelectedBarPosition(bool animated, SwipeDirection swipeDirection,
                                           PagerScroll pagerScroll);

    void layoutSubviews() override;

  private:
    void updateContentOffset(bool animated, PagerScroll pagerScroll, const ui::Rect& toFrame, int toIndex);
    double contentOffsetForCell(const ui::Rect& cellFrame, int index);
    int itemCount();
    std::optional<ui::Rect> tabFrame(int index);
    ui::EdgeInsets sectionInset() const;
    void placeSelectedBarVertically();

    std::shared_ptr<ui::View> selectedBar_;
    double selectedBarHeight_ = 4;
};

}  // namespace tarvo
