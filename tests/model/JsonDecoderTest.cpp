/*
 * Decodes JSON text and bytes into two sample structs, checks how each kind of bad input is
 * reported, and encodes a sample back to text. Each struct lists its keys and member pointers in
 * jsonFields(), and optional members may be missing or null while a missing plain member is an
 * error. The failure cases are built by changing one member of a small valid document, so each has
 * a single fault. Success is judged by the decoded values, failure by the error's kind and the
 * path where decoding stopped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/JsonEncoder.h"

using tarvo::foundation::decodeJson;
using tarvo::foundation::DecodingError;
using tarvo::foundation::encodeJson;
using tarvo::foundation::jsonField;

namespace {

// The nested element, used both inside a list and as an optional object, so paths such as
// "items[0].small" and "extra.code" can be checked. An object without "code" fails; one without
// "small" decodes.
struct Inner {
    std::string code;
    // Limited to 32 bits: 2147483647 decodes, while 2147483648 and -2147483649 are reported as
    // dataCorrupted.
    std::optional<std::int32_t> small;

    static auto jsonFields() {
        return std::make_tuple(jsonField("code", &Inner::code), jsonField("small", &Inner::small));
    }
};

struct Sample {
    bool flag = false;
    std::string text;
    std::int64_t count = 0;
    std::optional<std::string> note;
    std::optional<std::vector<std::string>> tags;
    std::vector<Inner> items;
    std::optional<Inner> extra;
    // Accepts a whole number, as the "ratio":1 of kMinimal shows; the integer field is stricter
    // and refuses 7.0.
    double ratio = 0;

    static auto jsonFields() {
        return std::make_tuple(jsonField("flag", &Sample::flag), jsonField("text", &Sample::text),
                               jsonField("count", &Sample::count), jsonField("note", &Sample::note),
                               jsonField("tags", &Sample::tags), jsonField("items", &Sample::items),
                               jsonField("extra", &Sample::extra), jsonField("ratio", &Sample::ratio));
    }
};

// Holds the five non-optional members and none of the optional ones. It must stay decodable, or
// the variants built from it would fail for a second reason.
constexpr const char* kMinimal = R"({"flag":true,"text":"t","count":7,"items":[],"ratio":1})";

// The minimal sample with one member replaced (or added).
std::string withMember(const std::string& key, const std::string& value) {
    auto json = nlohmann::json::parse(kMinimal);
    // The value is itself JSON text, so a string needs its own quotes: "7" puts in a number,
    // "\"7\"" a string. The document is then written out anew, so 1e3 reaches the decoder as
    // 1000.0.
    json[key] = nlohmann::json::parse(value);
    return json.dump();
}

std::string withoutMember(const std::string& key) {
    auto json = nlohmann::json::parse(kMinimal);
    // Erasing a key that is not there changes nothing, so a misspelt key would give back the valid
    // sample.
    json.erase(key);
    return json.dump();
}

}  // namespace

TEST(JsonDecoder, DecodesEveryKindOfFieldAndIgnoresUnknownKeys) {
    // The numbers sit at the edges of their types: the lowest 64-bit count and the highest 32-bit
    // small. Unknown keys appear both at the top and inside "extra", where the value is nested as
    // well.
    const auto sample = decodeJson<Sample>(std::string(R"({
        "flag": false, "text": "ñandú", "count": -9223372036854775808, "note": null,
        "tags": ["a", "b"], "items": [{"code": "x", "small": 2147483647}, {"code": "y", "small": null}],
        "extra": {"code": "z", "unknown": [1, {"deep": true}]}, "ratio": 2.5, "somethingElse": {}
    })"));
    EXPECT_FALSE(sample.flag);
    EXPECT_EQ(sample.text, "ñandú");
    EXPECT_EQ(sample.count, INT64_MIN);
    EXPECT_FALSE(sample.note.has_value());
    EXPECT_EQ(sample.tags, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(sample.items.size(), 2u);
    EXPECT_EQ(sample.items[0].small, 2147483647);
    // This one was null in the text, whereas the small of "extra" below was not there at all; both
    // end as an empty optional.
    EXPECT_FALSE(sample.items[1].small.has_value());
    ASSERT_TRUE(sample.extra.has_value());
    EXPECT_EQ(sample.extra->code, "z");
    EXPECT_FALSE(sample.extra->small.has_value());
    EXPECT_DOUBLE_EQ(sample.ratio, 2.5);

    const auto minimal = decodeJson<Sample>(std::string(kMinimal));
    EXPECT_FALSE(minimal.note.has_value());
    EXPECT_FALSE(minimal.tags.has_value());
    EXPECT_FALSE(minimal.extra.has_value());
}

TEST(JsonDecoder, EveryBrokenVariantFailsAsAWhole) {
    struct Case {
        std::string json;
        DecodingError::Kind kind;
        std::string path;
    };
    using K = DecodingError::Kind;
    // A missing key is reported at the object that lacks it, so "text" gives an empty path and the
    // second item without "code" gives "items[1]". A wrong or null value is reported at its own
    // place, such as "tags[1]". An integer too large for its field is dataCorrupted, but any
    // number written with a fraction is typeMismatch, even 7.0. Text that does not parse, has
    // something after the document or holds invalid UTF-8 is dataCorrupted with an empty path.
    const std::vector<Case> cases = {
        {withoutMember("text"), K::keyNotFound, ""},
        {withMember("text", "null"), K::valueNotFound, "text"},
        {withMember("text", "12"), K::typeMismatch, "text"},
        {withMember("flag", "1"), K::typeMismatch, "flag"},
        {withMember("flag", "\"true\""), K::typeMismatch, "flag"},
        {withMember("count", "\"7\""), K::typeMismatch, "count"},
        {withMember("count", "7.0"), K::typeMismatch, "count"},
        {withMember("count", "7.5"), K::typeMismatch, "count"},
        {withMember("count", "1e3"), K::typeMismatch, "count"},
        {withMember("count", "9223372036854775808"), K::dataCorrupted, "count"},
        {withMember("count", "true"), K::typeMismatch, "count"},
        {withMember("ratio", "\"1\""), K::typeMismatch, "ratio"},
        {withMember("note", "5"), K::typeMismatch, "note"},
        {withMember("note", "false"), K::typeMismatch, "note"},
        {withMember("tags", "\"a\""), K::typeMismatch, "tags"},
        {withMember("tags", "[\"a\", null]"), K::valueNotFound, "tags[1]"},
        {withMember("tags", "[\"a\", 2]"), K::typeMismatch, "tags[1]"},
        {withMember("items", "{}"), K::typeMismatch, "items"},
        {withMember("items", R"([{"code":"a"},{"small":1}])"), K::keyNotFound, "items[1]"},
        {withMember("items", R"([{"code":"a","small":2147483648}])"), K::dataCorrupted, "items[0].small"},
        {withMember("items", R"([{"code":"a","small":-2147483649}])"), K::dataCorrupted, "items[0].small"},
        {withMember("extra", "[]"), K::typeMismatch, "extra"},
        {withMember("extra", R"({"code":1})"), K::typeMismatch, "extra.code"},
        {"[]", K::typeMismatch, ""},
        {"", K::dataCorrupted, ""},
        {"{\"flag\":true", K::dataCorrupted, ""},
        {std::string(kMinimal) + "x", K::dataCorrupted, ""},
        {"{\"flag\":true,\"text\":\"\xff\",\"count\":7,\"items\":[],\"ratio\":1}", K::dataCorrupted, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            decodeJson<Sample>(c.json);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << error.what();
            EXPECT_EQ(error.codingPath(), c.path) << error.what();
            EXPECT_FALSE(error.localizedDescription().empty());
        }
    }
}

TEST(JsonDecoder, NamesTheMissingKeyAndDecodesFromBytes) {
    try {
        decodeJson<Sample>(withMember("extra", "{}"));
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        // The path stops at the object; the name of the missing key is found only in what(), which
        // the next check reads.
        EXPECT_EQ(error.codingPath(), "extra");
        EXPECT_NE(std::string(error.what()).find("\"code\""), std::string::npos) << error.what();
        EXPECT_EQ(error.localizedDescription(), "The data couldn\u2019t be read because it is missing.");
    }
    const std::string text = kMinimal;
    // Bytes holding the same text decode to the same value, and an empty buffer throws just as an
    // empty string does in the table above.
    EXPECT_EQ(decodeJson<Sample>(tarvo::foundation::dataFromString(text)).count, 7);
    EXPECT_THROW(decodeJson<Sample>(tarvo::foundation::Data{}), DecodingError);
}

// An absent optional is left out of the output instead of being written as null, for members of
// the sample and of its list items alike. Decoding the printed text then has to restore the same
// values.
TEST(JsonEncoder, EncodesWhatTheDecoderReadsBackAndLeavesOutAbsentFields) {
    Sample sample;
    sample.flag = true;
    sample.text = "año";
    sample.count = -3;
    sample.tags = std::vector<std::string>{"v"};
    sample.items = {Inner{"a", 1}, Inner{"b", std::nullopt}};
    sample.ratio = 0.5;

    const auto json = encodeJson(sample);
    EXPECT_FALSE(json.contains("note"));
    EXPECT_FALSE(json.contains("extra"));
    EXPECT_FALSE(json["items"][1].contains("small"));

    const auto text = tarvo::foundation::serializeJson(json, tarvo::foundation::JsonWriting::prettyPrinted);
    // The text is optional because writing can fail, so it is checked before it is dereferenced
    // below.
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find('\n'), std::string::npos);
    const auto back = decodeJson<Sample>(*text);
    EXPECT_EQ(back.text, "año");
    EXPECT_EQ(back.count, -3);
    EXPECT_EQ(back.tags, sample.tags);
    ASSERT_EQ(back.items.size(), 2u);
    EXPECT_EQ(back.items[0].small, 1);
    EXPECT_FALSE(back.items[1].small.has_value());
}

TEST(JsonEncoder, InvalidUtf8IsReportedNotThrown) {
    // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte. The JSON library
    // throws when it dumps such a string, and serializeJson has to turn that into an empty result.
    EXPECT_FALSE(tarvo::foundation::serializeJson(nlohmann::json{{"k", std::string("\xc3")}}).has_value());
    // Without the prettyPrinted argument the output is compact, with no spaces or newlines.
    EXPECT_EQ(tarvo::foundation::serializeJson(nlohmann::json{{"k", "v"}}), "{\"k\":\"v\"}");
}
