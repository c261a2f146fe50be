#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/foundation/Data.h"
#include "tarvo/platform/foundation/FileDescriptor.h"

namespace tarvo::foundation {

// A bundle is a folder of resources looked up by name.
class Bundle {
  public:
    explicit Bundle(std::string path) : path_(std::move(path)) {}
    // A bundle at `path` whose files are read relative to `folder`, the bundle folder opened after it was
    // checked: what was checked is what is read, even when a folder on `path` is swapped afterwards.
    Bundle(std::string path, std::shared_ptr<const FileDescriptor> folder)
        : path_(std::move(path)), folder_(std::move(folder)) {}

    // The library's own resources: $TARVO_RESOURCES when set, else the folder chosen at build time.
    static const Bundle& library();

    // The host application's bundle: the folder that holds the running program.
    static const Bundle& main();

    const std::string& bundlePath() const { return path_; }

    // Full path of "<name>.<type>" (or "<name>" when `type` is empty) when that file exists.
    std::optional<std::string> path(const std::string& name, const std::string& type) const;

    // The bytes of "<name>.<type>" (or "<name>"); none when it is not a file that can be read. A bundle over
    // an open folder reaches it from that folder one component at a time, never through a link, and only
    // through folders of this process's user that neither group nor others can write.
    std::optional<Data> contents(const std::string& name, const std::string& type) const;

  private:
    std::string path_;
    std::shared_ptr<const FileDescriptor> folder_;
};

}  // namespace tarvo::foundation
