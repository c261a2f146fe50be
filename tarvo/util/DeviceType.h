#pragma once

#include "tarvo/util/Model.h"

namespace tarvo {

// Layout questions about the device the library runs on (ui::Device::current() and the shared
// application). The window questions belong on the main thread.
struct DeviceType {
    // The model from the hardware identifier; on a simulator (i386, x86_64) the identifier in
    // SIMULATOR_MODEL_IDENTIFIER, when the table knows it. Unknown identifiers give `unrecognized`.
    static Model type();

    // A phone on system 11 or later whose key window has a safe-area inset on the edges the orientation
    // calls for (left or right in landscape, top or bottom otherwise). False without a key window.
    static bool isIphoneX();

    static bool isIphone();
    static bool isIpad();

    // The device orientation, or else the status-bar orientation, is a landscape (portrait) one.
    static bool isLandscape();
    static bool isPortrait();
};

}  // namespace tarvo
