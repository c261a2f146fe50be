#pragma once

#include <memory>

#include "tarvo/platform/ui/CairoHandles.h"
#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo::ui {

// An offscreen bitmap of `size` points at `scale` pixels per point (0: the main screen's), current for
// path and image drawing while it lives; the platform's begin/get-image/end image context as one object.
class ImageContext {
  public:
    explicit ImageContext(Size size, bool opaque = false, double scale = 0);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    GraphicsContext& context() { return *context_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    // A snapshot of what has been drawn so far.
    std::shared_ptr<Image> image() const;

    // The scale used when none is given.
    static double mainScreenScale();

  private:
    Size size_;
    double scale_;
    SurfacePtr surface_;
    std::unique_ptr<GraphicsContext> context_;
    std::unique_ptr<GraphicsContext::Scope> scope_;
};

}  // namespace tarvo::ui
