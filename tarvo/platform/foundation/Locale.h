#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvo::foundation {

// The user's language and region, from the environment (LC_ALL, LC_MESSAGES, LANG; LANGUAGE for the
// preferred languages) unless a test set them.
class Locale {
  public:
    enum class LanguageDirection { unknown, leftToRight, rightToLeft };

    // "es_PE" from "es_PE.UTF-8@euro"; "en_US" when the environment names none (or "C"/"POSIX").
    static std::string currentIdentifier();
    // "es" of "es_PE".
    static std::string languageCode();
    // "PE" of "es_PE"; "" when the locale names no region.
    static std::string countryCode();
    // Most preferred first, in the platform's form "es-PE"; never empty.
    static std::vector<std::string> preferredLanguages();
    // The direction of a language's characters by its ISO code ("ar", "he": right to left).
    static LanguageDirection characterDirection(const std::string& isoLanguageCode);

    // Tests: fix the current locale and the preferred languages; none returns to the environment.
    static void setCurrentForTesting(std::optional<std::string> identifier);
    static void setPreferredLanguagesForTesting(std::optional<std::vector<std::string>> languages);
};

}  // namespace tarvo::foundation
