#include "tarvo/util/DeviceType.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Device.h"

namespace tarvo {
namespace {

// Sets or clears SIMULATOR_MODEL_IDENTIFIER for one test and puts the old value back afterwards.
class SimulatorModelScope {
  public:
    explicit SimulatorModelScope(std::optional<std::string> value) {
        if (const char* old = std::getenv(kName)) previous_ = old;
        value ? setenv(kName, value->c_str(), 1) : unsetenv(kName);
    }
    ~SimulatorModelScope() { previous_ ? setenv(kName, previous_->c_str(), 1) : unsetenv(kName); }

  private:
    static constexpr const char* kName = "SIMULATOR_MODEL_IDENTIFIER";
    std::optional<std::string> previous_;
};

class DeviceTypeTest : public ::testing::Test {
  protected:
    void TearDown() override { ui::Device::current().reset(); }
    ui::Device& device = ui::Device::current();
};

TEST_F(DeviceTypeTest, modelsFromHardwareIdentifiers) {
    SimulatorModelScope noSimulatorModel(std::nullopt);
    struct Case {
        const char* identifier;
        Model model;
    };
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

TEST(Model, displayNames) {
    EXPECT_EQ(rawValue(Model::simulator), "simulator/sandbox");
    EXPECT_EQ(rawValue(Model::iPadPro9_7_cell), "iPad Pro 9.7\" cellular");
    EXPECT_EQ(rawValue(Model::iPhone6Splus), "iPhone 6S Plus");
    EXPECT_EQ(rawValue(Model::unrecognized), "?unrecognized?");
    for (int i = 0; i <= static_cast<int>(Model::unrecognized); ++i) {
        const auto model = static_cast<Model>(i);
        EXPECT_EQ(modelFromRawValue(rawValue(model)), model) << rawValue(model);
    }
    EXPECT_EQ(static_cast<int>(Model::unrecognized), 36);
    EXPECT_EQ(modelFromRawValue("iphone x"), std::nullopt);
    EXPECT_EQ(modelFromRawValue("iPhone10,3"), std::nullopt);
}

}  // namespace
}  // namespace tarvo
