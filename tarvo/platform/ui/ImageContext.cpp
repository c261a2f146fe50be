/*
 * Sets up a cairo bitmap that is drawn on in points, and copies it out as an Image on request.
 */
#include "tarvo/platform/ui/ImageContext.h"

#include <algorithm>
#include <cmath>

#include "tarvo/platform/ui/Screen.h"

namespace tarvo::ui {

namespace {

// Part pixels round up, so 10.25 points at scale 2 give 21. The small slack keeps floating-point
// noise such as 20.0000000001 from adding a pixel, and 32767 is cairo's limit for an image side.
int pixels(double points, double scale) {
    const double v = std::ceil(std::max(0.0, points) * scale - 1e-9);
    return static_cast<int>(std::clamp(v, 0.0, 32767.0));
}

}  // namespace

double ImageContext::mainScreenScale() {
    return 2;
}

ImageContext::ImageContext(Size size, bool opaque, double scale)
    : size_(size), scale_(scale > 0 ? scale : mainScreenScale()) {
    surface_.reset(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                              pixels(size.width, scale_), pixels(size.height, scale_)));
    CairoPtr cr(cairo_create(surface_.get()));
    cairo_scale(cr.get(), scale_, scale_);
    context_ = std::make_unique<GraphicsContext>(cr.get());
    // Declared last in the class, so it is destroyed before the context it refers to.
    scope_ = std::make_unique<GraphicsContext::Scope>(*context_);
}

ImageContext::~ImageContext() = default;

std::shared_ptr<Image> ImageContext::image() const {
    cairo_surface_flush(surface_.get());
    const int w = cairo_image_surface_get_width(surface_.get()),
              h = cairo_image_surface_get_height(surface_.get());
    SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoPtr cr(cairo_create(copy.get()));
    cairo_set_source_surface(cr.get(), surface_.get(), 0, 0);
    // Copies alpha as it stands; an opaque context's pixels arrive fully opaque.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cr.reset();
    return std::make_shared<Image>(shareSurface(copy.release()), scale_);
}

}  // namespace tarvo::ui
