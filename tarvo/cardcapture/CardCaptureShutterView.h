#pragma once

#include <memory>

#include "tarvo/cardcapture/ShutterLayer.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo {

// Four blades that close over the view and swing out of it to open, each about one of the view's
// corners.
class CardCaptureShutterView : public ui::View {
  public:
    explicit CardCaptureShutterView(const ui::Rect& frame = {});
    static std::shared_ptr<CardCaptureShutterView> create(const ui::Rect& frame = {}) {
        return ui::make<CardCaptureShutterView>(frame);
    }
    void didConstruct() override;

    std::shared_ptr<ShutterLayer> left;
    std::shared_ptr<ShutterLayer> bottom;
    std::shared_ptr<ShutterLayer> right;
    std::shared_ptr<ShutterLayer> top;

    bool open() const { return open_; }
    // Unanimated.
    void setOpen(bool open);
    // Acts only when the state changes: one transaction of `duration`, its actions disabled when not
    // animated, that turns every blade to its open or closed angle.
    void setOpen(bool open, bool animated, double duration);

    // Sizes and places the blades from the bounds; each opens a quarter turn back.
    void updateTransforms();
    // Turns every blade to its open or closed angle.
    void adjustShutters();

    void setFrame(const ui::Rect& frame) override;

  private:
    bool open_ = false;
};

}  // namespace tarvo
