#include "tarvo/platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UserDefaults.h"
#include "tarvo/platform/foundation/VendorIdentifier.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/folders/OwnFolders.h"

namespace tarvo::foundation {
namespace {

// The cases acted out as another user are built under /tmp, which every user may pass through: this
// user's own temporary folder may be private to it (pam_tmpdir makes TMPDIR a folder of mode 0700), and
// the other user would be stopped there before reaching the folder the case is about.
folders::ScratchFolder folderAnotherUserCanReach() {
    return folders::ScratchFolder("tarvo-paths", "/tmp");
}

TEST(Paths, AMissingFolderIsMadePrivateAndSomeoneElsesIsRefused) {
    testing::TemporaryHome home;
    const std::string mine = home.path() + "/a/b";
    ASSERT_TRUE(openCheckedDirectory(mine, /*create=*/true).isOpen());
    struct stat info {};
    ASSERT_EQ(::stat(mine.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(findPrivateDirectory(mine, /*create=*/true).folder.isOpen());  // already there

    // A folder made in advance by another user, directly or behind a link, is not ours to fill.
    const std::string theirs = home.path() + "/theirs";
    std::filesystem::create_directory(theirs);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    } else {
        std::filesystem::remove(theirs);
        std::filesystem::create_directory_symlink("/", theirs);  // owned by root
    }
    EXPECT_FALSE(openCheckedDirectory(theirs, /*create=*/true).isOpen());
    const std::string link = home.path() + "/link";
    std::filesystem::create_directory_symlink(theirs, link);
    EXPECT_FALSE(openCheckedDirectory(link, /*create=*/true).isOpen());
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
        EXPECT_EQ(openCheckedDirectory(folder, /*create=*/true).isOpen(), c.usable);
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
         {"<base>/sticky/tarvo", "a link of another user", "uid 65534",
          "fix: remove it, or set TARVO_HOME (TARVO_CACHE for the caches) to a folder of your own"}},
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
        EXPECT_EQ(openCheckedDirectory(path, /*create=*/true).isOpen(), c.usable);
        if (c.usable) {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
            // The very folder the kernel finds at the path, not merely some folder.
            const PrivateDirectory found = findPrivateDirectory(path, /*create=*/false);
            struct stat opened {
            }, kernel{};
            ASSERT_EQ(::fstat(found.folder.get(), &opened), 0);
            ASSERT_EQ(::stat(path.c_str(), &kernel), 0);
            EXPECT_EQ(opened.st_dev, kernel.st_dev);
            EXPECT_EQ(opened.st_ino, kernel.st_ino);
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
        EXPECT_FALSE(openCheckedDirectory(path, /*create=*/false).isOpen());
    }
}

// Each refusal says what is wrong and what to do, also where the kernel alone would only say "Permission
// denied" or "Not a directory". Looked at as an ordinary user: this thread alone takes another user id.
TEST(Paths, EachRefusalSaysWhatIsWrongAndWhatToDo) {
    namespace fs = std::filesystem;
    const auto home = folderAnotherUserCanReach();
    const bool root = ::geteuid() == 0;
    constexpr uid_t kUser = 65534;
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);  // root's; an ordinary user may pass through it
    struct Case {
        std::string name;
        std::function<std::string(const std::string& base)> build;  // returns the folder's path
        bool asAnotherUser;                                         // root only
        std::vector<std::string> logged;  // fragments, "<base>" and "<path>" replaced; the last ends the line
    };
    const std::vector<Case> cases = {
        {"a data folder of another user's, mode 0700",
         [](const std::string& b) {
             fs::create_directory(b + "/theirs");
             EXPECT_EQ(::chmod((b + "/theirs").c_str(), 0700), 0);
             return b + "/theirs";
         },
         true,
         {"Folder refused: <path> belongs to another user (uid " + std::to_string(root ? 0 : ::geteuid()),
          "fix: remove it, or set TARVO_HOME (TARVO_CACHE for the caches) to a folder of your own"}},
        {"a HOME that cannot be made",
         [](const std::string& b) { return b + "/home/.local/share/tarvo"; },
         true,
         {"Folder refused: cannot create <path>: <base>/home cannot be made: Permission denied",
          "fix: set TARVO_HOME (TARVO_CACHE for the caches) to a folder of your own"}},
        {"a folder on the way this user may not pass through",
         [](const std::string& b) {
             fs::create_directory(b + "/locked");
             EXPECT_EQ(::chmod((b + "/locked").c_str(), 0700), 0);  // root's
             return b + "/locked/data/tarvo";
         },
         true,
         {"Folder refused: <path>: <base>/locked/data: Permission denied, this process may not open it",
          "fix: give your user access to it, or set TARVO_HOME (TARVO_CACHE for the caches) to a folder of "
          "your own"}},
        {"a HOME that is a file",
         [](const std::string& b) {
             std::ofstream(b + "/home") << "not a folder";
             return b + "/home/.local/share/tarvo";
         },
         false,
         {"Folder refused: <path>: <base>/home on its way is not a folder",
          "fix: move it out of the way, or set TARVO_HOME (TARVO_CACHE for the caches) to a folder of your "
          "own"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asAnotherUser && !root) continue;
        const std::string base = home.path() + "/" + std::to_string(&c - cases.data());
        fs::create_directory(base);
        ASSERT_EQ(::chmod(base.c_str(), 0755), 0);
        const std::string path = c.build(base);
        PrivateDirectory found;
        std::thread look([&] {
            // The raw call changes this thread's user only; root's capabilities come back with uid 0.
            if (c.asAnotherUser) {
                ASSERT_EQ(::syscall(SYS_setresuid, -1, kUser, -1), 0);
            }
            found = findPrivateDirectory(path, /*create=*/true);
            if (c.asAnotherUser) {
                ASSERT_EQ(::syscall(SYS_setresuid, -1, 0, -1), 0);
            }
        });
        look.join();
        EXPECT_FALSE(found.folder.isOpen());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            std::string fragment = c.logged[i];
            for (const auto& [from, to] :
                 {std::pair<std::string, std::string>{"<path>", path}, {"<base>", base}})
                for (std::size_t at; (at = fragment.find(from)) != std::string::npos;)
                    fragment.replace(at, from.size(), to);
            EXPECT_NE(found.problem.find(fragment), std::string::npos) << fragment << "\n" << found.problem;
            if (i + 1 == c.logged.size()) {
                EXPECT_TRUE(found.problem.ends_with(fragment)) << "not the whole fix\n" << found.problem;
            }
        }
    }
}

using tarvo::testing::readFile;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The data folder is swapped for a link to another folder between its check and its use, during a save
// and during a read, as someone who can change the way to it could: every file is still read and written
// in the folder that was checked, and nothing in the other folder is read, written or left behind.
TEST(Paths, AFolderSwappedAfterItsCheckIsNeitherReadNorWritten) {
    namespace fs = std::filesystem;
    testing::TemporaryHome scratch;
    const std::string data = scratch.path() + "/tarvo";
    const std::string moved = scratch.path() + "/tarvo.moved";
    ::setenv("TARVO_HOME", data.c_str(), 1);
    UserDefaults& store = UserDefaults::standard();
    VendorIdentifier& vendor = VendorIdentifier::shared();
    vendor.clearOverride();
    ASSERT_TRUE(store.set("checked", "k"));
    const auto identifier = vendor.value();
    ASSERT_TRUE(identifier);

    struct Decoy {
        std::string name;
        mode_t mode;
        bool planted;  // holds a store and an identifier of its own
    };
    const std::string decoyStore = R"({"k":"decoy"})";
    const std::string decoyIdentifier = "11111111-2222-4333-8444-555555555555\n";
    for (const Decoy& d : {Decoy{"a folder of ours with a decoy", 0700, true},
                           Decoy{"a folder all can write, with a decoy", 0777, true},
                           Decoy{"an empty folder all can write", 0777, false}}) {
        SCOPED_TRACE(d.name);
        const std::string decoy = scratch.path() + "/decoy";
        fs::remove_all(decoy);
        fs::create_directory(decoy);
        ASSERT_EQ(::chmod(decoy.c_str(), d.mode), 0);
        if (d.planted) {
            std::ofstream(decoy + "/defaults.json") << decoyStore;
            std::ofstream(decoy + "/identifierForVendor") << decoyIdentifier;
        }
        const std::vector<std::string> decoyNames = namesIn(decoy);
        int swaps = 0;
        const auto swapOnce = [&](const std::string& path) {
            if (path != data || swaps++ > 0) return;
            fs::rename(data, moved);
            fs::create_directory_symlink(decoy, data);
        };
        const auto undoSwap = [&] {
            fs::remove(data);
            fs::rename(moved, data);
        };
        const auto decoyUntouched = [&] {
            EXPECT_EQ(namesIn(decoy), decoyNames);
            if (d.planted) {
                EXPECT_EQ(readFile(decoy + "/defaults.json"), decoyStore);
                EXPECT_EQ(readFile(decoy + "/identifierForVendor"), decoyIdentifier);
            }
        };

        // During a save: written where it was checked.
        setCheckedDirectoryHookForTesting(swapOnce);
        EXPECT_TRUE(store.set("saved", "k"));
        setCheckedDirectoryHookForTesting({});
        EXPECT_EQ(swaps, 1);
        decoyUntouched();
        EXPECT_NE(readFile(moved + "/defaults.json").find("saved"), std::string::npos);
        undoSwap();

        // During a read.
        swaps = 0;
        setCheckedDirectoryHookForTesting(swapOnce);
        EXPECT_EQ(store.string("k"), "saved");
        setCheckedDirectoryHookForTesting({});
        undoSwap();
        swaps = 0;
        setCheckedDirectoryHookForTesting(swapOnce);
        EXPECT_EQ(vendor.value(), identifier);
        setCheckedDirectoryHookForTesting({});
        EXPECT_EQ(swaps, 1);
        decoyUntouched();
        undoSwap();

        // While the identifier is made afresh: made where it was checked.
        fs::remove(data + "/identifierForVendor");
        swaps = 0;
        setCheckedDirectoryHookForTesting(swapOnce);
        const auto fresh = vendor.value();
        setCheckedDirectoryHookForTesting({});
        ASSERT_TRUE(fresh);
        EXPECT_EQ(readFile(moved + "/identifierForVendor"), *fresh + "\n");
        decoyUntouched();
        ASSERT_TRUE(std::filesystem::remove(moved + "/identifierForVendor"));
        std::ofstream(moved + "/identifierForVendor") << *identifier << "\n";

        // Left swapped: the path is walked again; a folder others can write is refused and nothing is
        // made in it, and one of ours is now the data folder (its own store and identifier).
        {
            LogCapture log;
            EXPECT_EQ(store.set("after", "k2"), d.mode == 0700);
            EXPECT_EQ(vendor.value().has_value(), d.mode == 0700);
        }
        if (d.mode != 0700) {
            decoyUntouched();
        } else {
            EXPECT_EQ(store.string("k"), "decoy");
        }
        undoSwap();
        EXPECT_EQ(store.string("k"), "saved");
        EXPECT_EQ(vendor.value(), identifier);
    }
    ::setenv("TARVO_HOME", scratch.path().c_str(), 1);
}

// The checked folder is kept open, and checked again from the root once it can no longer be used as it was:
// removed, moved away (with another folder put at its path), opened to others or given to another user, or
// another folder named. Each time the next save and read go where the path now leads, or are refused.
TEST(Paths, TheKeptFolderIsCheckedAgainOnceItCanNoLongerBeUsed) {
    namespace fs = std::filesystem;
    testing::TemporaryHome scratch;
    UserDefaults& store = UserDefaults::standard();
    struct Case {
        std::string name;
        std::function<void(const std::string& data)> change;
        bool usable;     // the path is used again afterwards
        bool otherUser;  // root only
    };
    const std::vector<Case> cases = {
        {"removed", [](const std::string& d) { fs::remove_all(d); }, true, false},
        {"moved away, another of ours in its place",
         [](const std::string& d) {
             fs::rename(d, d + ".old");
             fs::create_directory(d);
             ::chmod(d.c_str(), 0700);
         },
         true, false},
        {"moved away, a link of ours to another of ours in its place",
         [](const std::string& d) {
             fs::rename(d, d + ".old");
             fs::create_directory(d + ".other");
             ::chmod((d + ".other").c_str(), 0700);
             fs::create_directory_symlink(d + ".other", d);
         },
         true, false},
        {"opened to the group", [](const std::string& d) { ::chmod(d.c_str(), 0770); }, false, false},
        {"given to another user",
         [](const std::string& d) { EXPECT_EQ(::chown(d.c_str(), 65534, 65534), 0); }, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && ::geteuid() != 0) continue;
        const std::string data = scratch.path() + "/" + std::to_string(&c - cases.data());
        ::setenv("TARVO_HOME", data.c_str(), 1);
        ASSERT_TRUE(store.set("before", "k"));
        ASSERT_EQ(store.string("k"), "before");
        c.change(data);
        LogCapture log;
        EXPECT_EQ(store.string("k"), std::nullopt);  // the folder now at the path holds nothing
        EXPECT_EQ(store.set("after", "k"), c.usable);
        if (c.usable) {
            EXPECT_EQ(readFile(data + "/defaults.json"), R"({"k":"after"})");
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_FALSE(log.lines().empty());
        }
    }
    // Another folder named: used from the next save.
    ::setenv("TARVO_HOME", (scratch.path() + "/a").c_str(), 1);
    ASSERT_TRUE(store.set("a", "k"));
    ::setenv("TARVO_HOME", (scratch.path() + "/b").c_str(), 1);
    ASSERT_TRUE(store.set("b", "k"));
    EXPECT_EQ(readFile(scratch.path() + "/a/defaults.json"), R"({"k":"a"})");
    EXPECT_EQ(readFile(scratch.path() + "/b/defaults.json"), R"({"k":"b"})");
    ::setenv("TARVO_HOME", scratch.path().c_str(), 1);
}

// Threads share the kept folders: with more paths in use than are kept, folders are found, kept, dropped and
// found again side by side, and each caller gets the folder at its own path.
TEST(Paths, ThreadsShareTheKeptFolders) {
    testing::TemporaryHome scratch;
    constexpr int kPaths = 6;
    std::vector<std::string> paths;
    for (int i = 0; i < kPaths; ++i) paths.push_back(scratch.path() + "/" + std::to_string(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string& path = paths[(i * 5 + t) % kPaths];
                const CheckedFolder folder = openCheckedDirectory(path, /*create=*/true);
                struct stat opened {
                }, kernel{};
                ASSERT_EQ(::fstat(folder.get(), &opened), 0);
                ASSERT_EQ(::stat(path.c_str(), &kernel), 0);
                EXPECT_EQ(opened.st_ino, kernel.st_ino);
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

// A folder kept for one user is not handed to another as it stands: the folders on its way were judged for
// the first, and may belong to neither the second nor root. Here the folder was given to the second user
// since, but its parent is still the first's, who could swap it.
TEST(Paths, AFolderKeptForOneUserIsJudgedAgainForAnother) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as two users and give a folder away";
    const auto home = folderAnotherUserCanReach();
    constexpr uid_t kFirst = 65534, kSecond = 65533;
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    const std::string parent = home.path() + "/first";
    const std::string data = parent + "/tarvo";
    ASSERT_TRUE(std::filesystem::create_directories(data));
    ASSERT_EQ(::chown(parent.c_str(), kFirst, kFirst), 0);
    ASSERT_EQ(::chown(data.c_str(), kFirst, kFirst), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    // The raw call changes this thread's user only; root's capabilities come back with uid 0.
    const auto openAs = [&](uid_t user, std::string& problem) {
        bool open = false;
        std::thread look([&] {
            ASSERT_EQ(::syscall(SYS_setresuid, -1, user, -1), 0);
            open = openCheckedDirectory(data, /*create=*/false, &problem).isOpen();
            ASSERT_EQ(::syscall(SYS_setresuid, -1, 0, -1), 0);
        });
        look.join();
        return open;
    };
    std::string problem;
    ASSERT_TRUE(openAs(kFirst, problem)) << problem;
    ASSERT_EQ(::chown(data.c_str(), kSecond, kSecond), 0);
    EXPECT_FALSE(openAs(kSecond, problem));
    EXPECT_NE(problem.find(parent + " on its way belongs to another user (uid 65534"), std::string::npos)
        << problem;
}

// Threads listing the same open folder side by side each see every name: the kept folder is shared, and
// the stores in it list it to prune their copies and sweep their temporaries.
TEST(Paths, ThreadsListingOneFolderEachSeeEveryName) {
    testing::TemporaryHome home;
    std::vector<std::string> expected;
    for (int i = 0; i < 600; ++i) {
        expected.push_back("entry-" + std::to_string(1000 + i));
        std::ofstream(home.path() + "/" + expected.back()) << i;
    }
    const CheckedFolder folder = openCheckedDirectory(home.path(), /*create=*/false);
    ASSERT_TRUE(folder.isOpen());
    std::atomic<int> short_{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2500; ++i) {
                if (folderEntryNames(folder.get()) != expected) ++short_;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(short_.load(), 0) << "listings that missed names, of 5000";
}

}  // namespace
}  // namespace tarvo::foundation
