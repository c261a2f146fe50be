#include "tarvo/platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tests/support/TestEnvironment.h"

namespace tarvo::foundation {
namespace {

using nlohmann::json;

using tarvo::testing::readFile;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class UserDefaultsTest : public ::testing::Test {
  protected:
    testing::TemporaryHome home;
    UserDefaults& defaults = UserDefaults::standard();
};

TEST_F(UserDefaultsTest, storesInOneFileOfTheDataFolder) {
    EXPECT_EQ(defaults.path(), home.path() + "/defaults.json");
    EXPECT_FALSE(defaults.object("missing"));
    EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());

    ASSERT_TRUE(defaults.set("uno", "a"));
    ASSERT_TRUE(defaults.set(json{{"t1", "s1"}}, "table"));
    ASSERT_TRUE(defaults.set(42, "n"));
    EXPECT_EQ(defaults.string("a"), "uno");
    EXPECT_EQ(defaults.string("n"), "42");
    EXPECT_FALSE(defaults.string("table"));
    EXPECT_EQ(defaults.dictionary("table"), (json{{"t1", "s1"}}));
    EXPECT_FALSE(defaults.dictionary("a"));
    EXPECT_EQ(json::parse(readFile(defaults.path())),
              (json{{"a", "uno"}, {"table", {{"t1", "s1"}}}, {"n", 42}}));

