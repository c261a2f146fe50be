/*
 * Registers a factory under the tab cell's layout name that builds the cell in code, with its
 * image view and label already connected.
 */
#include "tarvo/pager/ButtonBarViewCell.h"

#include "tarvo/platform/ui/Nib.h"

namespace tarvo {

void ButtonBarViewCell::registerLayout() {
    if (ui::Nib::named(layoutName)) return;
    ui::Nib::registerLayout(layoutName, [] {
        constexpr auto flexible = ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight;
        const ui::Rect frame{0, 0, 80, 44};
        auto cell = ui::make<ButtonBarViewCell>(frame);
        auto content = cell->contentView();
        auto imageView = ui::ImageView::create(frame);
        imageView->setContentMode(ui::ContentMode::center);
        // Both views start at the full 80 by 44 frame and flex in both directions, so they can
        // follow the cell when it is given another size.
        imageView->setAutoresizingMask(flexible);
        content->addSubview(imageView);
        auto label = ui::Label::create(frame);
        label->setTextAlignment(ui::TextAlignment::center);
        label->setAutoresizingMask(flexible);
        content->addSubview(label);
        cell->setImageView(imageView);
        cell->setLabel(label);
        return cell;
    });
}

}  // namespace tarvo
