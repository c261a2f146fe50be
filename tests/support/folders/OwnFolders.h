#pragma once

// How the test programs, the benchmarks, the fuzz targets, the engine simulator and the demo keep what they
// and the library write in folders of their own, never in the home of whoever runs them.

#include <optional>
#include <string>
#include <string_view>

namespace tarvo::folders {

// This process among every process its pid namespace has run since boot, "<namespace>-<pid>-<start time>":
// put in the name of what it leaves in a shared folder, it lets a later run tell what a killed process
// left behind (removeLeftovers).
std::string processMark();

// A new empty folder of this program's own, "<prefix>-<processMark()>-XXXXXX" in `parent` (when empty, the
// temporary folder: $TMPDIR, else /tmp), mode 0700. Removed with everything in it when this goes, by the
// process that made it only: a forked child (a death test) leaves it to its parent. Throws std::runtime_error
// when no folder can be made.
class ScratchFolder {
  public:
    explicit ScratchFolder(std::string_view prefix, const std::string& parent = "");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int owner_ = 0;  // the pid that made it
};

// The library's data folder (TARVO_HOME) and its caches folder (TARVO_CACHE).
enum class LibraryFolder { data, caches };

// A new empty data or caches folder for the library while this lives: its variable names a ScratchFolder,
// then again what it named before (or nothing).
class OwnLibraryFolder {
  public:
    OwnLibraryFolder(LibraryFolder which, std::string_view prefix);
    ~OwnLibraryFolder();
    OwnLibraryFolder(const OwnLibraryFolder&) = delete;
    OwnLibraryFolder& operator=(const OwnLibraryFolder&) = delete;
    const std::string& path() const { return folder_.path(); }

  private:
    const char* variable_;
    std::optional<std::string> previous_;
    ScratchFolder folder_;
};

// Mesa, behind the card capture's image filter, keeps its shader cache in ~/.cache and reads where when GL
// first starts: turned off, unless MESA_SHADER_CACHE_DIR or MESA_SHADER_CACHE_DISABLE already says.
void turnOffMesaShaderCache();

// The library's folders a program uses, and whether it chose each (rather than whoever ran it).
struct OwnFolders {
    std::string data;
    std::string caches;
    bool ownData = false;
    bool ownCaches = false;
};

// Whether TARVO_HOME and TARVO_CACHE both name a folder.
bool libraryFoldersNamed();

// Keeps the library's files out of the user's home: TARVO_HOME and TARVO_CACHE, each unless it already
// names a folder, are pointed at `root`/data and `root`/cache (made by the library when it first needs
// them, as it makes its own), and Mesa's shader cache is turned off.
OwnFolders useOwnFolders(const std::string& root);

// Removes from `folder` what processes of this user that are gone (killed before they could clean up)
// left there: folders and files named "tarvo-<what>-<processMark()>-XXXXXX", with an extension or not.
// Nothing of another user, nothing that is a link, nothing of a process still running (a pid now used by
// another process does not count: its start time differs), nothing of another pid namespace, and nothing at
// all where this process cannot tell its own namespace (no /proc). Safe beside other runs of the same user.
void removeLeftovers(const std::string& folder);

}  // namespace tarvo::folders
