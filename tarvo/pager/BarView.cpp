/*
 * Keeps a bar over one of the band's equal slots by deriving its frame from the selection and the
 * slot count. A discrete move stores the index and applies the target frame, at once or in an
 * animation, while a swipe computes an in-between frame itself. A layout pass places the bar by
 * the selection alone, replacing any in-between position.
 */
#include "tarvo/pager/BarView.h"

namespace tarvo {

namespace {

constexpr double kMoveDuration = 0.3;

}  // namespace

BarView::BarView() = default;

BarView::BarView(const ui::Rect& frame) : ui::View(frame) {}

void BarView::didConstruct() {
    ui::View::didConstruct();
    addSubview(selectedBar());
}

std::shared_ptr<ui::View> BarView::selectedBar() {
    if (!selectedBar_) {
        const ui::Size size = frame().size;
        selectedBar_ = ui::View::create({0, 0, size.width, size.height});
    }
    return selectedBar_;
}

void BarView::setSelectedBar(std::shared_ptr<ui::View> bar) {
    selectedBar_ = std::move(bar);
}

void BarView::setOptionsCount(int count) {
    // With slot 4 selected, a count of 3 selects slot 2, and a count of 0 leaves the selection at
    // -1.
    if (count <= selectedIndex) selectedIndex = count - 1;
    optionsCount_ = count;
}

double BarView::slotWidth() const {
    // Without slots there is nothing to divide: the bar shrinks to nothing at the start.
    if (optionsCount_ <= 0) return 0;
    return frame().size.width / optionsCount_;
}

ui::Rect BarView::selectedBarTarget() {
    const double width = slotWidth();
    // Starting from the current frame keeps the bar's y and height.
    ui::Rect target = selectedBar()->frame();
    target.size.width = width;
    target.origin.x = optionsCount_ <= 0 ? 0 : width * selectedIndex;
    return target;
}

void BarView::moveTo(int index, bool animated) {
    selectedIndex = index;
    updateSelectedBarPosition(animated);
}

void BarView::move(int fromIndex, int toIndex, double progressPercentage) {
    selectedIndex = progressPercentage > 0.5 ? toIndex : fromIndex;
    const double width = slotWidth();
    ui::Rect frame = selectedBar()->frame();
    frame.size.width = width;
    // In a band 300 wide with 3 slots, going from 1 to 2 at 0.25 gives x = 100 + 100 * 0.25 = 125,
    // and slot 1 stays selected.
    frame.origin.x = optionsCount_ <= 0
                         ? 0
                         : fromIndex * width + (toIndex * width - fromIndex * width) * progressPercentage;
    selectedBar()->setFrame(frame);
}

void BarView::updateSelectedBarPosition(bool animated) {
    const ui::Rect target = selectedBarTarget();
    if (!animated) {
        selectedBar()->setFrame(target);
        return;
    }
    // The weak reference keeps the block from prolonging the band's life.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(kMoveDuration, [weak, target] {
        auto self = std::static_pointer_cast<BarView>(weak.lock());
        if (!self) return;
        self->selectedBar()->setFrame(target);
    });
}

void BarView::layoutSubviews() {
    ui::View::layoutSubviews();
    selectedBar()->setFrame(selectedBarTarget());
}

}  // namespace tarvo
