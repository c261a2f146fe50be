#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

class NavigationItem;

// The bar of a navigation controller: shows the top item's title view and bar button items.
class NavigationBar : public View {
  public:
    using View::View;
    static constexpr double kHeight = 44;

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    void pushItem(std::shared_ptr<NavigationItem> item);
    void popItem();

    std::optional<Color> barTintColor;
    bool isTranslucent = true;
    // The platform's bar style: 0 default, 1 black. The bar's `tintColor` (a view's) colours its buttons.
    long barStyle = 0;

    // Places the bar button items at the edges. A title view with a size of its own keeps the frame its
    // owner gave; one without is sized to fit, narrowed to the room between the items and centred.
    void layoutSubviews() override;

  private:
    friend class NavigationItem;
    // A new title view of the top item shows at once.
    void itemTitleViewChanged(const NavigationItem& item);
    void adopt(NavigationItem& item);
    void refreshContent();
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::vector<std::shared_ptr<View>> shown_;
    // Shows the top item's title when it has no title view.
    std::shared_ptr<View> titleLabel_;
    // The title view the bar sizes and centres itself.
    std::weak_ptr<View> placedTitle_;
};

}  // namespace tarvo::ui
