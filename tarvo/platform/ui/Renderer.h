#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Geometry.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

// Draws view trees with Cairo: per view, its shadow, background (with the corner radius), its own
// `draw`, its subviews by z-position then order (clipped when it masks to bounds) and its border on
// top; position, transform about the anchor point, bounds origin, alpha and hidden as the layer says.
// Model values are drawn: animations show their end state.
class Renderer {
  public:
    // An image of `view`'s bounds at `scale` (0: the main screen's), over `background` or clear.
    static std::shared_ptr<Image> render(View& view, double scale = 0,
                                         std::optional<Color> background = std::nullopt);
    // The same, written as a PNG file; false when it cannot be written.
    static bool renderPNG(View& view, const std::string& path, double scale = 0,
                          std::optional<Color> background = std::nullopt);

    // Draws `view` as its superview shows it, into a context in the superview's bounds space.
    static void drawView(View& view, GraphicsContext& context);
    // Draws `view`'s layer and subtree in its own bounds space (its position and transform not applied).
    static void drawContents(View& view, GraphicsContext& context);
};

}  // namespace tarvo::ui
