#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::ui {

class BarButtonItem;
class NavigationBar;
class View;

// What a controller shows in the navigation bar while it is on top.
class NavigationItem {
  public:
    std::optional<std::string> title;
    std::optional<std::string> prompt;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    std::shared_ptr<BarButtonItem> backBarButtonItem;
    bool hidesBackButton = false;

    std::shared_ptr<View> titleView() const { return titleView_; }
    // Shown at once by a bar on which this item is on top.
    void setTitleView(std::shared_ptr<View> view);

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
        return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
    }
    // Shown at once by a bar on which this item is on top (as is the right one).
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        leftBarButtonItems.clear();
        if (item) leftBarButtonItems.push_back(std::move(item));
        barButtonItemsChanged();
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
        return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
    }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        rightBarButtonItems.clear();
        if (item) rightBarButtonItems.push_back(std::move(item));
        barButtonItemsChanged();
    }

  private:
    friend class NavigationBar;
    void barButtonItemsChanged();
    std::shared_ptr<View> titleView_;
    // The bar that last took this item.
    std::weak_ptr<NavigationBar> bar_;
};

}  // namespace tarvo::ui
