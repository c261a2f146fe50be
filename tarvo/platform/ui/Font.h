#pragma once

#include <ostream>
#include <string>

namespace tarvo::ui {

struct FontMetrics;

// A font: a family of the installed DejaVu faces, a weight and a size in points. Names of the mobile
// platform's fonts ("Avenir-Medium", "HelveticaNeue-Bold", ...) map to the nearest DejaVu family, and a
// name we do not know falls back to the system font, so text never disappears for want of a face.
class Font {
  public:
    enum class Weight { regular, bold };

    // The platform's standard size for controls.
    static constexpr double systemFontSize = 14;

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    // The font the user's text-size setting gives a text style ("UICTFontTextStyleBody", ...): the
    // platform's default sizes; an unknown style reads as the body style.
    static Font preferredFontForTextStyle(const std::string& style);
    // The font with that name, or the system font of that size (keeping a weight the name states).
    static Font named(const std::string& name, double size);
    // Whether `named` recognises the family of the name instead of falling back.
    static bool isKnownName(const std::string& name);

    // The name asked for (".SystemFont" / ".SystemFont-Bold" for the system fonts).
    const std::string& fontName() const { return name_; }
    // The installed family that draws it ("DejaVu Sans", "DejaVu Serif" or "DejaVu Sans Mono").
    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    Weight weight() const { return weight_; }
    bool isBold() const { return weight_ == Weight::bold; }
    bool isItalic() const { return italic_; }

    // The same face at another size (the platform's fontWithSize).
    Font withSize(double size) const;

    // Metrics through the current text measurer.
    FontMetrics metrics() const;
    double lineHeight() const;

    friend bool operator==(const Font&, const Font&) = default;

  private:
    Font(std::string name, std::string family, double size, Weight weight, bool italic);

    std::string name_;
    std::string family_;
    double size_ = systemFontSize;
    Weight weight_ = Weight::regular;
    bool italic_ = false;
};

// Vertical metrics of a font in points; `descender` is negative, as on the platform.
struct FontMetrics {
    double ascender = 0;
    double descender = 0;
    double lineHeight = 0;
};

std::ostream& operator<<(std::ostream& out, const Font& font);

}  // namespace tarvo::ui
