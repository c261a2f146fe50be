#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

class Image;

// A shadow cast by everything drawn while it is set: an offset, a blur radius (both in user-space
// points) and a colour.
struct Shadow {
    Size offset{0, -3};
    double blur = 0;
    Color color = Color::rgba(0, 0, 0, 1.0 / 3);
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

// Drawing state over a Cairo context in a y-down space of points: fill and stroke colours, line width,
// alpha and shadow travel with save()/restore() together with Cairo's own transform and clip.
class GraphicsContext {
  public:
    // Draws into `cr` (takes its own reference).
    explicit GraphicsContext(cairo_t* cr);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    cairo_t* cairo() const { return cr_; }

    // The context that path fill()/stroke(), Image::draw and image contexts draw into: the innermost
    // Scope on this thread, or none.
    static GraphicsContext* current();
    class Scope {
      public:
        explicit Scope(GraphicsContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    void save();
    void restore();

    void translate(double x, double y);
    void scale(double sx, double sy);
    void rotate(double angle);
    void concat(const AffineTransform& transform);
    AffineTransform transform() const;

    void clip(const Rect& rect);
    void clip(const BezierPath& path);
    // Limits what is drawn from here until the matching restore() to the alpha of `mask`, stretched over
    // `rect`; nothing shows outside the rectangle. Call it between save() and restore().
    void clipToMask(const Rect& rect, const Image& mask);
    // The clip's bounding box in user space.
    Rect clipBounds() const;

    void setFillColor(const Color& color) { state().fill = color; }
    void setStrokeColor(const Color& color) { state().stroke = color; }
    const Color& fillColor() const { return state().fill; }
    const Color& strokeColor() const { return state().stroke; }
    void setLineWidth(double width) { state().lineWidth = width; }
    double lineWidth() const { return state().lineWidth; }
    // Multiplies the alpha of everything drawn afterwards.
    void setAlpha(double alpha) { state().alpha = alpha; }
    double alpha() const { return state().alpha; }
    void setShadow(Size offset, double blur, std::optional<Color> color = Color::rgba(0, 0, 0, 1.0 / 3));
    void clearShadow() { state().shadow.reset(); }
    const std::optional<Shadow>& shadow() const { return state().shadow; }

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    // With the path's own line width, cap, join and fill rule.
    void fill(const BezierPath& path);
    void stroke(const BezierPath& path);

    // Draws the image scaled into `rect`. A template image with a tint is painted in the tint through
    // its alpha; otherwise its own colours show.
    void drawImage(const Image& image, const Rect& rect, std::optional<Color> templateTint = std::nullopt);
    void drawImage(const Image& image, Point point);

    // Lays the text out `rect.size.width` wide from the rect's top left, at most `numberOfLines` lines
    // (0: as many as fit in the rect's height when the text truncates, else all).
    void drawText(const AttributedString& text, const Rect& rect, int numberOfLines = 0);
    void drawText(const std::string& text, Point point, const Font& font, const Color& color);
    // The same lines as drawText, moved down to sit in the middle of the rect's height, as a label
    // shows them; the text is laid out only once.
    void drawTextCentred(const AttributedString& text, const Rect& rect, int numberOfLines = 0);

    // Casts `shadow` (whatever shadow is set) of the shape that `shape` draws inside `userBounds`:
    // only the alpha of what it draws counts. For shadows of whole views.
    void castShadow(const Shadow& shadow, const Rect& userBounds,
                    const std::function<void(GraphicsContext&)>& shape);

    // The device-space box that castShadow(shadow, userBounds, ...) can paint into when `transform`
    // takes user space to device space, whatever the clip.
    static Rect shadowDeviceBounds(const Shadow& shadow, const Rect& userBounds,
                                   const AffineTransform& transform);

    // Everything drawn between the two calls is composited at once with `alpha`. The offscreen group
    // covers the clip or, given `deviceBounds`, only the whole device pixels of that box within the
    // clip: then whatever is drawn outside that box in between is lost.
    void beginTransparencyLayer(const std::optional<Rect>& deviceBounds = std::nullopt);
    void endTransparencyLayer(double alpha);

  private:
    struct State {
        Color fill = Color::blackColor();
        Color stroke = Color::blackColor();
        double lineWidth = 1;
        double alpha = 1;
        std::optional<Shadow> shadow;
        // Masks whose drawing groups are open in this state, applied at its restore.
        struct Mask {
            std::shared_ptr<cairo_surface_t> surface;
            cairo_matrix_t matrix;
            Rect rect;
        };
        std::vector<Mask> masks;
    };
    State& state() { return states_.back(); }
    const State& state() const { return states_.back(); }
    void setSource(const Color& color);
    void showText(const AttributedString& text, const Rect& rect, int numberOfLines, bool centred);
    // Draws `draw` (given the target and whether it draws a shadow mask), first casting the current
    // shadow of what it draws inside the bounds that `userBounds` gives (asked only with a shadow).
    void paint(const std::function<Rect()>& userBounds, const std::function<void(cairo_t*, bool mask)>& draw);
    void castShadow(const Shadow& shadow, const Rect& userBounds,
                    const std::function<void(cairo_t*, bool mask)>& draw);

    cairo_t* cr_;
    std::vector<State> states_;
};

}  // namespace tarvo::ui
