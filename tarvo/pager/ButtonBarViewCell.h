#pragma once

#include <memory>

#include "tarvo/platform/ui/CollectionViewCell.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"

namespace tarvo {

// The default tab of the button bar: a label and an image view, both outlets filled by the cell layout
// ("ButtonCell") and written by the pager. It has no behaviour of its own.
class ButtonBarViewCell : public ui::CollectionViewCell {
  public:
    ButtonBarViewCell() = default;
    explicit ButtonBarViewCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {}

    virtual std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
    virtual void setImageView(std::shared_ptr<ui::ImageView> imageView) { imageView_ = std::move(imageView); }
    virtual std::shared_ptr<ui::Label> label() const { return label_; }
    virtual void setLabel(std::shared_ptr<ui::Label> label) { label_ = std::move(label); }

    // The name of the library's tab cell layout.
    static constexpr const char* layoutName = "ButtonCell";
    // Registers "ButtonCell" (a centred label over a centred image) unless it is registered already.
    static void registerLayout();

  private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> label_;
};

}  // namespace tarvo
