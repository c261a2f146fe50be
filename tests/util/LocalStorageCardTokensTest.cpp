#include "tarvo/util/LocalStorageCardTokens.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace tarvo {
namespace {

using nlohmann::json;
using Table = LocalStorageCardTokens::Table;

// What happens to the files of a folder, as the kernel reports it: how often each name was opened and how
// often one was renamed onto it.
class FolderWatch {
  public:
    explicit FolderWatch(const std::string& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool watching() const { return fd_ >= 0; }

    struct Counts {
        int opens = 0;
        int replaces = 0;
    };
    // The events on `name` since the last call.
    Counts take(const std::string& name) {
        Counts counts;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name == event->name) {
                    if (event->mask & IN_OPEN) ++counts.opens;
                    if (event->mask & IN_MOVED_TO) ++counts.replaces;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return counts;
    }

  private:
    int fd_;
};

class LocalStorageCardTokensTest : public ::testing::Test {
  protected:
    json storedFile() const {
        std::ifstream in(foundation::UserDefaults::standard().path());
        return json::parse(in, nullptr, false);
    }
    void writeFile(const std::string& text) const {
        std::ofstream(foundation::UserDefaults::standard().path(), std::ios::trunc) << text;
    }

    // The copies of unusable files kept beside the store, oldest first.
    std::vector<std::string> keptCopies() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("defaults.json.unreadable-", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TemporaryHome home;
    foundation::LogCapture log;
    LocalStorageCardTokens& store = LocalStorageCardTokens::sharedInstance();
};

TEST_F(LocalStorageCardTokensTest, emptyUntilTheFirstSave) {
    EXPECT_EQ(store.sessionKey, "TarvoApiTokens");
    EXPECT_EQ(&store, &LocalStorageCardTokens::sharedInstance());
    EXPECT_EQ(store.get(), std::nullopt);
    EXPECT_FALSE(store.find("tok1"));
    EXPECT_EQ(store.first("tok1"), std::nullopt);

    ASSERT_TRUE(store.saveOnLocalStorage("tok1", "sec1"));
    EXPECT_EQ(store.get(), (Table{{"tok1", "sec1"}}));
    EXPECT_TRUE(store.find("tok1"));
    EXPECT_FALSE(store.find("tok2"));
    EXPECT_EQ(store.first("tok1"), (CardTokenEntry{"tok1", "sec1"}));
    EXPECT_EQ(storedFile(), (json{{"TarvoApiTokens", {{"tok1", "sec1"}}}}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"saveOnLocalStorage.Success"});
}

TEST_F(LocalStorageCardTokensTest, entriesAreAddedOrReplacedNeverRemoved) {
    ASSERT_TRUE(store.saveOnLocalStorage("b", "1"));
    ASSERT_TRUE(store.saveOnLocalStorage("a", "2"));
    ASSERT_TRUE(store.saveOnLocalStorage("b", "3"));
    EXPECT_EQ(store.get(), (Table{{"a", "2"}, {"b", "3"}}));
    // A lookup by key, whatever the order of the table.
    EXPECT_EQ(store.first("b"), (CardTokenEntry{"b", "3"}));
    EXPECT_EQ(store.first("a"), (CardTokenEntry{"a", "2"}));
    // Other settings in the same file are left alone.
    ASSERT_TRUE(foundation::UserDefaults::standard().set("x", "other"));
    ASSERT_TRUE(store.saveOnLocalStorage("c", "4"));
    EXPECT_EQ(storedFile()["other"], "x");
    EXPECT_EQ(store.get()->size(), 3u);
}

TEST_F(LocalStorageCardTokensTest, aCardWithoutSecurityTokenIsNotStored) {
    ASSERT_TRUE(store.saveOnLocalStorage("a", "1"));
    log.clear();
    EXPECT_FALSE(store.saveOnLocalStorage("b", std::nullopt));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"saveOnLocalStorage.Fail"});
    EXPECT_EQ(store.get(), (Table{{"a", "1"}}));
}

TEST_F(LocalStorageCardTokensTest, tokensNeverReachTheLog) {
    ASSERT_TRUE(store.saveOnLocalStorage("tok-4111", "sec-999"));
    EXPECT_FALSE(log.contains("tok-4111"));
    EXPECT_FALSE(log.contains("sec-999"));
}

TEST_F(LocalStorageCardTokensTest, anUnusableStoredValueReadsAsNoTableAndIsReplaced) {
    const std::vector<std::string> files = {
        R"({"TarvoApiTokens":"text"})",
        R"({"TarvoApiTokens":["a","b"]})",
        R"({"TarvoApiTokens":{"a":"1","b":2}})",
        R"({"TarvoApiTokens":{"a":null}})",
        R"({"TarvoApiTokens":{"a":{"b":"c"}}})",
        R"({"TarvoApiTokens":null})",
        R"({"TarvoApiTokens":{"a":"1")",
        "not json",
        "",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        writeFile(file);
        EXPECT_EQ(store.get(), std::nullopt);
        EXPECT_FALSE(store.find("a"));
        EXPECT_EQ(store.first("a"), std::nullopt);
        ASSERT_TRUE(store.saveOnLocalStorage("new", "s"));
        EXPECT_EQ(store.get(), (Table{{"new", "s"}}));
        EXPECT_EQ(storedFile()["TarvoApiTokens"], (json{{"new", "s"}}));
    }
}

// A save reads the stored file once and replaces it once, whatever is stored before it.
TEST_F(LocalStorageCardTokensTest, aSaveReadsTheFileOnceAndReplacesItOnce) {
    FolderWatch watch(home.path());
    ASSERT_TRUE(watch.watching());
    const struct {
        std::string file;  // empty: none yet, so nothing to open
        int opens;
    } cases[] = {
        {"", 0},
        {R"({"TarvoApiTokens":{"a":"1"},"other":"x"})", 1},
        {R"({"TarvoApiTokens":"text"})", 1},
        {"not json", 1},
    };
    for (const auto& [file, opens] : cases) {
        SCOPED_TRACE(file);
        if (!file.empty()) writeFile(file);
        watch.take("defaults.json");
        ASSERT_TRUE(store.saveOnLocalStorage("new", "s"));
        const auto counts = watch.take("defaults.json");
        EXPECT_EQ(counts.opens, opens);
        EXPECT_EQ(counts.replaces, 1);
        EXPECT_EQ(storedFile()["TarvoApiTokens"]["new"], "s");
    }
}

// Saved cards in a damaged store are not lost without a trace: the next save starts a fresh table, but the
// damaged file is kept beside it first, and the log says so without a token in it.
TEST_F(LocalStorageCardTokensTest, aDamagedStoreIsKeptBeforeTheNextSaveReplacesIt) {
    const std::string damaged = R"({"TarvoApiTokens":{"tok-4111":"sec-999","tok-5500":"sec-)";
    writeFile(damaged);
    EXPECT_EQ(store.get(), std::nullopt);
    ASSERT_TRUE(store.saveOnLocalStorage("new", "s"));
    EXPECT_EQ(store.get(), (Table{{"new", "s"}}));
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("defaults.json.unreadable-", 0) == 0) copies.push_back(entry.path().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    std::ifstream in(copies[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find(std::filesystem::path(copies[0]).filename().string()), std::string::npos);
    EXPECT_EQ(log.lines()[1], "saveOnLocalStorage.Success");
    for (const char* token : {"tok-4111", "sec-999", "tok-5500"}) EXPECT_FALSE(log.contains(token));
}

// A table of the wrong shape reads as none and the next save starts a fresh one, but the cards it may
// still hold are not lost without a word: the whole file is kept beside the store first, and one log line
// names the key and the copy, never a token.
TEST_F(LocalStorageCardTokensTest, aWrongShapedTableIsKeptBeforeTheNextSaveReplacesIt) {
    const std::vector<std::string> files = {
        R"({"TarvoApiTokens":["tok-4111","sec-999"],"other":"x"})",
        R"({"TarvoApiTokens":{"tok-4111":"sec-999","tok-5500":5},"other":"x"})",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        writeFile(file);
        EXPECT_EQ(store.get(), std::nullopt);
        const auto before = keptCopies();
        log.clear();
        ASSERT_TRUE(store.saveOnLocalStorage("new", "s"));
        EXPECT_EQ(store.get(), (Table{{"new", "s"}}));
        EXPECT_EQ(storedFile()["other"], "x");
        const auto after = keptCopies();
        ASSERT_FALSE(after.empty());
        ASSERT_TRUE(before.empty() || after.back() > before.back()) << "no new copy";
        const std::string copy = home.path() + "/" + after.back();
        std::ifstream in(copy);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), file);
        struct stat info {};
        ASSERT_EQ(::lstat(copy.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_NE(log.lines()[0].find("TarvoApiTokens"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(after.back()), std::string::npos) << log.lines()[0];
        EXPECT_EQ(log.lines()[1], "saveOnLocalStorage.Success");
        for (const char* token : {"tok-4111", "sec-999", "tok-5500"}) EXPECT_FALSE(log.contains(token));
    }
    // A table that is merely absent, or an empty one, holds nothing to keep.
    for (const std::string file :
         {R"({"other":"x"})", R"({"TarvoApiTokens":null})", R"({"TarvoApiTokens":{}})"}) {
        SCOPED_TRACE(file);
        writeFile(file);
        const auto before = keptCopies();
        log.clear();
        ASSERT_TRUE(store.saveOnLocalStorage("new", "s"));
        EXPECT_EQ(keptCopies(), before);
        EXPECT_EQ(log.lines(), std::vector<std::string>{"saveOnLocalStorage.Success"});
    }
}

// A store just under the bound on its size: the save that would take it past is refused, and the cards saved
// before stay readable, where a store grown past the bound would read as empty and be set aside.
TEST_F(LocalStorageCardTokensTest, aSaveThatWouldPassTheSizeBoundIsRefusedAndTheCardsStay) {
    const std::string token(32, 'a');
    const std::string securityToken(32, 'b');
    json file = {{"TarvoApiTokens", {{"tok-1", "sec-1"}}}, {"pad", ""}};
    file["pad"] = std::string((16 << 20) - 40 - file.dump().size(), ' ');
    writeFile(file.dump());
    ASSERT_EQ(std::filesystem::file_size(foundation::UserDefaults::standard().path()), (16u << 20) - 40);

    EXPECT_FALSE(store.saveOnLocalStorage(token, securityToken));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("16 MiB"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(log.lines()[1], "saveOnLocalStorage.Fail");
    EXPECT_EQ(storedFile(), file);
    EXPECT_EQ(store.get(), (Table{{"tok-1", "sec-1"}}));
    EXPECT_FALSE(store.find(token));
    EXPECT_TRUE(keptCopies().empty());
}

TEST_F(LocalStorageCardTokensTest, anEmptyTableHasNoEntries) {
    writeFile(R"({"TarvoApiTokens":{}})");
    EXPECT_EQ(store.get(), Table{});
    EXPECT_FALSE(store.find(""));
    EXPECT_EQ(store.first(""), std::nullopt);
}

TEST_F(LocalStorageCardTokensTest, aTableThatCannotBeWrittenIsNotReportedAsSaved) {
    std::filesystem::create_directory(foundation::UserDefaults::standard().path());
    EXPECT_FALSE(store.saveOnLocalStorage("a", "1"));
    EXPECT_TRUE(log.contains("saveOnLocalStorage.Fail"));
    EXPECT_FALSE(log.contains("saveOnLocalStorage.Success"));
}

}  // namespace
}  // namespace tarvo
