/*
 * Shows the buttons and title of one navigation item at a time, the one topItem() returns.
 * Changing the stack ends in refreshContent(), which swaps the subviews and requests layout;
 * layoutSubviews() then places those views, reading the same item again. shown_ remembers what the
 * bar put in, so the next refresh takes out those views and no other subviews.
 */
#include "tarvo/platform/ui/NavigationBar.h"

#include <algorithm>

#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/NavigationItem.h"

namespace tarvo::ui {

namespace {
constexpr double kTitleFontSize = 17;
}  // namespace

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    requireMainThread("NavigationBar::setItems");
    items_ = std::move(items);
    for (auto& item : items_)
        if (item) adopt(*item);
    refreshContent();
}

void NavigationBar::pushItem(std::shared_ptr<NavigationItem> item) {
    requireMainThread("NavigationBar::pushItem");
    if (!item) return;
    // Must come before the move, which leaves item null.
    adopt(*item);
    items_.push_back(std::move(item));
    refreshContent();
}

void NavigationBar::adopt(NavigationItem& item) {
    // lock() yields null while no shared_ptr owns the bar, as inside its constructor, so an item
    // adopted then would get no link back.
    item.bar_ = std::static_pointer_cast<NavigationBar>(weak_from_this().lock());
}

void NavigationBar::itemTitleViewChanged(const NavigationItem& item) {
    if (topItem().get() == &item) refreshContent();
}

void NavigationBar::popItem() {
    requireMainThread("NavigationBar::popItem");
    if (items_.empty()) return;
    items_.pop_back();
    refreshContent();
}

void NavigationBar::refreshContent() {
    // A view that has since moved to another parent is left there.
    for (auto& view : shown_)
        if (view->superview().get() == this) view->removeFromSuperview();
    shown_.clear();
    if (auto top = topItem()) {
        for (auto& item : top->leftBarButtonItems) shown_.push_back(item->plainView());
        for (auto& item : top->rightBarButtonItems) shown_.push_back(item->plainView());
        if (auto title = top->titleView()) {
            shown_.push_back(title);
        } else {
            // One label, made on first need, serves the items without a title view; its text is
            // set during layout.
            if (!titleLabel_) {
                auto label = Label::create();
                label->setFont(Font::boldSystemFont(kTitleFontSize));
                titleLabel_ = label;
            }
            shown_.push_back(titleLabel_);
        }
    }
    for (auto& view : shown_) addSubview(view);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    auto top = topItem();
    if (!top) return;
    const Rect b = bounds();
    constexpr double margin = 8;
    // Moves inwards past each button: two left buttons 40 and 30 wide in a bar starting at 0 sit
    // at 8 and 56, and left ends at 94.
    double left = b.minX() + margin;
    for (auto& item : top->leftBarButtonItems) {
        auto v = item->plainView();
        const Size s = v->frame().size;
        const Rect f{left, b.minY() + (b.height() - s.height) / 2, s.width, s.height};
        if (v->frame() != f) v->setFrame(f);
        left += s.width + margin;
    }
    double right = b.maxX() - margin;
    for (auto& item : top->rightBarButtonItems) {
        auto v = item->plainView();
        const Size s = v->frame().size;
        const Rect f{right - s.width, b.minY() + (b.height() - s.height) / 2, s.width, s.height};
        if (v->frame() != f) v->setFrame(f);
        right -= s.width + margin;
    }
    if (!top->titleView() && titleLabel_) {
        // The item's title, read at each layout since it may be set after the item was pushed.
        auto label = std::static_pointer_cast<Label>(titleLabel_);
        label->setText(top->title);
        label->sizeToFit();
        // Twice the tighter half keeps the title centred. With midX 160, left 94 and right 264 the
        // room is 2 * 66 = 132, so a title 200 wide is cut to 132 and starts at 94.
        const double room = std::max(0.0, 2 * std::min(b.midX() - left, right - b.midX()));
        const Size s = label->frame().size;
        const double width = std::min(s.width, room);
        const Rect f{b.midX() - width / 2, b.minY() + (b.height() - s.height) / 2, width, s.height};
        if (label->frame() != f) label->setFrame(f);
    }
    if (auto title = top->titleView()) {
        // A title view that came with a size was placed by its owner; the bar places the others.
        if (placedTitle_.lock() != title) {
            const Size own = title->frame().size;
            if (own.width > 0 && own.height > 0) return;
            // Marks a view that the bar sizes itself. Without this, the size sizeToFit() gives now
            // would pass for the owner's at the next layout, and the view would no longer be
            // recentred.
            placedTitle_ = title;
        }
        title->sizeToFit();
        // Centred in the bar, narrowed to the room between the items.
        const double room = std::max(0.0, 2 * std::min(b.midX() - left, right - b.midX()));
        const Size s = title->frame().size;
        const double width = std::min(s.width, room);
        const Rect f{b.midX() - width / 2, b.minY() + (b.height() - s.height) / 2, width, s.height};
        if (title->frame() != f) title->setFrame(f);
    }
}

}  // namespace tarvo::ui
