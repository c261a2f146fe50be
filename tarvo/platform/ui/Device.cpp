/*
 * Keeps the process-wide device description: overridable settings behind one mutex, and a vendor
 * identifier passed straight through to foundation::VendorIdentifier. Getters return copies made
 * under the lock, so no reference to guarded data escapes. The vendor calls do not take this
 * mutex.
 */
#include "tarvo/platform/ui/Device.h"

#include <sys/utsname.h>

#include "tarvo/platform/foundation/VendorIdentifier.h"

namespace tarvo::ui {

Device& Device::current() {
    static Device device;  // any thread: every member takes its mutex
    return device;
}

std::string Device::machineIdentifier() const {
    {
        std::lock_guard lock(mutex_);
        if (settings_.machine) return *settings_.machine;
    }
    utsname info{};
    // A failed uname gives an empty string, so callers must accept one.
    if (::uname(&info) != 0) return {};
    return info.machine;
}

void Device::setMachineIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    // nullopt removes the override, and machineIdentifier asks uname again.
    settings_.machine = std::move(identifier);
}

std::string Device::systemVersion() const {
    std::lock_guard lock(mutex_);
    return settings_.systemVersion;
}

void Device::setSystemVersion(std::string version) {
    std::lock_guard lock(mutex_);
    settings_.systemVersion = std::move(version);
}

UserInterfaceIdiom Device::userInterfaceIdiom() const {
    std::lock_guard lock(mutex_);
    return settings_.idiom;
}

void Device::setUserInterfaceIdiom(UserInterfaceIdiom idiom) {
    std::lock_guard lock(mutex_);
    settings_.idiom = idiom;
}

DeviceOrientation Device::orientation() const {
    std::lock_guard lock(mutex_);
    return settings_.orientation;
}

void Device::setOrientation(DeviceOrientation orientation) {
    std::lock_guard lock(mutex_);
    settings_.orientation = orientation;
}

std::optional<std::string> Device::identifierForVendor() const {
    return foundation::VendorIdentifier::shared().value();
}

void Device::setIdentifierForVendor(std::optional<std::string> identifier) {
    foundation::VendorIdentifier::shared().setOverride(std::move(identifier));
}

void Device::clearIdentifierForVendorOverride() {
    foundation::VendorIdentifier::shared().clearOverride();
}

void Device::reset() {
    {
        std::lock_guard lock(mutex_);
        settings_ = {};
    }
    foundation::VendorIdentifier::shared().clearOverride();
}

}  // namespace tarvo::ui
