#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tarvo::ui {

class View;

// A named cell layout ("ButtonCell", "DropDownCell"): a factory that builds the view with its outlets
// in code. Table and collection views register nibs by reuse identifier and instantiate them.
class Nib {
  public:
    using Factory = std::function<std::shared_ptr<View>()>;

    static void registerLayout(const std::string& name, Factory factory);
    // The registered layout of that name, or none.
    static std::shared_ptr<Nib> named(const std::string& name);

    const std::string& name() const { return name_; }
    std::shared_ptr<View> instantiate() const { return factory_ ? factory_() : nullptr; }

    Nib(std::string name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

  private:
    std::string name_;
    Factory factory_;
};

}  // namespace tarvo::ui
