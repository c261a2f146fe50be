#pragma once

// Offscreen groups no larger than what goes into them. A group Cairo pushes is as large as the clip,
// which for a whole screen at scale 2 is megabytes to allocate, clear and composite for a view of a
// few hundred pixels; clipping to the device pixels the drawing can touch first keeps the picture the
// same, since nothing lands outside them.

#include <cairo.h>

#include <optional>

#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui::offscreen {

// The bounding box in device space of `user`, a rectangle in `cr`'s user space.
Rect deviceBounds(cairo_t* cr, const Rect& user);

// Saves `cr`, clips it to the whole device pixels that `device` touches (left as it is without a box
// or with one that is not finite) and pushes a group; the caller pops the group, then restores `cr`.
void pushGroup(cairo_t* cr, const std::optional<Rect>& device);

// Pops the group pushGroup opened, paints it with `alpha` and restores what pushGroup saved.
void popGroupWithAlpha(cairo_t* cr, double alpha);

}  // namespace tarvo::ui::offscreen
