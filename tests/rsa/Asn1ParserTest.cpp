#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tarvo/rsa/Asn1Parser.h"

using tarvo::Asn1Parser;
using tarvo::foundation::Data;
using Node = Asn1Parser::Node;

namespace {

Node seq(std::vector<Node> nodes) {
    return Node{Asn1Parser::Sequence{std::move(nodes)}};
}
Node integer(Data data) {
    return Node{Asn1Parser::Integer{std::move(data)}};
}
Node octets(Data data) {
    return Node{Asn1Parser::OctetString{std::move(data)}};
}
Node bits(Data data) {
    return Node{Asn1Parser::BitString{std::move(data)}};
}
Node null() {
    return Node{Asn1Parser::Null{}};
}

enum class Outcome { tree, outOfBounds, invalidType, tooDeep };

struct Case {
    const char* name;
    Data input;
    Outcome outcome;
    std::optional<Node> tree = std::nullopt;
    std::uint8_t invalidTag = 0;
};

}  // namespace

TEST(Asn1Parser, EdgeTable) {
    Data sixteen = {0x04, 0x85, 0x01, 0x00, 0x00, 0x00, 0x10};
    sixteen.insert(sixteen.end(), 16, 0xAA);
    const std::vector<Case> cases = {
        {"empty", {}, Outcome::outOfBounds},
        {"empty sequence", {0x30, 0x00}, Outcome::tree, seq({})},
        {"integer", {0x02, 0x01, 0x05}, Outcome::tree, integer({0x05})},
        {"integer keeps sign byte", {0x02, 0x02, 0x00, 0xFF}, Outcome::tree, integer({0x00, 0xFF})},
        {"long form length", {0x30, 0x81, 0x03, 0x02, 0x01, 0x07}, Outcome::tree, seq({integer({0x07})})},
        {"indefinite reads as 0", {0x04, 0x80}, Outcome::tree, octets({})},
        {"only last four length bytes count", sixteen, Outcome::tree, octets(Data(16, 0xAA))},
        {"bit string", {0x03, 0x03, 0x00, 0xAB, 0xCD}, Outcome::tree, bits({0xAB, 0xCD})},
        {"unused bits not examined", {0x03, 0x03, 0x07, 0xAB, 0xCD}, Outcome::tree, bits({0xAB, 0xCD})},
        {"bit string of length 0 still eats a byte", {0x03, 0x00, 0x99}, Outcome::tree, bits({})},
        {"null", {0x05, 0x00}, Outcome::tree, null()},
        {"null leaves the rest", {0x05, 0x02, 0x02, 0x01, 0x01}, Outcome::tree, null()},
        {"object identifier", {0x06, 0x01, 0x2A}, Outcome::tree, Node{Asn1Parser::ObjectIdentifier{{0x2A}}}},
        {"length past the end", {0x02, 0x05, 0x01, 0x02}, Outcome::outOfBounds},
        {"set", {0x31, 0x00}, Outcome::invalidType, std::nullopt, 0x31},
        {"context tag", {0xA0, 0x03, 0x02, 0x01, 0x00}, Outcome::invalidType, std::nullopt, 0xA0},
        {"bad tag inside", {0x30, 0x02, 0x0C, 0x00}, Outcome::invalidType, std::nullopt, 0x0C},
        {"trailing bytes ignored",
         {0x30, 0x03, 0x02, 0x01, 0x01, 0xFF, 0xFF},
         Outcome::tree,
         seq({integer({0x01})})},
        {"null takes the next byte as length", {0x30, 0x02, 0x05, 0x05}, Outcome::tree, seq({null()})},
        {"null without length byte", {0x30, 0x01, 0x05}, Outcome::outOfBounds},
        {"element past the content",
         {0x30, 0x03, 0x02, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05},
         Outcome::outOfBounds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Node node = Asn1Parser::parse(c.input);
            ASSERT_EQ(c.outcome, Outcome::tree);
            EXPECT_TRUE(node == *c.tree);
        } catch (const Asn1Parser::OutOfBounds&) {
            EXPECT_EQ(c.outcome, Outcome::outOfBounds);
        } catch (const Asn1Parser::ParserError& error) {
            ASSERT_EQ(c.outcome, Outcome::invalidType);
            EXPECT_EQ(error.kind(), Asn1Parser::ParserError::Kind::invalidType);
            EXPECT_EQ(error.value(), c.invalidTag);
        }
    }
}

namespace {
// `depth` sequences, each holding the next; the innermost holds one integer.
Data nested(int depth) {
    Data inner = {0x02, 0x01, 0x01};
    for (int i = 0; i < depth; ++i) {
        Data outer = {0x30};
        const std::size_t length = inner.size();
        if (length < 0x80) {
            outer.push_back(std::uint8_t(length));
        } else if (length < 0x100) {
            outer.insert(outer.end(), {0x81, std::uint8_t(length)});
        } else {
            outer.insert(outer.end(), {0x82, std::uint8_t(length >> 8), std::uint8_t(length)});
        }
        outer.insert(outer.end(), inner.begin(), inner.end());
        inner = std::move(outer);
    }
    return inner;
}
}  // namespace

TEST(Asn1Parser, NestingIsBounded) {
    EXPECT_NO_THROW(Asn1Parser::parse(nested(Asn1Parser::maxDepth)));
    try {
        Asn1Parser::parse(nested(Asn1Parser::maxDepth + 1));
        FAIL() << "expected a parse error";
    } catch (const Asn1Parser::ParserError& error) {
        EXPECT_EQ(error.kind(), Asn1Parser::ParserError::Kind::nestingTooDeep);
    }
    // A hostile blob from the network: 200000 sequences deep, each with an honest length.
    const std::uint32_t levels = 200000;
    Data hostile;
    hostile.reserve(levels * 6 + 3);
    for (std::uint32_t i = 0; i < levels; ++i) {
        const std::uint32_t length = 3 + 6 * (levels - 1 - i);
        hostile.insert(hostile.end(), {0x30, 0x84, std::uint8_t(length >> 24), std::uint8_t(length >> 16),
                                       std::uint8_t(length >> 8), std::uint8_t(length)});
    }
    hostile.insert(hostile.end(), {0x02, 0x01, 0x01});
    EXPECT_THROW(Asn1Parser::parse(hostile), Asn1Parser::ParserError);
}
