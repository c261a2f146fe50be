#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvo {

// A dictionary as one line of compact JSON (no blanks, no line breaks), for request texts and the console.
// None when the value is not an object or a text in it is not valid UTF-8.
std::optional<std::string> jsonString(const nlohmann::json& dictionary);

}  // namespace tarvo
