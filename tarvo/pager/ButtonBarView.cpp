/*
 * Keeps a bar under the selected tab of a collection view and scrolls the strip to follow the
 * selection. A discrete selection goes through moveTo and updateSelectedBarPosition, while a swipe
 * goes through move, which blends the frames and offsets of two tabs. Both read tab frames from
 * the collection layout and leave the geometry rules to ButtonBarArithmetic. The horizontal place
 * of the bar comes from these selection calls and its vertical place from the layout pass, so each
 * path preserves the other's half of the bar frame.
 */
#include "tarvo/pager/ButtonBarView.h"

#include "tarvo/pager/ButtonBarArithmetic.h"

namespace tarvo {

namespace {

constexpr double kSelectedBarAnimationDuration = 0.3;
constexpr double kSelectedBarZPosition = 9999;

}  // namespace

ButtonBarView::ButtonBarView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {}

void ButtonBarView::didConstruct() {
    // The virtual selectedBar() is read here because a call from the constructor could not reach a
    // subclass's override.
    ui::CollectionView::didConstruct();
    addSubview(selectedBar());
}

std::shared_ptr<ui::View> ButtonBarView::selectedBar() {
    if (!selectedBar_) {
        const double height = frame().size.height;
        selectedBar_ = ui::View::create({0, height - selectedBarHeight_, 0, selectedBarHeight_});
        selectedBar_->layer().setZPosition(kSelectedBarZPosition);
    }
    return selectedBar_;
}

void ButtonBarView::setSelectedBar(std::shared_ptr<ui::View> bar) {
    selectedBar_ = std::move(bar);
}

void ButtonBarView::setSelectedBarHeight(double height) {
    selectedBarHeight_ = height;
    placeSelectedBarVertically();
}

void ButtonBarView::placeSelectedBarVertically() {
    auto bar = selectedBar();
    // Only y and height are recomputed; x and width carry over, so a layout pass keeps the bar
    // under its tab, even in mid-swipe.
    const ui::Rect current = bar->frame();
    const double y = ButtonBarArithmetic::selectedBarY(selectedBarVerticalAlignment, frame().size.height,
                                                       selectedBarHeight_);
    bar->setFrame({current.origin.x, y, current.size.width, selectedBarHeight_});
}

void ButtonBarView::layoutSubviews() {
    ui::CollectionView::layoutSubviews();
    // Runs again on every pass because y depends on the strip's height, which may have changed
    // since the last one.
    placeSelectedBarVertically();
}

ui::EdgeInsets ButtonBarView::sectionInset() const {
    auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(collectionViewLayout());
    return flow ? flow->sectionInset() : ui::EdgeInsets{};
}

int ButtonBarView::itemCount() {
    auto source = dataSource();
    return source ? static_cast<int>(source->numberOfItemsInSection(*this, 0)) : 0;
}

std::optional<ui::Rect> ButtonBarView::tabFrame(int index) {
    auto attributes = layoutAttributesForItem(ui::IndexPath::forItem(index));
    if (!attributes) return std::nullopt;
    return attributes->frame;
}

double ButtonBarView::contentOffsetForCell(const ui::Rect& cellFrame, int index) {
    return ButtonBarArithmetic::contentOffsetForCell(selectedBarAlignment, cellFrame, index, itemCount(),
                                                     frame().size.width, sectionInset(), contentSize().width);
}

void ButtonBarView::updateContentOffset(bool animated, PagerScroll pagerScroll, const ui::Rect& toFrame,
                                        int toIndex) {
    const double width = frame().size.width;
    if (!ButtonBarArithmetic::shouldScroll(pagerScroll, toFrame, contentOffset().x, width,
                                           contentInset().left)) {
        return;
    }
    // Content no wider than the strip goes back to offset 0, whatever alignment is chosen.
    const double x = contentSize().width > width ? contentOffsetForCell(toFrame, toIndex) : 0;
    setContentOffset({x, 0}, animated);
}

void ButtonBarView::moveTo(int index, bool animated, SwipeDirection swipeDirection, PagerScroll pagerScroll) {
    // Stored first because updateSelectedBarPosition reads it. It stays stored even when the tab
    // does not exist yet, so a later update can place the bar.
    selectedIndex = index;
    updateSelectedBarPosition(animated, swipeDirection, pagerScroll);
}

void ButtonBarView::updateSelectedBarPosition(bool animated, SwipeDirection, PagerScroll pagerScroll) {
    auto bar = selectedBar();
    const ui::Rect barFrame = bar->frame();
    // A tab that does not exist (no items yet) leaves the bar and the strip where they are.
    const auto cellFrame = tabFrame(selectedIndex);
    if (!cellFrame) return;
    updateContentOffset(animated, pagerScroll, *cellFrame, selectedIndex);
    const ui::Rect target{cellFrame->origin.x, barFrame.origin.y, cellFrame->size.width,
                          barFrame.size.height};
    if (!animated) {
        bar->setFrame(target);
        return;
    }
    // The weak reference keeps the animation from extending the strip's life; if the strip is gone
    // when the block runs, nothing moves.
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(kSelectedBarAnimationDuration, [weak, target] {
        if (auto self = std::static_pointer_cast<ButtonBarView>(weak.lock()))
            self->selectedBar()->setFrame(target);
    });
}

void ButtonBarView::move(int fromIndex, int toIndex, double progressPercentage, PagerScroll) {
    selectedIndex = progressPercentage > 0.5 ? toIndex : fromIndex;
    const auto fromFrame = tabFrame(fromIndex);
    // The starting tab must exist; otherwise the bar and the offset stay put, although
    // selectedIndex has already changed.
    if (!fromFrame) return;
    const int count = itemCount();
    std::optional<ui::Rect> toFrame;
    if (toIndex < 0) {
        if (auto first = tabFrame(0)) toFrame = first->offsetBy(-first->size.width, 0);
    } else if (toIndex > count - 1) {
        // The last real tab stands in for the one beyond it: a tab at x 200, 80 wide, gives a
        // target at x 280 with the same width.
        if (auto last = tabFrame(count - 1)) toFrame = last->offsetBy(last->size.width, 0);
    } else {
        toFrame = tabFrame(toIndex);
    }
    if (!toFrame) return;
    auto bar = selectedBar();
    bar->setFrame(
        ButtonBarArithmetic::interpolatedBarFrame(bar->frame(), *fromFrame, *toFrame, progressPercentage));

    double x = 0;
    if (contentSize().width > frame().size.width) {
        const double to = contentOffsetForCell(*toFrame, toIndex);
        const double from = contentOffsetForCell(*fromFrame, fromIndex);
        // Linear blend of the two resting offsets: from 40 to 120 at progress 0.25 gives 60.
        x = from + (to - from) * progressPercentage;
    }
    setContentOffset({x, 0}, false);
}

}  // namespace tarvo
