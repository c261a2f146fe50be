/*
 * Turns attributed strings into Pango layouts, measures them and draws them through Cairo.
 * `makeLayout` serves both measuring and drawing, so line breaks and ellipses follow the same
 * rules in each; the caller picks the measuring or the drawing context. The font map, both
 * contexts and the cached font descriptions belong to the calling thread, and the raw pointers
 * handed out are borrowed from them. `showText` runs the whole path: it updates the drawing
 * context for its target, builds the layout, measures it if it must be cut or centred, and paints
 * it, through an offscreen group when faded.
 */
#include "tarvo/platform/ui/PangoText.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <unordered_map>

#include "tarvo/platform/ui/OffscreenGroup.h"

namespace tarvo::ui::pangotext {

namespace {

// Hinting off and glyph positions unrounded: metrics then scale linearly, so a width measured at
// scale 1 is the width drawn at scale 2 or 3.
void configure(PangoContext* context) {
    FontOptionsPtr options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options.get());
    pango_cairo_context_set_resolution(context, 72);  // 1 point = 1 unit
    pango_context_set_round_glyph_positions(context, FALSE);
    // A fixed language keeps shaping and line breaking from following the locale of the process.
    PangoLanguage* language = pango_language_from_string("es");
    pango_context_set_language(context, language);
}

// One set per thread, since a Pango font map and its contexts must not be used from several
// threads at once. The measuring context stays free of any Cairo target, while the drawing one is
// updated for whichever target is being painted.
struct ThreadText {
    FontMapPtr fontMap{pango_cairo_font_map_new()};
    PangoContextPtr measuring;
    PangoContextPtr drawing;
    std::unordered_map<std::string, FontDescriptionPtr> descriptions;

    ThreadText() {
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap.get()), 72);
        measuring.reset(pango_font_map_create_context(fontMap.get()));
        drawing.reset(pango_font_map_create_context(fontMap.get()));
        configure(measuring.get());
        configure(drawing.get());
    }
};

ThreadText& threadText() {
    thread_local ThreadText text;
    return text;
}

// Maps 0 to 1 onto Pango's 16-bit colour range: 0.5 becomes 32768. Clamping first keeps a value
// such as 1.2 from wrapping round in the cast.
guint16 channel(double value) {
    return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

PangoAlignment alignmentOf(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::center:
            return PANGO_ALIGN_CENTER;
        case TextAlignment::right:
            return PANGO_ALIGN_RIGHT;
        // Justified text lands here as well: Pango has justification as a separate switch, which
        // `makeLayout` sets, and the alignment then places the lines that are not stretched.
        default:
            return PANGO_ALIGN_LEFT;
    }
}

PangoEllipsizeMode ellipsisOf(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::byTruncatingHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::byTruncatingMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::byTruncatingTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
    }
}

// Pango counts in 1024ths of a unit, so 12.5 points become 12800. Rounding avoids losing a unit to
// a product that falls just short of a whole number.
int toPango(double points) {
    return static_cast<int>(std::lround(points * PANGO_SCALE));
}

}  // namespace

PangoContext* measuringContext() {
    return threadText().measuring.get();
}

PangoContext* drawingContext(cairo_t* cr) {
    PangoContext* context = threadText().drawing.get();
    // Copies the target's current transformation and surface settings into the context, so
    // transforms on `cr` must be in place before this call. The next call on the same thread
    // updates the same context.
    pango_cairo_update_context(cr, context);
    return context;
}

// Looks the font up by a text key: a bold, upright Sans at 17 points gives "Sans|bn|17.000000".
// Entries are not evicted, so a returned pointer holds until its thread ends; callers must not
// free it.
const PangoFontDescription* fontDescription(const Font& font) {
    auto& cache = threadText().descriptions;
    std::string key = font.familyName();
    key += font.isBold() ? "|b" : "|r";
    key += font.isItalic() ? "i|" : "n|";
    key += std::to_string(font.pointSize());
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.familyName().c_str());
    pango_font_description_set_weight(description.get(),
                                      font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(),
                                     font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute size: user-space units, whatever the resolution.
    pango_font_description_set_absolute_size(description.get(),
                                             std::max(0.0, font.pointSize()) * PANGO_SCALE);
    // Taken before the move, which leaves `description` empty; the description itself stays at the
    // same address inside the cache.
    const PangoFontDescription* result = description.get();
    cache.emplace(std::move(key), std::move(description));
    return result;
}

