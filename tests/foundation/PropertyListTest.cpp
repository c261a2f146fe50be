#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/BinaryPlistWriter.h"
#include "tarvo/platform/foundation/PropertyList.h"

namespace tarvo::foundation {
namespace {

using Kind = PropertyListValue::Kind;
using resources::BinaryPlistWriter;

TEST(PropertyListTest, ReadsArraysStringsDataAndIntegers) {
    BinaryPlistWriter w;
    const std::size_t root = w.addArray({1, 2, 3, 4, 5, 7});
    w.addString("ascii path");
    w.addString("caf\u00e9 \U0001F600");  // written as UTF-16 with a surrogate pair
    w.addData({0, 1, 2, 255});
    w.addInteger(70000);
    w.addArray({});
    const std::size_t key = w.addString("k");
    w.addDictionary({key}, {key});
    const auto value = parseBinaryPropertyList(w.finish(root));
    ASSERT_TRUE(value);
    ASSERT_EQ(value->kind, Kind::array);
    ASSERT_EQ(value->array.size(), 6u);
    EXPECT_EQ(value->array[0].string, "ascii path");
    EXPECT_EQ(value->array[1].kind, Kind::string);
    EXPECT_EQ(value->array[1].string, "caf\u00e9 \U0001F600");
    EXPECT_EQ(value->array[2].data, (Data{0, 1, 2, 255}));
    EXPECT_EQ(value->array[3].integer, 70000);
    EXPECT_EQ(value->array[4].kind, Kind::array);
    EXPECT_TRUE(value->array[4].array.empty());
    EXPECT_EQ(value->array[5].kind, Kind::dictionary);

    // Long counts follow the marker as an integer object.
    BinaryPlistWriter big;
    const std::vector<std::uint8_t> bytes(70000, 7);
    const auto data = parseBinaryPropertyList(big.finish(big.addData(bytes)));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->data.size(), 70000u);

    // Kinds it does not read are only named: a boolean (0x09).
    BinaryPlistWriter withBoolean;
    const std::size_t list = withBoolean.addArray({1});
    withBoolean.addString("x");
    Data boolean = withBoolean.finish(list);
    ASSERT_EQ(boolean[10], 0x51);  // the string's marker, after the header and the one-element array
    boolean[10] = 0x09;
    const auto named = parseBinaryPropertyList(boolean);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->array.at(0).kind, Kind::other);
    EXPECT_FALSE(parseBinaryPropertyList(BinaryPlistWriter().finish(0)));  // no objects at all
}

TEST(PropertyListTest, RefusesWhatIsNotSound) {
    BinaryPlistWriter w;
    const std::size_t root = w.addArray({1, 2});
    w.addString("path");
    w.addData({1, 2, 3});
    const Data good = w.finish(root);
    ASSERT_TRUE(parseBinaryPropertyList(good));

    std::vector<std::pair<std::string, Data>> bad;
    bad.emplace_back("empty", Data{});
    bad.emplace_back("header only", Data(good.begin(), good.begin() + 8));
    for (std::size_t cut = 1; cut < good.size(); cut += 7)
        bad.emplace_back("cut " + std::to_string(cut),
                         Data(good.begin(), good.end() - static_cast<long>(cut)));
    Data header = good;
    header[0] = 'X';
    bad.emplace_back("header", header);
    const std::size_t trailer = good.size() - 32;
    const std::vector<std::pair<std::size_t, std::uint8_t>> patches = {
        {trailer + 6, 0},                      // offset size 0
        {trailer + 6, 9},                      // offset size 9
        {trailer + 7, 0},                      // reference size 0
        {trailer + 15, 200},                   // more objects than the table holds
        {trailer + 23, 3},                     // top object past the count
        {trailer + 31, 2},                     // table inside the header
        {trailer + 31, 250},                   // table past the trailer
        {good[trailer + 31], 250},             // the root's offset past the objects
        {good[trailer + 31] + 1, 200},         // the string's offset past the objects
        {9, 99},                               // the root names an object that does not exist
        {good[good[trailer + 31] + 2], 0x4F},  // the data's count: an integer object that is not there
    };
    for (const auto& [at, byte] : patches) {
        Data patched = good;
        patched[at] = byte;
        bad.emplace_back("byte " + std::to_string(at) + " = " + std::to_string(byte), patched);
    }
    {
        BinaryPlistWriter s;
        s.addArray({0});
        bad.emplace_back("array holding itself", s.finish(0));
    }
    {
        BinaryPlistWriter s;
        s.addArray({1});
        s.addArray({2});
        s.addArray({0});
        bad.emplace_back("cycle of three", s.finish(0));
    }
    {
        // Nested far deeper than any archive.
        BinaryPlistWriter s;
        for (std::size_t i = 0; i < 2000; ++i) s.addArray({i + 1});
        s.addArray({});
        bad.emplace_back("too deep", s.finish(0));
    }
    {
        // Each array names the next one twice: few bytes, an exponential number of values.
        BinaryPlistWriter s;
        for (std::size_t i = 0; i < 40; ++i) s.addArray({i + 1, i + 1});
        s.addArray({});
        bad.emplace_back("exponential", s.finish(0));
    }
    {
        BinaryPlistWriter s;
        s.addString("x");
        Data lone = s.finish(0);
        lone[8] = 0x61;  // a UTF-16 string of one unit
        lone.insert(lone.begin() + 9, {0xD8, 0x00});
        bad.emplace_back("lone surrogate", lone);
        Data nonAscii = s.finish(0);
        nonAscii[9] = 0xE9;
        bad.emplace_back("non-ASCII byte in an ASCII string", nonAscii);
    }
    for (const auto& [name, data] : bad) EXPECT_FALSE(parseBinaryPropertyList(data)) << name;
}

// Arrays that name one shared object many times: a few kilobytes of file, but every reference is a copy.
// The copies are bounded by their total size, not only by their number.
TEST(PropertyListTest, RefusesFilesWhoseSharedObjectsWouldCopyPastTheSizeBound) {
    struct Case {
        std::string name;
        bool data;  // else an ASCII string
        std::size_t objectSize, inner, outer;
        bool parses;
    };
    const std::vector<Case> cases = {
        {"data copied 40,000 times", true, 2000, 200, 200, false},
        {"string copied 40,000 times", false, 2000, 200, 200, false},
        {"data copied 400 times", true, 2000, 20, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryPlistWriter w;
        const std::size_t root = w.addArray(std::vector<std::size_t>(c.outer, 1));
        w.addArray(std::vector<std::size_t>(c.inner, 2));
        if (c.data) {
            w.addData(std::vector<std::uint8_t>(c.objectSize, 7));
        } else {
            w.addString(std::string(c.objectSize, 'a'));
        }
        const Data file = w.finish(root);
        ASSERT_LT(file.size(), 4096u);
        ASSERT_LT(c.inner * c.outer, std::size_t{1} << 20);  // within the count of values
        const auto value = parseBinaryPropertyList(file);
        EXPECT_EQ(value.has_value(), c.parses);
        if (value) {
            EXPECT_EQ(value->array.at(c.outer - 1).array.at(c.inner - 1).data.size(), c.objectSize);
        }
    }
    EXPECT_GT(std::size_t{40000} * 2000, kMaximumPropertyListBytes);
}

}  // namespace
}  // namespace tarvo::foundation
