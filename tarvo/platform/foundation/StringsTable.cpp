/*
 * Parses quoted key and value pairs into a map in one forward pass. The helpers share one cursor,
 * and each moves it past what it accepts. The token readers test the character right at the
 * cursor, so blanks and comments have to be skipped before each of them. A syntax error anywhere
 * drops the entries read so far and gives none.
 */
#include "tarvo/platform/foundation/StringsTable.h"

#include <cctype>
#include <cstdint>

#include "tarvo/platform/foundation/StringEncoding.h"

namespace tarvo::foundation {

namespace {

// Holds a reference to the text, which must therefore outlive the parser. The cursor is not reset
// between calls, so one parser serves one parse.
class Parser {
  public:
    explicit Parser(const std::string& text) : text_(text) {
        // A byte-order mark may lead the file.
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
    }

    std::optional<std::map<std::string, std::string>> parse() {
        std::map<std::string, std::string> table;
        for (;;) {
            // Skipping comes before the end test so that trailing blanks and comments are
            // accepted. Text with no entries gives an empty table, not none.
            if (!skipBlanks()) return std::nullopt;
            if (at_ >= text_.size()) return table;
            auto key = quoted();
            if (!key || !skipBlanks() || !expect('=') || !skipBlanks()) return std::nullopt;
            auto value = quoted();
            if (!value || !skipBlanks() || !expect(';')) return std::nullopt;
            table[*key] = std::move(*value);
        }
    }

  private:
    // Leaves the cursor in place on a mismatch or at the end of the text.
    bool expect(char c) {
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // Blanks and comments; false on an unclosed comment.
    bool skipBlanks() {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else if (text_.compare(at_, 2, "//") == 0) {
                const std::size_t end = text_.find('\n', at_);
                // A line comment may end with the text instead of a line feed; only a block
                // comment has to be closed.
                at_ = end == std::string::npos ? text_.size() : end + 1;
            } else if (text_.compare(at_, 2, "/*") == 0) {
                const std::size_t end = text_.find("*/", at_ + 2);
                if (end == std::string::npos) return false;
                at_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // Reads exactly four hex digits: "00E9" gives 0xE9. A bad digit fails with the cursor already
    // past it, so a caller that wants to carry on has to restore the position itself.
    std::optional<std::uint32_t> hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
            value = value * 16 +
                    static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        }
        return value;
    }

    // Returns the unescaped text and leaves the cursor after the closing quote. Line feeds inside
    // the quotes are kept as they are.
    std::optional<std::string> quoted() {
        if (!expect('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'U':
                case 'u': {
                    auto unit = hex4();
                    if (!unit) return std::nullopt;
                    std::uint32_t code = *unit;
                    // A high surrogate means nothing alone, so the escape behind it is read ahead
                    // as a possible low half.
                    if (code >= 0xD800 && code <= 0xDBFF && text_.compare(at_, 2, "\\U") == 0) {
                        const std::size_t back = at_;
                        at_ += 2;
                        auto low = hex4();
                        if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 +
                            // 0x200 = U+1F600.
                            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                        } else {
                            // Not a low half: going back lets the main loop read that escape on
                            // its own, so \UD83D\U0041 gives U+FFFD and then A.
                            at_ = back;
                        }
                    }
                    if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // a lone half
                    appendUtf8(out, code);
                    break;
                }
                default:
                    out += e;  // \" \\ and any other character stand for themselves
                    break;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::map<std::string, std::string>> parseStringsTable(const std::string& text) {
    return Parser(text).parse();
}

}  // namespace tarvo::foundation
