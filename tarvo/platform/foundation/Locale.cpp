/*
 * Derives language, region and text direction by cutting up locale names. A value set through the
 * testing setters wins; otherwise the environment is read afresh on each call. The current
 * identifier feeds the language and country codes and is the fallback for the preferred list. Both
 * overrides share one mutex, held only while they are read or replaced.
 */
#include "tarvo/platform/foundation/Locale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace tarvo::foundation {

namespace {

struct Overrides {
    std::mutex mutex;
    std::optional<std::string> current;
    std::optional<std::vector<std::string>> preferred;
};

Overrides& overrides() {
    static Overrides instance;
    return instance;
}

// "es_PE" of "es_PE.UTF-8@euro"; none for the C and POSIX locales and empty values.
std::optional<std::string> cleanLocaleName(std::string_view name) {
    // Without a "." or "@" the search gives npos, and substr then keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
    return std::string(name);
}

std::optional<std::string> environmentLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides, even when it cleans to none: LC_ALL=C with
        // LANG=es_PE gives no locale, not "es_PE".
        if (value && *value) return cleanLocaleName(value);
    }
    return std::nullopt;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string Locale::currentIdentifier() {
    {
        std::lock_guard lock(overrides().mutex);
        if (overrides().current) return *overrides().current;
    }
    return environmentLocale().value_or("en_US");
}

std::string Locale::languageCode() {
    const std::string id = currentIdentifier();
    return id.substr(0, id.find_first_of("_-"));
}

std::string Locale::countryCode() {
    const std::string id = currentIdentifier();
    const std::size_t separator = id.find_first_of("_-");
    if (separator == std::string::npos) return "";
    std::string rest = id.substr(separator + 1);
    // "zh_Hant_TW": the region is the last part.
    if (const std::size_t last = rest.find_last_of("_-"); last != std::string::npos)
        rest = rest.substr(last + 1);
    // Two characters, or three starting with a digit, count as a region: "419" of "es_419" passes,
    // while "Hant" of "zh_Hant" is a script and gives "".
    return rest.size() == 2 || (rest.size() == 3 && std::isdigit(static_cast<unsigned char>(rest[0]))) ? rest
                                                                                                       : "";
}

std::vector<std::string> Locale::preferredLanguages() {
    {
        // The block releases the mutex before currentIdentifier() below locks it again; std::mutex
        // is not recursive, so holding it across that call would deadlock.
        std::lock_guard lock(overrides().mutex);
        if (overrides().preferred && !overrides().preferred->empty()) return *overrides().preferred;
    }
    std::vector<std::string> languages;
    const auto add = [&](std::string_view name) {
        auto clean = cleanLocaleName(name);
        if (!clean) return;
        std::replace(clean->begin(), clean->end(), '_', '-');
        if (std::find(languages.begin(), languages.end(), *clean) == languages.end())
            languages.push_back(*clean);
    };
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // With no colon left this takes the whole rest. "es_PE:en::C" yields "es-PE" and "en",
            // as add drops the empty entry and "C".
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    if (languages.empty()) add(currentIdentifier());
    // Reached when the current identifier is itself an override such as "C" or "", which add
    // refuses.
    if (languages.empty()) languages.push_back("en-US");
    return languages;
}

Locale::LanguageDirection Locale::characterDirection(const std::string& isoLanguageCode) {
    static constexpr std::array<std::string_view, 12> rightToLeft = {"ar", "arc", "ckb", "dv", "fa", "he",
                                                                     "iw", "ps",  "sd",  "ug", "ur", "yi"};
    // "AR_eg" is looked up as "ar"; an empty code is unknown, and an unlisted one counts as left
    // to right.
    const std::string code = lowercase(isoLanguageCode.substr(0, isoLanguageCode.find_first_of("_-")));
    if (code.empty()) return LanguageDirection::unknown;
    if (std::find(rightToLeft.begin(), rightToLeft.end(), code) != rightToLeft.end())
        return LanguageDirection::rightToLeft;
    return LanguageDirection::leftToRight;
}

void Locale::setCurrentForTesting(std::optional<std::string> identifier) {
    std::lock_guard lock(overrides().mutex);
    overrides().current = std::move(identifier);
}

void Locale::setPreferredLanguagesForTesting(std::optional<std::vector<std::string>> languages) {
    std::lock_guard lock(overrides().mutex);
    overrides().preferred = std::move(languages);
}

}  // namespace tarvo::foundation
