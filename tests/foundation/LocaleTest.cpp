/*
 * Checks the locale values that Locale derives from environment variables, then the values a test
 * sets directly. Each table row goes through EnvironmentScope into the process environment before
 * Locale is asked, so the rows pass only if Locale notices changes between calls. Both tests alter
 * process-wide state and undo it: the first through a destructor, the second by explicit resets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Locale.h"

namespace tarvo::foundation {
namespace {

// Sets environment variables for one test and puts them back afterwards.
class EnvironmentScope {
  public:
    void set(const char* name, const char* value) {
        // Only the first call for a name saves its value. Otherwise the second table row would
        // save the first row's "es_PE.UTF-8" as the original LANG.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // Copied at once, because a later setenv or unsetenv may invalidate the pointer from
            // getenv. The nullopt marks a variable that was unset, as distinct from one set to
            // empty.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(LocaleTest, FromTheEnvironment) {
    EnvironmentScope env;
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* language;
        std::string identifier, code, country;
        std::vector<std::string> preferred;
    };
    // LC_ALL wins over LANG, and the encoding and modifier are cut: "fr_CA.UTF-8@euro" gives
    // "fr_CA". "C" or nothing set gives en_US. LANGUAGE changes only the preferred list, without
    // repeats: "es_MX:en:es_MX" gives es-MX, en. A bare ":" names no language, so the list comes
    // from LANG.
    const std::vector<Case> cases = {
        {nullptr, "es_PE.UTF-8", nullptr, "es_PE", "es", "PE", {"es-PE"}},
        {"fr_CA.UTF-8@euro", "es_PE.UTF-8", nullptr, "fr_CA", "fr", "CA", {"fr-CA"}},
        {nullptr, "C", nullptr, "en_US", "en", "US", {"en-US"}},
        {nullptr, nullptr, nullptr, "en_US", "en", "US", {"en-US"}},
        {nullptr, "de", nullptr, "de", "de", "", {"de"}},
        {nullptr, "zh_Hant_TW.UTF-8", nullptr, "zh_Hant_TW", "zh", "TW", {"zh-Hant-TW"}},
        {nullptr, "es_419", nullptr, "es_419", "es", "419", {"es-419"}},
        {nullptr, "es_PE.UTF-8", "es_MX:en:es_MX", "es_PE", "es", "PE", {"es-MX", "en"}},
        {nullptr, "es_PE.UTF-8", ":", "es_PE", "es", "PE", {"es-PE"}},
    };
    for (const auto& c : cases) {
        env.set("LC_ALL", c.lcAll);
        // Cleared so that a value inherited from the host cannot affect a row.
        env.set("LC_MESSAGES", nullptr);
        env.set("LANG", c.lang);
        env.set("LANGUAGE", c.language);
        EXPECT_EQ(Locale::currentIdentifier(), c.identifier) << c.lang;
        EXPECT_EQ(Locale::languageCode(), c.code) << c.lang;
        EXPECT_EQ(Locale::countryCode(), c.country) << c.lang;
        EXPECT_EQ(Locale::preferredLanguages(), c.preferred) << c.lang;
    }
}

TEST(LocaleTest, SettableInTestsAndCharacterDirection) {
    Locale::setCurrentForTesting("he_IL");
    Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"he-IL", "en-US"});
    EXPECT_EQ(Locale::languageCode(), "he");
    EXPECT_EQ(Locale::countryCode(), "IL");
    EXPECT_EQ(Locale::preferredLanguages().front(), "he-IL");
    // Both overrides are dropped so later tests do not see he_IL.
    Locale::setCurrentForTesting(std::nullopt);
    Locale::setPreferredLanguagesForTesting(std::nullopt);

    using Direction = Locale::LanguageDirection;
    // A region suffix or upper case must not change the direction, and an empty code is unknown,
    // not left to right.
    const std::vector<std::pair<std::string, Direction>> cases = {
        {"ar", Direction::rightToLeft}, {"he", Direction::rightToLeft}, {"fa_IR", Direction::rightToLeft},
        {"UR", Direction::rightToLeft}, {"en", Direction::leftToRight}, {"ja", Direction::leftToRight},
        {"", Direction::unknown},
    };
    for (const auto& [code, direction] : cases)
        EXPECT_EQ(Locale::characterDirection(code), direction) << code;
}

}  // namespace
}  // namespace tarvo::foundation
