#pragma once

#include <memory>
#include <utility>

namespace tarvo::ui {

// Builds a reference object and then runs its post-construction hook `didConstruct()` (when it has one):
// objects that register themselves weakly (as delegate, gesture or notification target) do it there,
// because `weak_from_this()` is still empty inside a constructor.
template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    if constexpr (requires { object->didConstruct(); }) object->didConstruct();
    return object;
}

}  // namespace tarvo::ui
