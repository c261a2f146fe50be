/*
 * Draws an image again with a blur, a saturation change and a tint, using cairo surfaces and
 * direct work on their pixels. The input is checked first, then the effect image is made by
 * passing pixels back and forth between two surfaces, and last the original, the effect and the
 * tint are drawn over each other on a third. Sizes and radii arrive in points and are turned into
 * pixels with the main screen's scale. The presets differ only in the values they hand to
 * applyBlurWithRadius.
 */
#include "tarvo/cardcapture/ImageEffects.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/ImageBuffer.h"
#include "tarvo/platform/ui/Screen.h"

namespace tarvo {

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

std::string describe(const ui::Image& image) {
    char text[128];
    std::snprintf(text, sizeof text, "<Image %p size %.2f x %.2f scale %.2f>",
                  static_cast<const void*>(&image), image.size().width, image.size().height, image.scale());
    return text;
}

// Rounds up so that a partly covered pixel still gets room: 33.4 points at scale 2 are 66.8 and
// give 67. The tiny subtraction keeps floating-point noise just above a whole number from adding a
// pixel. The upper bound is the largest side cairo accepts for an image surface.
int pixels(double points, double scale) {
    return static_cast<int>(std::clamp(std::ceil(points * scale - 1e-9), 1.0, 32767.0));
}

// On failure cairo returns a surface in an error state, not null, so callers must check its status
// before drawing or reading pixels.
Surface newSurface(int width, int height) {
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
}

// A view of the surface's own pixels, not a copy: it must not outlive the surface.
ui::ImageBuffer buffer(cairo_surface_t* surface) {
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface),
            static_cast<std::size_t>(cairo_image_surface_get_stride(surface))};
}

// Premultiplied pixels must not hold a colour above their alpha; the saturation matrix can push one there.
void clampToAlpha(cairo_surface_t* surface) {
    const ui::ImageBuffer b = buffer(surface);
    for (int y = 0; y < b.height; ++y) {
        auto* p = reinterpret_cast<std::uint32_t*>(b.data + static_cast<std::size_t>(y) * b.rowBytes);
        for (int x = 0; x < b.width; ++x) {
            // ARGB32 is a native-endian 32-bit word with alpha on top, so shifts work on either
            // byte order. 0x80FF4020 has alpha 0x80, and its red FF comes down to 80, giving
            // 0x80804020.
            const std::uint32_t v = p[x], a = v >> 24;
            const std::uint32_t r = std::min((v >> 16) & 0xFF, a), g = std::min((v >> 8) & 0xFF, a),
                                bl = std::min(v & 0xFF, a);
            p[x] = a << 24 | r << 16 | g << 8 | bl;
        }
    }
}

// The drawing space of one effect: the image's rectangle in points and its bitmap size at `scale`.
struct Canvas {
    ui::Rect rect;
    int width = 0;
    int height = 0;
    double scale = 1;
};

// Images the effects cannot work on are refused with a log line.
bool acceptsInput(const ui::Image& image, const ui::Image* maskImage) {
    const ui::Size size = image.size();
    if (size.width < 1 || size.height < 1) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "*** error: invalid size: (%.2f x %.2f). Both dimensions must be >= 1: ", size.width,
                      size.height);
        foundation::logLine(text + describe(image));
        return false;
    }
    if (!image.cairoSurface()) {
        foundation::logLine("*** error: image must be backed by a CGImage: " + describe(image));
        return false;
    }
    // The mask is checked even when no blur is asked for, although it is only applied to a blurred
    // image.
    if (maskImage && !maskImage->cairoSurface()) {
        foundation::logLine("*** error: maskImage must be backed by a CGImage: " + describe(*maskImage));
        return false;
    }
    return true;
}

