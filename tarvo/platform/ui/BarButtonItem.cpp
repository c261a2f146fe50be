#include "tarvo/platform/ui/BarButtonItem.h"

#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style) {
    auto item = std::make_shared<BarButtonItem>();
    item->title = std::move(title);
    item->style = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image,
                                                        BarButtonItemStyle style) {
    auto item = std::make_shared<BarButtonItem>();
    item->image = std::move(image);
    item->style = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView = std::move(view);
    return item;
}

void BarButtonItem::sendAction() {
    if (!isEnabled || !action_) return;
    auto keep = shared_from_this();
    auto action = action_;
    action(*this);
}

std::shared_ptr<View> BarButtonItem::plainView() {
    if (customView) return customView;
    if (!plainView_) plainView_ = View::create({0, 0, 44, 44});
    return plainView_;
}

}  // namespace tarvo::ui
