/*
 * Counts plays per sound ID in one process-wide map, with its mutex held for each read or change.
 */
#include "tarvo/platform/ui/SystemSound.h"

#include <map>
#include <mutex>

namespace tarvo::ui {

namespace {

struct Counts {
    std::mutex mutex;
    std::map<unsigned, std::size_t> played;
};

// Built on first use, which the language makes thread-safe.
Counts& counts() {
    static Counts instance;  // any thread: guarded by its mutex
    return instance;
}

}  // namespace

void SystemSound::playAlertSound(unsigned soundID) {
    std::lock_guard lock(counts().mutex);
    ++counts().played[soundID];
}

std::size_t SystemSound::playCount(unsigned soundID) {
    std::lock_guard lock(counts().mutex);
    // Uses find because indexing would add an entry for a sound that was never played.
    auto it = counts().played.find(soundID);
    return it == counts().played.end() ? 0 : it->second;
}

std::size_t SystemSound::totalPlayCount() {
    std::lock_guard lock(counts().mutex);
    std::size_t total = 0;
    for (const auto& [id, n] : counts().played) total += n;
    return total;
}

void SystemSound::resetCounts() {
    std::lock_guard lock(counts().mutex);
    counts().played.clear();
}

}  // namespace tarvo::ui
