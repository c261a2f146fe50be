#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Font.h"

namespace tarvo::ui {

// UTF-16 indexing over UTF-8 text, the way every text type counts. A stray byte counts as one unit, so
// malformed text still advances.
namespace text16 {
// Bytes of the UTF-8 sequence led by `lead` (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead);
// Code units of the whole text.
std::size_t length(std::string_view utf8);
// The byte offset of a UTF-16 index (an index inside a surrogate pair rounds up; past the end: size).
std::size_t byteOffset(std::string_view utf8, std::size_t utf16Index);
}  // namespace text16

// Horizontal text alignment; `natural` is left for the left-to-right texts the library shows.
enum class TextAlignment { left, center, right, justified, natural };

// How text that does not fit is broken or cut.
enum class LineBreakMode {
    byWordWrapping,
    byCharWrapping,
    byClipping,
    byTruncatingHead,
    byTruncatingTail,
    byTruncatingMiddle,
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    double lineSpacing = 0;  // extra points between lines
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The attributes of a run of text. Absent ones take the defaults of an attributed string: the system
// font of size 12, black, natural alignment.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<ParagraphStyle> paragraphStyle;

    static constexpr double defaultFontSize = 12;
    Font resolvedFont() const { return font.value_or(Font::systemFont(defaultFontSize)); }
    Color resolvedColor() const { return foregroundColor.value_or(Color::blackColor()); }
    ParagraphStyle resolvedParagraphStyle() const { return paragraphStyle.value_or(ParagraphStyle{}); }

    // These attributes with every attribute that `other` sets taking its place.
    TextAttributes merged(const TextAttributes& other) const;
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

// UTF-8 text with attribute runs. Ranges are in UTF-16 code units, as the platform counts them.
class AttributedString {
  public:
    struct Range {
        std::size_t location = 0;
        std::size_t length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    // A stretch of the text, by byte offsets into `string()`, with its attributes.
    struct Run {
        std::size_t begin = 0;
        std::size_t end = 0;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    // Length in UTF-16 code units.
    std::size_t length() const { return text16::length(text_); }
    bool empty() const { return text_.empty(); }

    // Runs covering the whole text in order; neighbours always differ in their attributes.
    const std::vector<Run>& runs() const { return runs_; }
    // The attributes at a UTF-16 index (those of the last character when past the end).
    TextAttributes attributes(std::size_t index) const;

    // Adds (merges) or replaces attributes over a UTF-16 range; the range is cut to the text.
    void addAttributes(const TextAttributes& attributes, Range range);
    void setAttributes(const TextAttributes& attributes, Range range);
    void append(const AttributedString& other);

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

  private:
    void splitAt(std::size_t byte);
    void coalesce();
    template <typename Fn>
    void apply(Range range, Fn&& fn);

    std::string text_;
    std::vector<Run> runs_;
};

}  // namespace tarvo::ui
