/*
 * Drives DeviceType by setting the inputs it reads and checking the answers it derives: the
 * hardware model, the idiom, the orientation and whether the screen counts as an iPhone X. The
 * inputs are process-wide: the current Device, the shared Application with its status bar and key
 * window, and one environment variable. A test therefore sets them first and asks afterwards, and
 * the fixture's teardown and an environment guard put them back so that no value leaks into the
 * next test. The last test needs none of this, as it checks the mapping between models and display
 * names.
 */
#include "tarvo/util/DeviceType.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

namespace tarvo {
namespace {

// Sets or clears SIMULATOR_MODEL_IDENTIFIER for one test and puts the old value back afterwards.
class SimulatorModelScope {
  public:
    explicit SimulatorModelScope(std::optional<std::string> value) {
        // Copied into a string before the change below, because the pointer from getenv may no
        // longer be valid after setenv or unsetenv.
        if (const char* old = std::getenv(kName)) previous_ = old;
        value ? setenv(kName, value->c_str(), 1) : unsetenv(kName);
    }
    ~SimulatorModelScope() { previous_ ? setenv(kName, previous_->c_str(), 1) : unsetenv(kName); }

  private:
    static constexpr const char* kName = "SIMULATOR_MODEL_IDENTIFIER";
    // Empty when the variable was not set at all, in which case the destructor removes it again
    // instead of leaving an empty value.
    std::optional<std::string> previous_;
};

class DeviceTypeTest : public ::testing::Test {
  protected:
    // Runs after the test body's locals are gone, so a window made there has already been released
    // by the test when the singletons are reset.
    void TearDown() override {
        ui::Device::current().reset();
        ui::Application::shared().reset();
    }

    // A shown key window with the given safe-area insets.
    std::shared_ptr<ui::Window> keyWindow(ui::EdgeInsets insets) {
        // Insets are given as top, left, bottom, right: {44, 0, 34, 0} has insets at the top and
        // bottom and none at the sides.
        auto window = ui::Window::create({0, 0, 375, 812});
        window->setSafeAreaInsets(insets);
        window->makeKeyAndVisible();
        return window;
    }

