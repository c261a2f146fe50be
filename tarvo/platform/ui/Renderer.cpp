#include "tarvo/platform/ui/Renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/CairoHandles.h"
#include "tarvo/platform/ui/ImageContext.h"

namespace tarvo::ui {

namespace {

BezierPath outline(const Rect& bounds, double radius) {
    return radius > 0 ? BezierPath::roundedRect(bounds, radius) : BezierPath::rect(bounds);
}

void clipToLayer(GraphicsContext& context, const Rect& bounds, double radius) {
    if (radius > 0) {
        context.clip(BezierPath::roundedRect(bounds, radius));
    } else {
        context.clip(bounds);
    }
}

// Subviews in drawing order: by z-position, insertion order among equals.
std::vector<View*> drawingOrder(const View& view) {
    std::vector<View*> order;
    order.reserve(view.subviews().size());
    bool layered = false;
    for (const auto& sub : view.subviews()) {
        order.push_back(sub.get());
        layered = layered || sub->layer().zPosition() != 0;
    }
    if (layered) {
        std::stable_sort(order.begin(), order.end(),
                         [](View* a, View* b) { return a->layer().zPosition() < b->layer().zPosition(); });
    }
    return order;
}

void drawLayer(View& view, GraphicsContext& context, bool withShadow);

bool castsShadow(const Layer& layer) {
    return layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0;
}

Shadow layerShadow(const Layer& layer) {
    const Color color = layer.shadowColor().withAlphaComponent(layer.shadowColor().alpha *
                                                               std::clamp(layer.shadowOpacity(), 0.0, 1.0));
    return {layer.shadowOffset(), std::max(0.0, layer.shadowRadius()), color};
}

// What casts the shadow: the shadow path, else a filled card or panel's outline (the usual case), else
// the drawn content.
enum class ShadowShape { path, outline, content };

ShadowShape shadowShape(const View& view) {
    if (view.layer().shadowPath()) return ShadowShape::path;
    if (view.backgroundColor() && view.backgroundColor()->alpha > 0) return ShadowShape::outline;
    return ShadowShape::content;
}

// Where the shape that casts the shadow lies, in the view's bounds space.
Rect shadowShapeBounds(const View& view) {
    const Layer& layer = view.layer();
    switch (shadowShape(view)) {
        case ShadowShape::path:
            return layer.shadowPath()->bounds();
        case ShadowShape::outline:
            return layer.bounds();
        case ShadowShape::content:
            break;
    }
    Rect area = layer.bounds();
    if (!layer.masksToBounds()) {
        for (const auto& sub : view.subviews()) area = area.unionWith(sub->frame());
    }
    return area;
}

void drawLayerShadow(View& view, GraphicsContext& context) {
    const Layer& layer = view.layer();
    const Shadow shadow = layerShadow(layer);
    const Rect area = shadowShapeBounds(view);
    switch (shadowShape(view)) {
        case ShadowShape::path: {
            const BezierPath& shape = *layer.shadowPath();
            context.castShadow(shadow, area, [&](GraphicsContext& mask) { mask.fill(shape); });
            return;
        }
        case ShadowShape::outline: {
            const BezierPath shape = outline(layer.bounds(), layer.cornerRadius());
            context.castShadow(shadow, area, [&](GraphicsContext& mask) { mask.fill(shape); });
            return;
        }
        case ShadowShape::content:
            context.castShadow(shadow, area, [&](GraphicsContext& mask) { drawLayer(view, mask, false); });
            return;
    }
}

// Takes a subview's bounds space to its superview's, as drawView places it.
AffineTransform placement(const Layer& layer) {
    const Rect bounds = layer.bounds();
    const Point position = layer.position();
    const Point anchor = layer.anchorPoint();
    return AffineTransform::makeTranslation(position.x, position.y)
        .concatenating(layer.transform())
        .translatedBy(-anchor.x * bounds.size.width - bounds.origin.x,
                      -anchor.y * bounds.size.height - bounds.origin.y);
}

bool isFinite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

bool holds(const Rect& outer, const Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

// The device-space box of everything drawLayer can put down for `view` and the subviews it draws,
// `toDevice` taking its bounds space to device space; none when the geometry is not finite. It stops
// growing once it holds `limit` (the clip), past which nothing shows anyway.
std::optional<Rect> drawingBox(const View& view, const AffineTransform& toDevice, bool withShadow,
                               const Rect& limit) {
    const Layer& layer = view.layer();
    // Background, own drawing and border stay inside the bounds; only a border wider than half the
    // bounds strokes past them.
    const double border = std::max(0.0, layer.borderWidth());
    Rect box = toDevice.apply(layer.bounds().insetBy(-border, -border));
    if (withShadow && castsShadow(layer)) {
        box = box.unionWith(
            GraphicsContext::shadowDeviceBounds(layerShadow(layer), shadowShapeBounds(view), toDevice));
    }
    if (!isFinite(box)) return std::nullopt;
    // Subviews of a masking view are clipped to its bounds; the others may lie anywhere.
    if (layer.masksToBounds()) return box;
    for (const auto& sub : view.subviews()) {
        if (holds(box, limit)) break;
        const Layer& subLayer = sub->layer();
        if (subLayer.isHidden() || subLayer.opacity() <= 0) continue;
        const auto subBox = drawingBox(*sub, toDevice.concatenating(placement(subLayer)), true, limit);
        if (!subBox) return std::nullopt;
        box = box.unionWith(*subBox);
    }
    return box;
}

void drawLayer(View& view, GraphicsContext& context, bool withShadow) {
    Layer& layer = view.layer();
    const Rect bounds = layer.bounds();
    const double radius = std::max(0.0, layer.cornerRadius());
    const double alpha = std::isnan(layer.opacity()) ? 0 : std::clamp(layer.opacity(), 0.0, 1.0);
    const bool group = alpha < 1;
    if (group) {
        // The offscreen group covers only what this view and its subtree can touch, not the whole clip.
        const AffineTransform toDevice = context.transform();
        context.beginTransparencyLayer(
            drawingBox(view, toDevice, withShadow, toDevice.apply(context.clipBounds())));
    }

    if (withShadow && castsShadow(layer)) drawLayerShadow(view, context);

    if (const auto background = view.backgroundColor(); background && background->alpha > 0) {
        context.setFillColor(*background);
        context.fill(outline(bounds, radius));
    }

    // The view's own drawing lives in its bounds, and in the rounded outline when it masks.
    context.save();
    clipToLayer(context, bounds, layer.masksToBounds() ? radius : 0);
    {
        const GraphicsContext::Scope current(context);
        view.draw(context, bounds);
    }
    context.restore();

    if (!view.subviews().empty()) {
        context.save();
        if (layer.masksToBounds()) clipToLayer(context, bounds, radius);
        for (View* sub : drawingOrder(view)) Renderer::drawView(*sub, context);
        context.restore();
    }

    if (layer.borderWidth() > 0 && layer.borderColor().alpha > 0) {
        // Inside the bounds, over the content and the subviews.
        const double w = layer.borderWidth();
        BezierPath border = outline(bounds.insetBy(w / 2, w / 2), std::max(0.0, radius - w / 2));
        border.lineWidth = w;
        context.setStrokeColor(layer.borderColor());
        context.stroke(border);
    }

    if (group) context.endTransparencyLayer(alpha);
}

}  // namespace

void Renderer::drawView(View& view, GraphicsContext& context) {
    const Layer& layer = view.layer();
    if (layer.isHidden() || layer.opacity() <= 0) return;
    const Rect bounds = layer.bounds();
    const Point position = layer.position();
    const Point anchor = layer.anchorPoint();
    context.save();
    context.translate(position.x, position.y);
    if (!layer.transform().isIdentity()) context.concat(layer.transform());
    context.translate(-anchor.x * bounds.size.width - bounds.origin.x,
                      -anchor.y * bounds.size.height - bounds.origin.y);
    drawContents(view, context);
    context.restore();
}

void Renderer::drawContents(View& view, GraphicsContext& context) {
    drawLayer(view, context, true);
}

std::shared_ptr<Image> Renderer::render(View& view, double scale, std::optional<Color> background) {
    const Rect bounds = view.bounds();
    if (scale <= 0) scale = ImageContext::mainScreenScale();
    const auto pixels = [scale](double points) {
        return static_cast<int>(std::clamp(std::ceil(std::max(0.0, points) * scale - 1e-9), 0.0, 32767.0));
    };
    // Drawn straight into the image's own pixels: no copy at the end.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(bounds.size.width),
                                                  pixels(bounds.size.height)));
    {
        CairoPtr cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
        GraphicsContext context(cr.get());
        const GraphicsContext::Scope current(context);
        if (background) {
            context.setFillColor(*background);
            context.fillRect({Point::zero(), bounds.size});
        }
        if (!view.isHidden() && view.alpha() > 0) {
            context.translate(-bounds.origin.x, -bounds.origin.y);
            drawContents(view, context);
        }
    }
    cairo_surface_flush(surface.get());
    return std::make_shared<Image>(shareSurface(surface.release()), scale);
}

bool Renderer::renderPNG(View& view, const std::string& path, double scale, std::optional<Color> background) {
    return render(view, scale, background)->writePNG(path);
}

}  // namespace tarvo::ui
