#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/FileDescriptor.h"

namespace tarvo::foundation {

// The library's data folder: $TARVO_HOME, else $XDG_DATA_HOME/tarvo, else ~/.local/share/tarvo.
// Read on every call so tests can point it elsewhere.
std::string dataDirectory();

// The library's caches folder: $TARVO_CACHE, else $XDG_CACHE_HOME/tarvo, else ~/.cache/tarvo.
std::string cachesDirectory();

// Finds the library folder at `path` (made first, with its parents, when `create` and it is missing; mode
// 0700 for those it makes) and returns it open in `folder`; not open when it is missing, cannot be made, or
// is refused. Refused is a folder that belongs to another user or that group or others can write, and one
// whose way from the root passes through a folder of another user than us or root, a folder group or
// others can write without the sticky bit, or a link of another user: each would let someone else
// delete, replace or plant the files in it, or swap the folder itself for another. Links on the way are
// followed as the kernel does and what they lead to is checked the same way; the checks are made on the
// opened folders themselves. A refusal or a failure to make it is handed back in `problem`, one line naming
// the folder, the reason and the fix; `problem` is empty when the folder is open or merely missing.
struct PrivateDirectory {
    FileDescriptor folder;
    std::string problem;
};
PrivateDirectory findPrivateDirectory(const std::string& path, bool create);

// A folder openCheckedDirectory found, open; shared with everyone in the process who asked for it.
class CheckedFolder {
  public:
    CheckedFolder() = default;
    explicit CheckedFolder(std::shared_ptr<const FileDescriptor> folder) : folder_(std::move(folder)) {}
    bool isOpen() const { return folder_ && folder_->isOpen(); }
    int get() const { return folder_ ? folder_->get() : -1; }
    // Stands for this finding of the folder without holding it open. A folder found again (once the kept
    // one could no longer be used) is another finding, even at the same path.
    std::weak_ptr<const void> finding() const { return folder_; }

  private:
    std::shared_ptr<const FileDescriptor> folder_;
};

// As findPrivateDirectory, with a refusal logged, and the folder is kept open for the whole process and
// handed out again for the same path without walking it, for as long as it can still be used: it has not
// been removed, it still belongs to this process's user (who has not changed) and neither group nor others
// can write it, and the path, looked up by the kernel, still leads to it. Otherwise the path is walked and
// checked again. Every file of the folder is then reached relative to it (openat, renameat, linkat...), so
// what was checked is what is used, and a save costs no walk. Safe to use from several threads. With
// `problem`, a refusal is handed back there (as findPrivateDirectory does) instead of logged.
CheckedFolder openCheckedDirectory(const std::string& path, bool create, std::string* problem = nullptr);

// Tests only: called with the path each time openCheckedDirectory hands out a folder, after its checks and
// before the caller uses it, to change what lies on the disk in between. Empty turns it off.
void setCheckedDirectoryHookForTesting(std::function<void(const std::string& path)> hook);

// Why the open folder `folder` (at `path`, for the log) must not hold the library's files: empty when it
// is a folder of this process's user that neither group nor others can write.
std::string privateDirectoryProblem(int folder, const std::string& path);

// The names in the open folder `folder`, "." and ".." left out, in ascending order.
std::vector<std::string> folderEntryNames(int folder);

}  // namespace tarvo::foundation
