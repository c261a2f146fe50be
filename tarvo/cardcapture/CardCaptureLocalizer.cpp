/*
 * Chooses a string table from the resource bundle for a language, reads it into a map and answers
 * keys with cleaned text. All reading happens in the constructor, and a localiser does not change
 * afterwards, so one instance can be handed to many callers. Two are kept for the whole process
 * behind one mutex: the one last built for a requested language, and the en_US fallback.
 */
#include "tarvo/cardcapture/CardCaptureLocalizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <mutex>
#include <utility>

#include "tarvo/cardcapture/CardCaptureBundle.h"
#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Locale.h"
#include "tarvo/platform/foundation/StringsTable.h"

namespace tarvo {

namespace {

// The mutex guards both pointers. Callers receive shared_ptr copies, so a localiser replaced here
// lives on until its last user lets go.
struct Caches {
    std::mutex mutex;
    std::shared_ptr<CardCaptureLocalizer> current;
    std::shared_ptr<CardCaptureLocalizer> fallback;
};

Caches& caches() {
    // Never destroyed: the preload may still be filling it on a worker while the process exits.
    static auto* c = new Caches();
    return *c;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Two absent bundles count as equal, and an absent one never equals a present one. Present ones
// are compared by path alone.
bool sameBundle(const std::optional<foundation::Bundle>& a, const std::optional<foundation::Bundle>& b) {
    if (!a || !b) return !a && !b;
    return a->bundlePath() == b->bundlePath();
}

// Contents that cannot be parsed give an empty table, so lookups report missing keys instead of
// failing.
std::map<std::string, std::string> readTable(const foundation::Data& contents) {
    return foundation::parseStringsTable(foundation::stringFromData(contents))
        .value_or(std::map<std::string, std::string>{});
}

// The search resumes after the inserted text, so a replacement that contains `from` cannot loop
// forever. `from` must not be empty, since an empty text is found at every position.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

// The comparison ignores case, so the left-hand names must be written in lower case. "en_IE" gives
// "en_GB"; a name not listed is returned with its own case.
std::string CardCaptureLocalizer::mappedLanguage(const std::string& languageOrLocale) {
    static constexpr std::array<std::pair<const char*, const char*>, 6> map = {{
        {"zh_cn", "zh-Hans"},
        {"zh_tw", "zh-Hant_TW"},
        {"zh_hk", "zh-Hant"},
        {"en_uk", "en_GB"},
        {"en_ie", "en_GB"},
        {"no", "nb"},
    }};
    const std::string lower = lowercase(languageOrLocale);
    for (const auto& [from, to] : map)
        if (lower == from) return to;
    return languageOrLocale;
}

// Tries up to three tables and reads the first that exists: the mapped name, the requested name up
// to its underscore, then "en". For "es_PE" these are "es_PE", "es" and "en". With no bundle or no
// table found, the dictionary and tableName_ stay empty and each lookup gives "".
CardCaptureLocalizer::CardCaptureLocalizer(const std::string& languageOrLocale,
                                           const std::optional<foundation::Bundle>& bundle)
    : languageOrLocale_(languageOrLocale), bundle_(bundle) {
    if (!bundle_) return;
    // Read through the bundle's open folder, never by path: what was checked is what is read.
    const auto table = [&](const std::string& name) {
        return bundle_->contents("strings/" + name, "strings");
    };
    std::string name = mappedLanguage(languageOrLocale);
    auto contents = table(name);
    if (!contents) {
        if (const std::size_t underscore = languageOrLocale.find('_'); underscore != std::string::npos) {
            // The cut is made on the requested name, not the mapped one: "zh_HK" tries "zh-Hant"
            // first and then "zh".
            name = languageOrLocale.substr(0, underscore);
            contents = table(name);
        }
    }
    if (!contents) {
        name = "en";
        contents = table(name);
    }
    if (!contents) return;
    tableName_ = name;
    stringsDictionary_ = readTable(*contents);
    sortedKeys_.reserve(stringsDictionary_.size());
    // std::map iterates in ascending key order, so the list needs no sort of its own.
    for (const auto& [key, value] : stringsDictionary_) sortedKeys_.push_back(key);
}

// Only one localiser is current, so a request for another language or bundle replaces it, and
// switching back reads the table again.
std::shared_ptr<CardCaptureLocalizer> CardCaptureLocalizer::localizerForLanguageOrLocale(
    const std::string& languageOrLocale, const std::optional<foundation::Bundle>& bundle) {
    Caches& c = caches();
    {
        std::lock_guard lock(c.mutex);
        if (c.current && c.current->languageOrLocale_ == languageOrLocale &&
            sameBundle(c.current->bundle_, bundle))
            return c.current;
    }
    // Built without the lock, so reading the table does not hold up other threads. Two threads may
    // both build one; the later to finish becomes current, and each caller still gets a usable
    // result.
    auto localizer = std::make_shared<CardCaptureLocalizer>(languageOrLocale, bundle);
    std::lock_guard lock(c.mutex);
    c.current = localizer;
    return localizer;
}

std::shared_ptr<CardCaptureLocalizer> CardCaptureLocalizer::currentLocalizer(
    const std::string& languageOrLocale, const std::string& bundlePath) {
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    // Compares the name as it was requested, not the table that was read: a localiser made for
    // "es_PE" does not answer for "es", even if both read the same table.
    if (c.current && c.current->languageOrLocale_ == languageOrLocale && c.current->bundle_ &&
        c.current->bundle_->bundlePath() == bundlePath)
        return c.current;
    return nullptr;
}

std::shared_ptr<CardCaptureLocalizer> CardCaptureLocalizer::fallbackLocalizerForBundle(
    const std::optional<foundation::Bundle>& bundle) {
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    // Only the call that creates the fallback uses `bundle`; later calls get the stored one
    // whatever they pass. Building under the lock makes it happen once, and the constructor must
    // not call back into these caches, because the mutex is not recursive.
    if (!c.fallback) c.fallback = std::make_shared<CardCaptureLocalizer>("en_US", bundle);
    return c.fallback;
}

std::string CardCaptureLocalizer::localizeString(const std::string& key) const {
    if (key.empty()) return "";
    auto it = stringsDictionary_.find(key);
    if (it == stringsDictionary_.end()) return "";
    return filterOutCommonErrors(it->second);
}

std::string CardCaptureLocalizer::filterOutCommonErrors(const std::string& value) {
    const std::size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    // A character other than a space or tab exists at this point, so the second search succeeds.
    // For "  Pay " the first is at 2 and the last at 4, giving 4 - 2 + 1 = 3 characters.
    std::string text = value.substr(first, value.find_last_not_of(" \t") - first + 1);
    replaceAll(text, "  ", " ");
    replaceAll(text, "...", "\u2026");
    return text;
}

ui::TextAlignment CardCaptureLocalizer::textAlignmentForLanguageOrLocale(
    const std::string& languageOrLocale) {
    const std::string language =
        languageOrLocale.empty() ? foundation::Locale::preferredLanguages().front() : languageOrLocale;
    // The first two characters are taken as the language code, so "ar_AE" is looked up as "ar".
    return foundation::Locale::characterDirection(language.substr(0, 2)) ==
                   foundation::Locale::LanguageDirection::rightToLeft
               ? ui::TextAlignment::right
               : ui::TextAlignment::left;
}

// Atomic because workers raise the count while another thread may read it. As a function-local
// static it is ready at first use, whatever the order of static initialisation.
static std::atomic<std::size_t>& completedPreloads() {
    static std::atomic<std::size_t> count = 0;
    return count;
}

void CardCaptureLocalizer::preload() {
    foundation::DispatchQueue::global().async([] {
        // The returned bundle is dropped; the call is made for the work it does. The count rises
        // only after it, and also when there is no shared instance.
        if (auto bundle = CardCaptureBundle::sharedInstance()) bundle->NSBundle();
        ++completedPreloads();
    });
}

std::size_t CardCaptureLocalizer::completedPreloadsForTesting() {
    return completedPreloads();
}

void CardCaptureLocalizer::resetCachesForTesting() {
    Caches& c = caches();
    std::lock_guard lock(c.mutex);
    c.current.reset();
    c.fallback.reset();
}

}  // namespace tarvo
