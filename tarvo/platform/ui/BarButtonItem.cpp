/*
 * Builds bar button items, runs their actions and supplies the view that shows each one. An item
 * without a custom view makes a `BarButtonItemView` on the first call of `plainView()` and keeps
 * it. That view refers back weakly and reads title, image, colour and enabled flag each time it
 * draws.
 */
#include "tarvo/platform/ui/BarButtonItem.h"

#include <cmath>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/TextMeasurer.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

namespace {

// The platform's tint for bar buttons, and the grey of a disabled one.
constexpr Color kDefaultBarTint = Color::rgba(0, 122.0 / 255, 1);
constexpr Color kDisabledBarTint = Color::rgba(0.6, 0.6, 0.6);
constexpr double kBarButtonFontSize = 17;
constexpr double kBarButtonHeight = 44;

// Stands for a titled or image item in its bar: draws the item as it is at drawing time, so enabling or
// disabling the item shows without rebuilding the bar.
class BarButtonItemView : public View {
  public:
    explicit BarButtonItemView(std::weak_ptr<BarButtonItem> item)
        : View(Rect{0, 0, 44, 44}), item_(std::move(item)) {
        setOpaque(false);
        if (auto i = item_.lock(); i && i->title) {
            const double width = std::ceil(TextMeasurer::current().size(*i->title, font(*i)).width);
            // The width is rounded up to whole points, so 51.2 becomes 52, and an empty title
            // still gets 1 point. Items without a title keep the 44 by 44 frame.
            setFrame({0, 0, std::max(width, 1.0), kBarButtonHeight});
        }
    }
    // Measuring and drawing both take the font from here, since bold text needs a different width.
    static Font font(const BarButtonItem& item) {
        return item.style == BarButtonItemStyle::done ? Font::boldSystemFont(kBarButtonFontSize)
                                                      : Font::systemFont(kBarButtonFontSize);
    }
    void draw(GraphicsContext& context, const Rect& rect) override {
        View::draw(context, rect);
        auto item = item_.lock();
        if (!item) return;
        // The disabled grey wins over the item's own tint.
        const Color color = !item->isEnabled ? kDisabledBarTint : item->tintColor.value_or(kDefaultBarTint);
        // A title takes precedence when the item has an image as well.
        if (item->title) {
            context.drawTextCentred(AttributedString(*item->title, {font(*item), color, std::nullopt}),
                                    bounds(), 1);
        } else if (item->image) {
            const Size s = item->image->size();
            // The image keeps its own size and is centred: 24 by 20 in a 44 by 44 view is drawn at
            // (10, 12).
            item->image->draw(Rect{(bounds().width() - s.width) / 2, (bounds().height() - s.height) / 2,
                                   s.width, s.height});
        }
    }

  private:
    // The item owns this view through `plainView_`, so a strong reference back would keep both
    // alive forever.
    std::weak_ptr<BarButtonItem> item_;
};

}  // namespace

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
    // The action may drop the last outside reference to the item or install another action. The
    // extra reference and the copy keep both alive until the call returns. The item must be owned
    // by a `shared_ptr`, or `shared_from_this()` throws.
    auto keep = shared_from_this();
    auto action = action_;
    action(*this);
}

std::shared_ptr<View> BarButtonItem::plainView() {
    // Checked on every call, so a custom view set later replaces a view already made.
    if (customView) return customView;
    if (!plainView_) plainView_ = make<BarButtonItemView>(weak_from_this());
    return plainView_;
}

}  // namespace tarvo::ui