// The saturation matrix over `from` into `to`, as 8-bit fixed point.
void saturate(cairo_surface_t* from, cairo_surface_t* to, double s) {
    // Channels in memory order blue, green, red, alpha; the weights are those of Rec. 709.
    const double floatingPointSaturationMatrix[16] = {
        0.0722 + 0.9278 * s,
        0.0722 - 0.0722 * s,
        0.0722 - 0.0722 * s,
        0,
        0.7152 - 0.7152 * s,
        0.7152 + 0.2848 * s,
        0.7152 - 0.7152 * s,
        0,
        0.2126 - 0.2126 * s,
        0.2126 - 0.2126 * s,
        0.2126 + 0.7873 * s,
        0,
        0,
        0,
        0,
        1,
    };
    // Weights are stored as multiples of 1/256: at s = 1.8 the first entry is 1.74224 and becomes
    // 446. At s = 1 the matrix rounds to the identity, and at s = 0 the three colours get the same
    // weighted sum, which is grey.
    constexpr std::int32_t divisor = 256;
    std::int16_t saturationMatrix[16];
    for (int i = 0; i < 16; ++i)
        saturationMatrix[i] =
            static_cast<std::int16_t>(std::lround(floatingPointSaturationMatrix[i] * divisor));
    ui::matrixMultiplyARGB8888(buffer(from), buffer(to), saturationMatrix, divisor);
    clampToAlpha(to);
}

