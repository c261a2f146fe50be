#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvo {

// One entry of the card-token table.
struct CardTokenEntry {
    std::string token;
    std::string securityToken;
    friend bool operator==(const CardTokenEntry&, const CardTokenEntry&) = default;
};

// The saved-card tokens kept between purchases: a table from a wallet card token to its security
// token, stored in the standard user defaults under `sessionKey`. Every call reads the defaults
// afresh; nothing is cached. Entries are added or replaced, never removed.
class LocalStorageCardTokens {
  public:
    using Table = std::map<std::string, std::string>;

    static LocalStorageCardTokens& sharedInstance();
    virtual ~LocalStorageCardTokens() = default;

    const std::string sessionKey = "TarvoApiTokens";

    // The entry for that card token (a lookup by key, not the first entry of the table).
    virtual std::optional<CardTokenEntry> first(const std::string& key) const;
    // The stored table; none when nothing is stored or the stored value is not an object of texts.
    virtual std::optional<Table> get() const;
    // Whether the table has an entry for that card token.
    bool find(const std::string& key) const;

    // Keeps the security token of a card just tokenised. Without a security token nothing is stored and
    // "saveOnLocalStorage.Fail" is logged; otherwise the entry is added to (or replaces the one in) the
    // stored table, or a fresh table when the stored one is missing or unusable, and
    // "saveOnLocalStorage.Success" is logged once the table is written. True when it was written. A stored
    // table of the wrong shape is not lost silently: the defaults file holding it is kept beside the store
    // first, with one log line (see UserDefaults::updateDiscarding).
    bool saveOnLocalStorage(const std::string& token, const std::optional<std::string>& securityToken);

  protected:
    LocalStorageCardTokens() = default;
};

}  // namespace tarvo
