/*
 * Turns a key and a requested language into display text. The request is first resolved to a full
 * language name, then a localiser for that name is taken from the cache or built from the resource
 * bundle, and its table is asked for the key. An empty answer counts as missing: it can raise an
 * alert, and the en_US localiser then has the last word.
 */
#include "tarvo/cardcapture/CardCaptureLocalizedString.h"

#include <algorithm>
#include <cctype>

#include "tarvo/cardcapture/CardCaptureBundle.h"
#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/platform/foundation/Locale.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Without a shared bundle the result is nullopt, which gives a localiser with an empty table
// rather than an error.
std::optional<foundation::Bundle> resourceBundle() {
    auto shared = CardCaptureBundle::sharedInstance();
    if (!shared) return std::nullopt;
    return shared->NSBundle();
}

// The alert goes to the top controller of the key window; without one, the log says it.
void reportMissingKey(const std::string& language, const std::string& key) {
    const std::string message = "No " + language + " string for key '" + key + "'";
    std::shared_ptr<ui::ViewController> top;
    // Walks up the chain of presented controllers, so the alert is presented from the topmost one
    // and not from one that is already covered.
    if (auto window = ui::Application::shared().keyWindow()) top = window->rootViewController();
    while (top && top->presentedViewController()) top = top->presentedViewController();
    if (!top) {
        foundation::log("CardCapture: Missing Key:", message);
        return;
    }
    auto alert = ui::AlertController::create("Missing Key", message);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle));
    top->present(alert, true, {});
}

}  // namespace

// Works in two steps: hyphens become underscores except in Chinese names, then a name still
// without an underscore may gain the country of the current locale. A name that already has its
// underscore, such as "en_GB", comes back unchanged.
std::string CardCaptureResolvedLanguage(const std::string& languageOrLocale) {
    std::string language =
        languageOrLocale.empty() ? foundation::Locale::preferredLanguages().front() : languageOrLocale;
    // Chinese names keep their hyphen because it separates the script, as in "zh-Hans". For
    // others, anything from an underscore on is cut before the hyphens are replaced: "sr-Latn_RS"
    // becomes "sr_Latn".
    if (!startsWith(language, "zh") && language.find('-') != std::string::npos) {
        language = language.substr(0, language.find('_'));
        std::replace(language.begin(), language.end(), '-', '_');
    }
    if (language.find('_') == std::string::npos) {
        const std::string code = foundation::Locale::languageCode();
        const std::string country = foundation::Locale::countryCode();
        const std::string joined = country.empty() ? code : code + "_" + country;
        // The locale's country is added only when its language is the one asked for. With "es" and
        // "PE", a request for "es" gives "es_PE", while "fr" stays "fr".
        if (startsWith(code, language)) {
            language = joined;
        } else if (!country.empty() && language.find('-') != std::string::npos) {
            // Only names starting with "zh" still have a hyphen here. With "zh" and "CN",
            // "zh-Hans" becomes "zh-Hans_CN"; with "en" and "HK", "zh-hant" fails this test and
            // becomes "zh-Hant_HK" in the next branch.
            if (startsWith(code, language.substr(0, language.find('-')))) {
                language += "_" + country;
            } else if (lowercase(language) == "zh-hant" && (country == "HK" || country == "TW")) {
                language = "zh-Hant_" + country;
            }
        }
    }
    return language;
}

std::string CardCaptureLocalizedStringWithAlert(const std::string& key, const std::string& languageOrLocale,
                                                bool showAlert) {
    const std::string language = CardCaptureResolvedLanguage(languageOrLocale);
    // A localiser already made for this language holds its table: a repeated lookup needs no look at
    // the folder on disk (asking for the bundle does, and unpacks again when it has gone).
    std::shared_ptr<CardCaptureLocalizer> localizer;
    if (CardCaptureBundle::sharedInstance()) {
        if (const auto path = CardCaptureBundle::bundlePath())
            localizer = CardCaptureLocalizer::currentLocalizer(language, *path);
    }
    std::optional<foundation::Bundle> bundle;
    if (localizer) {
        // Keeps the bundle the cached localiser was made with, so the fallback below is offered
        // the same one.
        bundle = localizer->bundle();
    } else {
        bundle = resourceBundle();
        localizer = CardCaptureLocalizer::localizerForLanguageOrLocale(language, bundle);
    }
    std::string text = localizer->localizeString(key);
    // A value of nothing but spaces and tabs is cleaned to "" and so is treated like a missing
    // key.
    if (!text.empty()) return text;
    if (showAlert) reportMissingKey(language, key);
    // When the en_US localiser lacks the key too, the caller gets "", not the key.
    return CardCaptureLocalizer::fallbackLocalizerForBundle(bundle)->localizeString(key);
}

std::string CardCaptureLocalizedString(const std::string& key, const std::string& languageOrLocale) {
    return CardCaptureLocalizedStringWithAlert(key, languageOrLocale, false);
}

}  // namespace tarvo
