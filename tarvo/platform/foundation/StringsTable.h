#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvo::foundation {

// Reads a ".strings" table: entries "key" = "value"; with C-style comments between them. Escapes in
// quoted text: \n, \t, \r, \", \\ and \Uxxxx (UTF-16, surrogate pairs joined). A later entry replaces an
// earlier one with the same key. None when the text does not follow that syntax.
std::optional<std::map<std::string, std::string>> parseStringsTable(const std::string& text);

}  // namespace tarvo::foundation
