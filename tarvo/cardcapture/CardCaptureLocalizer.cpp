#include "tarvo/cardcapture/CardCaptureLocalizer.h"

namespace tarvo {

CardCaptureLocalizer::CardCaptureLocalizer(const std::string& languageOrLocale,
                                           const std::optional<foundation::Bundle>& bundle)
    : languageOrLocale_(languageOrLocale), bundle_(bundle) {}

std::shared_ptr<CardCaptureLocalizer> CardCaptureLocalizer::localizerForLanguageOrLocale(
    const std::string& languageOrLocale, const std::optional<foundation::Bundle>& bundle) {
    return std::make_shared<CardCaptureLocalizer>(languageOrLocale, bundle);
}
std::shared_ptr<CardCaptureLocalizer> CardCaptureLocalizer::fallbackLocalizerForBundle(
    const std::optional<foundation::Bundle>& bundle) {
    return std::make_shared<CardCaptureLocalizer>("en_US", bundle);
}
std::string CardCaptureLocalizer::localizeString(const std::string&) const {
    return "";
}
std::string CardCaptureLocalizer::filterOutCommonErrors(const std::string& value) {
    return value;
}
ui::TextAlignment CardCaptureLocalizer::textAlignmentForLanguageOrLocale(const std::string&) {
    return ui::TextAlignment::left;
}
void CardCaptureLocalizer::preload() {}
std::string CardCaptureLocalizer::mappedLanguage(const std::string& languageOrLocale) {
    return languageOrLocale;
}
void CardCaptureLocalizer::resetCachesForTesting() {}

}  // namespace tarvo
