#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tarvo/checkout/LibraryImages.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// A scratch folder, removed with what it holds.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarvo-images-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The build's own resources, as CTest hands them to the tests.
const fs::path& builtResources() {
    static const fs::path folder = foundation::Bundle::library().bundlePath();
    return folder;
}

// How many images the build's list names.
std::string listedImages() {
    std::ifstream list(builtResources() / "images.txt");
    int count = 0;
    for (std::string line; std::getline(list, line);) count += line.empty() ? 0 : 1;
    return std::to_string(count);
}

void copyBuiltResources(const fs::path& to) {
    fs::copy(builtResources(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct FolderCase {
    const char* name;
    // Fills the scratch folder and returns the folder to check.
    std::function<fs::path(const fs::path& scratch)> make;
    // What the one line must say; empty when the folder serves and nothing is logged.
    std::vector<std::string> line;
};

TEST(LibraryImages, AFolderWithoutTheImagesGetsOneLineNamingItAndTheFix) {
    ASSERT_TRUE(fs::is_regular_file(builtResources() / "images.txt")) << builtResources();
    const std::vector<std::string> fix = {"; fix: set TARVO_RESOURCES to",
                                          "or configure the library with CMAKE_INSTALL_PREFIX"};
    auto with = [&fix](std::vector<std::string> fragments) {
        fragments.insert(fragments.end(), fix.begin(), fix.end());
        return fragments;
    };
    const std::vector<FolderCase> cases = {
        {"missing folder", [](const fs::path& scratch) { return scratch / "missing"; },
         with({"Library images not found in <folder>: no such folder"})},
        {"empty folder", [](const fs::path& scratch) { return scratch; },
         with({"Library images not found in <folder>: no images.txt"})},
        {"images without their list",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             fs::remove(scratch / "images.txt");
             return scratch;
         },
         with({"<folder>: no images.txt"})},
        {"list without the images",
         [](const fs::path& scratch) {
             fs::copy_file(builtResources() / "images.txt", scratch / "images.txt");
             return scratch;
         },
         with({"<folder>: <count> of the <count> images it lists are missing"})},
        {"one image gone",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             fs::remove(scratch / "arrow-right@2x.png");
             return scratch;
         },
         with({"<folder>: 1 of the <count> images it lists are missing, arrow-right@2x.png first"})},
        {"a copy of the build's folder",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             return scratch;
         },
         {}},
        {"the build's folder", [](const fs::path&) { return builtResources(); }, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.path().empty());
        const fs::path folder = row.make(scratch.path());
        foundation::LogCapture capture;
        const bool found = checkLibraryImages(foundation::Bundle(folder.string()));
        const auto lines = capture.lines();
        EXPECT_EQ(found, row.line.empty());
        if (row.line.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        EXPECT_EQ(lines.size(), 1u);
        if (lines.size() != 1) continue;
        for (std::string fragment : row.line) {
            for (const auto& [name, value] :
                 {std::pair{"<folder>", folder.string()}, {"<count>", listedImages()}}) {
                const std::string placeholder = name;
                for (auto at = fragment.find(placeholder); at != std::string::npos;
                     at = fragment.find(placeholder))
                    fragment.replace(at, placeholder.size(), value);
            }
            EXPECT_NE(lines.front().find(fragment), std::string::npos)
                << lines.front() << "\nlacks: " << fragment;
        }
    }
}

}  // namespace
}  // namespace tarvo
