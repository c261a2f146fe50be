/*
 * Draws shapes, images and text through Cairo and adds shadows, an overall alpha and image masks
 * as saved state. The fill, stroke, image and text calls hand a drawing closure to paint(), which
 * runs it into a blurred shadow mask when a shadow is set, then onto the context itself. save()
 * and restore() move the state stack and Cairo's own together, and transparency layers push a
 * state along with an offscreen group, so these pairs must nest properly. A separate stack for
 * each thread tracks the current context.
 */
#include "tarvo/platform/ui/GraphicsContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tarvo/platform/ui/CairoHandles.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/OffscreenGroup.h"
#include "tarvo/platform/ui/PangoText.h"
#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {

namespace {

// Holds bare pointers, so a context must outlive its Scope. Scopes must end in reverse order,
// since each destructor pops whatever is last.
thread_local std::vector<GraphicsContext*> currentContexts;

double clamp01(double v) {
    // NaN is caught first because std::clamp would hand it back unchanged: its comparisons with
    // both limits are false.
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

// One horizontal box-blur pass over each row of an A8 buffer, `radius` pixels each side.
void boxBlurRows(unsigned char* data, int width, int height, int stride, int radius, std::vector<int>& row) {
    if (radius <= 0) return;
    row.resize(static_cast<std::size_t>(width));
    const int window = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        unsigned char* line = data + static_cast<std::ptrdiff_t>(y) * stride;
        // The row is copied because the loop below overwrites pixels that later windows still have
        // to read.
        for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x)] = line[x];
        int sum = 0;
        // Sums the window centred on x = 0. Pixels past the edge count as 0 while the divisor
        // stays the full window, so the alpha fades towards the borders.
        for (int x = -radius; x <= radius; ++x)
            sum += (x >= 0 && x < width) ? row[static_cast<std::size_t>(x)] : 0;
        for (int x = 0; x < width; ++x) {
            // Adding half the window rounds to the nearest value: with radius 1 a sum of 254 gives
            // (254 + 1) / 3 = 85, where plain division would give 84.
            line[x] = static_cast<unsigned char>((sum + window / 2) / window);
            // The window slides by dropping its leftmost pixel and taking in the next on the
            // right, so the cost per pixel does not grow with the radius.
            const int out = x - radius, in = x + radius + 1;
            if (out >= 0) sum -= row[static_cast<std::size_t>(out)];
            if (in < width) sum += row[static_cast<std::size_t>(in)];
        }
    }
}

// The same sliding window as boxBlurRows, run down each column with `stride` as the step from one
// pixel to the next.
void boxBlurColumns(unsigned char* data, int width, int height, int stride, int radius,
                    std::vector<int>& column) {
    if (radius <= 0) return;
    column.resize(static_cast<std::size_t>(height));
    const int window = 2 * radius + 1;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            column[static_cast<std::size_t>(y)] = data[static_cast<std::ptrdiff_t>(y) * stride + x];
        int sum = 0;
        for (int y = -radius; y <= radius; ++y)
            sum += (y >= 0 && y < height) ? column[static_cast<std::size_t>(y)] : 0;
        for (int y = 0; y < height; ++y) {
            data[static_cast<std::ptrdiff_t>(y) * stride + x] =
                static_cast<unsigned char>((sum + window / 2) / window);
            const int out = y - radius, in = y + radius + 1;
            if (out >= 0) sum -= column[static_cast<std::size_t>(out)];
            if (in < height) sum += column[static_cast<std::size_t>(in)];
        }
    }
}

// Three box passes approximate a Gaussian of deviation `sigma`.
void gaussianBlur(cairo_surface_t* surface, double sigma) {
    // Leaves a nearly sharp mask alone; without this, the minimum radius of 1 below would soften
    // even a shadow with no blur.
    if (sigma < 0.5) return;
    // Cairo has to finish pending drawing before the bytes are changed directly, and
    // cairo_surface_mark_dirty afterwards tells it that they did change.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Three boxes of radius r have a combined variance of r * r + r; this solves that for r. A
    // sigma of 2 gives (sqrt(17) - 1) / 2 = 1.56, so radius 2.
    const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurRows(data, width, height, stride, radius, scratch);
        boxBlurColumns(data, width, height, stride, radius, scratch);
    }
    cairo_surface_mark_dirty(surface);
}

