#pragma once

#include <memory>
#include <type_traits>

#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo {

// What a drop-down hangs from, held weakly: a view (laid out against itself) or a bar-button item
// (laid out against the item's view).
class AnchorView {
  public:
    AnchorView() = default;
    AnchorView(std::nullptr_t) {}
    template <class T>
    requires std::is_base_of_v<ui::View, T> AnchorView(const std::shared_ptr<T>& view)
        : view_(std::shared_ptr<ui::View>(view)) {}
    template <class T>
    requires std::is_base_of_v<ui::BarButtonItem, T> AnchorView(const std::shared_ptr<T>& item)
        : item_(std::shared_ptr<ui::BarButtonItem>(item)) {}

    // Whether what it names is still alive.
    bool isPresent() const { return !view_.expired() || !item_.expired(); }
    explicit operator bool() const { return isPresent(); }
    bool isBarButtonItem() const { return !item_.expired(); }

    // The view to lay out against: the view itself, or the item's view; none once gone.
    std::shared_ptr<ui::View> plainView() const {
        if (auto view = view_.lock()) return view;
        if (auto item = item_.lock()) return item->plainView();
        return nullptr;
    }
    std::shared_ptr<ui::BarButtonItem> barButtonItem() const { return item_.lock(); }

  private:
    std::weak_ptr<ui::View> view_;
    std::weak_ptr<ui::BarButtonItem> item_;
};

}  // namespace tarvo
