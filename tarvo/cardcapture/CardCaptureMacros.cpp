#include "tarvo/cardcapture/CardCaptureMacros.h"

#include <cctype>
#include <climits>

#include "tarvo/platform/foundation/HostSettings.h"
#include "tarvo/platform/ui/Device.h"

namespace tarvo {

int CardCaptureMacros::majorVersionOfSystemVersion(const std::string& version) {
    // The integer value of the text before the first ".": leading blanks and a sign are read, reading
    // stops at the first non-digit, no digits give 0, and a value too large is held at the limit.
    const std::string part = version.substr(0, version.find('.'));
    std::size_t i = 0;
    while (i < part.size() && std::isspace(static_cast<unsigned char>(part[i]))) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) negative = part[i++] == '-';
    long long value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        value = value * 10 + (part[i] - '0');
        if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

int CardCaptureMacros::deviceSystemMajorVersion() {
    static const int version = majorVersionOfSystemVersion(ui::Device::current().systemVersion());
    return version;
}

bool CardCaptureMacros::modernSystem() {
    return deviceSystemMajorVersion() >= 7;
}

bool CardCaptureMacros::appHasViewControllerBasedStatusBar() {
    static const bool value = deviceSystemMajorVersion() < 7 ||
                              foundation::HostSettings::boolValue("UIViewControllerBasedStatusBarAppearance");
    return value;
}

}  // namespace tarvo
