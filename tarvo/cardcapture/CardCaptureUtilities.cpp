/*
 * Gathers library-wide services: the version text, the camera check, preloading and a blurred
 * picture of the screen. The version text is built from fixed constants, so it does not change
 * between calls. The short-named methods simply forward to the longer ones.
 */
#include "tarvo/cardcapture/CardCaptureUtilities.h"

#include <atomic>

#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/cardcapture/ImageEffects.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Renderer.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo {

namespace {

// The fixed build stamp of this release.
constexpr const char* kBuildDate = "Sep 16 2016";
constexpr const char* kBuildTime = "16:19:07";

// The search resumes after the inserted text, so it ends even if the replacement contains the
// pattern. What a replacement newly forms is not matched again: three dots become two.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string CardCaptureUtilities::versionStamp(const std::string& buildDate, const std::string& buildTime) {
    std::string date = buildDate;
    replaceAll(date, " ", ".");
    // A day padded with an extra space leaves two dots, which this step joins: "Jan  6" becomes
    // "Jan..6", then "Jan.6".
    replaceAll(date, "..", ".");
    return date + "-" + buildTime;
}

std::string CardCaptureUtilities::cardCaptureLibraryVersion() {
    return "5.4.1 [" + versionStamp(kBuildDate, kBuildTime) + "]";
}

std::string CardCaptureUtilities::libraryVersion() {
    return cardCaptureLibraryVersion();
}

bool CardCaptureUtilities::canReadCardWithCamera() {
    // Once per process, whichever thread asks first.
    static std::atomic_flag logged = ATOMIC_FLAG_INIT;
    // Sets the flag and returns its old value in one atomic step, so two threads asking together
    // still log once.
    if (!logged.test_and_set())
        foundation::log(
            "CardCapture: Camera support only available on armv7(s) architecture -- can't use camera");
    return false;
}

void CardCaptureUtilities::preloadCardCapture() {
    CardCaptureLocalizer::preload();
}

void CardCaptureUtilities::preload() {
    preloadCardCapture();
}

std::shared_ptr<ui::ImageView> CardCaptureUtilities::blurredScreenImageView() {
    auto window = ui::Application::shared().keyWindow();
    // Callers get a view on each path; without a key window or a snapshot it simply has no image.
    auto imageView = ui::ImageView::create(window ? window->bounds() : ui::Rect{});
    if (!window) return imageView;
    auto snapshot = ui::Renderer::render(*window, ui::Screen::main().scale());
    if (!snapshot) return imageView;
    imageView->setImage(applyBlurWithRadius(*snapshot, 10, ui::Color::white(0.5, 0.3), 1.8, nullptr));
    return imageView;
}

}  // namespace tarvo
