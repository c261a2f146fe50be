/*
 * Checks that a file written through an open folder descriptor arrives whole and with the mode
 * asked for, and that a refused write leaves nothing behind.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarvo/platform/foundation/AtomicFile.h"
#include "tarvo/platform/foundation/FileDescriptor.h"

namespace tarvo::foundation {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so only a non-empty result proves that it
// exists.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AtomicFileTest, ReplacesWholeAndLeavesNoTemporaryFiles) {
    std::string pattern = (fs::temp_directory_path() / "tarvo-atomic-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the folder's path is taken from it only
    // afterwards.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    const fs::path file = dir / "table.strings";
    const FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.isOpen());
    EXPECT_TRUE(writeFileAtomicallyIn(folder.get(), "table.strings", "first"));
    EXPECT_EQ(read(file), "first");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The length 6 is needed because the literal holds a NUL: without it the string would end at
    // "sec". The mode given here must replace the 0600 of the first write.
    EXPECT_TRUE(writeFileAtomicallyIn(folder.get(), "table.strings", std::string("sec\0nd", 6), 0644,
                                      /*durable=*/false));
    EXPECT_EQ(read(file), std::string("sec\0nd", 6));
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    // A folder in the file's place, no name, or a name with a folder in it: refused, nothing left behind.
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(writeFileAtomicallyIn(folder.get(), "taken", "x"));
    EXPECT_FALSE(writeFileAtomicallyIn(folder.get(), "", "x"));
    EXPECT_FALSE(writeFileAtomicallyIn(folder.get(), "taken/x", "x"));
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++entries;
        EXPECT_EQ(entry.path().filename().string().find(atomicTemporaryPrefix("")), std::string::npos)
            << entry.path();
    }
    // The two are table.strings and taken; the three refused writes added no entry.
    EXPECT_EQ(entries, 2u);

    // A folder no longer there (removed while open): refused.
    fs::create_directory(dir / "gone");
    const FileDescriptor gone(::open((dir / "gone").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(gone.isOpen());
    // The descriptor stays open after the folder's name is gone, but such a folder takes no new
    // entries.
    fs::remove(dir / "gone");
    EXPECT_FALSE(writeFileAtomicallyIn(gone.get(), "x", "x"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarvo::foundation
