/*
 * Answers layout questions by asking the current device and the shared application afresh on each
 * call; no answer is kept here. The model comes from a table lookup of the hardware identifier.
 * Orientation joins the device's own reading with the status bar's, and isIphoneX uses it to pick
 * which safe-area edges to test.
 */
#include "tarvo/util/DeviceType.h"

#include <cstdlib>
#include <string>

#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo {

namespace {

// The leading number of a version text such as "11.2.1"; 0 when there is none.
int majorVersion(const std::string& version) {
    int major = 0;
    for (char c : version) {
        // The cap is tested before a digit is taken, so the result stays at or below 1000009 and
        // cannot overflow an int. "11.2.1" stops at the first dot with 11.
        if (c < '0' || c > '9' || major > 100000) break;
        major = major * 10 + (c - '0');
    }
    return major;
}

bool statusBarIsLandscape() {
    const auto o = ui::Application::shared().statusBarOrientation();
    return o == ui::InterfaceOrientation::landscapeLeft || o == ui::InterfaceOrientation::landscapeRight;
}

bool statusBarIsPortrait() {
    const auto o = ui::Application::shared().statusBarOrientation();
    return o == ui::InterfaceOrientation::portrait || o == ui::InterfaceOrientation::portraitUpsideDown;
}

}  // namespace

Model DeviceType::type() {
    const auto model = modelForIdentifier(ui::Device::current().machineIdentifier());
    if (!model) return Model::unrecognized;
    if (*model != Model::simulator) return *model;
    const char* simulated = std::getenv("SIMULATOR_MODEL_IDENTIFIER");
    if (!simulated) return Model::simulator;
    // A simulated identifier that the table lacks gives simulator here, not unrecognized.
    return modelForIdentifier(simulated).value_or(Model::simulator);
}

bool DeviceType::isIphoneX() {
    const auto& device = ui::Device::current();
    if (majorVersion(device.systemVersion()) < 11) return false;
    if (device.userInterfaceIdiom() != ui::UserInterfaceIdiom::phone) return false;
    const bool landscape = isLandscape();
    const auto window = ui::Application::shared().keyWindow();
    if (!window) return false;
    const ui::EdgeInsets insets = window->safeAreaInsets();
    return landscape ? (insets.left > 0 || insets.right > 0) : (insets.top > 0 || insets.bottom > 0);
}

// Not the opposite of isPortrait: when device and status bar disagree, both answer true.
bool DeviceType::isLandscape() {
    return ui::isLandscape(ui::Device::current().orientation()) || statusBarIsLandscape();
}

bool DeviceType::isPortrait() {
    return ui::isPortrait(ui::Device::current().orientation()) || statusBarIsPortrait();
}

bool DeviceType::isIphone() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::phone;
}

bool DeviceType::isIpad() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad;
}

}  // namespace tarvo
