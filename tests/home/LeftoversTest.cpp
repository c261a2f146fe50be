// What a test program or an engine simulator killed before it could clean up leaves in the temporary
// folder, and the later run of the same user that removes it: real processes, killed with SIGKILL.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/folders/OwnFolders.h"
#include "tools/engine-sim/EngineSimulator.h"

extern char** environ;

namespace tarvo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHold = "--hold-until-killed";
constexpr const char* kStartAndEnd = "--start-and-end";

// As a killed run: the folder the program made for the library's files and a simulator's CA file, both
// printed, then waiting (ten minutes at most) to be killed.
int holdUntilKilled() {
    enginesim::EngineSimulator::Options options;
    options.rsaBits = 1024;
    enginesim::EngineSimulator simulator(options);
    const char* data = std::getenv("TARVO_HOME");
    std::cout << fs::path(data ? data : "").parent_path().string() << "\n" << simulator.caFile() << std::endl;
    std::this_thread::sleep_for(std::chrono::minutes(10));
    return 1;
}

// This test program run again as `argument`, with TMPDIR `temporary` and no folder named for the library;
// its standard output read through a pipe. Killed when it goes, if it has not ended by then.
class Program {
  public:
    Program(const std::string& argument, const std::string& temporary) {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v) {
            const std::string variable = *v;
            if (variable.starts_with("TARVO_HOME=") || variable.starts_with("TARVO_CACHE=") ||
                variable.starts_with("TMPDIR="))
                continue;
            variables.push_back(variable);
        }
        variables.push_back("TMPDIR=" + temporary);
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe");
        std::string arg = argument;
        char* argv[] = {self.data(), arg.data(), nullptr};
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        if (posix_spawn(&pid_, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        output_ = ends[0];
    }
    ~Program() {
        if (pid_ > 0) kill();
        if (output_ >= 0) ::close(output_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The first `count` lines it prints; fewer when it ends or takes longer than two minutes (a sanitizer
    // build on a busy machine makes the simulator's keys slowly).
    std::vector<std::string> readLines(std::size_t count) {
        std::vector<std::string> lines;
        std::string pending;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (output_ >= 0 && lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{output_, POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0) continue;
            char buffer[512];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos && lines.size() < count;) {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        return lines;
    }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Its exit status once it has ended; -1 when it did not exit by itself.
    int finish() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
};

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// A killed run leaves its folder and its simulator's CA file. The next run of a test program removes both,
// and leaves those of a run still going.
TEST(Leftovers, AKilledRunsFilesAreRemovedByTheNextRunAndALiveRunsAreKept) {
    const folders::ScratchFolder temporary("tarvo-leftovers");
    // Both started before either is killed: a run looks for leftovers as it starts.
    Program killed(kHold, temporary.path());
    const auto killedFiles = killed.readLines(2);
    Program alive(kHold, temporary.path());
    const auto aliveFiles = alive.readLines(2);
    killed.kill();
    ASSERT_EQ(killedFiles.size(), 2u);
    ASSERT_EQ(aliveFiles.size(), 2u);
    for (const auto& path : killedFiles) {
        EXPECT_TRUE(path.starts_with(temporary.path() + "/")) << path;
        EXPECT_TRUE(exists(path)) << "the killed run left nothing at " << path;
    }

    Program next(kStartAndEnd, temporary.path());
    EXPECT_EQ(next.finish(), 0);
    for (const auto& path : killedFiles) EXPECT_FALSE(exists(path)) << path;
    for (const auto& path : aliveFiles) EXPECT_TRUE(exists(path)) << path;
}

// The demo and the simulator's own program link no test support: a simulator removes what a killed run
// left as it writes its own CA file.
TEST(Leftovers, ASimulatorRemovesWhatAKilledRunLeft) {
    const folders::ScratchFolder temporary("tarvo-leftovers");
    Program killed(kHold, temporary.path());
    const auto killedFiles = killed.readLines(2);
    killed.kill();
    ASSERT_EQ(killedFiles.size(), 2u);
    for (const auto& path : killedFiles) EXPECT_TRUE(exists(path)) << path;
    const char* previous = std::getenv("TMPDIR");
    const std::optional<std::string> restore = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    {
        enginesim::EngineSimulator::Options options;
        options.rsaBits = 1024;
        enginesim::EngineSimulator simulator(options);
        EXPECT_TRUE(exists(simulator.caFile()));
    }
    if (restore) {
        ::setenv("TMPDIR", restore->c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    for (const auto& path : killedFiles) EXPECT_FALSE(exists(path)) << path;
}

// A pid that no process holds now: that of a program that has ended and been reaped.
pid_t endedPid() {
    pid_t child = -1;
    char name[] = "true";
    char* argv[] = {name, nullptr};
    if (posix_spawnp(&child, "true", nullptr, nullptr, argv, environ) != 0) return -1;
    ::waitpid(child, nullptr, 0);
    return child;
}

// What a later run removes, and what it must leave, by the name's mark and what the entry is.
TEST(Leftovers, OnlyWhatAGoneProcessOfThisUserLeftIsRemoved) {
    const folders::ScratchFolder temporary("tarvo-leftovers");
    const std::string mine = folders::processMark();  // "<namespace>-<pid>-<start>"
    const std::string space = mine.substr(0, mine.find('-'));
    ASSERT_NE(space, "0") << "no /proc: nothing can be told";
    const std::string me = mine.substr(0, mine.rfind('-'));  // "<namespace>-<pid>"
    const pid_t endedProcess = endedPid();
    ASSERT_GT(endedProcess, 0);
    const std::string ended = space + "-" + std::to_string(endedProcess) + "-12345";
    // The start time in the mark is the kernel's, the 22nd field of the process's stat file (this
    // program's name holds no blank, so the fields split at blanks), which stays as the process grows.
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field;) ++i;
    EXPECT_EQ(mine.substr(mine.rfind('-') + 1), field);
    struct Case {
        std::string name;
        std::string entry;
        std::function<void(const std::string& path)> make;
        bool removed;
        bool asRoot = false;
    };
    const auto folder = [](const std::string& path) {
        fs::create_directory(path);
        std::ofstream(path + "/inside") << "x";
    };
    const auto file = [](const std::string& path) { std::ofstream(path) << "x"; };
    const std::vector<Case> cases = {
        {"a folder of an ended process", "tarvo-run-" + ended + "-aB3xYz", folder, true},
        {"a CA file of an ended process", "tarvo-engine-sim-ca-" + ended + "-Qw12er.pem", file, true},
        {"a folder of this process's pid in an earlier life", "tarvo-home-" + me + "-1-k9Lm0p", folder, true},
        {"a folder of this very process", "tarvo-run-" + mine + "-zzzzzz", folder, false},
        {"a folder of this process's pid, its maker's start time unknown", "tarvo-run-" + me + "-0-zzzzzz",
         folder, false},
        {"a folder of an ended process of another pid namespace",
         "tarvo-run-" + std::to_string(std::stoull(space) + 1) + ended.substr(space.size()) + "-aB3xYz",
         folder, false},
        {"a link named as an ended process's folder", "tarvo-run-" + ended + "-link00",
         [&](const std::string& path) { fs::create_directory_symlink(temporary.path(), path); }, false},
        {"a folder named without a mark", "tarvo-run-aB3xYz", folder, false},
        {"someone else's name", "other-run-" + ended + "-aB3xYz", folder, false},
        {"a folder of an ended process of another user", "tarvo-run-" + ended + "-other0",
         [&](const std::string& path) {
             folder(path);
             EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0);
         },
         false, true},
    };
    for (const auto& c : cases) {
        if (c.asRoot && ::geteuid() != 0) continue;  // only root can give a folder away
        c.make(temporary.path() + "/" + c.entry);
    }
    folders::removeLeftovers(temporary.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && ::geteuid() != 0) continue;
        EXPECT_EQ(exists(temporary.path() + "/" + c.entry), !c.removed) << c.entry;
    }
    EXPECT_TRUE(fs::is_directory(temporary.path()));  // a link's target stays
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], tarvo::kHold) == 0) return tarvo::holdUntilKilled();
    // A run that only starts and ends: what every test program does first is what is looked at.
    if (argc == 2 && std::strcmp(argv[1], tarvo::kStartAndEnd) == 0) return 0;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
