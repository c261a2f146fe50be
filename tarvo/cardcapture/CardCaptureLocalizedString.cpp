#include "tarvo/cardcapture/CardCaptureLocalizedString.h"

namespace tarvo {

std::string CardCaptureLocalizedStringWithAlert(const std::string&, const std::string&, bool) {
    return "";
}
std::string CardCaptureLocalizedString(const std::string& key, const std::string& languageOrLocale) {
    return CardCaptureLocalizedStringWithAlert(key, languageOrLocale, false);
}
std::string CardCaptureResolvedLanguage(const std::string& languageOrLocale) {
    return languageOrLocale;
}

}  // namespace tarvo
