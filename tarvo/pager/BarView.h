#pragma once

#include <memory>

#include "tarvo/platform/ui/View.h"

namespace tarvo {

// A thin band divided into `optionsCount` equal slots, with a selected bar that fills the slot of the
// selected page and slides with the swipe. Build with `ui::make<BarView>(frame)`.
class BarView : public ui::View {
  public:
    BarView();
    explicit BarView(const ui::Rect& frame);
    // Adds the selected bar (made now, covering the band until first placed).
    void didConstruct() override;

    // Made on first read with the band's frame size at that moment. Assigning another view only
    // replaces the reference.
    virtual std::shared_ptr<ui::View> selectedBar();
    virtual void setSelectedBar(std::shared_ptr<ui::View> bar);

    int optionsCount() const { return optionsCount_; }
    // A count not above the selection first pulls the selection to count - 1; the bar is placed by the
    // next move or layout pass.
    void setOptionsCount(int count);
    int selectedIndex = 0;

    // Selects `index` and puts the bar on its slot, over 0.3 s when animated.
    virtual void moveTo(int index, bool animated);
    // Follows a swipe: the bar between the two slots by `progressPercentage` (0...1), selecting the
    // destination past half-way.
    virtual void move(int fromIndex, int toIndex, double progressPercentage);

    void layoutSubviews() override;

  private:
    virtual void updateSelectedBarPosition(bool animated);
    // The width of one slot; 0 for a band without slots.
    double slotWidth() const;
    ui::Rect selectedBarTarget();

    std::shared_ptr<ui::View> selectedBar_;
    int optionsCount_ = 1;
};

}  // namespace tarvo
