#include "tarvo/platform/ui/Device.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/support/TestEnvironment.h"

namespace tarvo::ui {
namespace {

class DeviceTest : public ::testing::Test {
  protected:
    void TearDown() override { Device::current().reset(); }

    testing::TemporaryHome home;
    Device& device = Device::current();
};

TEST_F(DeviceTest, defaultsAndOverrides) {
    utsname info{};
    ASSERT_EQ(::uname(&info), 0);
    EXPECT_EQ(device.machineIdentifier(), info.machine);
    EXPECT_EQ(device.systemVersion(), "13.0");
    EXPECT_EQ(device.userInterfaceIdiom(), UserInterfaceIdiom::phone);
    EXPECT_EQ(device.orientation(), DeviceOrientation::unknown);

    device.setMachineIdentifier("iPhone10,3");
    device.setSystemVersion("10.3");
    device.setUserInterfaceIdiom(UserInterfaceIdiom::pad);
    device.setOrientation(DeviceOrientation::landscapeLeft);
    EXPECT_EQ(device.machineIdentifier(), "iPhone10,3");
    EXPECT_EQ(device.systemVersion(), "10.3");
    EXPECT_EQ(device.userInterfaceIdiom(), UserInterfaceIdiom::pad);
    EXPECT_EQ(device.orientation(), DeviceOrientation::landscapeLeft);
    EXPECT_EQ(static_cast<int>(UserInterfaceIdiom::pad), 1);

    device.setMachineIdentifier(std::nullopt);
    EXPECT_EQ(device.machineIdentifier(), info.machine);
}

TEST_F(DeviceTest, orientationGroups) {
    using O = DeviceOrientation;
    EXPECT_TRUE(isPortrait(O::portrait) && isPortrait(O::portraitUpsideDown));
    EXPECT_TRUE(isLandscape(O::landscapeLeft) && isLandscape(O::landscapeRight));
    for (O o : {O::unknown, O::faceUp, O::faceDown}) EXPECT_FALSE(isPortrait(o) || isLandscape(o));
}

TEST_F(DeviceTest, vendorIdentifierIsMadeOnceAndKeptInTheDataFolder) {
    const auto first = device.identifierForVendor();
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::regex_match(
        *first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << *first;
    EXPECT_EQ(device.identifierForVendor(), first);

    const std::string file = home.path() + "/identifierForVendor";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A damaged file is replaced by a fresh identifier, which then stays.
    std::ofstream(file, std::ios::trunc) << "garbage";
    const auto second = device.identifierForVendor();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(device.identifierForVendor(), second);

    // Each installation (data folder) has its own.
    testing::TemporaryHome otherHome;
    EXPECT_NE(device.identifierForVendor(), second);
}

TEST_F(DeviceTest, vendorIdentifierCanBeSetOrAbsentInTests) {
    device.setIdentifierForVendor("11111111-2222-4333-8444-555555555555");
    EXPECT_EQ(device.identifierForVendor(), "11111111-2222-4333-8444-555555555555");
    device.setIdentifierForVendor(std::nullopt);
    EXPECT_EQ(device.identifierForVendor(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/identifierForVendor"));
    device.clearIdentifierForVendorOverride();
    EXPECT_TRUE(device.identifierForVendor());
}

TEST_F(DeviceTest, vendorIdentifierIsAbsentWhenItCannotBeKept) {
    // The data folder is a file, so nothing can be stored beneath it.
    const std::string blocked = home.path() + "/blocked";
    std::ofstream(blocked) << "x";
    setenv("TARVO_HOME", blocked.c_str(), 1);
    EXPECT_EQ(device.identifierForVendor(), std::nullopt);
    setenv("TARVO_HOME", home.path().c_str(), 1);

    // A data folder others can write is not trusted with it, nor read: the identifier there could be theirs.
    ASSERT_TRUE(device.identifierForVendor());
    ASSERT_EQ(::chmod(home.path().c_str(), 0777), 0);
    EXPECT_EQ(device.identifierForVendor(), std::nullopt);
    ASSERT_EQ(::chmod(home.path().c_str(), 0700), 0);
    EXPECT_TRUE(device.identifierForVendor());

    // Nor is one reached through a link planted in a folder others can write: the folder it leads to is
    // another of ours, whose own identifier stays as it is.
    const std::string mine = home.path() + "/mine", shared = home.path() + "/shared";
    std::filesystem::create_directory(mine);
    std::ofstream(mine + "/identifierForVendor") << "theirs";
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    std::filesystem::create_directory_symlink(mine, shared + "/tarvo");
    setenv("TARVO_HOME", (shared + "/tarvo").c_str(), 1);
    EXPECT_EQ(device.identifierForVendor(), std::nullopt);
    setenv("TARVO_HOME", home.path().c_str(), 1);
    std::ifstream in(mine + "/identifierForVendor");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mine), {}), 1);
}

// A FIFO in the identifier's place must not block the caller forever. Asked in a child process with an
// alarm, so a regression fails here instead of hanging the suite.
TEST_F(DeviceTest, aFifoAtTheVendorIdentifierDoesNotBlock) {
    const std::string file = home.path() + "/identifierForVendor";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(5);
        ::_exit(Device::current().identifierForVendor() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was stopped by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child put a fresh identifier in the FIFO's place.
    struct stat info {};
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

}  // namespace
}  // namespace tarvo::ui
