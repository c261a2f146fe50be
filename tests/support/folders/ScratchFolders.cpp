// Every test and benchmark program keeps what the library writes in a temporary folder of its own, removed
// when the program ends, so a run leaves the home of whoever runs it as it found it. A data or caches folder
// named with TARVO_HOME or TARVO_CACHE is used as it is. Tests that set either themselves still do. What
// killed runs of this user left in the temporary folder is removed first.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "tests/support/folders/OwnFolders.h"

namespace {

using namespace tarvo::folders;

class ProgramFolders {
  public:
    ProgramFolders() {
        turnOffMesaShaderCache();
        std::error_code error;
        const auto temporary = std::filesystem::temp_directory_path(error);
        if (!error) removeLeftovers(temporary.string());
        if (libraryFoldersNamed()) return;
        try {
            root_.emplace("tarvo-run");
        } catch (const std::exception& failure) {
            // Better no test than one that writes into the user's own folders.
            std::fprintf(stderr, "no temporary folder for the library's files: %s\n", failure.what());
            std::abort();
        }
        useOwnFolders(root_->path());
    }

  private:
    std::optional<ScratchFolder> root_;  // removed at exit by the process that made it, not a forked child
};

// Made before any other static object of the program, so none finds the user's folders, and removed after
// every other is gone, so nothing the library still writes at exit lands in a removed folder. Only an
// initialisation priority orders static objects across the program's files and libraries: the tests use
// GoogleTest's own main, so there is no earlier place that is ours.
ProgramFolders programFolders __attribute__((init_priority(101)));

}  // namespace
