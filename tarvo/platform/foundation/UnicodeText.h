#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvo::foundation {

// Marks a byte that does not start a valid UTF-8 sequence; it is taken as one character on its own.
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

// Decodes the code point at `pos` (which must be inside the text); `length` gets its byte count.
char32_t decodeUtf8(std::string_view text, std::size_t pos, std::size_t& length);

// Byte offset just past the user-perceived character that starts at `pos`: a code point with the
// combining marks, joiners, variation selectors and emoji modifiers that follow it, or a pair of flag
// letters. Close to the platform's grapheme clusters for anything typed into a checkout form.
std::size_t characterEnd(std::string_view text, std::size_t pos);

// Number of user-perceived characters of the UTF-8 text.
std::size_t characterCount(std::string_view text);

// Letters, marks and digits of any script (the platform's alphanumeric set), approximated outside
// ASCII by excluding the blocks of spaces, controls, punctuation, symbols, emoji and private use.
bool isUnicodeAlphanumeric(char32_t c);

// The first `count` user-perceived characters (the whole text when it has fewer).
std::string_view leadingCharacters(std::string_view text, std::size_t count);

// The text with every blank (" ") removed; other white space stays.
std::string withoutBlanks(std::string_view text);

// The Unicode space separators (Zs): U+0020, U+00A0, U+1680, U+2000-U+200A, U+202F, U+205F, U+3000.
bool isSpaceSeparator(char32_t c);

// White space and line breaks as the platform counts them: the space separators, tab, U+000A-U+000D,
// U+0085, U+2028 and U+2029.
bool isWhitespaceOrNewline(char32_t c);

// The value (0 to 9) of a decimal digit of any script (Unicode Nd, as of Unicode 15.0), or -1.
int decimalDigitValue(char32_t c);

// Which white space trimming takes away.
enum class WhitespaceSet {
    unicode,  // the platform's whole set (isWhitespaceOrNewline)
    ascii,    // its ASCII part alone: blank, tab, line feed, vertical tab, form feed, carriage return
};

// The text without the white space and line breaks at either end, by default the whole Unicode set the
// platform trims: a pasted no-break space goes as a typed blank does.
std::string_view trimmedWhitespaceAndNewlines(std::string_view text,
                                              WhitespaceSet set = WhitespaceSet::unicode);

}  // namespace tarvo::foundation
