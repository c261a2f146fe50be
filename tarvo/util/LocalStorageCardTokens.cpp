#include "tarvo/util/LocalStorageCardTokens.h"

#include <nlohmann/json.hpp>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UserDefaults.h"

namespace tarvo {

namespace {

// A usable table: an object whose every value is a text.
bool isTable(const nlohmann::json& stored) {
    if (!stored.is_object()) return false;
    for (const auto& securityToken : stored) {
        if (!securityToken.is_string()) return false;
    }
    return true;
}

}  // namespace

LocalStorageCardTokens& LocalStorageCardTokens::sharedInstance() {
    static LocalStorageCardTokens* instance = new LocalStorageCardTokens();
    return *instance;
}

std::optional<LocalStorageCardTokens::Table> LocalStorageCardTokens::get() const {
    const auto stored = foundation::UserDefaults::standard().object(sessionKey);
    if (!stored || !isTable(*stored)) return std::nullopt;
    Table table;
    for (const auto& [token, securityToken] : stored->items())
        table.emplace(token, securityToken.get<std::string>());
    return table;
}

std::optional<CardTokenEntry> LocalStorageCardTokens::first(const std::string& key) const {
    const auto table = get();
    if (!table) return std::nullopt;
    const auto it = table->find(key);
    if (it == table->end()) return std::nullopt;
    return CardTokenEntry{key, it->second};
}

bool LocalStorageCardTokens::find(const std::string& key) const {
    const auto table = get();
    return table && table->count(key) > 0;
}

bool LocalStorageCardTokens::saveOnLocalStorage(const std::string& token,
                                                const std::optional<std::string>& securityToken) {
    if (!securityToken) {
        foundation::log("saveOnLocalStorage.Fail");
        return false;
    }
    // Read, change and write as one step (one read of the file, one replace), so two saves never drop
    // each other's entry and a large table is not parsed twice.
    // A table of the wrong shape is replaced with a fresh one, but said to be thrown away, so the file that
    // holds it (and whatever cards it still names) is kept first.
    const bool written = foundation::UserDefaults::standard().updateDiscarding(
        sessionKey, [&](nlohmann::json& stored) -> foundation::UserDefaults::Discarded {
            foundation::UserDefaults::Discarded discarded;
            if (!isTable(stored)) {
                if (!stored.is_null()) discarded = "not a table of texts";
                stored = nlohmann::json::object();
            }
            stored[token] = *securityToken;
            return discarded;
        });
    // A table that did not reach the disk is not reported as saved.
    if (!written) {
        foundation::log("saveOnLocalStorage.Fail");
        return false;
    }
    foundation::log("saveOnLocalStorage.Success");
    return true;
}

}  // namespace tarvo