    struct stat info {};
    ASSERT_EQ(::stat(defaults.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, entriesAreAddedOrReplacedAndOnlyRemovedOnRequest) {
    ASSERT_TRUE(defaults.set("1", "a"));
    ASSERT_TRUE(defaults.set("2", "b"));
    ASSERT_TRUE(defaults.set("3", "a"));
    EXPECT_EQ(defaults.dictionaryRepresentation(), (json{{"a", "3"}, {"b", "2"}}));
    ASSERT_TRUE(defaults.removeObject("a"));
    ASSERT_TRUE(defaults.set(nullptr, "zzz"));
    EXPECT_EQ(defaults.dictionaryRepresentation(), (json{{"b", "2"}}));
}

TEST_F(UserDefaultsTest, anUpdateEditsTheStoredValueInPlace) {
    ASSERT_TRUE(defaults.set("x", "other"));
    ASSERT_TRUE(defaults.update("table", [](json& value) {
        EXPECT_TRUE(value.is_null());  // nothing stored yet
        value = json{{"t1", "s1"}};
    }));
    ASSERT_TRUE(defaults.update("table", [](json& value) { value["t2"] = "s2"; }));
    EXPECT_EQ(json::parse(readFile(defaults.path())),
              (json{{"other", "x"}, {"table", {{"t1", "s1"}, {"t2", "s2"}}}}));
    // Left null, the key goes.
    ASSERT_TRUE(defaults.update("table", [](json& value) { value = nullptr; }));
    EXPECT_EQ(defaults.dictionaryRepresentation(), (json{{"other", "x"}}));
}

TEST_F(UserDefaultsTest, changesMadeOutsideAreSeenAtOnce) {
    ASSERT_TRUE(defaults.set("1", "a"));
    writeFile(defaults.path(), R"({"a":"from elsewhere"})");
    EXPECT_EQ(defaults.string("a"), "from elsewhere");
}

TEST_F(UserDefaultsTest, aBadFileReadsAsEmptyAndTheNextWriteReplacesIt) {
    const std::vector<std::string> badFiles = {
        R"({"a":"1","TarvoApiTokens":{"t":)",  // truncated
        "not json at all",
        "[1,2,3]",
        "\"text\"",
        "",
        std::string("{\"a\":\"\xFF\"}"),  // not UTF-8
        std::string("\0\0\0\0", 4),
        // Well-formed but too deep to write back without overflowing the stack.
        "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
    };
    for (const auto& bad : badFiles) {
        SCOPED_TRACE(bad);
        writeFile(defaults.path(), bad);
        EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
        EXPECT_FALSE(defaults.object("a"));
        ASSERT_TRUE(defaults.set("new", "b"));
        EXPECT_EQ(json::parse(readFile(defaults.path())), (json{{"b", "new"}}));
    }
}

// The copies of unusable files kept beside the store, oldest first.
std::vector<std::string> keptCopies(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("defaults.json.unreadable-", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be used reads as empty and the next change replaces it, but never silently: what was
// there is kept beside it first (only the newest few such copies stay), with one log line that names the
// copy and never shows what it holds.
TEST_F(UserDefaultsTest, anUnusableFileIsKeptBesideTheStoreBeforeItIsReplaced) {
    const std::string secret = "sec-kept-4111";
    struct Case {
        std::string name;
        std::string contents;
        std::string reason;  // in the log line; empty: nothing to keep
    };
    const std::vector<Case> cases = {
        {"truncated", R"({"TarvoApiTokens":{"tok-1":")" + secret + R"(","tok-2":)", "not JSON"},
        {"not JSON", "not json " + secret, "not JSON"},
        {"not an object", R"(["tok-1",")" + secret + R"("])", "not a JSON object"},
        {"not UTF-8", "{\"a\":\"\xFF" + secret + "\"}", "not JSON"},
        {"too deep", "{\"" + secret + "\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
         "nested too deep"},
        // Well-formed, but past the size a store of tokens ever reaches: not read at all.
        {"too large", R"({"TarvoApiTokens":{"tok-1":")" + secret + R"("}})" + std::string(16 << 20, ' '),
         "larger than 16 MiB"},
        {"empty", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(defaults.path(), c.contents);
        EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
        const auto before = keptCopies(home.path());
        LogCapture log;
        ASSERT_TRUE(defaults.set("new", "b"));
        EXPECT_EQ(json::parse(readFile(defaults.path())), (json{{"b", "new"}}));
        const auto after = keptCopies(home.path());
        if (c.reason.empty()) {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        ASSERT_FALSE(after.empty());
        ASSERT_TRUE(before.empty() || after.back() > before.back()) << "no new copy";
        const std::string copy = home.path() + "/" + after.back();
        EXPECT_TRUE(readFile(copy) == c.contents);
        struct stat info {};
        ASSERT_EQ(::lstat(copy.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(after.back())) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.reason)) << log.lines()[0];
        EXPECT_FALSE(log.contains(secret));
        EXPECT_LE(after.size(), 3u);
    }
    // Only the newest three are kept: the last three cases that left one.
    const auto kept = keptCopies(home.path());
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(readFile(home.path() + "/" + kept[0]) == cases[3].contents);
    EXPECT_TRUE(readFile(home.path() + "/" + kept[2]) == cases[5].contents);

    // A change refused before anything is written leaves the unusable file where it is, and no copy.
    writeFile(defaults.path(), "not json either");
    EXPECT_FALSE(defaults.set(std::string("\xC3\x28"), "b"));
    EXPECT_EQ(readFile(defaults.path()), "not json either");
    EXPECT_EQ(keptCopies(home.path()), kept);
}

// The words of a log line, split at blanks, commas and semicolons.
std::set<std::string> wordsOf(const std::string& line) {
    std::set<std::string> words;
    std::string word;
    for (const char ch : line + " ") {
        if (ch == ' ' || ch == ',' || ch == ';') {
            if (!word.empty()) words.insert(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    return words;
}

// Making room for a new copy never costs the copy itself, and never a file the store did not name: of the
// copies it made, the oldest by their own time go (not by their names as text, which a clock that once ran
// ahead or a numbered name puts out of order), and the log line names what was kept and what was removed.
TEST_F(UserDefaultsTest, pruningKeepsTheNewCopyAndTouchesOnlyTheStoresOwnCopiesOldestFirst) {
    const std::string copy = "defaults.json.unreadable-";
    struct Existing {
        std::string name;
        int hoursOld;  // the file's own time
        bool removed;
    };
    struct Case {
        std::string name;
        std::vector<Existing> existing;
    };
    const std::vector<Case> cases = {
        {"named by a clock that ran ahead",
         {{copy + "20991231T235959.000000Z", 3, true},
          {copy + "20991231T235959.000000Z-1", 1, false},
          {copy + "20991230T120000.500000Z", 2, false}}},
        {"names the store did not make",
         {{copy + "notes", 9, false},
          {copy + "zz", 8, false},
          {copy + "20991231T235959.000000Z.bak", 7, false},
          {copy + "2099", 6, false}}},
        {"numbered names out of time order",
         {{copy + "20260101T000000.000000Z", 0, false},
          {copy + "20260101T000000.000000Z-2", 4, true},
          {copy + "20260101T000000.000000Z-10", 3, true},
          {copy + "20250101T000000.000000Z", 2, false}}},
        {"the store's copies among others",
         {{copy + "notes", 9, false},
          {copy + "20991231T235959.000000Z", 5, true},
          {copy + "20991231T235959.000000Z-1", 1, false},
          {copy + "20991231T235959.000000Z-2", 2, false},
          {copy + "~", 9, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : std::filesystem::directory_iterator(home.path()))
            std::filesystem::remove(entry.path());
        for (const auto& e : c.existing) {
            const std::string path = home.path() + "/" + e.name;
            writeFile(path, "held by " + e.name);
            std::filesystem::last_write_time(
                path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(e.hoursOld));
        }
        const auto before = keptCopies(home.path());
        writeFile(defaults.path(), "not json");
        LogCapture log;
        ASSERT_TRUE(defaults.set("new", "b"));

        std::vector<std::string> made;
        std::ranges::set_difference(keptCopies(home.path()), before, std::back_inserter(made));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(readFile(home.path() + "/" + made[0]), "not json");
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string line = log.lines()[0];
        const auto named = wordsOf(line);
        EXPECT_NE(line.find("kept as " + made[0]), std::string::npos) << line;
        for (const auto& e : c.existing) {
            SCOPED_TRACE(e.name);
            const std::string path = home.path() + "/" + e.name;
            EXPECT_EQ(std::filesystem::exists(path), !e.removed);
            if (!e.removed) {
                EXPECT_EQ(readFile(path), "held by " + e.name);
            }
            EXPECT_EQ(named.contains(e.name), e.removed) << line;
        }
    }
}

// A change that throws away a value it cannot use keeps the whole file first, like an unusable file; one
// that finds nothing there to throw away keeps nothing.
TEST_F(UserDefaultsTest, aChangeThatDiscardsAValueKeepsTheFileFirst) {
    const auto discard = [](json& value) -> UserDefaults::Discarded {
        value = json{{"t", "fresh"}};
        return "wrong shape";
    };
    for (const std::string file : {R"({"other":1})", R"({"other":1,"table":null})"}) {
        SCOPED_TRACE(file);
        writeFile(defaults.path(), file);
        LogCapture log;
        ASSERT_TRUE(defaults.updateDiscarding("table", discard));
        EXPECT_TRUE(keptCopies(home.path()).empty());
        EXPECT_TRUE(log.lines().empty());
    }
    const std::string file = R"({"other":1,"table":["t","sec-kept-4111"]})";
    writeFile(defaults.path(), file);
    LogCapture log;
    ASSERT_TRUE(defaults.updateDiscarding("table", discard));
    EXPECT_EQ(json::parse(readFile(defaults.path())), (json{{"other", 1}, {"table", {{"t", "fresh"}}}}));
    const auto kept = keptCopies(home.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(home.path() + "/" + kept[0]), file);
    struct stat info {};
    ASSERT_EQ(::lstat((home.path() + "/" + kept[0]).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(log.lines().size(), 1u);
    for (const auto& part : {kept[0], std::string("table"), std::string("wrong shape")})
        EXPECT_TRUE(log.contains(part)) << log.lines()[0];
    EXPECT_FALSE(log.contains("sec-kept-4111"));
}

// The bound on the store's size holds for writing too: a change that would take the file past it is refused
// with one line naming the bound, and the file stays as it was and readable; one that reaches it exactly is
// stored.
TEST_F(UserDefaultsTest, aChangeThatWouldPassTheSizeBoundIsRefused) {
    constexpr std::size_t bound = 16 << 20;
    // {"pad":"…"} is 10 bytes and the padding; ,"k":"…" adds 7 bytes and the value.
    const std::string file = json{{"pad", std::string(bound - 40 - 10, 'x')}}.dump();
    ASSERT_EQ(file.size(), bound - 40);
    const struct {
        std::size_t grows;
        bool stored;
    } cases[] = {{43, false}, {41, false}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grows);
        writeFile(defaults.path(), file);
        LogCapture log;
        const std::string value(c.grows - 7, 'v');
        EXPECT_EQ(defaults.set(value, "k"), c.stored);
        EXPECT_TRUE(keptCopies(home.path()).empty());
        const json stored = defaults.dictionaryRepresentation();
        EXPECT_TRUE(stored.value("pad", "") == std::string(bound - 50, 'x'));
        if (c.stored) {
            EXPECT_EQ(std::filesystem::file_size(defaults.path()), bound);
            EXPECT_EQ(stored.value("k", ""), value);
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_FALSE(stored.contains("k"));
        EXPECT_TRUE(readFile(defaults.path()) == file);
        ASSERT_EQ(log.lines().size(), 1u);
        for (const std::string& part : {std::string("16 MiB"), defaults.path(), std::string(" k ")})
            EXPECT_NE(log.lines()[0].find(part), std::string::npos) << log.lines()[0];
    }
}

TEST_F(UserDefaultsTest, anUnreadableFileReadsAsEmpty) {
    ASSERT_TRUE(defaults.set("1", "a"));
    std::filesystem::remove(defaults.path());
    std::filesystem::create_directory(defaults.path());
    EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
    // A folder in the way cannot be replaced; the write says so and nothing breaks.
    EXPECT_FALSE(defaults.set("2", "a"));
    EXPECT_TRUE(std::filesystem::is_directory(defaults.path()));
}

// A data folder that others can write (or that is another user's) could hold a table they put there, or
// lose ours: it is neither read nor written until it is made private again.
TEST_F(UserDefaultsTest, aFolderOthersCanWriteIsNeitherReadNorWritten) {
    ASSERT_TRUE(defaults.set("1", "a"));
    const std::string before = readFile(defaults.path());
    ASSERT_EQ(::chmod(home.path().c_str(), 0777), 0);
    {
        LogCapture log;
        EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
        EXPECT_FALSE(defaults.object("a"));
        EXPECT_FALSE(defaults.set("2", "a"));
        EXPECT_EQ(readFile(defaults.path()), before);
        ASSERT_FALSE(log.lines().empty());
        for (const auto& line : log.lines()) {
            EXPECT_NE(line.find(home.path()), std::string::npos) << line;
            EXPECT_NE(line.find("chmod 700"), std::string::npos) << line;
        }
    }
    ASSERT_EQ(::chmod(home.path().c_str(), 0700), 0);
    EXPECT_EQ(defaults.string("a"), "1");
    EXPECT_TRUE(defaults.set("2", "a"));
}

// Another user plants the data folder's name, in a folder they can write, as a link to another private
// folder of ours: the store must not be read from there, nor set that folder's own defaults.json aside and
// replace it.
TEST_F(UserDefaultsTest, aDataFolderPlantedAsALinkToAnotherFolderOfOursIsNotUsed) {
    namespace fs = std::filesystem;
    const std::string mine = home.path() + "/mine";
    const std::string theirs = R"({"TarvoApiTokens":{"4111":"theirs"}})";
    struct Case {
        std::string name;
        mode_t shared;  // the folder the link is planted in
        bool otherUser;
    };
    const std::vector<Case> cases = {
        {"in a folder writable by all", 0777, false},
        {"in a folder writable by group", 0770, false},
        {"by another user under the sticky bit", 01777, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && ::geteuid() != 0) continue;  // only root can give a link away
        fs::remove_all(mine);
        fs::create_directory(mine);
        ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
        writeFile(mine + "/defaults.json", theirs);
        const std::string shared = home.path() + "/shared" + std::to_string(&c - cases.data());
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.shared), 0);
        fs::create_directory_symlink(mine, shared + "/tarvo");
        if (c.otherUser) {
            ASSERT_EQ(::lchown((shared + "/tarvo").c_str(), 65534, 65534), 0);
        }
        ::setenv("TARVO_HOME", (shared + "/tarvo").c_str(), 1);
        {
            LogCapture log;
            EXPECT_EQ(defaults.dictionaryRepresentation(), json::object());
            EXPECT_FALSE(defaults.set("planted", "a"));
            EXPECT_FALSE(log.lines().empty());
            for (const auto& line : log.lines()) {
                EXPECT_NE(line.find("Folder refused: " + shared + "/tarvo: "), std::string::npos) << line;
                EXPECT_NE(line.find("fix: "), std::string::npos) << line;
            }
        }
        ::setenv("TARVO_HOME", home.path().c_str(), 1);
        EXPECT_EQ(readFile(mine + "/defaults.json"), theirs);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mine)) names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"defaults.json"});
    }
}

// A link planted in the lock file's place must not make the store create a file wherever it points.
TEST_F(UserDefaultsTest, aLinkAtTheLockFileIsNotFollowed) {
    const std::string target = home.path() + "/elsewhere/created-through-the-link";
    std::filesystem::create_directory(home.path() + "/elsewhere");
    std::filesystem::create_symlink(target, home.path() + "/.defaults.json.lock");
    LogCapture log;
    EXPECT_FALSE(defaults.set("1", "a"));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(home.path() + "/.defaults.json.lock"));
    EXPECT_TRUE(log.contains(".defaults.json.lock"));
}

TEST_F(UserDefaultsTest, textThatIsNotUtf8IsRefusedAndTheFileKept) {
    ASSERT_TRUE(defaults.set("1", "a"));
    EXPECT_FALSE(defaults.set(std::string("\xC3\x28"), "b"));
    EXPECT_EQ(json::parse(readFile(defaults.path())), (json{{"a", "1"}}));
}

TEST_F(UserDefaultsTest, writersOnSeveralThreadsLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, this] {
            for (int i = 0; i < 25; ++i) defaults.set(i, std::to_string(t * 100 + i));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(defaults.dictionaryRepresentation().size(), 100u);
}

bool hasTemporaryFile(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind(".defaults.json.tmp", 0) == 0) return true;
    }
    return false;
}

// The child rewrites the file over and over, each time with one counter and a large payload made from
// it, and reports each finished write through a pipe. Killed at any moment, it must leave a whole file.
TEST_F(UserDefaultsTest, aWriterKilledMidWriteLeavesTheOldFileOrTheNewOne) {
    const auto payload = [](int n) { return std::string(200000 + n, static_cast<char>('a' + n % 26)); };
    // This process's first save has swept the folder: only a dead writer's leftovers call for another sweep.
    ASSERT_TRUE(defaults.set(true, "started"));
    int lastSeen = -1;
    int killedMidWrite = 0;
    for (int round = 0; round < 12; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            for (int n = lastSeen + 1;; ++n) {
                UserDefaults::standard().set(json{{"n", n}, {"payload", payload(n)}}, "entry");
                if (::write(fds[1], "x", 1) != 1) ::_exit(1);
            }
        }
        ::close(fds[1]);
        // Let the child finish a few writes (more each round), then kill it: on odd rounds as soon as
        // its temporary file shows up, on even rounds wherever it happens to be.
        char buffer[1];
        for (int i = 0; i <= round % 4; ++i) ASSERT_EQ(::read(fds[0], buffer, 1), 1);
        if (round % 2 == 1) {
            int status = 0;
            while (!hasTemporaryFile(home.path()) && ::waitpid(child, &status, WNOHANG) == 0) {
            }
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        if (hasTemporaryFile(home.path())) ++killedMidWrite;

        const json stored = json::parse(readFile(defaults.path()), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "round " << round;
        const int n = stored.at("entry").at("n").get<int>();
        EXPECT_GE(n, lastSeen);
        EXPECT_EQ(stored["entry"]["payload"].get<std::string>(), payload(n));
        lastSeen = n;

        struct stat info {};
        ASSERT_EQ(::stat(defaults.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_GT(killedMidWrite, 0);
    // The next write clears whatever temporary file a killed writer left behind.
    ASSERT_TRUE(defaults.set("done", "after"));
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "defaults.json" || name == ".defaults.json.lock") << name;
    }
    EXPECT_EQ(defaults.object("entry").value()["n"], lastSeen);
}

// The folder is swept of temporaries at the first save after it is found, and again only when a writer is
// found dead (its temporary still under the one name every writer uses while holding the lock); a save
// lists nothing otherwise. Files under other names are never touched.
TEST_F(UserDefaultsTest, temporariesAreSweptWhenTheFolderIsFoundAndWhenAWriterIsFoundDead) {
    const auto exists = [&](const std::string& name) {
        return std::filesystem::exists(home.path() + "/" + name);
    };
    const std::vector<std::string> others = {".defaults.json.tm", "defaults.json.tmpX", ".a.json.tmpABCDEF",
                                             ".defaults.json.lock.tmp"};
    for (const auto& name : others) writeFile(home.path() + "/" + name, "someone else's");
    // Left by a writer of an earlier version (which named its temporaries at random) that died.
    writeFile(home.path() + "/.defaults.json.tmpAbC123", "a dead writer's");
    ASSERT_TRUE(defaults.set("1", "a"));
    EXPECT_FALSE(exists(".defaults.json.tmpAbC123"));

    // Not a dead writer's as far as this process can tell: a save does not list the folder for it.
    writeFile(home.path() + "/.defaults.json.tmpLater1", "not looked for");
    ASSERT_TRUE(defaults.set("2", "a"));
    EXPECT_TRUE(exists(".defaults.json.tmpLater1"));

    // What a writer that died mid-write leaves: the next save finds it dead, sweeps, and saves.
    writeFile(home.path() + "/.defaults.json.tmp", R"({"a":"half)");
    ASSERT_TRUE(defaults.set("3", "a"));
    EXPECT_FALSE(exists(".defaults.json.tmp"));
    EXPECT_FALSE(exists(".defaults.json.tmpLater1"));
    EXPECT_EQ(json::parse(readFile(defaults.path())), (json{{"a", "3"}}));
    for (const auto& name : others) EXPECT_EQ(readFile(home.path() + "/" + name), "someone else's") << name;

    // Another folder found at the path (the old one moved away): swept again at its first save.
    writeFile(home.path() + "/.defaults.json.tmpLater2", "a dead writer's");
    std::filesystem::rename(home.path(), home.path() + ".moved");
    std::filesystem::create_directory(home.path());
    ASSERT_EQ(::chmod(home.path().c_str(), 0700), 0);
    std::filesystem::rename(home.path() + ".moved/.defaults.json.tmpLater2",
                            home.path() + "/.defaults.json.tmpLater2");
    std::filesystem::remove_all(home.path() + ".moved");
    ASSERT_TRUE(defaults.set("5", "a"));
    EXPECT_FALSE(exists(".defaults.json.tmpLater2"));
}

TEST_F(UserDefaultsTest, aStoreThatOnlyReadsSweepsWhatADeadWriterLeftWhenItFindsTheFolder) {
    const auto exists = [&](const std::string& name) {
        return std::filesystem::exists(home.path() + "/" + name);
    };
    writeFile(home.path() + "/defaults.json", R"({"a":"1"})");
    // Nothing to sweep: a reader makes nothing, not even the lock file.
    EXPECT_EQ(defaults.string("a"), "1");
    EXPECT_FALSE(exists(".defaults.json.lock"));

    // The next process start: a store that only reads finds what a writer left when it died, and sweeps it.
    writeFile(home.path() + "/.defaults.json.tmp", R"({"a":"half)");
    writeFile(home.path() + "/.defaults.json.tmpAbC123", "a dead writer's");
    writeFile(home.path() + "/.a.json.tmp", "another store's");
    UserDefaults next("defaults.json");
    EXPECT_EQ(next.string("a"), "1");
    EXPECT_FALSE(exists(".defaults.json.tmp"));
    EXPECT_FALSE(exists(".defaults.json.tmpAbC123"));
    EXPECT_TRUE(exists(".a.json.tmp"));
}

// A writer in another process holds the lock, its temporary in place, for as long as it likes (stopped, say).
// A store that finds the folder reads without waiting for it and leaves the live temporary alone; once the
// writer is gone, the next read sweeps what it left.
TEST_F(UserDefaultsTest, aFirstReadDoesNotWaitForAWriterHoldingTheLock) {
    const auto exists = [&](const std::string& name) {
        return std::filesystem::exists(home.path() + "/" + name);
    };
    writeFile(home.path() + "/defaults.json", R"({"a":"1"})");
    const std::string lockPath = home.path() + "/.defaults.json.lock";
    const std::string temporaryPath = home.path() + "/.defaults.json.tmp";
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Plain system calls only: the parent has other threads.
        ::close(ready[0]);
        ::close(release[1]);
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) ::_exit(1);
        const int temporary = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (temporary < 0 || ::write(temporary, R"({"a":"2)", 7) != 7) ::_exit(1);
        if (::write(ready[1], "x", 1) != 1) ::_exit(1);
        // Holds the lock until told to let go, or until the parent is gone.
        char byte = 0;
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    const bool holding = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    UserDefaults next("defaults.json");
    std::promise<std::optional<std::string>> read;
    auto answer = read.get_future();
    std::thread reader([&] {
        if (holding) read.set_value(next.string("a"));
    });
    // The writer lets go only after this wait: a read that waited for the lock would still be waiting at its
    // end. The bound is only there to end the test.
    const bool answered = holding && answer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    const bool temporaryStayed = exists(".defaults.json.tmp");
    ::close(release[1]);
    reader.join();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(holding) << "the writer could not take the lock";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(answered) << "the read waited for the writer's lock";
    EXPECT_EQ(answer.get(), "1");
    EXPECT_TRUE(temporaryStayed);

    EXPECT_EQ(next.string("a"), "1");
    EXPECT_FALSE(exists(".defaults.json.tmp"));
}

// A writer in another process: it takes the store's lock file (and, when asked, puts its temporary in
// place, begun) and holds it until let go, or until this process is gone.
class LockHolder {
  public:
    LockHolder(const std::string& lockPath, const std::string& temporaryPath) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
        child_ = ::fork();
        if (child_ < 0) {
            for (const int fd : {ready[0], ready[1], release_[0], release_[1]}) ::close(fd);
            return;
        }
        if (child_ == 0) {
            // Plain system calls only: the parent may have other threads.
            ::close(ready[0]);
            ::close(release_[1]);
            const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lock < 0 || ::flock(lock, LOCK_EX) != 0) ::_exit(1);
            if (!temporaryPath.empty()) {
                const int temporary =
                    ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (temporary < 0 || ::write(temporary, R"({"a":"2)", 7) != 7) ::_exit(1);
            }
            if (::write(ready[1], "x", 1) != 1) ::_exit(1);
            // Lets go when told to, or when the parent is gone; on its own only after far longer than any
            // wait of the tests (and then says so), so a parent stuck for good does not keep it forever.
            pollfd told{release_[0], POLLIN, 0};
            int polled = 0;
            while ((polled = ::poll(&told, 1, 200000)) < 0 && errno == EINTR) {
            }
            ::_exit(polled == 0 ? 2 : 0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char byte = 0;
        holding_ = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { release(); }

    bool holding() const { return holding_; }

    // Lets go of the lock; true when the writer held it until now and ended well.
    bool release() {
        if (child_ <= 0) return false;
        ::close(release_[1]);
        int status = 0;
        const bool ended = ::waitpid(child_, &status, 0) == child_;
        child_ = -1;
        return holding_ && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

  private:
    pid_t child_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// Whether the kernel lists a lock of this process waiting for the file at `path` (a save of ours waiting
// for another process's lock).
bool waitingForLockOn(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    // "1: -> FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF"
    const std::string pid = " " + std::to_string(::getpid()) + " ";
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("-> FLOCK ") != std::string::npos && line.find(pid) != std::string::npos &&
            line.find(inode) != std::string::npos)
            return true;
    }
    return false;
}

// A save waiting for another process's lock holds up no read of the same store on another thread, however
// long that process keeps it: the read answers with what is stored (the save has written nothing yet), and
// the save lands once the lock is let go. Both for a store that has read before and for its first read,
// which finds a live writer's temporary and leaves the sweep to the save.
TEST_F(UserDefaultsTest, aReadDoesNotWaitBehindASaveWaitingForTheLock) {
    const std::string lockPath = home.path() + "/.defaults.json.lock";
    const std::string temporaryPath = home.path() + "/.defaults.json.tmp";
    for (const bool firstRead : {false, true}) {
        SCOPED_TRACE(firstRead ? "the store's first read" : "a store that has read before");
        writeFile(defaults.path(), R"({"a":"1"})");
        UserDefaults store("defaults.json");
        if (!firstRead) {
            ASSERT_EQ(store.string("a"), "1");
        }
        LockHolder writer(lockPath, firstRead ? temporaryPath : "");
        ASSERT_TRUE(writer.holding()) << "the writer could not take the lock";

        std::promise<bool> save;
        auto saved = save.get_future();
        std::thread saver([&] { save.set_value(store.set("2", "a")); });
        bool saveWaits = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(saveWaits = waitingForLockOn(lockPath)) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        std::promise<std::optional<std::string>> read;
        auto answer = read.get_future();
        std::thread reader([&] { read.set_value(store.string("a")); });
        // The writer lets go only after this wait: a read held up by the save would still be waiting at its
        // end. The bound is only there to end the test.
        const bool answered =
            saveWaits && answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        const bool savedEarly = saved.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        const bool endedWell = writer.release();
        reader.join();
        saver.join();
        ASSERT_TRUE(endedWell);
        ASSERT_TRUE(saveWaits) << "the save never waited for the writer's lock";
        EXPECT_FALSE(savedEarly);
        ASSERT_TRUE(answered) << "the read waited behind the save";
        EXPECT_EQ(answer.get(), "1");
        EXPECT_TRUE(saved.get());
        EXPECT_EQ(store.string("a"), "2");
        EXPECT_EQ(json::parse(readFile(defaults.path())), (json{{"a", "2"}}));
        EXPECT_FALSE(std::filesystem::exists(temporaryPath));
    }
}

}  // namespace
}  // namespace tarvo::foundation
