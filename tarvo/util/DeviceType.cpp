#include "tarvo/util/DeviceType.h"

#include <cstdlib>
#include <string>

#include "tarvo/platform/ui/Device.h"

namespace tarvo {

Model DeviceType::type() {
    const auto model = modelForIdentifier(ui::Device::current().machineIdentifier());
    if (!model) return Model::unrecognized;
    if (*model != Model::simulator) return *model;
    const char* simulated = std::getenv("SIMULATOR_MODEL_IDENTIFIER");
    if (!simulated) return Model::simulator;
    return modelForIdentifier(simulated).value_or(Model::simulator);
}

bool DeviceType::isIphone() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::phone;
}

bool DeviceType::isIpad() {
    return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::pad;
}

}  // namespace tarvo
