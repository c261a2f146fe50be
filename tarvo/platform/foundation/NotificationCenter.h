#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tarvo::foundation {

// A posted notification: its name, the object that posted it (compared by identity) and a user info
// dictionary whose values a receiver reads with std::any_cast.
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;

    // The user info value under `key` as T, or none when absent or of another type.
    template <class T>
    const T* value(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

// Synchronous delivery, in registration order, on the posting thread (the main thread for all UI
// notifications). Observers are held weakly; one that is gone is skipped and forgotten.
class NotificationCenter {
  public:
    using Token = std::uint64_t;
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `observer` is held weakly. An empty `name` observes every name; a null `object` every sender.
    template <class T, class C>
    Token addObserver(const std::shared_ptr<T>& observer, void (C::*method)(const Notification&),
                      std::string name, const void* object = nullptr) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = observer;
        return add(observer.get(), observer, std::move(name), object, [weak, method](const Notification& n) {
            if (auto o = weak.lock()) (o.get()->*method)(n);
        });
    }
    template <class T, class C>
    Token addObserver(const std::shared_ptr<T>& observer, void (C::*method)(), std::string name,
                      const void* object = nullptr) {
        static_assert(std::is_base_of_v<C, T>);
        std::weak_ptr<T> weak = observer;
        return add(observer.get(), observer, std::move(name), object, [weak, method](const Notification&) {
            if (auto o = weak.lock()) (o.get()->*method)();
        });
    }
    // A closure registration, kept until removed by its token (it must capture its owner weakly).
    Token addObserver(std::string name, const void* object, Handler handler);

    void removeObserver(Token token);
    // Every registration of `observer` (of `name` only, when given).
    void removeObserver(const void* observer, const std::string& name = {});

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, std::map<std::string, std::any> userInfo = {});

    // Live registrations (tests).
    std::size_t observerCount() const;

  private:
    Token add(const void* identity, std::weak_ptr<const void> owner, std::string name, const void* object,
              Handler handler);

    struct Entry {
        Token token;
        const void* identity;  // null for closure registrations
        std::weak_ptr<const void> owner;
        bool weak;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries_;
    Token next_ = 1;
};

}  // namespace tarvo::foundation
