#pragma once

#include <string>

namespace tarvo {

// Settings of the platform and the host, each computed once per process.
class CardCaptureMacros {
  public:
    CardCaptureMacros() = delete;

    // The integer value of the first "."-separated part of the system version.
    static int deviceSystemMajorVersion();
    // System version 7 or later: the modern look (thin lines, bars over the content, dark status text).
    static bool modernSystem();
    // True below 7; else the host's "UIViewControllerBasedStatusBarAppearance" (false when absent).
    static bool appHasViewControllerBasedStatusBar();
    // Always the production value.
    template <typename T>
    static T localSettingForKey(const std::string& /*key*/, T /*defaultValue*/, T productionValue) {
        return productionValue;
    }

    // The parse behind `deviceSystemMajorVersion`, for any version text.
    static int majorVersionOfSystemVersion(const std::string& version);
};

}  // namespace tarvo
