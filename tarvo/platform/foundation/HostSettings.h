#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarvo::foundation {

// The host program's settings: a JSON object in "HostSettings.json" beside the program (its main
// bundle), read on every call. The file is optional; a missing or unreadable one has no values.
class HostSettings {
  public:
    HostSettings() = delete;

    static constexpr const char* fileName = "HostSettings.json";

    static std::optional<nlohmann::json> value(const std::string& key);
    // A boolean, a number (non-zero) or the text "YES"/"true"/"1"; false when absent or anything else.
    static bool boolValue(const std::string& key);

    // The file read; tests point it elsewhere (none: back to the one beside the program).
    static std::string path();
    static void setPathForTesting(std::optional<std::string> path);
};

}  // namespace tarvo::foundation
