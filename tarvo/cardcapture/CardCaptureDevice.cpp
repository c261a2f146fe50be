/*
 * Looks up system text by name, from uname for the machine name and from files under /proc/sys for
 * other names. The model check is a prefix match on the machine name, and the pixel format choice
 * is its opposite, so an unknown machine matches no model and still gets its format set.
 */
#include "tarvo/cardcapture/CardCaptureDevice.h"

#include <sys/utsname.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tarvo {

std::optional<std::string> CardCaptureDevice::getSysInfoByName(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name == "hw.machine") {
        utsname info{};
        if (::uname(&info) != 0) return std::nullopt;
        return std::string(info.machine);
    }
    // Only plain dotted names: no way out of /proc/sys.
    if (name.find("..") != std::string::npos || name.find('/') != std::string::npos) return std::nullopt;
    // For example, "kernel.ostype" is read from /proc/sys/kernel/ostype; the newline ending the
    // file is trimmed below.
    std::string path = name;
    std::replace(path.begin(), path.end(), '.', '/');
    std::ifstream file("/proc/sys/" + path);
    if (!file) return std::nullopt;
    std::stringstream contents;
    contents << file.rdbuf();
    std::string value = contents.str();
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

std::string CardCaptureDevice::platformName() {
    return getSysInfoByName("hw.machine").value_or("");
}

bool CardCaptureDevice::is3GS() {
    return platformName().rfind("iPhone2", 0) == 0;
}

bool CardCaptureDevice::hasVideoCamera() {
    return false;
}

bool CardCaptureDevice::shouldSetPixelFormat() {
    return !is3GS();
}

}  // namespace tarvo
