/*
 * Walks DER bytes by recursive descent and builds a tree of nodes. A cursor hands out copies of
 * the bytes it passes, one function reads a tag, length and content, and a sequence's content goes
 * back through the same function with a fresh cursor until it is used up. Errors leave as
 * exceptions, so a caller gets a whole tree or none.
 */
#include "tarvo/rsa/Asn1Parser.h"

#include <cstdint>

namespace tarvo {

namespace {

using foundation::Data;

// Read cursor over one byte buffer; the index only grows.
class Scanner {
  public:
    explicit Scanner(const Data& data) : data_(data) {}

    bool isComplete() const { return index_ >= std::int64_t(data_.size()); }

    // A length of zero or less gives empty data and leaves the index alone. The bound is checked
    // before copying, so a failed read does not move the cursor.
    Data consume(std::int64_t length) {
        if (length <= 0) return {};
        const std::int64_t end = index_ + length;
        if (end > std::int64_t(data_.size())) throw Asn1Parser::OutOfBounds();
        Data out(data_.begin() + index_, data_.begin() + end);
        index_ = end;
        return out;
    }

    // Indexing is fine here because consume(1) either returns exactly one byte or throws.
    std::uint8_t consumeByte() { return consume(1)[0]; }

    // Below 0x80 the first byte is the length itself; otherwise its low seven bits count the
    // length bytes that follow. For example 82 01 0A reads two bytes and gives 266.
    std::int64_t consumeLength() {
        const std::uint8_t first = consumeByte();
        if (!(first & 0x80)) return first;
        return integer(consume(first & 0x7F));
    }

  private:
    // Big-endian unsigned in 32 bits: only the last four bytes count.
    static std::int64_t integer(const Data& bytes) {
        std::uint32_t value = 0;
        const std::size_t count = bytes.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t shift = 8 * (count - 1 - i);
            if (shift < 32) value |= std::uint32_t(bytes[i]) << shift;
        }
        return value;
    }

    const Data& data_;
    std::int64_t index_ = 0;
};

std::vector<Asn1Parser::Node> parseSequence(const Data& data, int depth);

Asn1Parser::Node parseNode(Scanner& scanner, int depth) {
    using P = Asn1Parser;
    const std::uint8_t tag = scanner.consumeByte();
    switch (tag) {
        case 0x30: {
            // The outermost sequence has depth 1, so 32 nested levels pass and the 33rd throws.
            if (depth > P::maxDepth) throw P::ParserError::nestingTooDeep();
            // Children see only this copy, so a child whose length runs past its parent throws
            // OutOfBounds even when the outer buffer has more bytes.
            const Data content = scanner.consume(scanner.consumeLength());
            return P::Node{P::Sequence{parseSequence(content, depth + 1)}};
        }
        case 0x02:
            return P::Node{P::Integer{scanner.consume(scanner.consumeLength())}};
        case 0x03: {
            const std::int64_t length = scanner.consumeLength();
            scanner.consume(1);  // unused-bits count, not examined
            // The encoded length includes the unused-bits byte, so a length of 66 leaves 65 bytes
            // of content.
            return P::Node{P::BitString{scanner.consume(length - 1)}};
        }
        case 0x04:
            return P::Node{P::OctetString{scanner.consume(scanner.consumeLength())}};
        case 0x05:
            scanner.consume(1);  // the length byte, not interpreted
            return P::Node{P::Null{}};
        case 0x06:
            return P::Node{P::ObjectIdentifier{scanner.consume(scanner.consumeLength())}};
        default:
            throw P::ParserError::invalidType(tag);
    }
}

std::vector<Asn1Parser::Node> parseSequence(const Data& data, int depth) {
    Scanner scanner(data);
    std::vector<Asn1Parser::Node> nodes;
    while (!scanner.isComplete()) nodes.push_back(parseNode(scanner, depth));
    return nodes;
}

}  // namespace

const char* Asn1Parser::ParserError::what() const noexcept {
    switch (kind_) {
        case Kind::invalidType:
            return "invalidType";
        case Kind::noType:
            return "noType";
        case Kind::nestingTooDeep:
            return "nestingTooDeep";
    }
    return "ParserError";
}

Asn1Parser::Node Asn1Parser::parse(const foundation::Data& data) {
    Scanner scanner(data);
    return parseNode(scanner, 1);
}

}  // namespace tarvo
