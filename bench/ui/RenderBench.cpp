// Rendering a phone screen of about 60 rounded, bordered views with text at scale 2, through the view
// renderer and through the same drawing written directly against Cairo and Pango with the toolkit's
// font options (no hinting, unrounded glyph positions, grey antialiasing, 72 units per inch) and one
// Pango context kept between frames. The baseline is checked to draw the same picture first.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Renderer.h"
#include "tarvo/platform/ui/View.h"

namespace {

using namespace tarvo::ui;

constexpr double kWidth = 375, kHeight = 667, kScale = 2;
constexpr int kRows = 30;

struct Cell {
    Rect frame;
    std::string text;
    Color background;
};

// Two columns of rounded cells, like a form or a list of saved cards.
std::vector<Cell> cells() {
    std::vector<Cell> out;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < 2; ++column) {
            const double x = 10 + column * 182, y = 10 + row * 21.5;
            out.push_back(
                {{x, y, 173, 19},
                 (column == 0 ? "Tarjeta terminada en " : "Cuotas sin interés ") + std::to_string(1000 + row),
                 row % 2 ? Color::rgba(0.93, 0.94, 0.95, 1) : Color::rgba(0.86, 0.92, 0.98, 1)});
        }
    }
    return out;
}

const Color kBorder = Color::rgba(0.7, 0.72, 0.75, 1);
const Color kText = Color::rgba(0.1, 0.1, 0.12, 1);
constexpr double kRadius = 6, kBorderWidth = 1, kFontSize = 12;

std::shared_ptr<View> screen() {
    auto root = View::create({0, 0, kWidth, kHeight});
    root->setBackgroundColor(Color::whiteColor());
    for (const Cell& cell : cells()) {
        auto label = Label::create(cell.frame);
        label->setText(cell.text);
        label->setFont(Font::systemFont(kFontSize));
        label->setTextColor(kText);
        label->setBackgroundColor(cell.background);
        label->layer().setCornerRadius(kRadius);
        label->layer().setBorderWidth(kBorderWidth);
        label->layer().setBorderColor(kBorder);
        root->addSubview(label);
    }
    return root;
}

void BM_RenderViewTree(benchmark::State& state) {
    auto root = screen();
    for (auto _ : state) {
        auto image = Renderer::render(*root, kScale);
        benchmark::DoNotOptimize(image);
    }
    state.counters["views"] = static_cast<double>(root->subviews().size() + 1);
}
BENCHMARK(BM_RenderViewTree)->Unit(benchmark::kMillisecond);

// Every frame shows texts never measured before, so no measurement is remembered from the last one.
void BM_RenderViewTreeFreshTexts(benchmark::State& state) {
    auto root = screen();
    const std::vector<Cell> list = cells();
    long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++frame;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The same texts with a frame number: a little longer than the plain loop's.
            std::static_pointer_cast<Label>(root->subviews()[i])
                ->setText(list[i].text + " " + std::to_string(frame));
        }
        state.ResumeTiming();
        auto image = Renderer::render(*root, kScale);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderViewTreeFreshTexts)->Unit(benchmark::kMillisecond);

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double pi = 3.14159265358979323846;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// What a plain program sets up once: a font map and a context with the toolkit's text options.
struct PlainText {
    PangoFontMap* fontMap = pango_cairo_font_map_new();
    PangoContext* context = nullptr;
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");

    PlainText() {
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap), 72);
        context = pango_font_map_create_context(fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context, 72);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("es"));
        pango_font_description_set_absolute_size(font, kFontSize * PANGO_SCALE);
    }
    ~PlainText() {
        pango_font_description_free(font);
        g_object_unref(context);
        g_object_unref(fontMap);
    }
    PlainText(const PlainText&) = delete;
    PlainText& operator=(const PlainText&) = delete;
};

cairo_surface_t* renderPlain(const std::vector<Cell>& list, PlainText& text) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth * kScale), static_cast<int>(kHeight * kScale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    pango_cairo_update_context(cr, text.context);
    for (const Cell& cell : list) {
        const Rect& f = cell.frame;
        roundedRect(cr, f.origin.x, f.origin.y, f.size.width, f.size.height, kRadius);
        cairo_set_source_rgba(cr, cell.background.red, cell.background.green, cell.background.blue, 1);
        cairo_fill(cr);
        roundedRect(cr, f.origin.x + 0.5, f.origin.y + 0.5, f.size.width - 1, f.size.height - 1,
                    kRadius - 0.5);
        cairo_set_line_width(cr, kBorderWidth);
        cairo_set_source_rgba(cr, kBorder.red, kBorder.green, kBorder.blue, 1);
        cairo_stroke(cr);

        PangoLayout* layout = pango_layout_new(text.context);
        pango_layout_set_font_description(layout, text.font);
        pango_layout_set_text(layout, cell.text.c_str(), -1);
        pango_layout_set_width(layout, static_cast<int>(f.size.width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        int width = 0, height = 0;
        pango_layout_get_size(layout, &width, &height);
        cairo_set_source_rgba(cr, kText.red, kText.green, kText.blue, 1);
        cairo_move_to(cr, f.origin.x,
                      f.origin.y + (f.size.height - static_cast<double>(height) / PANGO_SCALE) / 2);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// The share of pixels (0 to 1) whose bytes differ between two ARGB32 surfaces; 1 when the sizes differ.
double differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
    if (width != cairo_image_surface_get_width(b) || height != cairo_image_surface_get_height(b) ||
        cairo_image_surface_get_format(a) != cairo_image_surface_get_format(b))
        return 1;
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto* rowA = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) +
                                                                  y * cairo_image_surface_get_stride(a));
        const auto* rowB = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) +
                                                                  y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < width; ++x) differing += rowA[x] != rowB[x];
    }
    return static_cast<double>(differing) / (static_cast<double>(width) * height);
}

void BM_RenderPlainCairoPango(benchmark::State& state) {
    const std::vector<Cell> list = cells();
    PlainText text;
    {
        // Only a baseline that draws the same picture is one.
        auto root = screen();
        auto image = Renderer::render(*root, kScale);
        cairo_surface_t* plain = renderPlain(list, text);
        const double share = differingPixels(image->cairoSurface(), plain);
        cairo_surface_destroy(plain);
        state.counters["differingPixelsPercent"] = share * 100;
        if (share >= 0.001) state.SkipWithError("the plain drawing is not the renderer's picture");
    }
    for (auto _ : state) {
        cairo_surface_t* surface = renderPlain(list, text);
        benchmark::DoNotOptimize(surface);
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_RenderPlainCairoPango)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
