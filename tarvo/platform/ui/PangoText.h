#pragma once

// The one place where attributed text becomes a Pango layout, shared by measuring and drawing so that
// text measured at scale 1 fills the same space when drawn at any scale.

#include <cairo.h>
#include <pango/pango.h>

#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/CairoHandles.h"
#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui::pangotext {

// A context of this thread's font map for measuring (identity transform, no hinting).
PangoContext* measuringContext();
// This thread's drawing context, brought up to date with the transform and target of `cr`.
PangoContext* drawingContext(cairo_t* cr);

// A font description for `font`, cached per thread; owned by the cache.
const PangoFontDescription* fontDescription(const Font& font);

// Lays `text` out `width` points wide (infinite: no wrapping). With a truncating line-break mode the
// text is cut with an ellipsis after `numberOfLines` lines (0: when it passes `maxHeight`).
LayoutPtr makeLayout(PangoContext* context, const AttributedString& text, double width, int numberOfLines,
                     double maxHeight);

// Size of the first `numberOfLines` lines (0: all); zero for an empty text.
Size layoutSize(PangoLayout* layout, int numberOfLines);

// Draws the text into `rect` (top left at the rect's origin), showing at most `numberOfLines` lines;
// `centred` moves the lines shown down to the middle of the rect's height. Under 1, `alpha` fades the
// text as a whole, so overlapping glyphs do not add up.
void showText(cairo_t* cr, const AttributedString& text, const Rect& rect, int numberOfLines,
              bool centred = false, double alpha = 1);

}  // namespace tarvo::ui::pangotext
