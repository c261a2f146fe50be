/*
 * Encodes each object's own bytes as it is added, but leaves its references as indices until
 * finish(), because their width depends on the final number of objects. The add methods return the
 * index by which arrays, dictionaries and finish() name an object. finish() then writes the
 * header, the objects, the table of their offsets and the trailer. References are not checked
 * against the objects present.
 */
#pragma once

// A small writer of binary property lists ("bplist00"): strings, data, integers, arrays and dictionaries
// of object references. Objects are added one by one and named by their index, so any shape can be
// written, damaged ones included.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo::resources {

class BinaryPlistWriter {
  public:
    std::size_t addString(const std::string& utf8) {
        bool ascii = true;
        for (unsigned char c : utf8) ascii = ascii && c < 0x80;
        Object object;
        if (ascii) {
            object.bytes = marker(0x50, utf8.size());
            object.bytes.insert(object.bytes.end(), utf8.begin(), utf8.end());
        } else {
            const std::vector<std::uint16_t> units = utf16(utf8);
            // The count is in 16-bit units, not bytes: "é" is two bytes of UTF-8 but one unit,
            // written as 61 00 E9.
            object.bytes = marker(0x60, units.size());
            for (std::uint16_t u : units) {
                object.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
                object.bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
            }
        }
        return add(std::move(object));
    }

    std::size_t addData(const std::vector<std::uint8_t>& data) {
        Object object;
        object.bytes = marker(0x40, data.size());
        object.bytes.insert(object.bytes.end(), data.begin(), data.end());
        return add(std::move(object));
    }

    std::size_t addInteger(std::uint64_t value) {
        Object object;
        object.bytes = integer(value);
        return add(std::move(object));
    }

    // `refs` may name objects added later, or the array itself (its index is `count()`).
    std::size_t addArray(const std::vector<std::size_t>& refs) {
        Object object;
        object.bytes = marker(0xA0, refs.size());
        object.refs = refs;
        return add(std::move(object));
    }

    std::size_t addDictionary(const std::vector<std::size_t>& keys, const std::vector<std::size_t>& values) {
        Object object;
        // The count is of pairs, taken from the keys alone. All key references come first, then
        // all values, so both lists need the same length for a well-formed dictionary.
        object.bytes = marker(0xD0, keys.size());
        object.refs = keys;
        object.refs.insert(object.refs.end(), values.begin(), values.end());
        return add(std::move(object));
    }

    std::size_t count() const { return objects_.size(); }

    // Changes nothing in the writer, so it can be called again with another top object or after
    // more additions.
    std::vector<std::uint8_t> finish(std::size_t top) const {
        // Up to 255 objects give one-byte references, 256 give two. A reference too large for that
        // width loses its high bytes: 300 in one byte becomes 0x2C.
        const std::size_t refSize = bytesFor(objects_.size());
        std::vector<std::uint8_t> out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const Object& object : objects_) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.bytes.begin(), object.bytes.end());
            for (std::size_t ref : object.refs) bigEndian(out, ref, refSize);
        }
        const std::uint64_t tableOffset = out.size();
        // The table starts after every object, so a width that holds its offset holds theirs as
        // well.
        const std::size_t offsetSize = bytesFor(tableOffset);
        for (std::uint64_t offset : offsets) bigEndian(out, offset, offsetSize);
        // The trailer is 32 bytes: six zeros, two widths and three 8-byte numbers. Readers locate
        // it from the end of the file, so nothing may follow it.
        for (int i = 0; i < 6; ++i) out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(offsetSize));
        out.push_back(static_cast<std::uint8_t>(refSize));
        bigEndian(out, objects_.size(), 8);
        bigEndian(out, top, 8);
        bigEndian(out, tableOffset, 8);
        return out;
    }

  private:
    struct Object {
        std::vector<std::uint8_t> bytes;
        std::vector<std::size_t> refs;
    };

    std::size_t add(Object object) {
        objects_.push_back(std::move(object));
        return objects_.size() - 1;
    }

    static std::size_t bytesFor(std::uint64_t value) {
        // Zero still takes one byte, and the n < 8 test comes first to prevent a shift by 64 bits.
        std::size_t n = 1;
        while (n < 8 && (value >> (8 * n)) != 0) ++n;
        return n;
    }

    static void bigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t size) {
        for (std::size_t i = size; i-- > 0;) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    static std::vector<std::uint8_t> integer(std::uint64_t value) {
        const std::size_t size = bytesFor(value);
        // The marker stores the width as a power of two, so sizes are rounded up: 65536 needs
        // three bytes but is written in four, as 12 00 01 00 00.
        const std::size_t width = size <= 1 ? 1 : size <= 2 ? 2 : size <= 4 ? 4 : 8;
        const std::uint8_t power = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(0x10 | power)};
        bigEndian(out, value, width);
        return out;
    }

    static std::vector<std::uint8_t> marker(std::uint8_t type, std::size_t count) {
        // The low four bits hold counts up to 14; 15 there means that an integer object with the
        // real count follows. A 15-letter ASCII string thus starts with 5F 10 0F.
        if (count < 15) return {static_cast<std::uint8_t>(type | count)};
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(type | 0x0F)};
        const std::vector<std::uint8_t> n = integer(count);
        out.insert(out.end(), n.begin(), n.end());
        return out;
    }

    static std::vector<std::uint16_t> utf16(const std::string& utf8) {
        std::vector<std::uint16_t> units;
        for (std::size_t i = 0; i < utf8.size();) {
            const auto c = static_cast<unsigned char>(utf8[i]);
            std::uint32_t code = c;
            std::size_t n = 1;
            if (c >= 0xF0) {
                code = c & 0x07;
                n = 4;
            } else if (c >= 0xE0) {
                code = c & 0x0F;
                n = 3;
            } else if (c >= 0xC0) {
                code = c & 0x1F;
                n = 2;
            }
            // A sequence cut off by the end of the string uses the bytes it has; the step by n
            // then ends the outer loop.
            for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
                code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            i += n;
            if (code >= 0x10000) {
                // Code points past 0xFFFF become a surrogate pair: 0x1F600 leaves 0xF600, which
                // gives D83D and DE00.
                code -= 0x10000;
                units.push_back(static_cast<std::uint16_t>(0xD800 + (code >> 10)));
                units.push_back(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                units.push_back(static_cast<std::uint16_t>(code));
            }
        }
        return units;
    }

    // An object's position here is its reference number, so entries must not be reordered or
    // removed.
    std::vector<Object> objects_;
};

}  // namespace tarvo::resources
