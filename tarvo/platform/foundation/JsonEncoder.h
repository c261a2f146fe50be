#pragma once

// JSON encoding of the same records JsonDecoder.h decodes, from the same field lists: each listed field
// becomes one member under its key; an empty std::optional is left out. Request bodies and replies are
// built as nlohmann::json values and written with serializeJson, never by joining strings.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo::foundation {

template <class T>
nlohmann::json encodeJson(const T& value);

namespace json_detail {

template <class Target, class Record, class Member>
void encodeField(nlohmann::json& object, const Target& record, const JsonField<Record, Member>& field) {
    const Member& member = record.*field.member;
    if constexpr (IsOptional<Member>::value) {
        if (member) object[std::string(field.key)] = encodeJson(*member);
    } else {
        object[std::string(field.key)] = encodeJson(member);
    }
}

}  // namespace json_detail

template <class T>
nlohmann::json encodeJson(const T& value) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
        return nlohmann::json(value);
    } else if constexpr (json_detail::IsVector<T>::value) {
        auto list = nlohmann::json::array();
        for (const auto& element : value) list.push_back(encodeJson(element));
        return list;
    } else if constexpr (JsonRecord<T>) {
        auto object = nlohmann::json::object();
        std::apply([&](const auto&... field) { (json_detail::encodeField(object, value, field), ...); },
                   T::jsonFields());
        return object;
    } else {
        static_assert(JsonRecord<T>, "no JSON encoding for this type");
    }
}

enum class JsonWriting {
    compact,        // one line, no blanks
    prettyPrinted,  // indented, one member per line
};

// JSON text of a value; none when a text in it is not valid UTF-8 (reported, never thrown).
std::optional<std::string> serializeJson(const nlohmann::json& value,
                                         JsonWriting writing = JsonWriting::compact);

}  // namespace tarvo::foundation
