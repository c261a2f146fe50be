#include "tarvo/platform/ui/NavigationItem.h"

#include "tarvo/platform/ui/NavigationBar.h"

namespace tarvo::ui {

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    if (auto bar = bar_.lock()) bar->itemTitleViewChanged(*this);
}

void NavigationItem::barButtonItemsChanged() {
    // The bar rebuilds its content for its top item.
    if (auto bar = bar_.lock()) bar->itemTitleViewChanged(*this);
}

}  // namespace tarvo::ui
