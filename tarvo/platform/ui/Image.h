#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

// `automatic` and `alwaysOriginal` draw the image's own colours; `alwaysTemplate` lets a view paint it
// in its tint colour through the image's alpha.
enum class ImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

// A decoded bitmap with a scale (pixels per point). Pixels never change once made, so images are shared
// freely; variants (rendering mode, tint) are new images over the same or new pixels.
class Image {
  public:
    // "<name>.png", "<name>@2x.png" or "<name>@3x.png" in the library's resource folder (or `bundle`),
    // preferring `scale` when given and else the sharpest; none when absent or unreadable.
    static std::shared_ptr<Image> named(const std::string& name, double scale = 0);
    static std::shared_ptr<Image> named(const std::string& name, const foundation::Bundle& bundle,
                                        double scale = 0);
    // A PNG file or PNG bytes; none when they do not decode.
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 1);
    static std::shared_ptr<Image> fromPNGData(const foundation::Data& data, double scale = 1);
    // Takes over an ARGB32 image surface (adds its own reference).
    static std::shared_ptr<Image> fromSurface(cairo_surface_t* surface, double scale);

    // Size in points: pixels / scale.
    Size size() const;
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    ImageRenderingMode renderingMode() const { return renderingMode_; }
    std::shared_ptr<Image> withRenderingMode(ImageRenderingMode mode) const;
    // Every pixel in `color`, keeping the image's alpha (a template drawn in a tint, baked).
    std::shared_ptr<Image> tinted(const Color& color) const;

    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string identifier) {
        accessibilityIdentifier_ = std::move(identifier);
    }

    // The colour of a pixel (not premultiplied); clear outside the image.
    Color pixel(int x, int y) const;
    foundation::Data pngData() const;
    bool writePNG(const std::string& path) const;

    // Into the current graphics context (nothing without one).
    void draw(const Rect& rect) const;
    void draw(Point point) const;

    cairo_surface_t* cairoSurface() const { return surface_.get(); }

    Image(std::shared_ptr<cairo_surface_t> surface, double scale,
          ImageRenderingMode mode = ImageRenderingMode::automatic);

  private:
    std::shared_ptr<cairo_surface_t> surface_;
    double scale_ = 1;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::automatic;
    std::string accessibilityIdentifier_;
};

}  // namespace tarvo::ui
