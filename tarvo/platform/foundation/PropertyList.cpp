/*
 * Turns the bytes of a binary property list into a tree of values, recursively, from the top
 * object down. read() takes the layout from the trailer and checks it first, since the later steps
 * rely on it: offsetOf() turns a reference into an offset, count() reads a length, and object()
 * copies the contents or goes into the elements of an array. The values made, the bytes produced
 * and the arrays being read are tallied in the Reader across the whole recursion. A failure at any
 * level comes back as nullopt and ends the parse, so no partial tree is returned.
 */
#include "tarvo/platform/foundation/PropertyList.h"

#include <cstring>
#include <vector>

#include "tarvo/platform/foundation/StringEncoding.h"

namespace tarvo::foundation {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;
// Nesting deeper than this is refused, so a hostile file cannot exhaust the stack.
constexpr int kMaximumDepth = 512;
// Shared sub-arrays are read once per reference; this bounds the values made, so a small file of arrays
// that name one another many times cannot blow up.
constexpr std::size_t kMaximumValues = 1 << 20;

// Good for one parse: read() does not reset the tallies, and the buffer is held by reference, so
// it must outlive the reader.
class Reader {
  public:
    explicit Reader(const Data& data) : data_(data) {}

    std::optional<PropertyListValue> read() {
        if (data_.size() < kHeaderSize + kTrailerSize) return std::nullopt;
        if (std::memcmp(data_.data(), "bplist00", kHeaderSize) != 0) return std::nullopt;
        const std::size_t trailer = data_.size() - kTrailerSize;
        offsetSize_ = data_[trailer + 6];
        refSize_ = data_[trailer + 7];
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return std::nullopt;
        const std::uint64_t count = bigEndian(trailer + 8, 8);
        const std::uint64_t top = bigEndian(trailer + 16, 8);
        const std::uint64_t tableOffset = bigEndian(trailer + 24, 8);
        // The offset table lies between the header and the trailer.
        if (count == 0 || top >= count || tableOffset < kHeaderSize || tableOffset > trailer)
            return std::nullopt;
        // Dividing avoids the overflow that count * offsetSize_ could have. In a 100-byte file the
        // trailer starts at 68; a table at 60 with one-byte offsets has room for (68 - 60) / 1 = 8
        // objects. This also keeps the size of visiting_ within that of the file.
        if (count > (trailer - tableOffset) / offsetSize_) return std::nullopt;
        objectCount_ = count;
        tableOffset_ = tableOffset;
        visiting_.assign(count, false);
        return object(top, 0);
    }

  private:
    // Checks no bounds: the caller must know that `size` bytes lie at `at`, and that `size` is at
    // most 8. Bytes 01 02 give 0x0102 = 258.
    std::uint64_t bigEndian(std::size_t at, std::size_t size) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = value << 8 | data_[at + i];
        return value;
    }

    // The end of the object area: objects may not reach into the offset table or the trailer.
    std::size_t objectEnd() const { return tableOffset_; }

    // Counts `bytes` more of output against the bound; false once it is passed.
    bool charge(std::uint64_t bytes) {
        // The subtraction cannot wrap, as produced_ stays within the bound; produced_ + bytes
        // could for a huge length.
        if (bytes > kMaximumPropertyListBytes - produced_) return false;
        produced_ += static_cast<std::size_t>(bytes);
        return true;
    }

    bool fits(std::size_t at, std::uint64_t size) const {
        // The first test keeps the subtraction from going below zero. With the object area ending
        // at 60, 10 bytes at 50 fit and 11 do not.
        return at <= objectEnd() && size <= objectEnd() - at;
    }

    // The table entry itself is in bounds, since read() made sure that objectCount_ entries fit
    // before the trailer. The offset found must lie in the object area, so object() can read the
    // marker there without another check.
    std::optional<std::size_t> offsetOf(std::uint64_t ref) const {
        if (ref >= objectCount_) return std::nullopt;
        const std::uint64_t offset = bigEndian(tableOffset_ + ref * offsetSize_, offsetSize_);
        if (offset < kHeaderSize || offset >= objectEnd()) return std::nullopt;
        return static_cast<std::size_t>(offset);
    }

    // The count of a marker at `at`: its low nibble, or a following integer object when that is 0xF.
    // `body` is set to where the contents start.
    std::optional<std::uint64_t> count(std::size_t at, std::size_t& body) const {
        const unsigned low = data_[at] & 0x0F;
        body = at + 1;
        // Counts from 0 to 14 fit in the nibble. Bytes 5F 10 14 mean a string of 20: the nibble is
        // 0xF, 0x10 announces an integer of 1 << 0 = 1 byte, 0x14 is 20, and `body` ends up at
        // `at` + 3.
        if (low != 0x0F) return low;
        if (!fits(body, 1)) return std::nullopt;
        const unsigned marker = data_[body];
        if ((marker & 0xF0) != 0x10) return std::nullopt;
        const std::size_t size = std::size_t{1} << (marker & 0x0F);
        if (size > 8 || !fits(body + 1, size)) return std::nullopt;
        const std::uint64_t value = bigEndian(body + 1, size);
        body += 1 + size;
        return value;
    }

