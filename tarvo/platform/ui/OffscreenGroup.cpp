#include "tarvo/platform/ui/OffscreenGroup.h"

#include <algorithm>
#include <cmath>

namespace tarvo::ui::offscreen {

Rect deviceBounds(cairo_t* cr, const Rect& user) {
    double xs[4] = {user.minX(), user.maxX(), user.minX(), user.maxX()};
    double ys[4] = {user.minY(), user.minY(), user.maxY(), user.maxY()};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]), y0 = std::min(y0, ys[i]), x1 = std::max(x1, xs[i]),
        y1 = std::max(y1, ys[i]);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void pushGroup(cairo_t* cr, const std::optional<Rect>& device) {
    cairo_save(cr);
    if (!device) {
        cairo_push_group(cr);
        return;
    }
    // Cairo keeps coordinates in 24.8 fixed point: a box past that range is no limit worth setting.
    constexpr double reach = 1 << 22;
    const double x0 = std::floor(device->minX()), y0 = std::floor(device->minY());
    const double x1 = std::ceil(device->maxX()), y1 = std::ceil(device->maxY());
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) &&
        std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)}) < reach) {
        // Whole pixels in device space: the clip cuts no pixel, so what is drawn inside is unchanged.
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_clip(cr);
        cairo_set_matrix(cr, &matrix);
    }
    cairo_push_group(cr);
}

void popGroupWithAlpha(cairo_t* cr, double alpha) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace tarvo::ui::offscreen