    testing::ManualClockScope clock;
    ui::Device& device = ui::Device::current();
};

TEST_F(DeviceTypeTest, modelsFromHardwareIdentifiers) {
    // Without this, a value inherited from the environment could turn the i386 and x86_64 rows
    // into a concrete model.
    SimulatorModelScope noSimulatorModel(std::nullopt);
    struct Case {
        const char* identifier;
        Model model;
    };
    // The match is exact and case-sensitive: "iphone10,3" is not "iPhone10,3". Well-formed
    // identifiers that have no model, an empty string and bytes that are not valid UTF-8 all end
    // as unrecognized.
    const Case cases[] = {
        {"iPhone10,3", Model::iPhoneX},      {"iPhone10,6", Model::iPhoneX},
        {"iPhone7,1", Model::iPhone6plus},   {"iPhone8,4", Model::iPhoneSE},
        {"iPad3,4", Model::iPad4},           {"iPad6,12", Model::iPad5},
        {"iPad2,5", Model::iPadMini1},       {"iPad7,2", Model::iPadPro2_12_9_cell},
        {"iPod5,1", Model::iPod5},           {"i386", Model::simulator},
        {"x86_64", Model::simulator},        {"iPhone11,2", Model::unrecognized},
        {"iPad4,1", Model::unrecognized},    {"iPad5,3", Model::unrecognized},
        {"aarch64", Model::unrecognized},    {"", Model::unrecognized},
        {"iphone10,3", Model::unrecognized}, {"\xFF\xFE", Model::unrecognized},
    };
    for (const auto& c : cases) {
        device.setMachineIdentifier(c.identifier);
        EXPECT_EQ(DeviceType::type(), c.model) << c.identifier;
    }
}

TEST_F(DeviceTypeTest, aSimulatorTakesItsModelFromTheEnvironment) {
    device.setMachineIdentifier("x86_64");
    {
        SimulatorModelScope scope("iPhone10,3");
        EXPECT_EQ(DeviceType::type(), Model::iPhoneX);
    }
    {
        // An identifier with no model falls back to simulator here, not to unrecognized as it
        // would on a device.
        SimulatorModelScope scope("iPhone11,2");
        EXPECT_EQ(DeviceType::type(), Model::simulator);
    }
    {
        SimulatorModelScope scope(std::nullopt);
        EXPECT_EQ(DeviceType::type(), Model::simulator);
    }
    // Only a simulator listens to the variable.
    device.setMachineIdentifier("iPhone8,1");
    SimulatorModelScope scope("iPhone10,3");
    EXPECT_EQ(DeviceType::type(), Model::iPhone6S);
}

TEST_F(DeviceTypeTest, thisMachine) {
    SimulatorModelScope noSimulatorModel(std::nullopt);
    utsname info{};
    ASSERT_EQ(::uname(&info), 0);
    const std::string machine = info.machine;
    EXPECT_EQ(DeviceType::type(),
              machine == "x86_64" || machine == "i386" ? Model::simulator : Model::unrecognized);
}

TEST_F(DeviceTypeTest, idiom) {
    EXPECT_TRUE(DeviceType::isIphone());
    EXPECT_FALSE(DeviceType::isIpad());
    device.setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    EXPECT_FALSE(DeviceType::isIphone());
    EXPECT_TRUE(DeviceType::isIpad());
}

TEST_F(DeviceTypeTest, orientationFromTheDeviceOrElseTheStatusBar) {
    using D = ui::DeviceOrientation;
    using S = ui::InterfaceOrientation;
    struct Case {
        D device;
        S statusBar;
        bool landscape;
        bool portrait;
    };
    // Each answer is true if either source says so, hence the two can both hold or both fail. With
    // the device at landscapeRight and the status bar at portrait, landscape comes from the first
    // and portrait from the second. With faceDown and unknown, neither source gives a direction.
    const Case cases[] = {
        {D::unknown, S::portrait, false, true},       {D::unknown, S::landscapeLeft, true, false},
        {D::faceUp, S::landscapeRight, true, false},  {D::faceDown, S::unknown, false, false},
        {D::landscapeRight, S::portrait, true, true}, {D::portraitUpsideDown, S::landscapeLeft, true, true},
        {D::landscapeLeft, S::unknown, true, false},  {D::portrait, S::unknown, false, true},
    };
    for (const auto& c : cases) {
        device.setOrientation(c.device);
        ui::Application::shared().setStatusBarOrientation(c.statusBar);
        EXPECT_EQ(DeviceType::isLandscape(), c.landscape) << int(c.device) << " " << int(c.statusBar);
        EXPECT_EQ(DeviceType::isPortrait(), c.portrait) << int(c.device) << " " << int(c.statusBar);
    }
}

TEST_F(DeviceTypeTest, iphoneXNeedsAKeyWindowWithInsetsOnTheEdgesOfItsOrientation) {
    // No key window yet.
    EXPECT_FALSE(DeviceType::isIphoneX());

    auto window = keyWindow({44, 0, 34, 0});
    EXPECT_TRUE(DeviceType::isIphoneX());
    // One non-zero edge is enough: the bottom inset of 34 carries the answer without a top one.
    window->setSafeAreaInsets({0, 0, 34, 0});
    EXPECT_TRUE(DeviceType::isIphoneX());
    window->setSafeAreaInsets({0, 0, 0, 0});
    EXPECT_FALSE(DeviceType::isIphoneX());
    // A status bar of 20 points on an older phone is an inset too, as on the platform.
    window->setSafeAreaInsets({20, 0, 0, 0});
    EXPECT_TRUE(DeviceType::isIphoneX());

    // In landscape only the side insets count.
    window->setSafeAreaInsets({0, 0, 21, 0});
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::landscapeLeft);
    EXPECT_FALSE(DeviceType::isIphoneX());
    window->setSafeAreaInsets({0, 44, 21, 44});
    EXPECT_TRUE(DeviceType::isIphoneX());
    window->setSafeAreaInsets({0, 0, 21, 44});
    EXPECT_TRUE(DeviceType::isIphoneX());
    // A landscape device makes the side insets count whatever the status bar says.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::portrait);
    window->setSafeAreaInsets({44, 0, 34, 0});
    EXPECT_TRUE(DeviceType::isIphoneX());
    // The status bar still says portrait, so both orientations hold now. Landscape wins, and the
    // side insets are 0, so the 44 and 34 no longer count.
    device.setOrientation(ui::DeviceOrientation::landscapeRight);
    EXPECT_FALSE(DeviceType::isIphoneX());
}

TEST_F(DeviceTypeTest, iphoneXOnlyOnAPhoneWithSystemElevenOrLater) {
    auto window = keyWindow({44, 0, 34, 0});
    for (const char* version : {"11.0", "11", "12.4.1", "13.0"}) {
        device.setSystemVersion(version);
        EXPECT_TRUE(DeviceType::isIphoneX()) << version;
    }
    // The major number decides, compared as a number: as text "9.0" would sort after "11.0", and
    // "1.11" has major 1. Text that does not start with a number counts as too old.
    for (const char* version : {"10.3", "9.0", "1.11", "", "x11"}) {
        device.setSystemVersion(version);
        EXPECT_FALSE(DeviceType::isIphoneX()) << version;
    }
    // Back to a version that passes, so that the pad idiom alone explains the false below.
    device.setSystemVersion("13.0");
    device.setUserInterfaceIdiom(ui::UserInterfaceIdiom::pad);
    EXPECT_FALSE(DeviceType::isIphoneX());
}

TEST(Model, displayNames) {
    EXPECT_EQ(rawValue(Model::simulator), "simulator/sandbox");
    EXPECT_EQ(rawValue(Model::iPadPro9_7_cell), "iPad Pro 9.7\" cellular");
    EXPECT_EQ(rawValue(Model::iPhone6Splus), "iPhone 6S Plus");
    EXPECT_EQ(rawValue(Model::unrecognized), "?unrecognized?");
    // The round trip needs values that run without gaps from 0 and a different name for each
    // model, since two models sharing a name could not both come back.
    for (int i = 0; i <= static_cast<int>(Model::unrecognized); ++i) {
        const auto model = static_cast<Model>(i);
        EXPECT_EQ(modelFromRawValue(rawValue(model)), model) << rawValue(model);
    }
    // Pins unrecognized as the last value, which is the loop's upper bound. A model added before
    // it changes this number.
    EXPECT_EQ(static_cast<int>(Model::unrecognized), 36);
    EXPECT_EQ(modelFromRawValue("iphone x"), std::nullopt);
    EXPECT_EQ(modelFromRawValue("iPhone10,3"), std::nullopt);
}

}  // namespace
}  // namespace tarvo
