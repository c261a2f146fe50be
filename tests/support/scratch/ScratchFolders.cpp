// Every test and benchmark program keeps what the library writes in a temporary folder of its own, removed
// when the program ends, so a run leaves the home of whoever runs it as it found it. A data or caches folder
// named with TARVO_HOME or TARVO_CACHE is used as it is. Tests that set either themselves still do.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

class ScratchFolders {
  public:
    ScratchFolders() {
        // Mesa, behind the card capture's image filter, would otherwise keep its shader cache in ~/.cache.
        if (!named("MESA_SHADER_CACHE_DIR") && !named("MESA_SHADER_CACHE_DISABLE"))
            ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        const bool data = !named("TARVO_HOME");
        const bool caches = !named("TARVO_CACHE");
        if (!data && !caches) return;
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tarvo-run-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data())) {
            // Better no test than one that writes into the user's own folders.
            std::perror("no temporary folder for the library's files");
            std::abort();
        }
        root_ = pattern;
        owner_ = ::getpid();
        // Made by the library when it first needs them, as it makes its own.
        if (data) ::setenv("TARVO_HOME", (root_ + "/data").c_str(), 1);
        if (caches) ::setenv("TARVO_CACHE", (root_ + "/cache").c_str(), 1);
    }

    ~ScratchFolders() {
        // A forked child (a death test) shares the folder with its parent, which removes it.
        if (root_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    ScratchFolders(const ScratchFolders&) = delete;
    ScratchFolders& operator=(const ScratchFolders&) = delete;

  private:
    std::string root_;
    pid_t owner_ = 0;
};

// Made before any other static object of the program, so none finds the user's folders, and removed after.
ScratchFolders scratchFolders __attribute__((init_priority(101)));

}  // namespace
