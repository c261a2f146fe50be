#include "tarvo/cardcapture/CardCaptureBundle.h"

#include "tarvo/cardcapture/CardCaptureException.h"

namespace tarvo {

CardCaptureBundle::CardCaptureBundle() {
    throw CardCaptureException("Singleton",
                               "CardCaptureBundle is a singleton object. Use +sharedInstance instead.");
}

std::shared_ptr<CardCaptureBundle> CardCaptureBundle::sharedInstance() {
    return nullptr;
}
std::optional<foundation::Bundle> CardCaptureBundle::NSBundle() {
    return std::nullopt;
}
std::shared_ptr<ui::Image> CardCaptureBundle::imageNamed(const std::string&) {
    return nullptr;
}
std::optional<std::string> CardCaptureBundle::bundlePath() {
    return std::nullopt;
}
std::optional<CardCaptureBundle::Entries> CardCaptureBundle::expandBundle(const foundation::Data&) {
    return std::nullopt;
}
std::optional<CardCaptureBundle::Entries> CardCaptureBundle::expandBundle() {
    return std::nullopt;
}
bool CardCaptureBundle::saveBundle(const Entries&) {
    return false;
}
bool CardCaptureBundle::expandBundleAndSave() {
    return false;
}
const foundation::Data& CardCaptureBundle::archiveData() {
    static const foundation::Data empty;
    return empty;
}
void CardCaptureBundle::resetForTesting(std::optional<foundation::Data>) {}
CardCaptureBundle::Error CardCaptureBundle::selfTestErrorWithMessage(const std::string& message) {
    return {"CardCaptureBundle", -1, message};
}

}  // namespace tarvo