    std::optional<PropertyListValue> object(std::uint64_t ref, int depth) {
        // The top object has depth 0. An object referenced three times counts as three values.
        if (depth > kMaximumDepth || ++values_ > kMaximumValues) return std::nullopt;
        const auto at = offsetOf(ref);
        if (!at) return std::nullopt;
        const unsigned marker = data_[*at];
        PropertyListValue value;
        std::size_t body = 0;
        switch (marker & 0xF0) {
            case 0x10: {
                const std::size_t size = std::size_t{1} << (marker & 0x0F);
                if (size > 8 || !fits(*at + 1, size)) return std::nullopt;
                value.kind = PropertyListValue::Kind::integer;
                // Shorter integers are widened with zeros: one byte FF gives 255, while eight
                // bytes FF give -1.
                value.integer = static_cast<std::int64_t>(bigEndian(*at + 1, size));
                return value;
            }
            case 0x40: {
                const auto n = count(*at, body);
                if (!n || !fits(body, *n) || !charge(*n)) return std::nullopt;
                value.kind = PropertyListValue::Kind::data;
                value.data.assign(data_.begin() + static_cast<std::ptrdiff_t>(body),
                                  data_.begin() + static_cast<std::ptrdiff_t>(body + *n));
                return value;
            }
            case 0x50: {
                const auto n = count(*at, body);
                if (!n || !fits(body, *n) || !charge(*n)) return std::nullopt;
                value.kind = PropertyListValue::Kind::string;
                for (std::size_t i = 0; i < *n; ++i) {
                    const std::uint8_t c = data_[body + i];
                    if (c >= 0x80) return std::nullopt;  // not ASCII
                    value.string += static_cast<char>(c);
                }
                return value;
            }
            case 0x60: {
                const auto n = count(*at, body);
                // The count is in two-byte units. It is compared with half the area first, as *n *
                // 2 could wrap round for a huge count and then pass fits().
                if (!n || *n > objectEnd() / 2 || !fits(body, *n * 2)) return std::nullopt;
                value.kind = PropertyListValue::Kind::string;
                if (!utf16ToUtf8(body, static_cast<std::size_t>(*n), value.string)) return std::nullopt;
                // The UTF-8 size is known only after the conversion; until then the file bounds
                // it, at three bytes at most for each two-byte unit.
                if (!charge(value.string.size())) return std::nullopt;
                return value;
            }
            case 0xA0: {
                const auto n = count(*at, body);
                if (!n || *n > objectEnd() / refSize_ || !fits(body, *n * refSize_)) return std::nullopt;
                // The mark is set only while the array is being read, so finding it set means the
                // reference came from inside that array. Two references side by side are fine, as
                // the mark is cleared after the first reading.
                if (visiting_[ref]) return std::nullopt;  // holds itself
                // Charged before the reserve below, which asks for all the slots at once.
                if (!charge(*n * sizeof(PropertyListValue))) return std::nullopt;
                visiting_[ref] = true;
                value.kind = PropertyListValue::Kind::array;
                value.array.reserve(static_cast<std::size_t>(*n));
                for (std::uint64_t i = 0; i < *n; ++i) {
                    auto element = object(bigEndian(body + i * refSize_, refSize_), depth + 1);
                    if (!element) return std::nullopt;
                    value.array.push_back(std::move(*element));
                }
                visiting_[ref] = false;
                return value;
            }
            case 0xD0: {
                const auto n = count(*at, body);
                if (!n || *n > objectEnd() / refSize_ / 2 || !fits(body, *n * 2 * refSize_))
                    return std::nullopt;
                // Only the room for the references is checked; the keys and values are not
                // followed.
                value.kind = PropertyListValue::Kind::dictionary;
                return value;
            }
            default:
                value.kind = PropertyListValue::Kind::other;
                return value;
        }
    }

    bool utf16ToUtf8(std::size_t at, std::size_t units, std::string& out) const {
        const auto unit = [&](std::size_t i) { return static_cast<std::uint32_t>(bigEndian(at + i * 2, 2)); };
        for (std::size_t i = 0; i < units; ++i) {
            std::uint32_t c = unit(i);
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 >= units) return false;
                const std::uint32_t low = unit(i + 1);
                if (low < 0xDC00 || low > 0xDFFF) return false;
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return false;
            }
            appendUtf8(out, c);
        }
        return true;
    }

    const Data& data_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::size_t tableOffset_ = 0;
    // By object number: true while that array is being read.
    std::vector<bool> visiting_;
    std::size_t values_ = 0;
    std::size_t produced_ = 0;
};

}  // namespace

std::optional<PropertyListValue> parseBinaryPropertyList(const Data& data) {
    return Reader(data).read();
}

}  // namespace tarvo::foundation