// How far a shadow reaches in device space under `ctm`: its offset and the padding its blur needs.
struct ShadowReach {
    double dx, dy, sigma, pad;
};

ShadowReach shadowReach(const Shadow& shadow, const cairo_matrix_t& ctm) {
    // Offset and blur are points, so they grow with the context's scale.
    double dx = shadow.offset.width, dy = shadow.offset.height;
    // Transforms a distance, not a point: the offset scales and turns with the context but ignores
    // its translation.
    cairo_matrix_transform_distance(&ctm, &dx, &dy);
    // The root of the determinant is one average scale for both axes: scaling by 2 and 8 gives 4,
    // so the blur stays round under uneven scaling.
    const double scale = std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
    const double sigma = shadow.blur * scale / 2;
    // A Gaussian has all but faded out three deviations away. A blur of 10 at scale 2 gives sigma
    // 10 and a pad of 31.
    return {dx, dy, sigma, std::ceil(3 * sigma) + 1};
}

}  // namespace

// Starts with one base state that neither restore() nor endTransparencyLayer() pops, so state()
// has an entry to return throughout.
GraphicsContext::GraphicsContext(cairo_t* cr) : cr_(cairo_reference(cr)), states_(1) {}

GraphicsContext::~GraphicsContext() {
    cairo_destroy(cr_);
}

GraphicsContext* GraphicsContext::current() {
    return currentContexts.empty() ? nullptr : currentContexts.back();
}

GraphicsContext::Scope::Scope(GraphicsContext& context) {
    currentContexts.push_back(&context);
}

GraphicsContext::Scope::~Scope() {
    currentContexts.pop_back();
}

void GraphicsContext::save() {
    cairo_save(cr_);
    states_.push_back(states_.back());
    // Open mask groups belong to the outer state, and its own restore() pops them; a copied list
    // would make the inner restore() pop them too early.
    states_.back().masks.clear();
}

void GraphicsContext::restore() {
    if (states_.size() <= 1) return;  // unbalanced restore: nothing saved to go back to
    // What was drawn under each mask goes out through it, innermost first.
    auto& masks = states_.back().masks;
    for (auto it = masks.rbegin(); it != masks.rend(); ++it) {
        PatternPtr content(cairo_pop_group(cr_));
        cairo_restore(cr_);  // the clip clipToMask set around the group
        cairo_save(cr_);
        // The source is set before the matrix changes. Cairo ties a pattern to the user space in
        // force at this call, so the translate and scale below move the mask but leave the content
        // in place.
        cairo_set_source(cr_, content.get());
        cairo_set_matrix(cr_, &it->matrix);
        const Rect r = it->rect.standardized();
        cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
        cairo_clip(cr_);
        cairo_translate(cr_, r.origin.x, r.origin.y);
        // Stretches the mask's pixels over the rectangle: a mask 50 pixels wide over 100 points
        // gets a scale of 2.
        cairo_scale(cr_, r.size.width / cairo_image_surface_get_width(it->surface.get()),
                    r.size.height / cairo_image_surface_get_height(it->surface.get()));
        cairo_mask_surface(cr_, it->surface.get(), 0, 0);
        cairo_restore(cr_);
    }
    // Matches the cairo_save in save(). The mask groups must be closed by now, as Cairo refuses a
    // restore that would cross an open group.
    cairo_restore(cr_);
    states_.pop_back();
}

// Masks nothing yet: it opens a group that collects the drawing that follows and records the mask,
// and restore() then paints the group through it.
void GraphicsContext::clipToMask(const Rect& rect, const Image& mask) {
    cairo_surface_t* surface = mask.cairoSurface();
    const Rect r = rect.standardized();
    if (!surface || mask.pixelWidth() <= 0 || mask.pixelHeight() <= 0 || r.isEmpty()) {
        clip(Rect{});  // an empty mask lets nothing through
        return;
    }
    // Takes its own reference to the surface, so the Image may be destroyed before restore() uses
    // it.
    State::Mask pending{
        std::shared_ptr<cairo_surface_t>(cairo_surface_reference(surface), cairo_surface_destroy), {}, r};
    // Fixes the rectangle to the transform in force now; later calls to translate() or scale() do
    // not move the mask.
    cairo_get_matrix(cr_, &pending.matrix);
    // Nothing outside the rectangle shows, so the group need not be larger.
    offscreen::pushGroup(cr_, offscreen::deviceBounds(cr_, r));
    state().masks.push_back(std::move(pending));
}