LayoutPtr makeLayout(PangoContext* context, const AttributedString& text, double width, int numberOfLines,
                     double maxHeight) {
    LayoutPtr layout(pango_layout_new(context));
    const std::string& string = text.string();
    pango_layout_set_text(layout.get(), string.data(), static_cast<int>(string.size()));

    // Empty text may have no runs; default attributes then still give the layout a font and a
    // paragraph style.
    const TextAttributes first = text.runs().empty() ? TextAttributes{} : text.runs().front().attributes;
    pango_layout_set_font_description(layout.get(), fontDescription(first.resolvedFont()));
    if (text.runs().size() > 1) {
        // One style for the whole text (the common case) needs no attributes: the font is the layout's
        // and the colour is the source showText sets.
        AttrListPtr attributes(pango_attr_list_new());
        for (const auto& run : text.runs()) {
            // Fonts and colours are resolved per run, so a run without its own gets the defaults.
            const Font font = run.attributes.resolvedFont();
            const Color color = run.attributes.resolvedColor();
            PangoAttribute* items[] = {
                pango_attr_font_desc_new(fontDescription(font)),
                pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue)),
                pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(color.alpha))),
            };
            for (PangoAttribute* item : items) {
                // Pango's indices are byte offsets into the UTF-8 text, end exclusive, so the run
                // bounds must be too. They are set before the insert because the list orders
                // attributes by start and takes ownership of them.
                item->start_index = static_cast<guint>(run.begin);
                item->end_index = static_cast<guint>(run.end);
                pango_attr_list_insert(attributes.get(), item);
            }
        }
        pango_layout_set_attributes(layout.get(), attributes.get());
    }

    // The first paragraph style governs the whole text: the library styles whole strings only.
    const ParagraphStyle style = first.resolvedParagraphStyle();
    pango_layout_set_alignment(layout.get(), alignmentOf(style.alignment));
    pango_layout_set_justify(layout.get(), style.alignment == TextAlignment::justified);
    if (style.lineSpacing > 0) pango_layout_set_spacing(layout.get(), toPango(style.lineSpacing));
    // An infinite width leaves the layout unwrapped, with breaks only where the text has them. A
    // negative width would mean the same to Pango, hence the clamp to zero.
    if (std::isfinite(width)) pango_layout_set_width(layout.get(), toPango(std::max(0.0, width)));
    // Word wrapping falls back to breaking inside a word that is wider than the line.
    pango_layout_set_wrap(layout.get(), style.lineBreakMode == LineBreakMode::byCharWrapping
                                            ? PANGO_WRAP_CHAR
                                            : PANGO_WRAP_WORD_CHAR);
    const PangoEllipsizeMode ellipsis = ellipsisOf(style.lineBreakMode);
    if (ellipsis != PANGO_ELLIPSIZE_NONE && std::isfinite(width)) {
        if (numberOfLines > 0) {
            pango_layout_set_ellipsize(layout.get(), ellipsis);
            // A negative height is a line count for each paragraph, a positive one a height in
            // Pango units. With a limit of 2, two long paragraphs can thus still fill 4 lines,
            // which `layoutSize` and `showText` cut to 2.
            pango_layout_set_height(layout.get(), -numberOfLines);
        } else if (std::isfinite(maxHeight)) {
            pango_layout_set_ellipsize(layout.get(), ellipsis);
            pango_layout_set_height(layout.get(), toPango(std::max(0.0, maxHeight)));
        }
    }
    return layout;
}

