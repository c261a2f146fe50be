#include "tarvo/service/RequestApp.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/Reachability.h"
#include "tarvo/platform/foundation/StringEncoding.h"

namespace tarvo {

void stringTJson(const std::optional<foundation::Data>& data) {
    if (!data) return;
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    if (!foundation::isValidUtf8(text)) return;
    try {
        const auto parsed = nlohmann::json::parse(text);
        foundation::log("json: ", foundation::maskedForLog(parsed).dump());
    } catch (const nlohmann::json::exception& error) {
        foundation::log(std::string("Failed to load: ") + error.what());
    }
}

bool Reachability::isConnectedToNetwork() {
    return foundation::Reachability::isConnectedToNetwork();
}

}  // namespace tarvo
