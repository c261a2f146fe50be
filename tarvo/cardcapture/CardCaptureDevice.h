#pragma once

#include <optional>
#include <string>

namespace tarvo {

// What the device says about itself, for a camera scanner.
class CardCaptureDevice {
  public:
    CardCaptureDevice() = delete;

    // A system value by name as text: "hw.machine" is the machine field of uname; other names are read
    // from the kernel's settings (dots as folders under /proc/sys). None when there is no such value.
    static std::optional<std::string> getSysInfoByName(const std::string& name);
    // The hardware name ("hw.machine"); "" when unknown.
    static std::string platformName();
    static bool is3GS();
    // There is no camera here.
    static bool hasVideoCamera();
    static bool shouldSetPixelFormat();
};

}  // namespace tarvo
