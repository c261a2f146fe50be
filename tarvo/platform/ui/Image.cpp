/*
 * Loads, tints, reads and writes images held as shared Cairo surfaces with a scale from pixels to
 * points. The loaders pass their surfaces through normalised(), which gives drawing and pixel() a
 * single format to rely on. Lookups by name go through a cache keyed by path, while fromFile()
 * decodes on each call. Drawing is handed to the current GraphicsContext.
 */
#include "tarvo/platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "tarvo/platform/ui/CairoHandles.h"
#include "tarvo/platform/ui/GraphicsContext.h"

namespace tarvo::ui {

namespace {

// Everything drawn later expects premultiplied ARGB32, whatever the PNG held.
std::shared_ptr<cairo_surface_t> normalised(SurfacePtr surface) {
    // Cairo reports a failed load through the surface's status, not a null pointer; turning it
    // into null here lets the loaders test one thing.
    if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    if (cairo_surface_get_type(surface.get()) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32) {
        // An ARGB32 surface is passed on without copying, so an image from fromSurface() shares
        // its pixels with the caller's surface and shows later changes to it.
        return shareSurface(surface.release());
    }
    const int w = cairo_image_surface_get_width(surface.get()),
              h = cairo_image_surface_get_height(surface.get());
    SurfacePtr converted(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoPtr cr(cairo_create(converted.get()));
    cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
    cairo_paint(cr.get());
    cr.reset();
    if (cairo_surface_status(converted.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return shareSurface(converted.release());
}

struct PngReader {
    // Borrowed: the data must outlive the decoding, which fromPNGData() finishes before it
    // returns.
    const foundation::Data* data;
    std::size_t offset = 0;
};

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // `offset` stays within the size, so the subtraction cannot wrap. Data that ends too early
    // gives a read error, and fromPNGData() then returns null.
    if (reader->data->size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data->data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writePng(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* out = static_cast<foundation::Data*>(closure);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}

// Decoded files by path, kept while unchanged on disk: screens ask for the same few images often.
struct Cached {
    std::filesystem::file_time_type modified;
    std::shared_ptr<cairo_surface_t> surface;
};

std::shared_ptr<cairo_surface_t> loadCached(const std::string& path) {
    // Any thread: image reads may run on workers, so the cache is guarded by its mutex.
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(path, ec);
    if (ec) return nullptr;
    // Held through the decoding as well, so threads asking for the same new file decode it once,
    // while requests for other files wait.
    std::lock_guard lock(mutex);
    // A different time in either direction counts as a change. The entry is then replaced, and
    // images already using the old surface keep it alive.
    if (auto it = cache.find(path); it != cache.end() && it->second.modified == modified)
        return it->second.surface;
    auto surface = normalised(SurfacePtr(cairo_image_surface_create_from_png(path.c_str())));
    // Failures are not stored, so the next request tries the file again.
    if (surface) cache[path] = {modified, surface};
    return surface;
}

}  // namespace

// A scale of zero or less becomes 1, because size() divides by it. The surface may be null, and
// the pixel sizes then read as 0.
Image::Image(std::shared_ptr<cairo_surface_t> surface, double scale, ImageRenderingMode mode)
    : surface_(std::move(surface)), scale_(scale > 0 ? scale : 1), renderingMode_(mode) {}

std::shared_ptr<Image> Image::named(const std::string& name, double scale) {
    return named(name, foundation::Bundle::library(), scale);
}

std::shared_ptr<Image> Image::named(const std::string& name, const foundation::Bundle& bundle, double scale) {
    std::string base = name;
    // The extension is removed because it is passed to the bundle separately and the scale suffix
    // has to go before it.
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    if (base.empty()) return nullptr;
    // The asked-for scale first, then sharper ones, then coarser ones.
    std::vector<int> order;
    // A scale of 2 tries 2, 3, 1; a scale of zero or less tries 3, 2, 1.
    const int wanted = scale > 0 ? std::clamp(static_cast<int>(std::lround(scale)), 1, 3) : 3;
    for (int s = wanted; s <= 3; ++s) order.push_back(s);
    for (int s = wanted - 1; s >= 1; --s) order.push_back(s);
    for (int s : order) {
        const std::string file = s == 1 ? base : base + "@" + std::to_string(s) + "x";
        const auto path = bundle.path(file, "png");
        if (!path) continue;
        // The image takes the scale of the file found, not the one asked for: 60 pixels at 3x and
        // 40 pixels at 2x both measure 20 points. A file that does not decode lets the search go
        // on.
        if (auto surface = loadCached(*path)) return std::make_shared<Image>(std::move(surface), s);
    }
    return nullptr;
}

std::shared_ptr<Image> Image::fromFile(const std::string& path, double scale) {
    auto surface = normalised(SurfacePtr(cairo_image_surface_create_from_png(path.c_str())));
    return surface ? std::make_shared<Image>(std::move(surface), scale) : nullptr;
}

std::shared_ptr<Image> Image::fromPNGData(const foundation::Data& data, double scale) {
    PngReader reader{&data};
    auto surface = normalised(SurfacePtr(cairo_image_surface_create_from_png_stream(readPng, &reader)));
    return surface ? std::make_shared<Image>(std::move(surface), scale) : nullptr;
}

std::shared_ptr<Image> Image::fromSurface(cairo_surface_t* surface, double scale) {
    if (!surface) return nullptr;
    // The added reference is the one SurfacePtr takes over, so the caller's own stays valid.
    auto shared = normalised(SurfacePtr(cairo_surface_reference(surface)));
    return shared ? std::make_shared<Image>(std::move(shared), scale) : nullptr;
}

int Image::pixelWidth() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Image::pixelHeight() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

Size Image::size() const {
    return {pixelWidth() / scale_, pixelHeight() / scale_};
}

std::shared_ptr<Image> Image::withRenderingMode(ImageRenderingMode mode) const {
    auto copy = std::make_shared<Image>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

std::shared_ptr<Image> Image::tinted(const Color& color) const {
    SurfacePtr out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight()));
    {
        CairoPtr cr(cairo_create(out.get()));
        cairo_set_source_rgba(cr.get(), std::clamp(color.red, 0.0, 1.0), std::clamp(color.green, 0.0, 1.0),
                              std::clamp(color.blue, 0.0, 1.0), std::clamp(color.alpha, 0.0, 1.0));
        // Only the surface's alpha is used; its own colours are replaced by the tint.
        if (surface_) cairo_mask_surface(cr.get(), surface_.get(), 0, 0);
    }
    auto image = std::make_shared<Image>(shareSurface(out.release()), scale_);
    image->accessibilityIdentifier_ = accessibilityIdentifier_;
    return image;
}

Color Image::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clearColor();
    cairo_surface_flush(surface_.get());
    const unsigned char* row =
        cairo_image_surface_get_data(surface_.get()) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
    std::uint32_t p;
    // ARGB32 pixels are 32-bit words in the machine's byte order, so the word is read whole and
    // split by shifts, with alpha in the top byte.
    std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    const double a = (p >> 24) & 0xFF;
    if (a == 0) return Color::clearColor();
    // Undoes the premultiplication: a stored red of 64 with alpha 128 gives 0.5. The check for
    // zero alpha above prevents a division by zero.
    return {((p >> 16) & 0xFF) / a, ((p >> 8) & 0xFF) / a, (p & 0xFF) / a, a / 255.0};
}

foundation::Data Image::pngData() const {
    foundation::Data out;
    if (surface_) cairo_surface_write_to_png_stream(surface_.get(), writePng, &out);
    return out;
}

bool Image::writePNG(const std::string& path) const {
    return surface_ && cairo_surface_write_to_png(surface_.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void Image::draw(const Rect& rect) const {
    // Without a GraphicsContext::Scope active on this thread there is no current context, and
    // nothing is drawn.
    if (GraphicsContext* context = GraphicsContext::current()) context->drawImage(*this, rect);
}

void Image::draw(Point point) const {
    draw(Rect(point, size()));
}

}  // namespace tarvo::ui