// The image blurred (three box passes) and then saturated, as either is asked; none when a surface
// cannot be made.
std::optional<std::shared_ptr<ui::Image>> effectImage(const ui::Image& image, const Canvas& canvas,
                                                      double blurRadius, double saturationDeltaFactor,
                                                      bool hasBlur, bool hasSaturationChange) {
    // Our drawing space is already y-down, so the picture lands upright without a flip.
    Surface a = newSurface(canvas.width, canvas.height), b = newSurface(canvas.width, canvas.height);
    // Both surfaces are needed even for a single step, since each step reads one and writes the
    // other.
    if (cairo_surface_status(a.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_status(b.get()) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    {
        // The scale lets the drawing below use points. The block ends the context before the
        // pixels are touched directly.
        Context cr(cairo_create(a.get()), cairo_destroy);
        cairo_scale(cr.get(), canvas.scale, canvas.scale);
        ui::GraphicsContext context(cr.get());
        context.drawImage(image, canvas.rect);
    }
    // Cairo may still hold pending drawing; flushing makes the pixels complete before they are
    // read or written outside cairo.
    cairo_surface_flush(a.get());
    cairo_surface_flush(b.get());
    cairo_surface_t* current = a.get();
    cairo_surface_t* other = b.get();
    if (hasBlur) {
        // The radius is in points, while the box is measured in pixels.
        const int box = boxSizeForBlurRadius(blurRadius * canvas.scale);
        // Repeated box blurs come close to a Gaussian. Three passes between two surfaces leave the
        // result in b, so current and other are switched afterwards; a different number of passes
        // could end in a.
        ui::boxConvolveARGB8888(buffer(a.get()), buffer(b.get()), box, box);
        ui::boxConvolveARGB8888(buffer(b.get()), buffer(a.get()), box, box);
        ui::boxConvolveARGB8888(buffer(a.get()), buffer(b.get()), box, box);
        current = b.get();
        other = a.get();
    }
    if (hasSaturationChange) {
        // Reads the latest result and writes over the surface no longer needed, then the swap
        // makes current point to the result again.
        saturate(current, other, saturationDeltaFactor);
        std::swap(current, other);
    }
    // Tells cairo that the pixels changed behind its back, so it does not use stale data.
    cairo_surface_mark_dirty(current);
    return ui::Image::fromSurface(current, canvas.scale);
}

// The image, the blurred effect through the mask over it, and the tint over both; none when the output
// surface cannot be made.
std::shared_ptr<ui::Image> composite(const ui::Image& image, const Canvas& canvas,
                                     const std::shared_ptr<ui::Image>& blurred,
                                     const std::optional<ui::Color>& tintColor, const ui::Image* maskImage) {
    Surface output = newSurface(canvas.width, canvas.height);
    if (cairo_surface_status(output.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    {
        Context cr(cairo_create(output.get()), cairo_destroy);
        cairo_scale(cr.get(), canvas.scale, canvas.scale);
        ui::GraphicsContext context(cr.get());
        context.drawImage(image, canvas.rect);
        if (blurred) {
            // The save and restore keep the mask's clip to the blurred image. Without them the
            // tint below would be clipped too, whereas it covers the whole canvas.
            context.save();
            if (maskImage) context.clipToMask(canvas.rect, *maskImage);
            context.drawImage(*blurred, canvas.rect);
            context.restore();
        }
        if (tintColor) {
            context.save();
            context.setFillColor(*tintColor);
            context.fillRect(canvas.rect);
            context.restore();
        }
    }
    cairo_surface_flush(output.get());
    return ui::Image::fromSurface(output.get(), canvas.scale);
}

}  // namespace

// The width is floor(radius * 3 * sqrt(2 * pi) / 4 + 0.5), raised to the next odd number so that
// the box has a centre pixel. A radius of 20 gives 38 and so 39; a radius of 10 gives 19 at once.
int boxSizeForBlurRadius(double radiusInPixels) {
    int size = static_cast<int>(std::floor(radiusInPixels * 3.0 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
    if (size % 2 != 1) size += 1;
    return size;
}

std::shared_ptr<ui::Image> applyBlurWithRadius(const ui::Image& image, double blurRadius,
                                               std::optional<ui::Color> tintColor,
                                               double saturationDeltaFactor, const ui::Image* maskImage) {
    if (!acceptsInput(image, maskImage)) return nullptr;
    const ui::Size size = image.size();
    // The main screen's scale counts here, not the image's own: 100 x 50 points at scale 2 become
    // a 200 x 100 bitmap.
    const double scale = ui::Screen::main().scale();
    const Canvas canvas{
        {0, 0, size.width, size.height}, pixels(size.width, scale), pixels(size.height, scale), scale};
    // Differences this small count as no effect, and a negative radius counts as no blur.
    constexpr double epsilon = std::numeric_limits<float>::epsilon();
    const bool hasBlur = blurRadius > epsilon;
    const bool hasSaturationChange = std::abs(saturationDeltaFactor - 1.0) > epsilon;

    std::shared_ptr<ui::Image> effect;
    if (hasBlur || hasSaturationChange) {
        auto made =
            effectImage(image, canvas, blurRadius, saturationDeltaFactor, hasBlur, hasSaturationChange);
        // An empty optional means a working surface could not be made, so the call gives up
        // instead of returning the image without its effect.
        if (!made) return nullptr;
        effect = std::move(*made);
    }
    // A saturation change alone never reaches the output: only a blurred effect image is drawn.
    return composite(image, canvas, hasBlur ? effect : nullptr, tintColor, maskImage);
}

// At a screen scale of 2 the radius of 30 points is 60 pixels, which gives a box of 113.
std::shared_ptr<ui::Image> applyLightEffect(const ui::Image& image) {
    return applyBlurWithRadius(image, 30, ui::Color::white(1.0, 0.3), 1.8);
}

std::shared_ptr<ui::Image> applyExtraLightEffect(const ui::Image& image) {
    return applyBlurWithRadius(image, 20, ui::Color::white(0.97, 0.82), 1.8);
}

// Shares radius and saturation with applyExtraLightEffect; only the tint differs.
std::shared_ptr<ui::Image> applyDarkEffect(const ui::Image& image) {
    return applyBlurWithRadius(image, 20, ui::Color::white(0.11, 0.73), 1.8);
}

std::shared_ptr<ui::Image> applyTintEffectWithColor(const ui::Image& image, const ui::Color& tintColor) {
    // Our colours always have readable components: the colour keeps them, with alpha 0.6.
    return applyBlurWithRadius(image, 10, tintColor.withAlphaComponent(0.6), -1.0);
}

}  // namespace tarvo
