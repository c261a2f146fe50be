/*
 * Supplies the errors and the entry check for JSON decoding. parseJson() measures nesting before
 * it parses and turns parser failures into DecodingError. The throw helpers take the position as a
 * chain of PathNode links, which renderPath() makes into text at the moment of the throw, so the
 * error owns its strings and needs no node afterwards.
 */
#include "tarvo/platform/foundation/JsonDecoder.h"

#include <vector>

namespace tarvo::foundation {

namespace {
std::string describeFound(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "a number";
        // A value written as 1.0 or 1e3 is stored as a float, so it is reported this way even
        // though it is whole.
        case nlohmann::json::value_t::number_float:
            return "a number with a fraction or exponent";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "a dictionary";
        default:
            return "an unsupported value";
    }
}

std::string withPath(const std::string& description, const std::string& path) {
    return path.empty() ? description : description + " (at \"" + path + "\")";
}
}  // namespace

// The base class is built first, so withPath() reads both strings before the members take them by
// move. what() therefore includes the path, while debugDescription_ stays without it.
DecodingError::DecodingError(Kind kind, std::string codingPath, std::string debugDescription)
    : std::runtime_error(withPath(debugDescription, codingPath)),
      kind_(kind),
      codingPath_(std::move(codingPath)),
      debugDescription_(std::move(debugDescription)) {}

std::string DecodingError::localizedDescription() const {
    switch (kind_) {
        case Kind::keyNotFound:
        case Kind::valueNotFound:
            return "The data couldn\u2019t be read because it is missing.";
        case Kind::typeMismatch:
        case Kind::dataCorrupted:
            break;
    }
    return "The data couldn\u2019t be read because it isn\u2019t in the correct format.";
}

namespace json_detail {

// Nodes link from the innermost step to the outermost, so they are collected and then walked in
// reverse. Key "items", index 2 and key "name" give "items[2].name"; a null node gives an empty
// path, which withPath() leaves out of the message.
std::string renderPath(const PathNode* node) {
    std::vector<const PathNode*> nodes;
    for (; node; node = node->parent) nodes.push_back(node);
    std::string path;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const PathNode& step = **it;
        if (step.isIndex) {
            path += "[" + std::to_string(step.index) + "]";
        } else {
            if (!path.empty()) path += '.';
            path += step.key;
        }
    }
    return path;
}

void throwTypeMismatch(std::string_view expected, const nlohmann::json& found, const PathNode* at) {
    throw DecodingError(
        DecodingError::Kind::typeMismatch, renderPath(at),
        "Expected to decode " + std::string(expected) + " but found " + describeFound(found) + " instead.");
}

void throwValueNotFound(std::string_view expected, const PathNode* at) {
    throw DecodingError(DecodingError::Kind::valueNotFound, renderPath(at),
                        "Expected " + std::string(expected) + " value but found null instead.");
}

void throwKeyNotFound(std::string_view key, const PathNode* at) {
    throw DecodingError(DecodingError::Kind::keyNotFound, renderPath(at),
                        "No value associated with key \"" + std::string(key) + "\".");
}

void throwOutOfRange(const nlohmann::json& found, std::string_view type, const PathNode* at) {
    throw DecodingError(
        DecodingError::Kind::dataCorrupted, renderPath(at),
        "Parsed JSON number <" + found.dump() + "> does not fit in " + std::string(type) + ".");
}

}  // namespace json_detail

// Counts open brackets in one pass without parsing. With maxDepth 2, "[[1]]" passes and "[[[1]]]"
// fails at its third bracket. Bracket kinds are not matched and malformed text can pass; the
// parser judges that.
bool jsonNestingWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

nlohmann::json parseJson(std::string_view text) {
    if (!jsonNestingWithin(text)) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            "The given data was not valid JSON. It nests deeper than " +
                                std::to_string(kMaximumJsonDepth) + " levels.");
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        // The path is empty because no value has been reached yet. Empty text ends up here too, as
        // the parser rejects it.
        throw DecodingError(DecodingError::Kind::dataCorrupted, "",
                            std::string("The given data was not valid JSON. ") + error.what());
    }
}

}  // namespace tarvo::foundation
