/*
 * Makes random log lines from a seed, for testing code that must hide card numbers and leave other
 * numbers alone. A caller picks a shape by its index; ordinaryLine returns plain text, while
 * cardLine also says where the card stands, so a test can check exactly those bytes. Both build
 * their text from the small helpers at the end, which all draw from one random generator. The same
 * seed and the same sequence of calls therefore give the same lines again within one build.
 */
#pragma once

// Log lines for the card-number scrub, both sides of it: ordinary lines in the shapes a checkout's logs
// hold, with no card number in them, and lines holding a published test card printed in every way a
// card is written, pasted, encoded or followed by an expiry.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::foundation::testing {

class LogLineGenerator {
  public:
    // The seed settles all that follows, so a failing test needs to report only the seed and the
    // calls made to be repeated.
    explicit LogLineGenerator(std::uint32_t seed) : random_(seed) {}

    // The shapes of ordinary lines, by name.
    static constexpr std::array<std::string_view, 20> kOrdinaryShapes = {
        "IBAN in groups of four",
        "IBAN in one run",
        "space-separated counts",
        "hex dump of digit bytes",
        "grouped hex dump",
        "dashed 3-7-7 order id",
        "id, date and time",
        "ISBN-13",
        "UUID of digits",
        "phone number",
        "date, time and amount",
        "amounts in columns",
        "IP address and version",
        "epoch time in ms and ns",
        "long reference",
        "tracking number",
        "masked card and last four",
        "dotted and slashed lists",
        "numbers in thousands",
        "JSON with numbers",
    };

