// Writes the card-capture resource archive: a binary property list whose root is an array of
// [path, contents] pairs (27 string tables, 15 card-type logos, 6 library logos), and a C++ source that
// carries the same bytes into the library.
// Usage: tarvo_cardcapture_archive <strings folder> <archive.bplist> <archive.cpp>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPlistWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Drawing = std::function<void(cairo_t*, double w, double h)>;

constexpr double kPi = 3.14159265358979323846;

const char* const kLanguages[] = {"ar",    "da", "de", "en",      "en_AU",   "en_GB",     "es",
                                  "es_MX", "fr", "he", "is",      "it",      "ja",        "ko",
                                  "ms",    "nb", "nl", "pl",      "pt",      "pt_BR",     "ru",
                                  "sv",    "th", "tr", "zh-Hans", "zh-Hant", "zh-Hant_TW"};

void rgb(cairo_t* cr, unsigned value, double alpha = 1) {
    cairo_set_source_rgba(cr, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                          (value & 0xFF) / 255.0, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void text(cairo_t* cr, const char* s, double cx, double cy, double size, double maxWidth, bool bold,
          bool slanted) {
    cairo_select_font_face(cr, "DejaVu Sans", slanted ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    if (e.width > maxWidth) {
        cairo_set_font_size(cr, size * maxWidth / e.width);
        cairo_text_extents(cr, s, &e);
    }
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, s);
}

void cardBase(cairo_t* cr, double w, double h, unsigned fill) {
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, h * 0.12);
    rgb(cr, fill);
    cairo_fill_preserve(cr);
    rgb(cr, 0x000000, 0.15);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void visa(cairo_t* cr, double w, double h) {
    cardBase(cr, w, h, 0x1A1F71);
    rgb(cr, 0xF7B600);
    cairo_rectangle(cr, w * 0.08, h * 0.78, w * 0.84, h * 0.08);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    text(cr, "VISA", w / 2, h * 0.46, h * 0.42, w * 0.78, true, true);
}

void mastercard(cairo_t* cr, double w, double h) {
    cardBase(cr, w, h, 0x222222);
    const double r = h * 0.3;
    rgb(cr, 0xEB001B);
    cairo_arc(cr, w / 2 - r * 0.55, h * 0.44, r, 0, 2 * kPi);
    cairo_fill(cr);
    rgb(cr, 0xF79E1B, 0.9);
    cairo_arc(cr, w / 2 + r * 0.55, h * 0.44, r, 0, 2 * kPi);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    text(cr, "mastercard", w / 2, h * 0.86, h * 0.14, w * 0.7, false, false);
}

void amex(cairo_t* cr, double w, double h) {
    cardBase(cr, w, h, 0x2E77BC);
    rgb(cr, 0xFFFFFF);
    text(cr, "AMERICAN", w / 2, h * 0.36, h * 0.22, w * 0.8, true, false);
    text(cr, "EXPRESS", w / 2, h * 0.64, h * 0.22, w * 0.8, true, false);
}

void discover(cairo_t* cr, double w, double h) {
    cardBase(cr, w, h, 0xFFFFFF);
    rgb(cr, 0xF58220);
    cairo_arc(cr, w * 0.56, h * 0.5, h * 0.13, 0, 2 * kPi);
    cairo_fill(cr);
    rgb(cr, 0x231F20);
    text(cr, "DISC VER", w / 2, h * 0.5, h * 0.2, w * 0.84, true, false);
    rgb(cr, 0xF58220);
    cairo_rectangle(cr, w * 0.3, h * 0.8, w * 0.7 - 1, h * 0.1);
    cairo_fill(cr);
}

void jcb(cairo_t* cr, double w, double h) {
    cardBase(cr, w, h, 0xFFFFFF);
    const unsigned colours[] = {0x0E4C96, 0xE21836, 0x00A650};
    const double bandW = w * 0.24, gap = w * 0.04, x0 = (w - 3 * bandW - 2 * gap) / 2;
    for (int i = 0; i < 3; ++i) {
        roundedRect(cr, x0 + i * (bandW + gap), h * 0.16, bandW, h * 0.68, bandW * 0.25);
        rgb(cr, colours[i]);
        cairo_fill(cr);
    }
    rgb(cr, 0xFFFFFF);
    const char* letters[] = {"J", "C", "B"};
    for (int i = 0; i < 3; ++i)
        text(cr, letters[i], x0 + i * (bandW + gap) + bandW / 2, h * 0.5, h * 0.36, bandW * 0.8, true, false);
}

void libraryLogo(cairo_t* cr, double w, double h) {
    rgb(cr, 0x0B6E4F);
    roundedRect(cr, 1, h * 0.15, h * 0.7, h * 0.7, h * 0.12);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    cairo_rectangle(cr, 1 + h * 0.12, h * 0.38, h * 0.46, h * 0.08);
    cairo_fill(cr);
    rgb(cr, 0x0B6E4F);
    text(cr, "Card Capture", h * 0.8 + (w - h * 0.8) / 2, h / 2, h * 0.42, w - h * 0.9, true, false);
}

void makerLogo(cairo_t* cr, double w, double h) {
    rgb(cr, 0x12355B);
    text(cr, "tarvo", w / 2, h / 2, h * 0.7, w * 0.9, true, false);
}

cairo_status_t appendPNG(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

Bytes png(const Drawing& draw, double w, double h, int scale) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(w * scale)),
                                   static_cast<int>(std::ceil(h * scale))),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_scale(cr.get(), scale, scale);
    draw(cr.get(), w, h);
    cairo_surface_flush(surface.get());
    Bytes out;
    if (cairo_surface_write_to_png_stream(surface.get(), appendPNG, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

bool readFile(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <strings folder> <archive.bplist> <archive.cpp>\n", argv[0]);
        return 2;
    }
    std::vector<std::pair<std::string, Bytes>> entries;
    for (const char* language : kLanguages) {
        Bytes contents;
        if (!readFile(std::string(argv[1]) + "/" + language + ".strings", contents)) {
            std::fprintf(stderr, "missing string table %s\n", language);
            return 1;
        }
        entries.emplace_back(std::string("strings/") + language + ".strings", std::move(contents));
    }
    struct Logo {
        const char* path;
        Drawing draw;
        double w, h;
    };
    const Logo logos[] = {
        {"CreditCardLogos/icon_amex_large", amex, 48, 30},
        {"CreditCardLogos/icon_discover", discover, 48, 30},
        {"CreditCardLogos/icon_jcb_large", jcb, 48, 30},
        {"CreditCardLogos/icon_mastercard_large", mastercard, 48, 30},
        {"CreditCardLogos/icon_visa_large", visa, 48, 30},
        {"Logos/cardcapture_logo", libraryLogo, 150, 24},
        {"Logos/tarvo_logo", makerLogo, 80, 24},
    };
    for (const Logo& logo : logos) {
        for (int scale = 1; scale <= 3; ++scale) {
            Bytes image = png(logo.draw, logo.w, logo.h, scale);
            if (image.empty()) {
                std::fprintf(stderr, "cannot draw %s\n", logo.path);
                return 1;
            }
            std::string path = logo.path;
            if (scale > 1) path.append("@").append(std::to_string(scale)).append("x");
            entries.emplace_back(path.append(".png"), std::move(image));
        }
    }

    // The root comes first and names the entries written after it: each is [path, contents].
    tarvo::resources::BinaryPlistWriter writer;
    std::vector<std::size_t> refs;
    for (std::size_t i = 0; i < entries.size(); ++i) refs.push_back(1 + 3 * i);
    const std::size_t root = writer.addArray(refs);
    for (const auto& [path, contents] : entries) {
        const std::size_t index = writer.count();
        writer.addArray({index + 1, index + 2});
        writer.addString(path);
        writer.addData(contents);
    }
    const Bytes archive = writer.finish(root);

    std::string binary(archive.begin(), archive.end());
    if (!writeFile(argv[2], binary)) return 1;
    std::ostringstream source;
    source << "// Written at build time by tarvo_cardcapture_archive; do not edit.\n"
              "#include \"tarvo/cardcapture/CardCaptureBundleData.h\"\n\nnamespace tarvo {\n\n"
              "extern const unsigned char CardCaptureBundle_data[] = {";
    for (std::size_t i = 0; i < archive.size(); ++i) {
        if (i % 20 == 0) source << "\n   ";
        source << ' ' << static_cast<unsigned>(archive[i]) << ',';
    }
    source << "\n};\nextern const std::size_t CardCaptureBundle_data_length = " << archive.size()
           << ";\n\n}  // namespace tarvo\n";
    if (!writeFile(argv[3], source.str())) return 1;
    std::printf("card-capture archive: %zu entries, %zu bytes\n", entries.size(), archive.size());
    return 0;
}
