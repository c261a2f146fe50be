#include "tarvo/platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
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

// Whoever can change a folder on the way to the data folder can swap the data folder itself (or put a
// link in its place) for one of theirs, or for another private folder of ours. Every folder from it up to
// the root must belong to us or to root, and none may be writable by group or others without the sticky
// bit; a link on the way must be ours or root's, and what it leads to is checked the same way.
TEST(Paths, EveryFolderAndLinkOnTheWayIsCheckedUpToTheRoot) {
    namespace fs = std::filesystem;
    testing::TemporaryHome home;
    const bool root = ::geteuid() == 0;
    constexpr uid_t kOther = 65534;
    struct Case {
        std::string name;
        // Builds the shape under `base` and returns the data folder's path.
        std::function<std::string(const std::string& base)> build;
        bool otherUser;  // needs chown, so root only
        bool usable;
        std::vector<std::string> logged;  // fragments of the one log line, "<base>" replaced
    };
    const auto folder = [](const std::string& path, mode_t mode, uid_t owner = ::geteuid()) {
        fs::create_directories(path);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
    };
    const auto link = [](const std::string& target, const std::string& at, uid_t owner = ::geteuid()) {
        fs::create_directory_symlink(target, at);
        EXPECT_EQ(::lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0);
    };
    const std::vector<Case> cases = {
        {"under private folders",
         [&](const std::string& b) {
             folder(b + "/p", 0755);
             folder(b + "/p/tarvo", 0700);
             return b + "/p/tarvo";
         },
         false,
         true,
         {}},
        {"parent writable by all without the sticky bit",
         [&](const std::string& b) {
             folder(b + "/open", 0777);
             folder(b + "/open/tarvo", 0700);
             return b + "/open/tarvo";
         },
         false,
         false,
         {"<base>/open", "no sticky bit", "mode 0777", "chmod go-w <base>/open"}},
        {"parent writable by group without the sticky bit",
         [&](const std::string& b) {
             folder(b + "/group", 0770);
             folder(b + "/group/tarvo", 0700);
             return b + "/group/tarvo";
         },
         false,
         false,
         {"<base>/group", "no sticky bit", "mode 0770", "chmod go-w <base>/group"}},
        {"a folder further up writable by others",
         [&](const std::string& b) {
             folder(b + "/up", 0702);
             folder(b + "/up/mid", 0755);
             folder(b + "/up/mid/tarvo", 0700);
             return b + "/up/mid/tarvo";
         },
         false,
         false,
         {"<base>/up", "no sticky bit", "chmod go-w <base>/up"}},
        {"parent shared with the sticky bit",
         [&](const std::string& b) {
             folder(b + "/sticky", 01777);
             folder(b + "/sticky/tarvo", 0700);
             return b + "/sticky/tarvo";
         },
         false,
         true,
         {}},
        {"made under a parent shared with the sticky bit",
         [&](const std::string& b) {
             folder(b + "/sticky", 01777);
             return b + "/sticky/new/tarvo";
         },
         false,
         true,
         {}},
        {"not made under a parent writable by all",
         [&](const std::string& b) {
             folder(b + "/open", 0777);
             return b + "/open/tarvo";
         },
         false,
         false,
         {"<base>/open", "no sticky bit"}},
        {"parent of another user",
         [&](const std::string& b) {
             folder(b + "/theirs", 0755, kOther);
             folder(b + "/theirs/tarvo", 0700);
             return b + "/theirs/tarvo";
         },
         true,
         false,
         {"<base>/theirs", "belongs to another user", "uid 65534"}},
        {"a link of ours to a private folder",
         [&](const std::string& b) {
             folder(b + "/real", 0700);
             link(b + "/real", b + "/tarvo");
             return b + "/tarvo";
         },
         false,
         true,
         {}},
        {"a link of ours on the way, relative and through ..",
         [&](const std::string& b) {
             folder(b + "/x/deep", 0755);
             folder(b + "/x/real", 0700);
             link("x/deep", b + "/via");
             return b + "/via/../real";
         },
         false,
         true,
         {}},
        {"a link another user planted under the sticky bit",
         [&](const std::string& b) {
             folder(b + "/sticky", 01777);
             folder(b + "/mine", 0700);
             link(b + "/mine", b + "/sticky/tarvo", kOther);
             return b + "/sticky/tarvo";
         },
         true,
         false,
         {"<base>/sticky/tarvo", "a link of another user", "uid 65534"}},
        {"a link planted in a parent writable by all",
         [&](const std::string& b) {
             folder(b + "/open", 0777);
             folder(b + "/mine", 0700);
             link(b + "/mine", b + "/open/tarvo");
             return b + "/open/tarvo";
         },
         false,
         false,
         {"<base>/open", "no sticky bit"}},
        {"a link of ours into a folder others can write",
         [&](const std::string& b) {
             folder(b + "/open/tarvo", 0700);
             folder(b + "/open", 0777);
             link(b + "/open", b + "/via");
             return b + "/via/tarvo";
         },
         false,
         false,
         {"<base>/open", "no sticky bit"}},
        {"a link that leads to itself",
         [&](const std::string& b) {
             link(b + "/loop", b + "/loop");
             return b + "/loop";
         },
         false,
         false,
         {"<base>/loop", "too many links"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && !root) continue;  // only root can give a folder or a link away
        const std::string base = home.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(base);
        const std::string path = c.build(base);
        const bool existed = fs::exists(fs::symlink_status(path));
        LogCapture log;
        EXPECT_EQ(ensureDirectory(path), c.usable);
        if (c.usable) {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
            EXPECT_TRUE(fs::is_directory(path));
            continue;
        }
        if (!existed) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));  // nothing made where it is refused
        }
        EXPECT_EQ(log.lines().size(), 1u);
        if (log.lines().empty()) continue;
        EXPECT_TRUE(log.contains("Folder refused: " + path + ": ")) << log.lines()[0];
        for (std::string fragment : c.logged) {
            for (std::size_t at; (at = fragment.find("<base>")) != std::string::npos;)
                fragment.replace(at, 6, base);
            EXPECT_TRUE(log.contains(fragment)) << fragment << "\n" << log.lines()[0];
        }
        // The same answer when only looking, as a read does.
        EXPECT_FALSE(openPrivateDirectory(path, /*create=*/false).isOpen());
    }
}

}  // namespace
}  // namespace tarvo::foundation
