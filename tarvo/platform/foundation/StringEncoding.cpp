/*
 * Converts between UTF-8 text and byte buffers in UTF-8, ASCII or ISO Latin-1. One strict decoder,
 * which steps through text a code point at a time, serves both validation and encoding. Decoding
 * goes the other way: UTF-8 bytes are copied and then checked, while single-byte data is widened
 * byte by byte. The first bad sequence or unrepresentable character rejects the whole input, so a
 * caller gets no partial result.
 */
#include "tarvo/platform/foundation/StringEncoding.h"

namespace tarvo::foundation {

namespace {

// Decodes one UTF-8 sequence at `i`; returns the code point or -1 on a malformed sequence.
long nextCodePoint(std::string_view text, std::size_t& i) {
    // The caller keeps `i` inside the text. `i` moves only on success, so after -1 it still points
    // at the bad lead byte.
    const auto c0 = static_cast<unsigned char>(text[i]);
    int length = 0;
    long cp = 0;
    if (c0 < 0x80) {
        ++i;
        return c0;
    } else if ((c0 & 0xE0) == 0xC0) {
        length = 2;
        cp = c0 & 0x1F;
    } else if ((c0 & 0xF0) == 0xE0) {
        length = 3;
        cp = c0 & 0x0F;
    } else if ((c0 & 0xF8) == 0xF0) {
        length = 4;
        cp = c0 & 0x07;
    } else {
        return -1;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (i + length > text.size()) return -1;
    for (int k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return -1;
    i += length;
    return cp;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (nextCodePoint(text, i) < 0) return false;
    }
    return true;
}

std::optional<Data> encodeString(const std::string& text, StringEncoding encoding) {
    if (encoding == StringEncoding::utf8) {
        if (!isValidUtf8(text)) return std::nullopt;
        return Data(text.begin(), text.end());
    }
    // The code point is the output byte in both encodings. For example, C3 A9 decodes to 0xE9,
    // which fits Latin-1 but is over the ASCII limit.
    const long limit = encoding == StringEncoding::ascii ? 0x7F : 0xFF;
    Data out;
    std::size_t i = 0;
    while (i < text.size()) {
        const long cp = nextCodePoint(text, i);
        if (cp < 0 || cp > limit) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(cp));
    }
    return out;
}

std::optional<std::string> decodeString(const Data& data, StringEncoding encoding) {
    switch (encoding) {
        case StringEncoding::utf8: {
            std::string text(data.begin(), data.end());
            if (!isValidUtf8(text)) return std::nullopt;
            return text;
        }
        case StringEncoding::ascii:
        case StringEncoding::isoLatin1: {
            std::string text;
            for (auto byte : data) {
                if (encoding == StringEncoding::ascii && byte > 0x7F) return std::nullopt;
                if (byte < 0x80) {
                    text += static_cast<char>(byte);
                } else {
                    // Latin-1 bytes from 0x80 up need two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = C3,
                    // then 0x80 | 0x29 = A9.
                    text += static_cast<char>(0xC0 | (byte >> 6));
                    text += static_cast<char>(0x80 | (byte & 0x3F));
                }
            }
            return text;
        }
    }
    // Reached only when `encoding` holds a value outside the enumerators.
    return std::nullopt;
}

// Each branch puts the top bits in the lead byte and six bits in each byte after it. U+20AC takes
// the three-byte branch and becomes E2 82 AC. The input is not checked here, so callers must
// replace surrogates first.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace tarvo::foundation
