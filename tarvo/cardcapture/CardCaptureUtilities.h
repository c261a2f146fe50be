#pragma once

#include <memory>
#include <string>

namespace tarvo::ui {
class ImageView;
}

namespace tarvo {

// What the host may ask of the card-capture library as a whole.
class CardCaptureUtilities {
  public:
    CardCaptureUtilities() = delete;

    static std::string libraryVersion();
    // "5.4.1 [<build stamp>]".
    static std::string cardCaptureLibraryVersion();
    // Always false; the first call in the process logs why.
    static bool canReadCardWithCamera();
    // Unpacks the resource archive and loads the strings on a background queue.
    static void preloadCardCapture();
    static void preload();
    // A blurred snapshot of the key window, framed to its bounds (zero without a key window).
    static std::shared_ptr<ui::ImageView> blurredScreenImageView();

    // The stamp's parts, for the version text.
    static std::string versionStamp(const std::string& buildDate, const std::string& buildTime);
};

}  // namespace tarvo
