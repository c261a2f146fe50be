#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "tarvo/platform/ui/Color.h"

namespace tarvo::ui {

class Image;
class View;

enum class BarButtonItemStyle { plain, done };

// An item of a navigation bar: a title, an image or a custom view, with a weakly held target.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
  public:
    BarButtonItem() = default;
    virtual ~BarButtonItem() = default;
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title,
                                                    BarButtonItemStyle style = BarButtonItemStyle::plain);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image,
                                                    BarButtonItemStyle style = BarButtonItemStyle::plain);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    std::optional<std::string> title;
    std::shared_ptr<Image> image;
    BarButtonItemStyle style = BarButtonItemStyle::plain;
    std::optional<Color> tintColor;
    bool isEnabled = true;
    int tag = 0;
    std::shared_ptr<View> customView;

    // `target` is held weakly.
    template <class T, class C>
    void setTarget(const std::shared_ptr<T>& target, void (C::*action)(BarButtonItem&)) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = target;
        action_ = [weak, action](BarButtonItem& item) {
            if (auto t = weak.lock()) (t.get()->*action)(item);
        };
    }
    void setAction(std::function<void(BarButtonItem&)> action) { action_ = std::move(action); }
    // What a tap on the item does: the action, when enabled.
    void sendAction();

    // The view that stands for the item in its bar: the custom view, else one made on first use.
    std::shared_ptr<View> plainView();

  private:
    std::function<void(BarButtonItem&)> action_;
    std::shared_ptr<View> plainView_;
};

}  // namespace tarvo::ui
