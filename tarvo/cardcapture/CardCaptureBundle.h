#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// The library's resources (string tables, card logos), carried inside the library as one archive and
// unpacked into "CardCaptureBundle.bundle" in the caches folder on first use in a process.
class CardCaptureBundle {
  public:
    // The forbidden public initialiser: always throws a CardCaptureException ("Singleton").
    CardCaptureBundle();

    // Made once, thread-safely; none when that first unpacking failed, and then none for the rest of
    // the process.
    static std::shared_ptr<CardCaptureBundle> sharedInstance();

    // The bundle at the unpacked folder, unpacking again when the folder has gone; none when that fails.
    // It holds the folder open as it was checked: read its files with `contents`, which reads through
    // that open folder, not by their paths, which a swapped folder could send elsewhere.
    std::optional<foundation::Bundle> NSBundle();
    // An image by path in the bundle ("CreditCardLogos/icon_visa_large.png"), preferring the screen's
    // scale and the device's idiom.
    std::shared_ptr<ui::Image> imageNamed(const std::string& name);
    // Caches folder + "/CardCaptureBundle.bundle"; none when there is no caches folder.
    static std::optional<std::string> bundlePath();

    using Entries = std::map<std::string, foundation::Data>;
    // Path -> contents of an archive; none when it is damaged or holds an unsafe path.
    static std::optional<Entries> expandBundle(const foundation::Data& archive);
    static std::optional<Entries> expandBundle();
    // Writes every entry under the bundle folder; false at the first failure.
    static bool saveBundle(const Entries& entries);
    static bool expandBundleAndSave();

    // The archive built into the library.
    static const foundation::Data& archiveData();
    // Tests only: replace the archive the next first use unpacks, and forget the single instance.
    static void resetForTesting(std::optional<foundation::Data> archive = std::nullopt);

    struct Error {
        std::string domain;
        long code = 0;
        std::string localizedDescription;
    };
    static Error selfTestErrorWithMessage(const std::string& message);

  private:
    struct Private {};

  public:
    explicit CardCaptureBundle(Private) {}
};

}  // namespace tarvo
