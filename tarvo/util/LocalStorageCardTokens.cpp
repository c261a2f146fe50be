#include "tarvo/util/LocalStorageCardTokens.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UserDefaults.h"

namespace tarvo {

LocalStorageCardTokens& LocalStorageCardTokens::sharedInstance() {
    static LocalStorageCardTokens* instance = new LocalStorageCardTokens();
    return *instance;
}

std::optional<LocalStorageCardTokens::Table> LocalStorageCardTokens::get() const {
    const auto stored = foundation::UserDefaults::standard().object(sessionKey);
    if (!stored || !stored->is_object()) return std::nullopt;
    Table table;
    for (const auto& [token, securityToken] : stored->items()) {
        if (!securityToken.is_string()) return std::nullopt;
        table.emplace(token, securityToken.get<std::string>());
    }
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
    // Read, change and write as one step, so two saves never drop each other's entry.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    Table table = get().value_or(Table{});
    table[token] = *securityToken;
    nlohmann::json stored = nlohmann::json::object();
    for (const auto& [key, value] : table) stored[key] = value;
    // A table that did not reach the disk is not reported as saved.
    if (!foundation::UserDefaults::standard().set(stored, sessionKey)) {
        foundation::log("saveOnLocalStorage.Fail");
        return false;
    }
    foundation::log("saveOnLocalStorage.Success");
    return true;
}

}  // namespace tarvo
