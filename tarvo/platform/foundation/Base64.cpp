/*
 * Converts bytes to base64 text and back, using one alphabet string and a reverse table built from
 * it at compile time, so the two directions cannot drift apart. Three bytes and four characters
 * are two forms of one 24-bit number, and both directions go through it. Lenient decoding only
 * filters its input and leaves the judgement on length and padding to the strict decoder.
 */
#include "tarvo/platform/foundation/Base64.h"

#include <array>

namespace tarvo::foundation {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a byte to its 6-bit value, or to -1 outside the alphabet. '=' also gets -1, so the decoders
// test for it apart from the table. With 256 entries, every unsigned char is a valid index.
constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = int(i);
    return table;
}
constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string base64Encode(const Data& data) {
    // Written in place into a buffer of the final size: no growth checks per character.
    std::string out((data.size() + 2) / 3 * 4, '\0');
    char* to = out.data();
    const std::uint8_t* from = data.data();
    // For 5 bytes, out has 8 characters, whole is 3 and rest is 2: one full group, then a padded
    // one.
    const std::size_t whole = data.size() / 3 * 3;
    for (std::size_t i = 0; i < whole; i += 3, to += 4) {
        const std::uint32_t n =
            (std::uint32_t(from[i]) << 16) | (std::uint32_t(from[i + 1]) << 8) | from[i + 2];
        to[0] = kAlphabet[n >> 18];
        to[1] = kAlphabet[(n >> 12) & 63];
        to[2] = kAlphabet[(n >> 6) & 63];
        to[3] = kAlphabet[n & 63];
    }
    const std::size_t rest = data.size() - whole;
    // A lone byte 0x4D gives n = 0x4D0000, whose top two 6-bit groups are 19 and 16: "TQ==".
    if (rest == 1) {
        const std::uint32_t n = std::uint32_t(from[whole]) << 16;
        to[0] = kAlphabet[n >> 18];
        to[1] = kAlphabet[(n >> 12) & 63];
        to[2] = '=';
        to[3] = '=';
    } else if (rest == 2) {
        const std::uint32_t n = (std::uint32_t(from[whole]) << 16) | (std::uint32_t(from[whole + 1]) << 8);
        to[0] = kAlphabet[n >> 18];
        to[1] = kAlphabet[(n >> 12) & 63];
        to[2] = kAlphabet[(n >> 6) & 63];
        to[3] = '=';
    }
    return out;
}

std::optional<Data> base64DecodeStrict(std::string_view text) {
    // Empty text passes and decodes to empty Data, not to nullopt.
    if (text.size() % 4 != 0) return std::nullopt;
    Data out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=') {
                // Padding only in the last quartet, only in its last two places, and only at the end.
                if (!last || k < 2) return std::nullopt;
                ++padding;
                v[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;
            // The cast matters where char is signed: a byte from 0x80 up would otherwise index
            // below the table.
            v[k] = kDecode[static_cast<unsigned char>(c)];
            if (v[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) |
                                (std::uint32_t(v[2]) << 6) | std::uint32_t(v[3]);
        out.push_back(std::uint8_t(n >> 16));
        // Each '=' drops one byte: "TQ==" has padding 2 and yields just 0x4D.
        if (padding < 2) out.push_back(std::uint8_t(n >> 8));
        if (padding < 1) out.push_back(std::uint8_t(n));
    }
    return out;
}

std::optional<Data> base64DecodeLenient(std::string_view text) {
    // The strict decoding of the text with every character outside the alphabet (and '=') left out;
    // short texts, such as a key's PEM body, are filtered on the stack.
    auto kept = [](char c) { return c == '=' || kDecode[static_cast<unsigned char>(c)] >= 0; };
    std::array<char, 4096> local;
    std::string heap;
    char* buffer = local.data();
    if (text.size() > local.size()) {
        heap.resize(text.size());
        buffer = heap.data();
    }
    std::size_t length = 0;
    for (char c : text) {
        if (kept(c)) buffer[length++] = c;
    }
    return base64DecodeStrict(std::string_view(buffer, length));
}

}  // namespace tarvo::foundation