Size layoutSize(PangoLayout* layout, int numberOfLines) {
    // Pango reports a line's height even for an empty layout; empty text is meant to take no room.
    if (pango_layout_get_character_count(layout) == 0) return Size::zero();
    if (numberOfLines <= 0 || pango_layout_get_line_count(layout) <= numberOfLines) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return {static_cast<double>(logical.width) / PANGO_SCALE,
                static_cast<double>(logical.height) / PANGO_SCALE};
    }
    LayoutIterPtr iter(pango_layout_get_iter(layout));
    int width = 0;
    int bottom = 0;
    for (int line = 0; line < numberOfLines; ++line) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
        width = std::max(width, logical.width);
        bottom = logical.y + logical.height;
        if (!pango_layout_iter_next_line(iter.get())) break;
    }
    return {static_cast<double>(width) / PANGO_SCALE, static_cast<double>(bottom) / PANGO_SCALE};
}

void showText(cairo_t* cr, const AttributedString& text, const Rect& rect, int numberOfLines, bool centred,
              double alpha) {
    if (text.empty()) return;
    LayoutPtr layout = makeLayout(drawingContext(cr), text, rect.size.width, numberOfLines, rect.size.height);
    cairo_save(cr);
    // True for wrapping modes, which get no ellipsis, and for several paragraphs that together
    // exceed the limit.
    const bool cut = numberOfLines > 0 && pango_layout_get_line_count(layout.get()) > numberOfLines;
    double top = rect.origin.y;
    if (cut || centred) {
        const Size shown = layoutSize(layout.get(), numberOfLines);
        if (centred && std::isfinite(rect.size.height)) {
            // Text 40 high in a rect 100 high starts 30 down. Text taller than the rect gives an
            // offset of zero, so it starts at the top edge and overflows below.
            top += (rect.size.height - std::min(shown.height, rect.size.height)) / 2;
        }
        if (cut) {
            // Wrapped text limited to a number of lines: the lines after the last are cut away.
            const double width = std::isfinite(rect.size.width) ? rect.size.width : shown.width;
            cairo_rectangle(cr, rect.origin.x, top, width, shown.height);
            cairo_clip(cr);
        }
    }
    // Fading goes through a group so that overlapping glyphs blend as one picture and each run
    // keeps its own colour and alpha inside it.
    const bool faded = alpha < 1;
    if (faded) {
        // The group holds only the glyphs' ink, a pixel more each side for antialiasing.
        PangoRectangle ink;
        pango_layout_get_extents(layout.get(), &ink, nullptr);
        const Rect inkRect{rect.origin.x + static_cast<double>(ink.x) / PANGO_SCALE,
                           top + static_cast<double>(ink.y) / PANGO_SCALE,
                           static_cast<double>(ink.width) / PANGO_SCALE,
                           static_cast<double>(ink.height) / PANGO_SCALE};
        // The inset is applied after the conversion to device space, so the margin is one device
        // pixel at any scale.
        offscreen::pushGroup(cr, offscreen::deviceBounds(cr, inkRect).insetBy(-1, -1));
    }
    // A layout with one run carries no colour attribute, so its colour comes from the Cairo
    // source. Several runs bring their own.
    if (text.runs().size() == 1) {
        const Color c = text.runs().front().attributes.resolvedColor();
        cairo_set_source_rgba(cr, std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0),
                              std::clamp(c.blue, 0.0, 1.0), std::clamp(c.alpha, 0.0, 1.0));
    }
    // Pango places the layout's top left corner, not its baseline, at the current point.
    cairo_move_to(cr, rect.origin.x, top);
    pango_cairo_show_layout(cr, layout.get());
    if (faded) offscreen::popGroupWithAlpha(cr, std::max(0.0, alpha));
    // Drops the line clip and the source colour, so the caller gets its own state back.
    cairo_restore(cr);
}

}  // namespace tarvo::ui::pangotext

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps a few bytes of its parsed configuration past exit in every program that loads
// fonts; LeakSanitizer would otherwise fail every sanitizer test that measures or draws text.
extern "C" const char* __lsan_default_suppressions() {
    // The sanitizer runtime finds this hook by its unmangled name, hence the C linkage. The
    // pattern matches leaks whose allocation stack passes through that library.
    return "leak:libfontconfig.so\n";
}
#endif
