/*
 * Works out how much room text takes, either by shaping it with Pango or by plain arithmetic on
 * its characters. Callers reach the installed measurer through `current()`; the string and
 * bounding-box overloads only repackage their input or result and end in the virtual `size`, so a
 * measurer has to supply just that and `metrics`. The installed measurer sits in one process-wide
 * slot, while Pango's results are remembered separately for each thread.
 */
#include "tarvo/platform/ui/TextMeasurer.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "tarvo/platform/ui/PangoText.h"

namespace tarvo::ui {

namespace {

// A local static is built at first use, so no start-up order matters; the reference lets
// `setCurrent` swap the slot itself.
std::shared_ptr<const TextMeasurer>& installed() {
    static std::shared_ptr<const TextMeasurer> measurer = std::make_shared<PangoTextMeasurer>();
    return measurer;
}

}  // namespace

Size TextMeasurer::size(const std::string& text, const Font& font, double maxWidth, int numberOfLines) const {
    return size(AttributedString(text, TextAttributes{font, std::nullopt, std::nullopt}), maxWidth,
                numberOfLines);
}

Rect TextMeasurer::boundingRect(const AttributedString& text, double maxWidth) const {
    return {Point::zero(), size(text, maxWidth)};
}

Rect TextMeasurer::boundingRect(const std::string& text, const Font& font, double maxWidth) const {
    return {Point::zero(), size(text, font, maxWidth)};
}

// The reference is good only while that measurer stays installed or is held elsewhere, so fetch it
// anew rather than keeping it.
const TextMeasurer& TextMeasurer::current() {
    return *installed();
}

std::shared_ptr<const TextMeasurer> TextMeasurer::setCurrent(std::shared_ptr<const TextMeasurer> measurer) {
    // Filling in a null before the swap keeps the slot non-null, which `current()` needs as it
    // dereferences without a check.
    if (!measurer) measurer = std::make_shared<PangoTextMeasurer>();
    std::swap(installed(), measurer);
    return measurer;
}

namespace {

// Labels measure the same texts at every layout pass and again when they draw: shaping once is enough.
struct MeasureKey {
    AttributedString text;
    double maxWidth;
    int numberOfLines;
    bool operator==(const MeasureKey&) const = default;
};

// Built only from parts of the key, so equal keys hash alike. Of the attributes just the point
// size goes in; keys that collide are told apart by `operator==`.
struct MeasureKeyHash {
    std::size_t operator()(const MeasureKey& key) const {
        std::size_t h = std::hash<std::string>()(key.text.string());
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<double>()(key.maxWidth));
        mix(static_cast<std::size_t>(key.numberOfLines));
        for (const auto& run : key.text.runs()) {
            mix(run.end);
            if (run.attributes.font) mix(std::hash<double>()(run.attributes.font->pointSize()));
        }
        return h;
    }
};

}  // namespace

Size PangoTextMeasurer::size(const AttributedString& text, double maxWidth, int numberOfLines) const {
    if (text.empty()) return Size::zero();
    constexpr std::size_t capacity = 2048;  // many screens' worth of texts
    // One cache per thread, so lookups need no lock.
    thread_local std::unordered_map<MeasureKey, Size, MeasureKeyHash> cache;
    MeasureKey key{text, maxWidth, numberOfLines};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    LayoutPtr layout =
        pangotext::makeLayout(pangotext::measuringContext(), text, maxWidth, numberOfLines, unlimited);
    const Size size = pangotext::layoutSize(layout.get(), numberOfLines);
    // A full cache is emptied whole instead of tracking which entries are old: the miss that finds
    // 2048 entries leaves just its own.
    if (cache.size() >= capacity) cache.clear();
    cache.emplace(std::move(key), size);
    return size;
}

FontMetrics PangoTextMeasurer::metrics(const Font& font) const {
    FontMetricsPtr metrics(
        pango_context_get_metrics(pangotext::measuringContext(), pangotext::fontDescription(font), nullptr));
    // Pango reports whole numbers in units of 1/PANGO_SCALE; the cast comes before the division to
    // keep the fraction.
    const double ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics.get())) / PANGO_SCALE;
    const double descent = static_cast<double>(pango_font_metrics_get_descent(metrics.get())) / PANGO_SCALE;
    return {ascent, -descent, ascent + descent};
}

Size FixedAdvanceTextMeasurer::size(const AttributedString& text, double maxWidth, int numberOfLines) const {
    if (text.empty()) return Size::zero();
    struct Glyph {
        double advance;
        bool blank;
        bool newline;
    };
    std::vector<Glyph> glyphs;
    double largest = 0;
    const std::string& s = text.string();
    for (const auto& run : text.runs()) {
        const double pointSize = run.attributes.resolvedFont().pointSize();
        // One size serves the whole text: a single large run raises the height of every line, even
        // those it is not on.
        largest = std::max(largest, pointSize);
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const auto byte = static_cast<unsigned char>(s[i]);
            if ((byte & 0xC0) == 0x80) continue;  // continuation bytes belong to the character before
            glyphs.push_back({advance_ * pointSize, byte == ' ', byte == '\n'});
        }
    }

    // Greedy wrapping at blanks; blanks where a line breaks hang past it and are not counted.
    std::vector<double> lines;
    double line = 0;    // width of the current line, trailing blanks excluded
    double blanks = 0;  // blanks read since the last word
    bool lineStarted = false;
    std::vector<double> word;  // advances of the word being read
    // Puts the finished word on the current line if it fits with the blanks before it, else on a
    // new one. With 5 units per character and a `maxWidth` of 20, "ab cd" needs 10 + 5 + 10 = 25,
    // so it becomes two lines of 10.
    auto placeWord = [&] {
        if (word.empty()) return;
        double width = 0;
        for (double a : word) width += a;
        if (lineStarted && line + blanks + width <= maxWidth) {
            line += blanks + width;
        } else {
            if (lineStarted) {
                lines.push_back(line);
                line = 0;
                blanks = 0;
            }
            line = blanks;  // blanks opening a paragraph take room; after a break `blanks` is 0
            for (double a : word) {
                // `line > 0` lets a character wider than `maxWidth` still take a line of its own,
                // with no empty line before it.
                if (line > 0 && line + a > maxWidth) {
                    lines.push_back(line);  // a word wider than a line breaks between characters
                    line = 0;
                }
                line += a;
            }
        }
        lineStarted = true;
        blanks = 0;
        word.clear();
    };
    for (const Glyph& g : glyphs) {
        if (g.newline) {
            placeWord();
            lines.push_back(lineStarted ? line : blanks);
            line = blanks = 0;
            lineStarted = false;
        } else if (g.blank) {
            placeWord();
            blanks += g.advance;
        } else {
            word.push_back(g.advance);
        }
    }
    placeWord();
    // The last line counts even when empty, so "a\n" measures two lines.
    lines.push_back(lineStarted ? line : blanks);

    const std::size_t count =
        numberOfLines > 0 ? std::min(lines.size(), static_cast<std::size_t>(numberOfLines)) : lines.size();
    double width = 0;
    for (std::size_t i = 0; i < count; ++i) width = std::max(width, lines[i]);
    return {width, static_cast<double>(count) * lineHeight_ * largest};
}

FontMetrics FixedAdvanceTextMeasurer::metrics(const Font& font) const {
    // The descender is negative: at 10 points and a line height of 1.2 the result is 8, -4 and 12.
    const double height = lineHeight_ * font.pointSize();
    const double ascender = 0.8 * font.pointSize();
    return {ascender, ascender - height, height};
}

}  // namespace tarvo::ui
