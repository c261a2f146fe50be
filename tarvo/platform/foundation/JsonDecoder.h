#pragma once

// Strict JSON decoding of records over nlohmann-json.
//
// A record lists its fields once, in declaration order, with a static `jsonFields()`:
//
//     struct ModelPaymentResponse {
//         bool accepted = false;
//         std::string resultCode;
//         std::optional<std::string> note;
//         static auto jsonFields() {
//             return std::make_tuple(foundation::jsonField("accepted", &ModelPaymentResponse::accepted),
//                                    foundation::jsonField("resultCode", &ModelPaymentResponse::resultCode),
//                                    foundation::jsonField("note", &ModelPaymentResponse::note));
//         }
//     };
//
// and every record is then decoded (and encoded, JsonEncoder.h) by the same code:
// - the JSON key is the given key (the field name);
// - a plain member is required: a missing key, a null or a value of the wrong JSON type fails;
// - a std::optional member is optional: a missing key or null leaves it empty, a value of the wrong JSON
//   type fails all the same;
// - keys the record does not list are ignored;
// - fields are read in the listed order and the first failure ends the decoding of the whole text.
// Value types: bool (JSON true/false only), std::string (JSON text only), integral types (JSON integers
// within the type's range; no fractions, no exponents, no numbers written as text), floating-point types
// (any JSON number), std::vector<T> (JSON arrays), and records.
//
// Failures are thrown as `DecodingError`.

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/Data.h"

namespace tarvo::foundation {

// Why a JSON text could not be decoded.
class DecodingError : public std::runtime_error {
  public:
    enum class Kind {
        typeMismatch,   // a value of the wrong JSON type
        valueNotFound,  // null where a value is required
        keyNotFound,    // a required key is missing
        dataCorrupted,  // not JSON at all, or a number out of the field's range
    };

    DecodingError(Kind kind, std::string codingPath, std::string debugDescription);

    Kind kind() const noexcept { return kind_; }
    // Where it failed, as "operation.operation.customer" or "planes[2].idGroup"; empty at the top level.
    const std::string& codingPath() const noexcept { return codingPath_; }
    // What went wrong, without the path.
    const std::string& debugDescription() const noexcept { return debugDescription_; }
    // The short user-level sentence the platform gives for a decoding failure.
    std::string localizedDescription() const;

