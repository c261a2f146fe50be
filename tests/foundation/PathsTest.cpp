#include "tarvo/platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/TestEnvironment.h"

namespace tarvo::foundation {
namespace {

TEST(Paths, EnsureDirectoryMakesAPrivateFolderAndRefusesSomeoneElses) {
    testing::TemporaryHome home;
    const std::string mine = home.path() + "/a/b";
    ASSERT_TRUE(ensureDirectory(mine));
    struct stat info {};
    ASSERT_EQ(::stat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(ensureDirectory(mine));  // already there

    // A folder made in advance by another user, directly or behind a link, is not ours to fill.
    const std::string theirs = home.path() + "/theirs";
    std::filesystem::create_directory(theirs);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    } else {
        std::filesystem::remove(theirs);
        std::filesystem::create_directory_symlink("/", theirs);  // owned by root
    }
    EXPECT_FALSE(ensureDirectory(theirs));
    const std::string link = home.path() + "/link";
    std::filesystem::create_directory_symlink(theirs, link);
    EXPECT_FALSE(ensureDirectory(link));
}

}  // namespace
}  // namespace tarvo::foundation
