#pragma once

#include <memory>

#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

// Shows an image placed by the content mode; a template image is painted in the tint colour.
// Ignores touches by default.
class ImageView : public View {
  public:
    explicit ImageView(const Rect& frame = {});
    // Sized to the image, as the mobile framework's init(image:).
    explicit ImageView(std::shared_ptr<Image> image);
    static std::shared_ptr<ImageView> create(const Rect& frame = {}) { return make<ImageView>(frame); }
    static std::shared_ptr<ImageView> create(std::shared_ptr<Image> image) {
        return make<ImageView>(std::move(image));
    }

    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The image shown now: the highlighted one while highlighted (when there is one).
    std::shared_ptr<Image> displayedImage() const;

    // Where the image lands inside the bounds under the current content mode.
    Rect imageRect() const;

    // The image's size; (-1, -1) without one.
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

  private:
    void imageChanged();

    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> highlightedImage_;
    bool highlighted_ = false;
};

}  // namespace tarvo::ui
