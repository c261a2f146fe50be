#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/ui/AttributedString.h"

namespace tarvo {

// One string table of the resource bundle, chosen for a language or locale.
class CardCaptureLocalizer {
  public:
    CardCaptureLocalizer(const std::string& languageOrLocale,
                         const std::optional<foundation::Bundle>& bundle);

    // The current localiser when it has this language and bundle; otherwise a new one becomes current.
    static std::shared_ptr<CardCaptureLocalizer> localizerForLanguageOrLocale(
        const std::string& languageOrLocale, const std::optional<foundation::Bundle>& bundle);
    // The current localiser when it has this language and a bundle at `bundlePath`; none otherwise.
    static std::shared_ptr<CardCaptureLocalizer> currentLocalizer(const std::string& languageOrLocale,
                                                                  const std::string& bundlePath);
    // The "en_US" localiser, made once.
    static std::shared_ptr<CardCaptureLocalizer> fallbackLocalizerForBundle(
        const std::optional<foundation::Bundle>& bundle);

    // The cleaned value of the key; "" for an empty or missing key.
    std::string localizeString(const std::string& key) const;
    // Trims spaces and tabs, makes double spaces single and "..." an ellipsis.
    static std::string filterOutCommonErrors(const std::string& value);
    // Right for a right-to-left language, else left.
    static ui::TextAlignment textAlignmentForLanguageOrLocale(const std::string& languageOrLocale);
    // Unpacks the archive and loads the strings on a background queue.
    static void preload();

    // The table name a requested name maps to ("zh_TW" -> "zh-Hant_TW", "no" -> "nb", ...).
    static std::string mappedLanguage(const std::string& languageOrLocale);
    // The table actually read ("es", "en", ...).
    const std::string& tableName() const { return tableName_; }

    const std::string& languageOrLocale() const { return languageOrLocale_; }
    const std::optional<foundation::Bundle>& bundle() const { return bundle_; }
    const std::map<std::string, std::string>& stringsDictionary() const { return stringsDictionary_; }
    const std::vector<std::string>& sortedKeys() const { return sortedKeys_; }

    // Tests only: forget the cached localisers; how many preloads have run to their end.
    static void resetCachesForTesting();
    static std::size_t completedPreloadsForTesting();

  private:
    std::string languageOrLocale_;
    std::optional<foundation::Bundle> bundle_;
    std::map<std::string, std::string> stringsDictionary_;
    std::vector<std::string> sortedKeys_;
    std::string tableName_;
};

}  // namespace tarvo