    // An ordinary line of the given shape, with no card number in it.
    std::string ordinaryLine(std::size_t shape) {
        // Case numbers are positions in kOrdinaryShapes, so a shape is added or moved in both
        // places together. The last name, 19, is handled by default, as is an index past the end.
        switch (shape) {
            case 0: {  // a German or Swiss IBAN (digits only after the country), printed in groups of four
                // The whole is 22 or 21 characters, which prints as five full groups and a last
                // one of two or one.
                std::string iban =
                    std::string(pick(2) == 0 ? "DE" : "CH") + digits(2) + digits(pick(2) == 0 ? 18 : 17);
                std::string out;
                for (std::size_t i = 0; i < iban.size(); i += 4) out += (i ? " " : "") + iban.substr(i, 4);
                return "transfer to " + out + " amount " + amount();
            }
            case 1:
                return "iban=" + std::string(pick(2) == 0 ? "DE" : "NO") + digits(2) +
                       digits(pick(2) == 0 ? 18 : 11) + " ok";
            case 2: {
                std::string out = "counts";
                // Gives 4 to 13 numbers of one to five digits. Four numbers of four digits each
                // have the same layout as a card in groups.
                for (auto n = 4 + pick(10); n > 0; --n) out += " " + number(1 + pick(5));
                return out;
            }
            // Bytes 0x30 to 0x39 are the ASCII digits, so "31 32 33" spells 123. A row holds 8 to
            // 16 of them.
            case 3: {  // digit bytes as "31 32 33 ..."
                std::string out = offset() + " ";
                for (auto n = 8 + pick(9); n > 0; --n) out += " 3" + digits(1);
                return out;
            }
            case 4: {  // as xxd writes them: "3132 3334 ..." and the text beside them
                std::string out = offset() + ":", text;
                for (int n = 0; n < 8; ++n) {
                    // Drawn into variables because each digit is used twice: 1 and 2 give " 3132"
                    // in the dump and "12" in the text. After eight rounds the text is an unbroken
                    // run of sixteen digits, as long as most cards.
                    const auto a = digits(1), b = digits(1);
                    out += " 3" + a + "3" + b;
                    text += a + b;
                }
                return out + "  " + text;
            }
            case 5:
                return "order " + number(3) + "-" + digits(7) + "-" + digits(7) + " shipped";
            case 6:
                return "id " + number(8 + pick(5)) + " " + date('-') + " " + time();
            case 7: {
                std::string isbn = std::string("97") + (pick(2) == 0 ? "8" : "9") + digits(9);
                int sum = 0;
                // The ISBN-13 check digit: the first twelve digits are weighted 1, 3, 1, 3 and so
                // on, and the thirteenth brings the sum to a multiple of ten. For 978030640615 the
                // sum is 93, so the digit is 7, printed with dashes as 978-0-306-40615-7.
                for (std::size_t i = 0; i < 12; ++i) sum += (isbn[i] - '0') * (i % 2 == 0 ? 1 : 3);
                // The outer % 10 turns 10 into 0 when the sum is already a multiple of ten;
                // without it the character after '9' would be added.
                isbn += static_cast<char>('0' + (10 - sum % 10) % 10);
                if (pick(2) == 0) return "isbn " + isbn;
                return "isbn " + isbn.substr(0, 3) + "-" + isbn.substr(3, 1) + "-" + isbn.substr(4, 3) + "-" +
                       isbn.substr(7, 5) + "-" + isbn.substr(12);
            }
            case 8:
                return "request " + digits(8) + "-" + digits(4) + "-" + digits(4) + "-" + digits(4) + "-" +
                       digits(12) + " done";
            case 9:
                switch (pick(5)) {
                    case 0:
                        return "call +1 " + number(3) + "-" + digits(3) + "-" + digits(4);
                    case 1:
                        return "tel +44 20 " + digits(4) + " " + digits(4);
                    case 2:
                        return "tel 0051 1 " + digits(3) + " " + digits(4);
                    case 3:
                        return "phone (" + number(3) + ") " + digits(3) + "-" + digits(4);
                    default:
                        return "movil +51 9" + digits(2) + " " + digits(3) + " " + digits(3);
                }
            case 10:
                return "[" + date("-/."[pick(3)]) + " " + time() + "] paid " + amount() + " at " + time();
            case 11: {
                std::string out = "totals";
                for (auto n = 3 + pick(5); n > 0; --n) out += std::string(1 + pick(6), ' ') + amount();
                return out;
            }
            case 12:
                return "from " + std::to_string(1 + pick(254)) + "." + std::to_string(pick(256)) + "." +
                       std::to_string(pick(256)) + "." + std::to_string(pick(256)) + " v" +
                       std::to_string(pick(20)) + "." + std::to_string(pick(40)) + "." +
                       std::to_string(pick(300)) + "." + number(4);
            case 13:
                // The leading 17 keeps the times near the present: 1700000000000 ms falls in
                // November 2023. The values have 13 and 19 digits, and 13 is also a card length.
                return "at 17" + digits(11) + " took " + number(3) + " ms; 17" + digits(17) + " ns";
            case 14:
                // The first digit is 9, 8, 7 or 0, which starts none of the cards in kCards, while
                // the length of 10 to 20 digits spans all of theirs.
                return "ref " + std::string(1, "9870"[pick(4)]) + digits(9 + pick(11)) + " ok";
            case 15:
                // The second number has 20 digits in groups of 2, 4, 4, 4, 4 and 2, so its middle
                // is laid out like a sixteen-digit card.
                return "tracking 1Z" + digits(3) + "AA" + digits(10) + " and " + digits(2) + " " + digits(4) +
                       " " + digits(4) + " " + digits(4) + " " + digits(4) + " " + digits(2);
            case 16:
                return "card 411111******" + digits(4) + " or **** **** **** " + digits(4);
            case 17: {
                // Drawn once, so a line uses either dots or slashes throughout.
                const std::string separator(1, "./"[pick(2)]);
                std::string out = "lots " + number(3 + pick(3));
                for (auto n = 2 + pick(5); n > 0; --n) out += separator + number(1 + pick(6));
                return out;
            }
            case 18:
                return "stock " + number(1 + pick(3)) + " " + digits(3) + " " + digits(3) + " units, " +
                       number(2) + "," + digits(3) + "," + digits(3) + " total";
            default:
                return R"({"order":)" + number(6) + R"(,"items":[)" + number(2) + "," + number(3) +
                       R"(],"at":")" + date('-') + "T" + time() + R"(Z","amount":")" + amount() + R"("})";
        }
    }

    // A line holding a published test card printed in one of many ways; `card` gets where it stands,
    // in bytes, and its length there.
    struct CardLine {
        std::string line;
        std::size_t at;
        // Bytes as printed, separators included, while digits counts the card alone: "4111 1111
        // 1111 1111" has length 19 and digits 16.
        std::size_t length;
        std::size_t digits;  // of the card
    };

    // Positions match the case numbers in cardLine; 21, the network's own groups, has no case of
    // its own and is handled by default.
    static constexpr std::array<std::string_view, 26> kCardShapes = {
        "bare",
        "blanks",
        "dashes",
        "any blank or dash",
        "dots",
        "slashes",
        "spaced dash",
        "column blanks",
        "plus",
        "percent-20",
        "JSON \\t",
        "JSON \\u00a0",
        "JSON \\u0020",
        "expiry /12/29",
        "expiry /12.26",
        "year .2026",
        "expiry after a blank",
        "two cards joined by a slash",
        "after a count",
        "in JSON",
        "full-width digits",
        "network's own groups",
        "after a word ending in a digit",
        "between a time and an expiry",
        "after a percent",
        "in a URL-encoded value",
    };

