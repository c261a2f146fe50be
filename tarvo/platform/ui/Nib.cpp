#include "tarvo/platform/ui/Nib.h"

#include <map>

namespace tarvo::ui {

namespace {

std::map<std::string, std::shared_ptr<Nib>>& registry() {
    // Main thread only: nibs are registered and loaded with the views they build.
    static auto* nibs = new std::map<std::string, std::shared_ptr<Nib>>();
    return *nibs;
}

}  // namespace

void Nib::registerLayout(const std::string& name, Factory factory) {
    registry()[name] = std::make_shared<Nib>(name, std::move(factory));
}

std::shared_ptr<Nib> Nib::named(const std::string& name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

}  // namespace tarvo::ui
