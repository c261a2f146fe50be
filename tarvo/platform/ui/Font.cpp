/*
 * Resolves font names to one of three DejaVu families plus a weight and a slant. A name is split
 * at its last dash, the family part is normalised and looked up in kFamilies, and the style part
 * is searched for weight and slant words. The requested name is kept beside the resolved family,
 * so fonts that draw alike but were asked for by different names compare unequal. Measuring is
 * left to the current TextMeasurer.
 */
#include "tarvo/platform/ui/Font.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "tarvo/platform/ui/TextMeasurer.h"

namespace tarvo::ui {

namespace {

constexpr std::string_view kSans = "DejaVu Sans";
constexpr std::string_view kSerif = "DejaVu Serif";
constexpr std::string_view kMono = "DejaVu Sans Mono";

// The family must be written exactly as normalised() returns it, since findFamily compares whole
// strings; a capital, space or underscore here would make the row unreachable.
struct FamilyMapping {
    std::string_view family;  // lower case, spaces removed
    std::string_view dejavu;
};

// Families the library's screens and their hosts name, mapped by look: sans, serif or monospace.
constexpr std::array<FamilyMapping, 28> kFamilies = {{
    {"system", kSans},           {".systemfont", kSans},    {".sfui", kSans},
    {".sfuitext", kSans},        {".sfuidisplay", kSans},   {"sfpro", kSans},
    {"helvetica", kSans},        {"helveticaneue", kSans},  {"avenir", kSans},
    {"avenirnext", kSans},       {"arial", kSans},          {"arialmt", kSans},
    {"roboto", kSans},           {"opensans", kSans},       {"lato", kSans},
    {"montserrat", kSans},       {"verdana", kSans},        {"dejavusans", kSans},
    {"times", kSerif},           {"timesnewroman", kSerif}, {"timesnewromanpsmt", kSerif},
    {"timesnewromanps", kSerif}, {"georgia", kSerif},       {"dejavuserif", kSerif},
    {"courier", kMono},          {"couriernew", kMono},     {"menlo", kMono},
    {"dejavusansmono", kMono},
}};

// Gives one spelling for lookups: "Helvetica Neue" and "helvetica_neue" both become
// "helveticaneue". Dashes are kept.
std::string normalised(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '_') continue;
        // The cast matters: tolower is undefined for negative values, which a plain char can hold
        // for bytes above 127.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

const FamilyMapping* findFamily(std::string_view familyPart) {
    const std::string key = normalised(familyPart);
    for (const auto& mapping : kFamilies) {
        if (mapping.family == key) return &mapping;
    }
    return nullptr;
}

bool contains(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

}  // namespace

Font::Font(std::string name, std::string family, double size, Weight weight, bool italic)
    : name_(std::move(name)), family_(std::move(family)), size_(size), weight_(weight), italic_(italic) {}

Font Font::systemFont(double size) {
    // named(".SystemFont", size) resolves to an equal font, because ".systemfont" is in the table.
    return Font(".SystemFont", std::string(kSans), size, Weight::regular, false);
}

Font Font::preferredFontForTextStyle(const std::string& style) {
    // The platform's sizes at the default text-size setting.
    if (style == "UICTFontTextStyleHeadline") return boldSystemFont(17);
    // Style names are matched exactly, including case.
    if (style == "UICTFontTextStyleSubhead") return systemFont(15);
    if (style == "UICTFontTextStyleFootnote") return systemFont(13);
    if (style == "UICTFontTextStyleCaption1") return systemFont(12);
    if (style == "UICTFontTextStyleCaption2") return systemFont(11);
    return systemFont(17);
}

Font Font::boldSystemFont(double size) {
    return Font(".SystemFont-Bold", std::string(kSans), size, Weight::bold, false);
}

Font Font::named(const std::string& name, double size) {
    // "Family-Style": the style part tells weight and slant ("Bold", "BoldItalic", "Medium", "Oblique").
    const auto dash = name.rfind('-');
    const std::string_view familyPart =
        dash == std::string::npos ? std::string_view(name) : std::string_view(name).substr(0, dash);
    const std::string style = dash == std::string::npos ? std::string() : normalised(name.substr(dash + 1));
    const bool bold = contains(style, "bold") || contains(style, "heavy") || contains(style, "black") ||
                      contains(style, "semibold") || contains(style, "demi");
    const bool italic = contains(style, "italic") || contains(style, "oblique");
    const FamilyMapping* mapping = findFamily(familyPart);
    if (!mapping && dash != std::string::npos) mapping = findFamily(name);  // a family with a dash in it
    const std::string family(mapping ? mapping->dejavu : kSans);
    // There are only two weights, so "Medium" or "Light" ends as regular. The full name is stored
    // even when the family fell back.
    return Font(name, family, size, bold ? Weight::bold : Weight::regular, italic);
}

// Must accept the same families as named: "Menlo-Regular" is known through "menlo", whatever its
// style part says.
bool Font::isKnownName(const std::string& name) {
    const auto dash = name.rfind('-');
    if (findFamily(name)) return true;
    return dash != std::string::npos && findFamily(std::string_view(name).substr(0, dash));
}

Font Font::withSize(double size) const {
    // Copying keeps the resolved family, weight and slant, so the name is not looked up again.
    Font copy = *this;
    copy.size_ = size;
    return copy;
}

FontMetrics Font::metrics() const {
    // Nothing is cached in the font; each call asks the measurer current at that moment.
    return TextMeasurer::current().metrics(*this);
}

double Font::lineHeight() const {
    return metrics().lineHeight;
}

std::ostream& operator<<(std::ostream& out, const Font& font) {
    // Prints the requested name, then what it resolved to: "Avenir-Heavy (DejaVu Sans Bold) 12".
    return out << font.fontName() << " (" << font.familyName() << (font.isBold() ? " Bold" : "")
               << (font.isItalic() ? " Italic" : "") << ") " << font.pointSize();
}

}  // namespace tarvo::ui
