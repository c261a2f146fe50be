/*
 * Stores UTF-8 text with attribute runs and translates between UTF-16 indexes and byte offsets.
 * Callers give ranges in UTF-16 units; `apply` turns them into bytes, splits runs at both ends,
 * changes the runs in between and merges equal neighbours again. Runs therefore stay contiguous
 * and in order, and empty text has none.
 */
#include "tarvo/platform/ui/AttributedString.h"

#include <algorithm>

namespace tarvo::ui {

namespace text16 {

std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    // A lead of 0xF8 or more fails the first test and lands here, where it counts as a stray byte
    // of length 1.
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::size_t length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
        // Only four-byte sequences encode characters that need a surrogate pair, hence two units.
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::size_t byteOffset(std::string_view utf8, std::size_t utf16Index) {
    std::size_t units = 0, i = 0;
    while (i < utf8.size() && units < utf16Index) {
        const std::size_t n = sequenceLength(static_cast<unsigned char>(utf8[i]));
        units += n == 4 ? 2 : 1;
        i += n;
    }
    // A sequence cut off at the end can push `i` past the text: "a" plus a lone 0xE2 reaches 4
    // with a size of 2.
    return std::min(i, utf8.size());
}

}  // namespace text16

TextAttributes TextAttributes::merged(const TextAttributes& other) const {
    TextAttributes out = *this;
    if (other.font) out.font = other.font;
    if (other.foregroundColor) out.foregroundColor = other.foregroundColor;
    if (other.paragraphStyle) out.paragraphStyle = other.paragraphStyle;
    return out;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) : text_(std::move(text)) {
    if (!text_.empty()) runs_.push_back({0, text_.size(), std::move(attributes)});
}

TextAttributes AttributedString::attributes(std::size_t index) const {
    if (runs_.empty()) return {};
    const std::size_t byte = text16::byteOffset(text_, index);
    for (const auto& run : runs_) {
        if (byte < run.end) return run.attributes;
    }
    return runs_.back().attributes;
}

void AttributedString::splitAt(std::size_t byte) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        // The strict comparisons make a split at an existing run edge do nothing, so no empty run
        // arises.
        if (byte > run.begin && byte < run.end) {
            Run tail{byte, run.end, run.attributes};
            // `run` must be shortened before the insert, which may reallocate the vector and leave
            // the reference dangling.
            run.end = byte;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
    }
}

void AttributedString::coalesce() {
    std::vector<Run> out;
    for (auto& run : runs_) {
        if (run.begin == run.end) continue;
        if (!out.empty() && out.back().attributes == run.attributes) {
            out.back().end = run.end;
        } else {
            out.push_back(std::move(run));
        }
    }
    runs_ = std::move(out);
}

template <typename Fn>
void AttributedString::apply(Range range, Fn&& fn) {
    const std::size_t begin = text16::byteOffset(text_, range.location);
    const std::size_t end = text16::byteOffset(text_, range.location + range.length);
    if (begin >= end) return;
    // After both splits each run lies wholly inside or outside the range. For "hello" in one run,
    // location 1 and length 3 give the byte runs 0-1, 1-4 and 4-5, and only the middle one
    // changes.
    splitAt(begin);
    splitAt(end);
    for (auto& run : runs_) {
        if (run.begin >= begin && run.end <= end) fn(run.attributes);
    }
    coalesce();
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range) {
    apply(range, [&](TextAttributes& a) { a = a.merged(attributes); });
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range) {
    apply(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::append(const AttributedString& other) {
    const std::size_t offset = text_.size();
    text_ += other.text_;
    for (const auto& run : other.runs_)
        runs_.push_back({run.begin + offset, run.end + offset, run.attributes});
    // The last old run and the first appended one may carry equal attributes and then become one.
    coalesce();
}

}  // namespace tarvo::ui
