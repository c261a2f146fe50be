// Draws the library's images with Cairo into a resource folder, each at 1x, 2x and 3x.
// Usage: tarvo_draw_resources <folder> [--list]

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each image is one table entry: a file name without suffix, a size in 1x units and a function
// that paints it. main walks the table and hands each entry to write three times, once per scale.
// write makes a fresh surface and context, scales the context and calls the painter, so painters
// work in 1x units whatever the pixel size. They share small helpers for colour, rounded corners,
// text and card backgrounds. A failed image is reported and the rest are still attempted, with the
// exit code telling the result.
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Splits 0xRRGGBB into channels from 0 to 1, as Cairo expects: 0xF58220 gives 245/255, 130/255 and
// 32/255, about 0.96, 0.51 and 0.13. Bits above the low 24 are ignored.
constexpr Rgb hex(unsigned value) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0};
}

void setColor(cairo_t* cr, Rgb c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Leaves a closed path for the caller to fill or stroke. Cairo's y axis points down, so the arcs
// run clockwise from the top right corner, and cairo_arc adds the straight edge from the end of
// the arc before.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Without a new sub-path, the first arc would be joined by a line to any current point left in
    // the path.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// Text centred on (cx, cy), shrunk to fit `maxWidth`.
void centredText(cairo_t* cr, const char* text, double cx, double cy, double size, double maxWidth, bool bold,
                 bool slanted = false) {
    cairo_select_font_face(cr, "DejaVu Sans", slanted ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    if (e.width > maxWidth) {
        // Scales the size by the overshoot: size 12.6 with a measured width of 50 and a limit of
        // 37.44 becomes about 9.4. The text is then measured again, because the position below
        // depends on the final extents.
        cairo_set_font_size(cr, size * maxWidth / e.width);
        cairo_text_extents(cr, text, &e);
    }
    // Extents are measured from the text origin, so the bearings are subtracted to centre the
    // inked box and not the baseline.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, text);
}

// ---- Arrows and icons (black on clear: screens paint them as templates in their own colours)

void chevron(cairo_t* cr, double w, double h, bool left) {
    cairo_set_line_width(cr, w * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The two directions mirror each other: at width 24 the left tip is at 7.68 and the right tip
    // at 16.32, which is 24 - 7.68.
    const double tipX = left ? w * 0.32 : w * 0.68, backX = left ? w * 0.64 : w * 0.36;
    cairo_move_to(cr, backX, h * 0.18);
    cairo_line_to(cr, tipX, h * 0.5);
    cairo_line_to(cr, backX, h * 0.82);
    cairo_stroke(cr);
}

// The purchase-detail button: a receipt with a zigzag foot and three lines of text.
void receipt(cairo_t* cr, double w, double h) {
    const double left = w * 0.22, right = w * 0.78, top = h * 0.12, foot = h * 0.86;
    cairo_set_line_width(cr, w * 0.07);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, left, foot);
    cairo_line_to(cr, left, top);
    cairo_line_to(cr, right, top);
    cairo_line_to(cr, right, foot);
    const int teeth = 4;
    const double step = (right - left) / teeth;
    // Walks the foot from right to left, up to a notch and back down for each tooth. At width 28 a
    // step is 3.92, so the first notch is at x = 19.88 and the last tooth ends on the left edge,
    // where the outline began.
    for (int i = 0; i < teeth; ++i) {
        cairo_line_to(cr, right - step * (i + 0.5), foot - h * 0.06);
        cairo_line_to(cr, right - step * (i + 1), foot);
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_line_width(cr, w * 0.06);
    for (int i = 0; i < 3; ++i) {
        const double y = h * (0.32 + 0.15 * i);
        cairo_move_to(cr, w * 0.34, y);
        cairo_line_to(cr, i == 2 ? w * 0.52 : w * 0.66, y);
    }
    cairo_stroke(cr);
}

void arrowDownBox(cairo_t* cr, double w, double h) {
    setColor(cr, hex(0x555555));
    cairo_set_line_width(cr, 1.5);
    // Insetting by half the 1.5 line width keeps the whole stroke inside the image.
    roundedRect(cr, 0.75, 0.75, w - 1.5, h - 1.5, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.28, h * 0.4);
    cairo_line_to(cr, w * 0.72, h * 0.4);
    cairo_line_to(cr, w * 0.5, h * 0.66);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void iconClose(cairo_t* cr, double w, double h) {
    const double r = std::min(w, h) / 2;
    cairo_set_line_width(cr, r * 0.13);
    cairo_arc(cr, w / 2, h / 2, r - r * 0.1, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double d = r * 0.38;
    cairo_move_to(cr, w / 2 - d, h / 2 - d);
    cairo_line_to(cr, w / 2 + d, h / 2 + d);
    cairo_move_to(cr, w / 2 + d, h / 2 - d);
    cairo_line_to(cr, w / 2 - d, h / 2 + d);
    cairo_stroke(cr);
}

void photoCamera(cairo_t* cr, double w, double h) {
    // Body with a bump on top and the lens cut out (even-odd).
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, w * 0.08, h * 0.26, w * 0.84, h * 0.62, w * 0.08);
    cairo_move_to(cr, w * 0.34, h * 0.27);
    cairo_line_to(cr, w * 0.40, h * 0.14);
    cairo_line_to(cr, w * 0.60, h * 0.14);
    cairo_line_to(cr, w * 0.66, h * 0.27);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.5, h * 0.57, w * 0.19, 0, 2 * kPi);
    cairo_fill(cr);
    // The fill above cleared the path, so this smaller disc is painted inside the hole. It leaves
    // a clear ring, from radius 2.64 to 4.56 at width 24.
    cairo_arc(cr, w * 0.5, h * 0.57, w * 0.11, 0, 2 * kPi);
    cairo_fill(cr);
}

void resultIcon(cairo_t* cr, double w, double h, bool success) {
    setColor(cr, success ? hex(0x2ECC71) : hex(0xE74C3C));
    cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2 - 1, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, w * 0.08);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (success) {
        cairo_move_to(cr, w * 0.29, h * 0.52);
        cairo_line_to(cr, w * 0.44, h * 0.67);
        cairo_line_to(cr, w * 0.72, h * 0.36);
    } else {
        cairo_move_to(cr, w * 0.34, h * 0.34);
        cairo_line_to(cr, w * 0.66, h * 0.66);
        cairo_move_to(cr, w * 0.66, h * 0.34);
        cairo_line_to(cr, w * 0.34, h * 0.66);
    }
    cairo_stroke(cr);
}

// ---- Card brand badges: a rounded card in the brand's colours with a plain mark of our own

void cardShape(cairo_t* cr, double w, double h, Rgb fill) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h * 0.14);
    setColor(cr, fill);
    // Keeps the path, so the faint border below follows the same outline.
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x000000), 0.15);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void wordCard(cairo_t* cr, double w, double h, Rgb fill, Rgb ink, const char* word, bool slanted) {
    cardShape(cr, w, h, fill);
    setColor(cr, ink);
    centredText(cr, word, w / 2, h / 2, h * 0.42, w * 0.78, true, slanted);
}

