/*
 * Writes a JSON tree as text through nlohmann's dump, whose strict handler throws on invalid
 * UTF-8; the catch turns that into none.
 */
#include "tarvo/platform/foundation/JsonEncoder.h"

namespace tarvo::foundation {

std::optional<std::string> serializeJson(const nlohmann::json& value, JsonWriting writing) {
    try {
        return value.dump(writing == JsonWriting::prettyPrinted ? 2 : -1, ' ', false,
                          nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

}  // namespace tarvo::foundation
