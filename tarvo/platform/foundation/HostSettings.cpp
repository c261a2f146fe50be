/*
 * Looks up single keys in a JSON settings file. Every lookup asks path() for the location, then
 * reads and parses the file afresh, so nothing but the test override is kept between calls. The
 * mutex guards that override and is released before the file is opened.
 */
#include "tarvo/platform/foundation/HostSettings.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo::foundation {

namespace {

std::mutex& pathMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<std::string>& overridePath() {
    static std::optional<std::string> path;
    return path;
}

nlohmann::json readSettings() {
    std::ifstream in(HostSettings::path(), std::ios::binary);
    if (!in) return nlohmann::json::object();
    std::ostringstream text;
    text << in.rdbuf();
    if (!jsonNestingWithin(text.str())) return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a failed parse gives a discarded value, which is not an object, so
    // broken text and a top-level array both end as no settings.
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

}  // namespace

std::string HostSettings::path() {
    std::lock_guard lock(pathMutex());
    if (overridePath()) return *overridePath();
    return Bundle::main().bundlePath() + "/" + fileName;
}

void HostSettings::setPathForTesting(std::optional<std::string> path) {
    std::lock_guard lock(pathMutex());
    overridePath() = std::move(path);
}

std::optional<nlohmann::json> HostSettings::value(const std::string& key) {
    nlohmann::json settings = readSettings();
    auto it = settings.find(key);
    if (it == settings.end()) return std::nullopt;
    return std::move(*it);
}

bool HostSettings::boolValue(const std::string& key) {
    const auto v = value(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        const auto text = v->get<std::string>();
        // The match is exact: "yes" and "TRUE" count as false.
        return text == "YES" || text == "true" || text == "1";
    }
    return false;
}

}  // namespace tarvo::foundation
