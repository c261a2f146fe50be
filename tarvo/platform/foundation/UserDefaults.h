#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tarvo::foundation {

class CheckedFolder;

// Persistent key-value settings: one JSON object in a file of the library's data folder.
// Every read goes to the file, so changes made by another process are seen at once. Every change
// rewrites the whole file atomically (temporary file in the same folder, fsync, rename, fsync of the
// folder), mode 0600, so a crash leaves either the old file or the new one. A file that cannot be read,
// is not a JSON object or is larger than 16 MiB (not read at all) reads as empty, and the next change
// replaces it whole; before that it is kept beside the store as "<file>.unreadable-<time>" and one line is
// logged. The copy just made always stays, with the newest two others by their own time (file time, not
// name); the oldest go, and files under other names are never touched. A change that throws away a stored
// value it cannot use (see updateDiscarding) keeps the file the same way first. A change that would make the
// file larger than 16 MiB is refused with one log line, and the file stays as it was.
// A data folder that another user owns or that group or others can write is neither read nor written
// (reads are empty, changes fail), as if it could not be made: see findPrivateDirectory.
// Safe to use from several threads; changes from several processes are serialised with a lock file. A read
// never waits for that lock, nor for a change of this process waiting for it: it reads the file as the last
// change finished it.
class UserDefaults {
  public:
    // The library's settings, "defaults.json" in dataDirectory() (looked up on every use).
    static UserDefaults& standard();

    explicit UserDefaults(std::string fileName);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The value stored under the key, if any.
    std::optional<nlohmann::json> object(const std::string& key) const;
    // The value when it is a JSON object.
    std::optional<nlohmann::json> dictionary(const std::string& key) const;
    // The value when it is text; a number reads as its decimal text.
    std::optional<std::string> string(const std::string& key) const;

    // Stores (adds or replaces) the value; a null value removes the key, like the platform's nil.
    // False when the file could not be written, the value holds text that is not UTF-8, or the file would
    // grow past 16 MiB; the stored file is then unchanged.
    bool set(const nlohmann::json& value, const std::string& key);
    bool removeObject(const std::string& key);
    // Changes the value under the key in one step: `change` edits the stored value in place (null when
    // there is none; left null, the key is removed). The file is read once and replaced once, and no
    // other writer gets in between. False like `set`.
    bool update(const std::string& key, const std::function<void(nlohmann::json& value)>& change);
    // What a change given to `updateDiscarding` did with the value it found: nothing when it kept or edited
    // it; otherwise why that value could not be used and was thrown away (e.g. "not a table of texts").
    using Discarded = std::optional<std::string>;
    // Like `update`, for a change that may throw away a value it cannot use. Nothing is lost silently: when
    // it throws a value away, the whole file is first kept beside the store as an unusable file is, with
    // one log line naming the key and the copy (never the contents). False like `set`, and when no copy
    // could be made; the stored file is then unchanged.
    bool updateDiscarding(const std::string& key,
                          const std::function<Discarded(nlohmann::json& value)>& change);

    // Every stored entry (an empty object when there is no usable file).
    nlohmann::json dictionaryRepresentation() const;

    // Full path of the file in use right now.
    std::string path() const;

  private:
    std::string fileName_;
    // One change of this process at a time. Held while the change waits for the lock file, however long
    // another process keeps it, so no read takes it.
    std::mutex changeMutex_;
    // Guards swept_ only, and is never held across a wait.
    mutable std::mutex sweptMutex_;
    // The finding of the data folder whose dead writers' temporaries were last swept.
    mutable std::weak_ptr<const void> swept_;

    bool isNewFinding(const CheckedFolder& folder) const;
    void sweepDeadWriters(const CheckedFolder& folder, bool lockHeld) const;
};

}  // namespace tarvo::foundation
