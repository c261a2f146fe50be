#pragma once

#include <memory>
#include <optional>

#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

enum class ActivityIndicatorStyle { medium, large, white, whiteLarge, gray };

// A spinner. It only records whether it spins (no frames are scheduled); with `hidesWhenStopped` (the
// default) it is hidden while stopped, also right after creation.
class ActivityIndicator : public View {
  public:
    explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium);
    static std::shared_ptr<ActivityIndicator> create(
        ActivityIndicatorStyle style = ActivityIndicatorStyle::medium) {
        return make<ActivityIndicator>(style);
    }

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle style);
    // Grey for the medium, large and gray styles, white for the white ones, unless set.
    Color color() const;
    void setColor(std::optional<Color> color);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size /*size*/) const override { return intrinsicContentSize(); }
    void draw(GraphicsContext& context, const Rect& rect) override;

  private:
    ActivityIndicatorStyle style_;
    std::optional<Color> color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace tarvo::ui
