// Saving one card token when the store already holds 10, 1 000 or 10 000 of them: the save a purchase
// makes on the main queue when the user ticks "remember". Each iteration replaces one existing entry, so
// the table keeps its size. The data folder is a fresh one made in the working folder (on a disk, not a
// memory file system, or the fsyncs cost nothing).
//
// Baseline: a plain program doing the same work with the same JSON library and system calls: read and
// parse the file, change the entry, write it whole to a temporary file, fsync, rename, fsync the folder.
// The floor under both is one durable replace of a small file (`BM_FsyncPairAlone`): what the disk
// charges for the two fsyncs, whatever the table's size.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UserDefaults.h"
#include "tarvo/util/LocalStorageCardTokens.h"

namespace {

using nlohmann::json;

// A fresh TARVO_HOME in the working folder, removed at the end.
class ScratchHome {
  public:
    ScratchHome() {
        std::string pattern = (std::filesystem::current_path() / "tarvo-bench-home-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        ::setenv("TARVO_HOME", path_.c_str(), 1);
    }
    ~ScratchHome() {
        ::unsetenv("TARVO_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Tokens shaped like the wallet engine's: 32 hex digits each, security tokens the same.
std::string token(std::int64_t i) {
    char text[40];
    std::snprintf(text, sizeof text, "%032llx", static_cast<unsigned long long>(i * 2654435761ULL));
    return text;
}

void fillStore(std::int64_t count) {
    json table = json::object();
    for (std::int64_t i = 0; i < count; ++i) table[token(i)] = token(i + 1000000);
    if (!tarvo::foundation::UserDefaults::standard().set(table, "TarvoApiTokens"))
        throw std::runtime_error("cannot fill the store");
}

void BM_SaveOneToken(benchmark::State& state) {
    tarvo::foundation::discardLog();
    ScratchHome home;
    fillStore(state.range(0));
    auto& store = tarvo::LocalStorageCardTokens::sharedInstance();
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string key = token(n % state.range(0));
        ++n;
        if (!store.saveOnLocalStorage(key, token(n))) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["file_KB"] =
        static_cast<double>(std::filesystem::file_size(home.path() + "/defaults.json")) / 1024.0;
}
BENCHMARK(BM_SaveOneToken)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Write whole to a temporary file, fsync, rename, fsync the folder.
bool replaceDurably(const std::string& dir, const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) return false;
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    ::fsync(dirFd);
    ::close(dirFd);
    return true;
}

// One save of the plain program, kept out of line so a profiler can count it on its own.
[[gnu::noinline]] bool plainSaveOneToken(const std::string& dir, const std::string& path,
                                         const std::string& key, const std::string& securityToken) {
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    json all = json::parse(text, nullptr, false);
    if (!all.is_object()) all = json::object();
    json& table = all["TarvoApiTokens"];
    if (!table.is_object()) table = json::object();
    table[key] = securityToken;
    return replaceDurably(dir, path, all.dump());
}

void BM_PlainSaveOneToken(benchmark::State& state) {
    ScratchHome home;
    fillStore(state.range(0));
    const std::string path = home.path() + "/defaults.json";
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::string key = token(n % state.range(0));
        ++n;
        if (!plainSaveOneToken(home.path(), path, key, token(n))) {
            state.SkipWithError("the plain save failed");
            break;
        }
    }
}
BENCHMARK(BM_PlainSaveOneToken)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FsyncPairAlone(benchmark::State& state) {
    ScratchHome home;
    const std::string path = home.path() + "/small.json";
    for (auto _ : state) {
        if (!replaceDurably(home.path(), path, "{}")) {
            state.SkipWithError("the replace failed");
            break;
        }
    }
}
BENCHMARK(BM_FsyncPairAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
