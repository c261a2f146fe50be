/*
 * Sets up a pager for the library's tab cell: construction leads through `initialize()`, which
 * installs the item spec that sizes tabs, and `configure` later fills a cell from a child's
 * `IndicatorInfo`.
 */
#include "tarvo/pager/ExampleBaseButtonBarTabPagerViewController.h"

namespace tarvo {

ExampleBaseButtonBarTabPagerViewController::ExampleBaseButtonBarTabPagerViewController(
    std::optional<std::string> nibName, const foundation::Bundle* bundle)
    : BaseButtonBarTabPagerViewController(std::move(nibName), bundle) {}

void ExampleBaseButtonBarTabPagerViewController::didConstruct() {
    BaseButtonBarTabPagerViewController::didConstruct();
    initialize();
}

void ExampleBaseButtonBarTabPagerViewController::initialize() {
    ButtonBarViewCell::registerLayout();
    // Weak, so the sizing closure does not keep alive the controller it is handed to. It needs a
    // shared owner to exist already, hence the call from `didConstruct()` and not from a
    // constructor.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    setButtonBarItemSpec(ButtonBarItemSpec<ButtonBarViewCell>::nibFile(
        ButtonBarViewCell::layoutName, &foundation::Bundle::library(), [weak](const IndicatorInfo& info) {
            auto self = std::static_pointer_cast<ExampleBaseButtonBarTabPagerViewController>(weak.lock());
            // With the controller gone the width is worked out without a style.
            return ButtonBarPagerCommon::titleWidth(info, self ? &self->settings().style : nullptr);
        }));
}

void ExampleBaseButtonBarTabPagerViewController::configure(ButtonBarViewCell& cell,
                                                           const IndicatorInfo& indicatorInfo) {
    auto label = cell.label();
    if (!label) ButtonBarPagerCommon::unwrappedNil();
    label->setText(indicatorInfo.title);
    // Leaves before the image view is asked for, so a title-only tab works with a cell that has
    // none.
    if (!indicatorInfo.image && !indicatorInfo.highlightedImage) return;
    auto imageView = cell.imageView();
    if (!imageView) ButtonBarPagerCommon::unwrappedNil();
    if (indicatorInfo.image) imageView->setImage(indicatorInfo.image);
    if (indicatorInfo.highlightedImage) imageView->setHighlightedImage(indicatorInfo.highlightedImage);
}

}  // namespace tarvo
