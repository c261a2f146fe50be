#pragma once

#include <optional>
#include <string>

namespace tarvo::foundation {

// A bundle is a folder of resources looked up by name.
class Bundle {
  public:
    explicit Bundle(std::string path) : path_(std::move(path)) {}

    // The library's own resources: $TARVO_RESOURCES when set, else the folder chosen at build time.
    static const Bundle& library();

    // The host application's bundle: the folder that holds the running program.
    static const Bundle& main();

    const std::string& bundlePath() const { return path_; }

    // Full path of "<name>.<type>" (or "<name>" when `type` is empty) when that file exists.
    std::optional<std::string> path(const std::string& name, const std::string& type) const;

  private:
    std::string path_;
};

}  // namespace tarvo::foundation
