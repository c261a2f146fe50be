/*
 * Checks that the library's own list of image files matches the PNGs the build drew, and that
 * checkLibraryImages tells a usable resources folder from a broken one. The first test compares
 * two sorted name lists. The second walks a table: each row prepares a folder, the check runs
 * while the log is captured, and the logged line is compared with fragments whose placeholders are
 * filled in for that row. Rows that damage something work on a copy in the scratch folder, so the
 * build's folder stays intact for the rows after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tarvo/checkout/LibraryImages.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Image.h"
#include "tests/support/folders/OwnFolders.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;

// The build's own resources, as CTest hands them to the tests.
const fs::path& builtResources() {
    // A function-local static is set once, on the first call, so the returned reference stays
    // valid for the whole run.
    static const fs::path folder = foundation::Bundle::library().bundlePath();
    return folder;
}

// The images the build drew: every PNG in its resources folder.
std::vector<std::string> drawnImages() {
    std::vector<std::string> names;
    // Looks at the top level of the folder, without descending, and the extension match is
    // case-sensitive.
    for (const auto& entry : fs::directory_iterator(builtResources()))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename());
    // Directory iteration has no defined order, so the names are sorted before anyone compares
    // them.
    std::sort(names.begin(), names.end());
    return names;
}

// The target may already exist, as the scratch folder does; files of the same name are replaced. A
// failed copy throws, which fails the test.
void copyBuiltResources(const fs::path& to) {
    fs::copy(builtResources(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The library's list is written when the build is configured, and the images are drawn later by their own
// program: the two name the same files.
TEST(LibraryImages, TheLibraryListsEveryImageTheBuildDrewAndNoOther) {
    std::vector<std::string> listed(libraryImageFiles().begin(), libraryImageFiles().end());
    std::sort(listed.begin(), listed.end());
    // Two empty lists would compare equal, so this keeps the test from passing when there is
    // nothing to compare.
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(listed, drawnImages());
}

// One row of the table. An empty line also means that the check must return true; otherwise every
// fragment must appear in the same logged line.
struct FolderCase {
    const char* name;
    // Fills the scratch folder and returns the folder to check.
    std::function<fs::path(const fs::path& scratch)> make;
    // What the one line must say; empty when the folder serves and nothing is logged.
    std::vector<std::string> line;
    // An image the case damaged, which the decoder the screens draw with must refuse too.
    std::string damaged = "";
};

TEST(LibraryImages, AFolderWithoutTheImagesGetsOneLineNamingItAndTheFix) {
    // Without images the count below would be 0, and count - 1 would wrap round to a huge number.
    ASSERT_FALSE(drawnImages().empty()) << builtResources();
    const std::vector<std::string> fix = {"; fix: set TARVO_RESOURCES to",
                                          "or configure the library with CMAKE_INSTALL_PREFIX"};
    // Appends the two fix fragments to a row's own, so a row with one fragment ends up checking
    // three.
    auto with = [&fix](std::vector<std::string> fragments) {
        fragments.insert(fragments.end(), fix.begin(), fix.end());
        return fragments;
    };
    const std::vector<FolderCase> cases = {
        {"missing folder", [](const fs::path& scratch) { return scratch / "missing"; },
         with({"Library images not found in <folder>: no such folder"})},
        {"empty folder", [](const fs::path& scratch) { return scratch; },
         with({"Library images not found in <folder>: <count> of the library's <count> images are missing or "
               "unreadable, arrow-left.png first"})},
        {"images without a list of them",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             // The row expects silence although the list file is gone: the folder is judged by its
             // images, not by images.txt.
             fs::remove(scratch / "images.txt");
             return scratch;
         },
         {}},
        {"a list in the folder naming only the one image it holds",
         [](const fs::path& scratch) {
             fs::copy_file(builtResources() / "arrow-left.png", scratch / "arrow-left.png");
             // This list agrees with the folder, yet the row expects count - 1 images to be
             // reported, because the comparison is with the library's list. The temporary stream
             // closes at the end of the statement, so the file is complete before the check reads
             // it.
             std::ofstream(scratch / "images.txt") << "arrow-left.png\n";
             return scratch;
         },
         with({"<folder>: <count-1> of the library's <count> images are missing or unreadable, "
               "arrow-left@2x.png first"})},
        {"one image gone",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             fs::remove(scratch / "arrow-right@2x.png");
             return scratch;
         },
         with({"<folder>: 1 of the library's <count> images are missing or unreadable, arrow-right@2x.png "
               "first"})},
        {"one image replaced by 300 random bytes",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             // The fixed seed yields the same 300 bytes on every run.
             std::mt19937 random(300);
             std::ofstream out(scratch / "card-visa@3x.png", std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 300; ++i) out.put(static_cast<char>(random() & 0xFF));
             return scratch;
         },
         with({"<folder>: 1 of the library's <count> images are missing or unreadable, card-visa@3x.png "
               "first"}),
         "card-visa@3x.png"},
        {"one image cut short after its header",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             const fs::path image = scratch / "icon_error.png";
             // Keeps the front of the file, where a PNG has its signature and header, and loses
             // the end of its data.
             fs::resize_file(image, fs::file_size(image) / 2);
             return scratch;
         },
         with({"<folder>: 1 of the library's <count> images are missing or unreadable, icon_error.png "
               "first"}),
         "icon_error.png"},
        {"one image with a byte of its pixel data changed",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             const fs::path image = scratch / "card-amex@2x.png";
             std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
             // The iterators read the stream buffer directly and leave the stream's state flags
             // alone, so the seek and write below still work.
             const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
             const auto data = bytes.find("IDAT");
             EXPECT_NE(data, std::string::npos);
             // The four letters of IDAT are followed by the two-byte zlib header, so offset 6 is
             // the first byte of compressed data. With IDAT at 41, byte 47 is changed. Flipping
             // one bit guarantees a different value.
             file.seekp(static_cast<std::streamoff>(data + 6));
             file.put(static_cast<char>(bytes[data + 6] ^ 0x10));
             return scratch;
         },
         with({"<folder>: 1 of the library's <count> images are missing or unreadable, card-amex@2x.png "
               "first"}),
         "card-amex@2x.png"},
        {"a copy of the build's folder",
         [](const fs::path& scratch) {
             copyBuiltResources(scratch);
             return scratch;
         },
         {}},
        {"the build's folder", [](const fs::path&) { return builtResources(); }, {}},
    };
    // Counts the PNGs on disk; the first test is what ties this number to the library's own list.
    const std::size_t count = drawnImages().size();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const folders::ScratchFolder scratch("tarvo-images");
        const fs::path folder = row.make(scratch.path());
        if (!row.damaged.empty()) {
            // The original must decode and the copy must not, which shows that the damage is the
            // cause.
            EXPECT_TRUE(ui::Image::fromFile(builtResources() / row.damaged));
            EXPECT_FALSE(ui::Image::fromFile(folder / row.damaged));
        }
        // Capture starts after the decoding above, so anything logged there is not counted as the
        // check's output.
        foundation::LogCapture capture;
        const bool found = checkLibraryImages(foundation::Bundle(folder.string()));
        const auto lines = capture.lines();
        EXPECT_EQ(found, row.line.empty());
        if (row.line.empty()) {
            // The message is built only when the expectation fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(lines.empty()) << lines.front();
            continue;
        }
        EXPECT_EQ(lines.size(), 1u);
        // Moves on to the next row; an ASSERT would end the whole test here.
        if (lines.size() != 1) continue;
        for (std::string fragment : row.line) {
            // With 40 images, "<count-1> of the library's <count>" becomes "39 of the library's
            // 40". The closing bracket keeps "<count>" from matching inside "<count-1>", and the
            // inner loop handles a placeholder that occurs twice.
            for (const auto& [name, value] : {std::pair{"<folder>", folder.string()},
                                              {"<count-1>", std::to_string(count - 1)},
                                              {"<count>", std::to_string(count)}}) {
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
