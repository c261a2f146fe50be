#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace tarvo::ui {

// Physical orientation of the device, numbered as on the mobile framework.
enum class DeviceOrientation {
    unknown = 0,
    portrait = 1,
    portraitUpsideDown = 2,
    landscapeLeft = 3,
    landscapeRight = 4,
    faceUp = 5,
    faceDown = 6,
};

constexpr bool isPortrait(DeviceOrientation o) {
    return o == DeviceOrientation::portrait || o == DeviceOrientation::portraitUpsideDown;
}
constexpr bool isLandscape(DeviceOrientation o) {
    return o == DeviceOrientation::landscapeLeft || o == DeviceOrientation::landscapeRight;
}

enum class UserInterfaceIdiom { unspecified = -1, phone = 0, pad = 1 };

// The device the library runs on. One process-wide object; every property can be overridden so tests
// can play any phone or tablet.
class Device {
  public:
    static Device& current();

    // The hardware identifier: the machine field of uname ("x86_64" on a desktop), unless overridden.
    std::string machineIdentifier() const;
    void setMachineIdentifier(std::optional<std::string> identifier);

    // Operating system version as text, "13.0" unless overridden.
    std::string systemVersion() const;
    void setSystemVersion(std::string version);

    UserInterfaceIdiom userInterfaceIdiom() const;
    void setUserInterfaceIdiom(UserInterfaceIdiom idiom);

    DeviceOrientation orientation() const;
    void setOrientation(DeviceOrientation orientation);

    // The installation's vendor identifier (foundation::VendorIdentifier), kept here for the UI code
    // that asks the device for it.
    std::optional<std::string> identifierForVendor() const;
    void setIdentifierForVendor(std::optional<std::string> identifier);
    // Drops a value set by a test; the stored one is used again.
    void clearIdentifierForVendorOverride();

    // Drops every override (tests).
    void reset();

  private:
    Device() = default;

    // Everything a test may override, at its defaults; `reset` goes back to these.
    struct Settings {
        std::optional<std::string> machine;
        std::string systemVersion = "13.0";
        UserInterfaceIdiom idiom = UserInterfaceIdiom::phone;
        DeviceOrientation orientation = DeviceOrientation::unknown;
    };

    mutable std::mutex mutex_;
    Settings settings_;
};

}  // namespace tarvo::ui