void GraphicsContext::translate(double x, double y) {
    cairo_translate(cr_, x, y);
}

void GraphicsContext::scale(double sx, double sy) {
    cairo_scale(cr_, sx, sy);
}

void GraphicsContext::rotate(double angle) {
    cairo_rotate(cr_, angle);
}

void GraphicsContext::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    // Applies `t` in the current user space, ahead of the existing matrix, just as translate() and
    // scale() do.
    cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Follows the argument order of cairo_matrix_init, where b is yx and c is xy; swapping the two
    // would reverse rotations.
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void GraphicsContext::clip(const Rect& rect) {
    const Rect r = rect.standardized();
    // Drops any unfinished path, which would otherwise become part of the clip along with the
    // rectangle.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr_);
}

void GraphicsContext::clip(const BezierPath& path) {
    path.addTo(cr_);
    cairo_set_fill_rule(cr_, path.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

Rect GraphicsContext::clipBounds() const {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

void GraphicsContext::setShadow(Size offset, double blur, std::optional<Color> color) {
    // A missing or fully transparent colour turns the shadow off, which spares paint() the work of
    // an invisible mask.
    if (!color || color->alpha <= 0) {
        state().shadow.reset();
        return;
    }
    state().shadow = Shadow{offset, std::max(0.0, blur), *color};
}

void GraphicsContext::setSource(const Color& c) {
    // Each factor is clamped before they are multiplied: a colour alpha of 2 under a context alpha
    // of 0.5 counts as 0.5, not 1.
    cairo_set_source_rgba(cr_, clamp01(c.red), clamp01(c.green), clamp01(c.blue),
                          clamp01(c.alpha) * clamp01(alpha()));
}

void GraphicsContext::paint(const std::function<Rect()>& userBounds,
                            const std::function<void(cairo_t*, bool)>& draw) {
    // The shadow goes first so that the shape lands on top of it. `draw` may therefore run twice,
    // on different targets, and has to give the same shape both times.
    if (state().shadow && alpha() > 0) castShadow(*state().shadow, userBounds(), draw);
    draw(cr_, false);
}

void GraphicsContext::castShadow(const Shadow& shadow, const Rect& userBounds,
                                 const std::function<void(cairo_t*, bool)>& draw) {
    // The shape is drawn into an alpha mask in device space, blurred, and painted in the shadow colour
    // at the offset.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr_, &ctm);
    const auto [dx, dy, sigma, pad] = shadowReach(shadow, ctm);

    const Rect shape = offscreen::deviceBounds(cr_, userBounds);
    // The clip is moved back by the offset because a shadow pixel comes from the mask pixel one
    // offset away. Padding it keeps parts of the shape outside the clip whose blur reaches in, and
    // the outer pad leaves room for the blur. With no offset and a pad of 4, a shape from 0 to 100
    // under a clip from 0 to 50 needs a mask from -4 to 58.
    const Rect clip = offscreen::deviceBounds(cr_, clipBounds()).offsetBy(-dx, -dy);
    const double x0 = std::floor(std::max(shape.minX(), clip.minX() - pad) - pad);
    const double y0 = std::floor(std::max(shape.minY(), clip.minY() - pad) - pad);
    const double x1 = std::ceil(std::min(shape.maxX(), clip.maxX() + pad) + pad);
    const double y1 = std::ceil(std::min(shape.maxY(), clip.maxY() + pad) + pad);
    // Written as a negation so that NaN bounds are rejected too. Above 64 million pixels the
    // shadow is left out, which also keeps the casts to int below in range.
    if (!(x1 > x0 && y1 > y0) || (x1 - x0) * (y1 - y0) > 64e6) return;

    SurfacePtr mask(
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)));
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
    {
        CairoPtr m(cairo_create(mask.get()));
        // Puts device point (x0, y0) at the mask's origin, then applies the context's matrix, so
        // `draw` can use its usual user coordinates.
        cairo_translate(m.get(), -x0, -y0);
        cairo_transform(m.get(), &ctm);
        // Opaque, because only coverage matters here; the shadow's colour and the context's alpha
        // come in when the mask is painted.
        cairo_set_source_rgba(m.get(), 0, 0, 0, 1);
        cairo_set_line_width(m.get(), cairo_get_line_width(cr_));
        draw(m.get(), true);
    }
    gaussianBlur(mask.get(), sigma);

    cairo_save(cr_);
    // The mask is already in device pixels, so it is painted untransformed, at its own origin plus
    // the shadow's offset.
    cairo_identity_matrix(cr_);
    const Color& c = shadow.color;
    cairo_set_source_rgba(cr_, clamp01(c.red), clamp01(c.green), clamp01(c.blue),
                          clamp01(c.alpha) * clamp01(alpha()));
    cairo_mask_surface(cr_, mask.get(), x0 + dx, y0 + dy);
    cairo_restore(cr_);
}

Rect GraphicsContext::shadowDeviceBounds(const Shadow& shadow, const Rect& userBounds,
                                         const AffineTransform& t) {
    cairo_matrix_t ctm;
    cairo_matrix_init(&ctm, t.a, t.b, t.c, t.d, t.tx, t.ty);
    const ShadowReach reach = shadowReach(shadow, ctm);
    // The mask reaches `pad` past the shape in whole pixels, and painting it at a fractional offset
    // blends into one pixel more.
    const double grow = reach.pad + 2;
    // A blur of 10 and an offset of (0, 3) without scaling give sigma 5, pad 16 and grow 18, so a
    // box from y = 0 to 100 becomes -15 to 121.
    return t.apply(userBounds).insetBy(-grow, -grow).offsetBy(reach.dx, reach.dy);
}

void GraphicsContext::castShadow(const Shadow& shadow, const Rect& userBounds,
                                 const std::function<void(GraphicsContext&)>& shape) {
    if (shadow.color.alpha <= 0 || alpha() <= 0) return;
    castShadow(shadow, userBounds, [&](cairo_t* cr, bool) {
        // `shape` draws through a temporary context with fresh state, so this context's alpha and
        // shadow do not affect the mask; the alpha is applied once, when the mask is painted.
        GraphicsContext mask(cr);
        shape(mask);
    });
}

void GraphicsContext::fillRect(const Rect& rect) {
    BezierPath path = BezierPath::rect(rect);
    fill(path);
}

void GraphicsContext::strokeRect(const Rect& rect) {
    BezierPath path = BezierPath::rect(rect);
    // stroke() reads the width from the path, so the context's line width has to be copied onto
    // it.
    path.lineWidth = lineWidth();
    stroke(path);
}

void GraphicsContext::fillEllipse(const Rect& rect) {
    fill(BezierPath::oval(rect));
}

void GraphicsContext::strokeEllipse(const Rect& rect) {
    BezierPath path = BezierPath::oval(rect);
    path.lineWidth = lineWidth();
    stroke(path);
}

void GraphicsContext::fill(const BezierPath& path) {
    if (path.isEmpty()) return;
    const Color color = fillColor();
    paint([&] { return path.bounds(); },
          [&](cairo_t* cr, bool mask) {
              path.addTo(cr);
              cairo_set_fill_rule(
                  cr, path.usesEvenOddFillRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
              // The mask pass keeps the opaque source that castShadow set. setSource() writes to
              // cr_, so calling it then would change the wrong Cairo context.
              if (!mask) setSource(color);
              cairo_fill(cr);
          });
}

void GraphicsContext::stroke(const BezierPath& path) {
    if (path.isEmpty() || path.lineWidth <= 0) return;
    const Color color = strokeColor();
    const double w = path.lineWidth;
    // A straight edge reaches w / 2 beyond the path and a diagonal square cap about 0.71 * w, so
    // growing the bounds by w covers both.
    paint([&] { return path.bounds().insetBy(-w, -w); },
          [&](cairo_t* cr, bool mask) {
              path.addTo(cr);
              cairo_set_line_width(cr, w);
              cairo_set_line_cap(cr, path.lineCapStyle == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                                     : path.lineCapStyle == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                                            : CAIRO_LINE_CAP_BUTT);
              cairo_set_line_join(cr, path.lineJoinStyle == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                                      : path.lineJoinStyle == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                              : CAIRO_LINE_JOIN_MITER);
              if (!mask) setSource(color);
              cairo_stroke(cr);
          });
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, std::optional<Color> templateTint) {
    cairo_surface_t* surface = image.cairoSurface();
    // A zero width or height would turn into a zero scale below, which puts a Cairo context into a
    // lasting error state.
    if (!surface || image.pixelWidth() <= 0 || image.pixelHeight() <= 0 || rect.isEmpty()) return;
    const bool tint = templateTint && image.renderingMode() == ImageRenderingMode::alwaysTemplate;
    const Rect r = rect.standardized();
    paint([&] { return r; },
          [&](cairo_t* cr, bool mask) {
              cairo_save(cr);
              cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
              cairo_clip(cr);
              cairo_translate(cr, r.origin.x, r.origin.y);
              cairo_scale(cr, r.size.width / image.pixelWidth(), r.size.height / image.pixelHeight());
              PatternPtr pattern(cairo_pattern_create_for_surface(surface));
              // Repeats the edge pixels outwards so that scaled borders do not blend with
              // transparency. The repetition has no end, so the clip above is what confines the
              // image to its rectangle.
              cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
              cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
              if (mask) {
                  cairo_mask(cr, pattern.get());
              } else if (tint) {
                  setSource(*templateTint);
                  cairo_mask(cr, pattern.get());
              } else {
                  cairo_set_source(cr, pattern.get());
                  cairo_paint_with_alpha(cr, clamp01(alpha()));
              }
              cairo_restore(cr);
          });
}

void GraphicsContext::drawImage(const Image& image, Point point) {
    drawImage(image, Rect(point, image.size()));
}

void GraphicsContext::drawText(const AttributedString& text, const Rect& rect, int numberOfLines) {
    showText(text, rect, numberOfLines, false);
}

void GraphicsContext::drawTextCentred(const AttributedString& text, const Rect& rect, int numberOfLines) {
    showText(text, rect, numberOfLines, true);
}

void GraphicsContext::showText(const AttributedString& text, const Rect& rect, int numberOfLines,
                               bool centred) {
    if (text.empty()) return;
    const auto bounds = [&] {
        Rect b = rect;
        // A shadow mask needs a finite box, so the measured text size stands in when the rectangle
        // has no finite width or height.
        if (!std::isfinite(b.size.width) || !std::isfinite(b.size.height)) {
            b.size = TextMeasurer::current().size(text, rect.size.width, numberOfLines);
        }
        return b;
    };
    const double a = clamp01(alpha());
    paint(bounds, [&](cairo_t* cr, bool mask) {
        // The text carries its own colours, so the alpha is passed along instead of going through
        // setSource(). The mask pass uses 1 because castShadow applies the alpha itself.
        pangotext::showText(cr, text, rect, numberOfLines, centred, mask ? 1 : a);
    });
}

void GraphicsContext::drawText(const std::string& text, Point point, const Font& font, const Color& color) {
    drawText(AttributedString(text, TextAttributes{font, color, std::nullopt}),
             Rect(point, Size{TextMeasurer::unlimited, TextMeasurer::unlimited}));
}

void GraphicsContext::beginTransparencyLayer(const std::optional<Rect>& deviceBounds) {
    offscreen::pushGroup(cr_, deviceBounds);
    states_.push_back(states_.back());
    // Items inside the layer draw at full strength; the outer alpha is applied once to the
    // finished group, so overlapping items do not show through each other.
    state().alpha = 1;
    state().shadow.reset();
}

void GraphicsContext::endTransparencyLayer(double alpha) {
    if (states_.size() <= 1) return;
    // Popped first so that this->alpha() reads the state outside the layer: 0.5 passed in under an
    // outer 0.5 composites at 0.25.
    states_.pop_back();
    offscreen::popGroupWithAlpha(cr_, clamp01(alpha) * clamp01(this->alpha()));
}

}  // namespace tarvo::ui
