#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tarvo::ui {

class ViewController;

// A registry of scenes: named factories that build a controller with its views and outlets in code.
// Controllers it makes know it as their storyboard, so they can instantiate sibling scenes.
class Storyboard : public std::enable_shared_from_this<Storyboard> {
  public:
    using Factory = std::function<std::shared_ptr<ViewController>(Storyboard&)>;

    // The storyboard of that name, made empty on first use and kept for the whole process.
    static std::shared_ptr<Storyboard> named(const std::string& name);

    const std::string& name() const { return name_; }
    void registerScene(const std::string& identifier, Factory factory);
    bool hasScene(const std::string& identifier) const { return scenes_.count(identifier) != 0; }
    // An unknown identifier is a programming error that stops the program.
    std::shared_ptr<ViewController> instantiateViewController(const std::string& identifier);
    // Typed: stops the program when the scene builds another class.
    template <class T>
    std::shared_ptr<T> instantiate(const std::string& identifier) {
        auto controller = std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
        if (!controller) wrongClass(identifier);
        return controller;
    }
    // The scene registered as initial, if any.
    void setInitialScene(std::string identifier) { initial_ = std::move(identifier); }
    std::shared_ptr<ViewController> instantiateInitialViewController();

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

  private:
    [[noreturn]] void wrongClass(const std::string& identifier) const;
    std::string name_;
    std::string initial_;
    std::map<std::string, Factory> scenes_;
};

}  // namespace tarvo::ui