void twoCircles(cairo_t* cr, double w, double h, Rgb fill, Rgb left, Rgb right, Rgb overlap) {
    cardShape(cr, w, h, fill);
    // At height 30 the radius is 9 and the centres are 9.9 apart, less than two radii, so the
    // discs overlap in a lens 8.1 wide.
    const double r = h * 0.3, cy = h / 2, lx = w / 2 - r * 0.55, rx = w / 2 + r * 0.55;
    setColor(cr, left);
    cairo_arc(cr, lx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, right);
    cairo_arc(cr, rx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    // Clipping to the left disc and filling the right one paints just the shared lens. The save
    // and restore keep the clip from cutting off anything drawn later.
    cairo_save(cr);
    cairo_arc(cr, lx, cy, r, 0, 2 * kPi);
    cairo_clip(cr);
    setColor(cr, overlap);
    cairo_arc(cr, rx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

void jcbCard(cairo_t* cr, double w, double h) {
    cardShape(cr, w, h, hex(0xFFFFFF));
    const Rgb bands[3] = {hex(0x0E4C96), hex(0xD71920), hex(0x00A14B)};
    const char* letters[3] = {"J", "C", "B"};
    // Centres three bands and two gaps: at width 48 they take 32.64, so the first band starts at
    // 7.68.
    const double bw = w * 0.2, gap = w * 0.04, x0 = (w - 3 * bw - 2 * gap) / 2;
    for (int i = 0; i < 3; ++i) {
        const double x = x0 + i * (bw + gap);
        setColor(cr, bands[i]);
        roundedRect(cr, x, h * 0.16, bw, h * 0.68, bw * 0.3);
        cairo_fill(cr);
        setColor(cr, hex(0xFFFFFF));
        centredText(cr, letters[i], x + bw / 2, h / 2, h * 0.36, bw * 0.8, true);
    }
}

void discoverCard(cairo_t* cr, double w, double h) {
    cardShape(cr, w, h, hex(0xFFFFFF));
    setColor(cr, hex(0xF58220));
    cairo_arc(cr, w * 0.8, h * 0.5, h * 0.16, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, hex(0x231F20));
    centredText(cr, "DISCOVER", w * 0.38, h / 2, h * 0.3, w * 0.56, true);
    setColor(cr, hex(0xF58220));
    cairo_rectangle(cr, 1, h * 0.82, w - 2, h * 0.1);
    cairo_fill(cr);
}

void dinersCard(cairo_t* cr, double w, double h) {
    cardShape(cr, w, h, hex(0xFFFFFF));
    const double r = h * 0.34, cx = w / 2, cy = h / 2;
    setColor(cr, hex(0x0079BE));
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    setColor(cr, hex(0xFFFFFF));
    // The two bars mirror each other, from 0.25 to 0.55 of the radius on either side. Their outer
    // corners lie about 0.83 radii from the centre, so they stay inside the disc.
    cairo_rectangle(cr, cx - r * 0.55, cy - r * 0.62, r * 0.3, r * 1.24);
    cairo_rectangle(cr, cx + r * 0.25, cy - r * 0.62, r * 0.3, r * 1.24);
    cairo_fill(cr);
}

void ripleyCard(cairo_t* cr, double w, double h, bool bank) {
    cardShape(cr, w, h, hex(0x5B2C83));
    setColor(cr, hex(0xFFFFFF));
    if (bank) {
        centredText(cr, "Banco", w / 2, h * 0.32, h * 0.24, w * 0.6, false);
        centredText(cr, "Ripley", w / 2, h * 0.64, h * 0.34, w * 0.76, true);
    } else {
        centredText(cr, "Ripley", w / 2, h / 2, h * 0.4, w * 0.78, true);
    }
}

struct Drawing {
    // Becomes the file name, so two entries with the same name would overwrite each other's
    // images.
    const char* name;
    double width;
    double height;
    std::function<void(cairo_t*, double, double)> draw;
};

std::vector<Drawing> drawings() {
    constexpr double cw = 48, ch = 30;  // card badges
    return {
        {"arrow-left", 24, 24, [](cairo_t* cr, double w, double h) { chevron(cr, w, h, true); }},
        {"arrow-right", 24, 24, [](cairo_t* cr, double w, double h) { chevron(cr, w, h, false); }},
        {"arrow-down-box", 20, 20, arrowDownBox},
        {"tabbar-arrow-left", 24, 24, [](cairo_t* cr, double w, double h) { chevron(cr, w, h, true); }},
        {"detallecompra", 28, 28, receipt},
        {"icon-close", 30, 30, iconClose},
        {"ic_photo_camera", 24, 24, photoCamera},
        {"icon_success", 60, 60, [](cairo_t* cr, double w, double h) { resultIcon(cr, w, h, true); }},
        {"icon_error", 60, 60, [](cairo_t* cr, double w, double h) { resultIcon(cr, w, h, false); }},
        {"card-visa", cw, ch,
         [](cairo_t* cr, double w, double h) {
             wordCard(cr, w, h, hex(0x1A1F71), hex(0xFFFFFF), "VISA", true);
         }},
        {"card-mc", cw, ch,
         [](cairo_t* cr, double w, double h) {
             twoCircles(cr, w, h, hex(0x252525), hex(0xEB001B), hex(0xF79E1B), hex(0xFF5F00));
         }},
        {"card-amex", cw, ch,
         [](cairo_t* cr, double w, double h) {
             wordCard(cr, w, h, hex(0x2E77BC), hex(0xFFFFFF), "AMEX", false);
         }},
        {"card-jcb", cw, ch, jcbCard},
        {"card-discover", cw, ch, discoverCard},
        {"card-diners", cw, ch, dinersCard},
        {"card-cmr", cw, ch,
         [](cairo_t* cr, double w, double h) {
             wordCard(cr, w, h, hex(0x006622), hex(0xFFFFFF), "CMR", false);
         }},
        {"card-maestro", cw, ch,
         [](cairo_t* cr, double w, double h) {
             twoCircles(cr, w, h, hex(0x252525), hex(0x0099DF), hex(0xED0006), hex(0x6C6BBD));
         }},
        {"card-ripley", cw, ch, [](cairo_t* cr, double w, double h) { ripleyCard(cr, w, h, false); }},
        {"card-banco-ripley", cw, ch, [](cairo_t* cr, double w, double h) { ripleyCard(cr, w, h, true); }},
    };
}

bool write(const Drawing& d, int scale, const std::filesystem::path& folder) {
    const int pw = static_cast<int>(std::lround(d.width * scale)),
              ph = static_cast<int>(std::lround(d.height * scale));
    const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph), &cairo_surface_destroy);
    bool drawn = false;
    {
        // The context is destroyed at the end of this block, before the surface is saved.
        const std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()),
                                                                         &cairo_destroy);
        cairo_t* cr = context.get();
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        d.draw(cr, d.width, d.height);
        // A Cairo context keeps its first error, so one check after drawing covers all the calls
        // made on it, and also a surface or context that could not be created.
        drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
    const std::string file =
        std::string(d.name) + (scale == 1 ? "" : "@" + std::to_string(scale) + "x") + ".png";
    const std::string path = (folder / file).string();
    const bool written =
        drawn && cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!written) std::fprintf(stderr, "tarvo_draw_resources: cannot write %s\n", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [--list]\n", argv[0]);
        return 2;
    }
    // Listing creates no folder and prints the names without scale suffix or extension.
    if (argc > 2 && std::string(argv[2]) == "--list") {
        for (const auto& d : drawings()) std::printf("%s\n", d.name);
        return 0;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    // This overload reports failure through the error code and not by throwing. If the folder
    // cannot be used, the writes below fail and set the exit code.
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    for (const auto& d : drawings()) {
        // write stands first in the && so that it runs even after an earlier failure; swapped, the
        // first failure would skip all later images.
        for (int scale = 1; scale <= 3; ++scale) ok = write(d, scale, folder) && ok;
    }
    // Frees Cairo's cached static data, which requires that no Cairo object is still alive; write
    // has already destroyed its surfaces and contexts.
    cairo_debug_reset_static_data();
    return ok ? 0 : 1;
}
