#pragma once

#include <cstdint>
#include <exception>
#include <variant>
#include <vector>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo {

// Reads DER just far enough to see what wraps an RSA key: six universal tags, values left raw.
class Asn1Parser {
  public:
    Asn1Parser() = delete;

    struct Node;
    struct Sequence {
        std::vector<Node> nodes;
        bool operator==(const Sequence& other) const;
    };
    struct Integer {
        foundation::Data data;  // content bytes as encoded, a leading 0x00 sign byte included
        bool operator==(const Integer&) const = default;
    };
    struct ObjectIdentifier {
        foundation::Data data;
        bool operator==(const ObjectIdentifier&) const = default;
    };
    struct BitString {
        foundation::Data data;  // content after the unused-bits byte
        bool operator==(const BitString&) const = default;
    };
    struct OctetString {
        foundation::Data data;
        bool operator==(const OctetString&) const = default;
    };
    struct Null {
        bool operator==(const Null&) const = default;
    };

    struct Node {
        std::variant<Sequence, Integer, ObjectIdentifier, BitString, OctetString, Null> value;

        template <typename T>
        bool is() const {
            return std::holds_alternative<T>(value);
        }
        template <typename T>
        const T& as() const {
            return std::get<T>(value);
        }
        bool operator==(const Node&) const = default;
    };

    // The reader's own errors.
    class ParserError : public std::exception {
      public:
        enum class Kind {
            invalidType,     // a tag byte outside the six; value() holds it
            noType,          // never raised
            nestingTooDeep,  // sequences nested deeper than maxDepth
        };
        static ParserError invalidType(std::uint8_t value) { return ParserError(Kind::invalidType, value); }
        static ParserError nestingTooDeep() { return ParserError(Kind::nestingTooDeep, 0); }
        Kind kind() const { return kind_; }
        std::uint8_t value() const { return value_; }
        const char* what() const noexcept override;

      private:
        ParserError(Kind kind, std::uint8_t value) : kind_(kind), value_(value) {}
        Kind kind_;
        std::uint8_t value_;
    };

    // A read past the end of the bytes (the scanner's outOfBounds).
    class OutOfBounds : public std::exception {
      public:
        const char* what() const noexcept override { return "outOfBounds"; }
    };

    // Keys come from the network; each nested sequence costs a level of recursion.
    static constexpr int maxDepth = 32;

    // Parses the first element of `data` with everything inside it; trailing bytes are ignored.
    // Throws OutOfBounds or ParserError.
    static Node parse(const foundation::Data& data);
};

inline bool Asn1Parser::Sequence::operator==(const Sequence& other) const {
    return nodes == other.nodes;
}

}  // namespace tarvo
