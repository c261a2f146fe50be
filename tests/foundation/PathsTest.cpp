#include "tarvo/platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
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

// A folder that group or others can write lets another user delete, replace or plant the files in it: it
// is refused with the reason and the fix, as is a folder of another user.
TEST(Paths, FoldersOthersCanWriteOrOwnAreRefusedWithTheReasonAndTheFix) {
    testing::TemporaryHome home;
    struct Case {
        std::string name;
        mode_t mode;
        bool otherOwner;
        bool usable;
        std::vector<std::string> logged;  // fragments of the one log line; none when usable
    };
    const std::vector<Case> cases = {
        {"private", 0700, false, true, {}},
        {"readable by all", 0755, false, true, {}},
        {"writable by all", 0777, false, false, {"group or others can write it", "chmod 700"}},
        {"writable by group", 0770, false, false, {"group or others can write it", "chmod 700"}},
        {"writable by others", 0702, false, false, {"group or others can write it", "chmod 700"}},
        {"shared with sticky bit", 01777, false, false, {"group or others can write it", "chmod 700"}},
        {"of another user", 0700, true, false, {"belongs to another user"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && ::geteuid() != 0) continue;  // only root can give a folder away
        const std::string folder = home.path() + "/" + std::to_string(&c - cases.data());
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        LogCapture log;
        EXPECT_EQ(ensureDirectory(folder), c.usable);
        if (c.usable) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(folder));
        for (const auto& fragment : c.logged) {
            EXPECT_TRUE(log.contains(fragment)) << log.lines()[0];
        }
        EXPECT_FALSE(log.contains("cannot create"));
    }
}

}  // namespace
}  // namespace tarvo::foundation