  private:
    Kind kind_;
    std::string codingPath_;
    std::string debugDescription_;
};

// One field of a record: its JSON key and the member it fills.
template <class Record, class Member>
struct JsonField {
    std::string_view key;
    Member Record::*member;
};

template <class Record, class Member>
constexpr JsonField<Record, Member> jsonField(std::string_view key, Member Record::*member) {
    return {key, member};
}

// A type that lists its fields with a static jsonFields().
template <class T>
concept JsonRecord = requires {
    T::jsonFields();
};

namespace json_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
constexpr bool isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The path to the value being decoded, kept on the stack and only turned into text on failure.
struct PathNode {
    const PathNode* parent = nullptr;
    std::string_view key;  // empty for an array element
    std::size_t index = 0;
    bool isIndex = false;
};

std::string renderPath(const PathNode* node);
[[noreturn]] void throwTypeMismatch(std::string_view expected, const nlohmann::json& found,
                                    const PathNode* at);
[[noreturn]] void throwValueNotFound(std::string_view expected, const PathNode* at);
[[noreturn]] void throwKeyNotFound(std::string_view key, const PathNode* at);
[[noreturn]] void throwOutOfRange(const nlohmann::json& found, std::string_view type, const PathNode* at);

template <class T>
constexpr std::string_view typeName() {
    if constexpr (std::is_same_v<T, bool>) {
        return "Bool";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "String";
    } else if constexpr (isInteger<T>) {
        if constexpr (std::is_signed_v<T>) {
            return sizeof(T) == 8 ? "Int64" : sizeof(T) == 4 ? "Int32" : sizeof(T) == 2 ? "Int16" : "Int8";
        } else {
            return sizeof(T) == 8   ? "UInt64"
                   : sizeof(T) == 4 ? "UInt32"
                   : sizeof(T) == 2 ? "UInt16"
                                    : "UInt8";
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        return "Double";
    } else if constexpr (IsVector<T>::value) {
        return "Array";
    } else {
        return "Dictionary";
    }
}

template <class T>
T decodeValue(const nlohmann::json& value, const PathNode* at);

// `Target` is the record itself or a type derived from the record that lists the fields.
template <class Target, class Record, class Member>
void decodeField(Target& record, const JsonField<Record, Member>& field, const nlohmann::json& object,
                 const PathNode* at) {
    const PathNode here{at, field.key};
    const auto found = object.find(field.key);
    if constexpr (IsOptional<Member>::value) {
        if (found == object.end() || found->is_null()) {
            record.*field.member = std::nullopt;
        } else {
            record.*field.member = decodeValue<typename Member::value_type>(*found, &here);
        }
    } else {
        if (found == object.end()) throwKeyNotFound(field.key, at);
        if (found->is_null()) throwValueNotFound(typeName<Member>(), &here);
        record.*field.member = decodeValue<Member>(*found, &here);
    }
}

template <class T>
T decodeValue(const nlohmann::json& value, const PathNode* at) {
    if (value.is_null()) throwValueNotFound(typeName<T>(), at);
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean()) throwTypeMismatch(typeName<T>(), value, at);
        return value.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) throwTypeMismatch(typeName<T>(), value, at);
        return value.get_ref<const std::string&>();
    } else if constexpr (isInteger<T>) {
        // nlohmann keeps non-negative integers unsigned and negative ones signed; fractions and
        // exponents arrive as floating point and are refused here.
        if (!value.is_number_integer()) throwTypeMismatch(typeName<T>(), value, at);
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (!std::in_range<T>(number)) throwOutOfRange(value, typeName<T>(), at);
            return static_cast<T>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (!std::in_range<T>(number)) throwOutOfRange(value, typeName<T>(), at);
        return static_cast<T>(number);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number()) throwTypeMismatch(typeName<T>(), value, at);
        return value.get<T>();
    } else if constexpr (IsVector<T>::value) {
        if (!value.is_array()) throwTypeMismatch(typeName<T>(), value, at);
        T list;
        list.reserve(value.size());
        std::size_t index = 0;
        for (const auto& element : value) {
            const PathNode here{at, {}, index++, true};
            list.push_back(decodeValue<typename T::value_type>(element, &here));
        }
        return list;
    } else if constexpr (JsonRecord<T>) {
        if (!value.is_object()) throwTypeMismatch(typeName<T>(), value, at);
        T record{};
        std::apply([&](const auto&... field) { (decodeField(record, field, value, at), ...); },
                   T::jsonFields());
        return record;
    } else {
        static_assert(JsonRecord<T>, "no JSON decoding for this type");
    }
}

}  // namespace json_detail

// Deepest nesting of arrays and objects accepted from outside: printing, masking or walking a value
// recurses once per level, so a reply of a million "[" would otherwise overflow the stack.
inline constexpr int kMaximumJsonDepth = 512;

// Whether the arrays and objects in `text` nest at most `maxDepth` deep (brackets inside strings do
// not count). Only meaningful for text that then parses.
bool jsonNestingWithin(std::string_view text, int maxDepth = kMaximumJsonDepth);

// Parses JSON text; anything that is not one well-formed JSON value (an empty text, trailing garbage,
// invalid UTF-8, nesting deeper than kMaximumJsonDepth) throws DecodingError::Kind::dataCorrupted.
nlohmann::json parseJson(std::string_view text);

// Decodes an already parsed JSON value as T.
template <class T>
T decodeJsonValue(const nlohmann::json& value) {
    return json_detail::decodeValue<T>(value, nullptr);
}

// Parses and decodes a whole reply as T; throws DecodingError on any failure.
template <class T>
T decodeJson(std::string_view text) {
    return decodeJsonValue<T>(parseJson(text));
}

template <class T>
T decodeJson(const Data& data) {
    return decodeJson<T>(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace tarvo::foundation
