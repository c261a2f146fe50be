/*
 * Keeps one storyboard per name and builds controllers by running the factory registered under an
 * identifier. A lookup that fails, or a factory that returns null, ends in a fatal error, so
 * callers of instantiateViewController need no null check.
 */
#include "tarvo/platform/ui/Storyboard.h"

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::ui {

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) {
    // Main thread only: storyboards build controllers and their views.
    static auto* boards = new std::map<std::string, std::shared_ptr<Storyboard>>();
    auto& slot = (*boards)[name];
    // The lookup above inserts a null entry for a new name, which is filled here.
    if (!slot) slot = std::make_shared<Storyboard>(name);
    return slot;
}

// Registering an identifier again replaces its earlier factory.
void Storyboard::registerScene(const std::string& identifier, Factory factory) {
    scenes_[identifier] = std::move(factory);
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) {
    auto it = scenes_.find(identifier);
    if (it == scenes_.end() || !it->second)
        foundation::fatalError("Storyboard (" + name_ +
                               ") doesn't contain a view controller with identifier '" + identifier + "'");
    auto controller = it->second(*this);
    if (!controller)
        foundation::fatalError("Storyboard (" + name_ + ") scene '" + identifier +
                               "' built no view controller");
    // The link is set after the factory has returned, so code inside the factory must use the
    // storyboard passed to it.
    controller->setStoryboard(shared_from_this());
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    // Only an unset initial scene gives null; a name that is set but not registered is fatal.
    if (initial_.empty()) return nullptr;
    return instantiateViewController(initial_);
}

void Storyboard::wrongClass(const std::string& identifier) const {
    foundation::fatalError("Storyboard (" + name_ + ") scene '" + identifier +
                           "' is not of the expected class");
}

}  // namespace tarvo::ui
