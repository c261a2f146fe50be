#pragma once

#include <string>

namespace tarvo {

// The text of `key` for a language or locale ("" for the user's), from the library's string tables;
// the "en_US" table answers what the chosen one lacks. With `showAlert`, a missing key is also reported
// by a "Missing Key" alert.
std::string CardCaptureLocalizedStringWithAlert(const std::string& key, const std::string& languageOrLocale,
                                                bool showAlert);
std::string CardCaptureLocalizedString(const std::string& key, const std::string& languageOrLocale = "");

// The language a lookup resolves to, before the table is chosen ("en-GB" -> "en_GB", "es" -> "es_PE"
// in Peru, ...).
std::string CardCaptureResolvedLanguage(const std::string& languageOrLocale);

}  // namespace tarvo
