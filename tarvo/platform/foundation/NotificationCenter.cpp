/*
 * Delivers notifications synchronously from one list of registrations kept in the order they were
 * added. Registering appends an entry under a fresh token, removal erases entries by token or by
 * observer address, and posting copies the matching handlers before it calls the first. A handler
 * may therefore add, remove or post again while a post is running.
 */
#include "tarvo/platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace tarvo::foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();  // lives for the whole process
    return *center;
}

NotificationCenter::Token NotificationCenter::add(const void* identity, std::weak_ptr<const void> owner,
                                                  std::string name, const void* object, Handler handler) {
    const Token token = next_++;
    entries_.push_back({token, identity, std::move(owner), true, std::move(name), object,
                        std::make_shared<Handler>(std::move(handler))});
    return token;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* object,
                                                          Handler handler) {
    const Token token = next_++;
    // An empty weak_ptr reads as expired, so the false flag is what keeps a closure from being
    // purged by the next post.
    entries_.push_back(
        {token, nullptr, {}, false, std::move(name), object, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    // Closure entries carry a null identity, so a null observer would otherwise match them.
    if (!observer) return;
    std::erase_if(entries_,
                  [&](const Entry& e) { return e.identity == observer && (name.empty() || e.name == name); });
}

void NotificationCenter::post(const Notification& notification) {
    std::erase_if(entries_, [](const Entry& e) { return e.weak && e.owner.expired(); });
    // A snapshot: observers added while posting wait for the next post; removed ones are skipped.
    std::vector<std::pair<Token, std::shared_ptr<Handler>>> targets;
    for (const auto& e : entries_) {
        if (!e.name.empty() && e.name != notification.name) continue;
        if (e.object && e.object != notification.object) continue;
        targets.emplace_back(e.token, e.handler);
    }
    for (auto& [token, handler] : targets) {
        // Looked up afresh before each call: if the first handler removes the second, the second
        // is still in targets but is not called. The shared pointer keeps a handler alive while it
        // removes its own registration.
        const bool stillThere = std::any_of(entries_.begin(), entries_.end(),
                                            [t = token](const Entry& e) { return e.token == t; });
        if (stillThere) (*handler)(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object,
                              std::map<std::string, std::any> userInfo) {
    post(Notification{std::move(name), object, std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount() const {
    // Expired entries stay in the list until the next post, so they are left out here.
    return std::size_t(std::count_if(entries_.begin(), entries_.end(),
                                     [](const Entry& e) { return !e.weak || !e.owner.expired(); }));
}

}  // namespace tarvo::foundation