    // Each case sets up to three parts: before, printed and after. The position returned is the
    // size of before and the length is the size of printed, so a prefix or an expiry must never be
    // put into printed, or the test would expect it to be treated as part of the card.
    CardLine cardLine(std::size_t shape) {
        static const char* const kCards[] = {
            "4111111111111111", "4012888888881881", "4222222222222",    "5555555555554444",
            "5105105105105100", "2223003122003222", "378282246310005",  "371449635398431",
            "6011111111111117", "6011000990139424", "30569309025904",   "38520000023237",
            "3530111333300000", "3566002020360505", "6200000000000005", "6759649826438453",
            "2200000000000004", "4000000000000002", "4000000000000119", "5500005555555559",
            "3088000000000017",
        };
        const std::string card = kCards[pick(std::size(kCards))];
        const auto grouped = [&](std::string_view separator) {
            std::string out;
            // Groups run from the left and the last may be short: 378282246310005 becomes 3782
            // 8224 6310 005, and a 13-digit card ends in a single digit.
            for (std::size_t i = 0; i < card.size(); i += 4) {
                if (i) out += separator;
                out += card.substr(i, 4);
            }
            return out;
        };
        std::string printed, after;
        std::string before = std::string(kWords[pick(std::size(kWords))]) + " ";
        switch (shape) {
            case 0:
                printed = card;
                break;
            case 1:
                printed = grouped(" ");
                break;
            case 2:
                printed = grouped("-");
                break;
            case 3: {
                // Except for the tab, these take two or three bytes each in UTF-8, so sixteen
                // digits parted by U+00A0 are 22 bytes long. U+200B and U+00AD normally show
                // nothing between the groups.
                static const char* const kSeparators[] = {"\u00A0", "\u202F", "\u2009", "\t",     "\u2007",
                                                          "\u3000", "\u2010", "\u2011", "\u2013", "\u2014",
                                                          "\u2212", "\uFE63", "\uFF0D", "\u200B", "\u00AD"};
                printed = grouped(kSeparators[pick(std::size(kSeparators))]);
                break;
            }
            case 4:
                printed = grouped(".");
                break;
            case 5:
                printed = grouped("/");
                break;
            case 6:
                printed = grouped(" - ");
                break;
            case 7:
                printed = grouped(std::string(3 + pick(4), ' '));
                break;
            case 8:
                // In a query string a plus stands for a blank, and %2F in the tail for the slash
                // of the expiry.
                before = "GET /pay?pan=";
                printed = grouped("+");
                after = "&exp=12%2F29";
                break;
            case 9:
                before = "GET /pay?pan=";
                printed = grouped("%20");
                break;
            case 10:
            case 11:
            case 12: {
                // The doubled backslash puts the escape itself into the line, such as a backslash
                // and a t, not a real tab. The index shape - 10 relies on the three cases staying
                // consecutive and in this order.
                const char* const escapes[] = {"\\t", "\\u00a0", "\\u0020"};
                before = R"({"card":")";
                printed = grouped(escapes[shape - 10]);
                after = R"("})";
                break;
            }
            case 13:
                // The expiry follows with no blank, as in 4111.1111.1111.1111/12/29, so the digits
                // run on past the card. The expected length still ends at the card.
                printed = grouped(pick(2) == 0 ? "." : "/");
                after = "/12/29";
                break;
            case 14:
                printed = grouped(".");
                after = "/12.26";
                break;
            case 15:
                printed = grouped(".");
                // The year looks like one more group of four, as in 4111.1111.1111.1111.2026,
                // though only the part before it is the card.
                after = ".2026";
                break;
            case 16:
                printed = grouped(" ");
                after = " 12/29 ok";
                break;
            case 17: {
                // The second card is drawn separately and may equal the first. The returned
                // position covers the first one only.
                const std::string other = kCards[pick(std::size(kCards))];
                printed = pick(2) == 0 ? card : grouped("/");
                after = "/" + other;
                break;
            }
            case 18:
                before = "qty " + std::to_string(1 + pick(9)) + " ";
                printed = grouped(pick(2) == 0 ? " " : "-");
                after = " ok";
                break;
            case 19:
                before = R"({"amount":")" + amount() + R"(","card":")";
                printed = pick(2) == 0 ? card : grouped(" ");
                after = R"("})";
                break;
            case 20:
                // Full-width digits are U+FF10 to U+FF19, in UTF-8 the bytes EF BC 90 to EF BC 99,
                // so '1' becomes EF BC 91. At three bytes a digit, a sixteen-digit card has length
                // 48.
                for (char c : card) printed += std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));
                break;
            case 22: {
                static const char* const kTails[] = {"card1 ", "TLSv1 ", "v2 ", "id7 "};
                before = kTails[pick(std::size(kTails))];
                // Sixteen characters that may hold letters; the last is a digit, so a digit always
                // stands just before the blank and the card.
                if (pick(2) == 0) {  // a trace id: sixteen hex digits, the last one a digit
                    before = "trace ";
                    for (int n = 0; n < 15; ++n) before += "0123456789abcdef"[pick(16)];
                    before += digits(1) + " ";
                }
                printed = grouped(pick(2) == 0 ? " " : "-");
                after = " ok";
                break;
            }
            case 23:
                // Digits stand on both sides of the card, parted from it by the same blank that
                // parts its groups.
                before = time() + " ";
                printed = grouped(" ");
                after = " 12/29";
                break;
            case 24:
                // The percent sign is plain text here, yet it can be read as the start of an
                // escape: in "%4111" the first two digits look like %41, the letter A, and in
                // "%B4111" the pair looks like %B4.
                before = pick(2) == 0 ? "WHERE pan LIKE '%" : "swipe raw=%B";
                printed = card;
                after = before[0] == 'W' ? "%'" : "^DOE/JANE^2912";
                break;
            case 25: {  // a JSON or quoted value in a query string or form body
                // The encoded quote or bracket ends in digits that touch the card: after %22, a
                // card starting with 4111 reads as 224111. The card starts only after the whole
                // escape, which is why the escape belongs to before.
                static const char* const kQuotes[][2] = {{"data=%7B%22pan%22%3A%22", "%22%7D"},
                                                         {"q=pan%3D%22", "%22"},
                                                         {"pan=%27", "%27"},
                                                         {"q=%28", "%29"}};
                const auto& quote = kQuotes[pick(std::size(kQuotes))];
                before = quote[0];
                printed = pick(3) == 0 ? card : grouped(pick(2) == 0 ? "+" : "%20");
                after = quote[1];
                break;
            }
            default:
                // Amex as 4-6-5 and Diners as 4-6-4; the others in fours and a blank.
                if (card.size() == 15 || card.size() == 14) {
                    // For example 3782 822463 10005; substr(10) takes what remains, five digits or
                    // four.
                    printed = card.substr(0, 4) + " " + card.substr(4, 6) + " " + card.substr(10);
                } else {
                    printed = grouped(" ");
                }
                break;
        }
        return {before + printed + after, before.size(), printed.size(), card.size()};
    }

  private:
    // None of these ends in a digit, so a digit before the card comes only from the shapes that
    // put one there.
    static constexpr const char* kWords[] = {"card", "pan", "number", "paid with", "typed", "ref", "got"};

    // Gives 0 to count - 1, so count must not be 0. Every random choice passes through here and
    // uses up one value, so an added or removed call changes all later lines of the same seed.
    std::uint32_t pick(std::size_t count) { return static_cast<std::uint32_t>(random_() % count); }

    // Leading zeros may occur, and a count of 0 gives an empty string. number() asks for one digit
    // fewer than its own count, so that count must be at least 1.
    std::string digits(std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('0' + pick(10));
        return out;
    }

    // A number of `count` digits with no leading zero.
    std::string number(std::size_t count) { return std::to_string(1 + pick(9)) + digits(count - 1); }

    // Both ends are included: padded(1, 12) gives "01" to "12".
    std::string padded(std::uint32_t low, std::uint32_t high) {
        const auto value = std::to_string(low + pick(high - low + 1));
        return value.size() < 2 ? "0" + value : value;
    }

    // Years run from 2019 to 2030. Days stop at 28 so that the date exists in every month.
    std::string date(char separator) {
        const std::string s(1, separator);
        return std::to_string(2019 + pick(12)) + s + padded(1, 12) + s + padded(1, 28);
    }

    std::string time() { return padded(0, 23) + ":" + padded(0, 59) + ":" + padded(0, 59); }

    // From 0.00 to 99999.99, with no thousands separator.
    std::string amount() { return std::to_string(pick(100000)) + "." + digits(2); }

    // Eight digits ending in 0, as offsets do in a dump with sixteen bytes to a row.
    std::string offset() { return "000" + digits(4) + "0"; }

    std::mt19937 random_;
};

}  // namespace tarvo::foundation::testing
