#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/service/ServiceReply.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace tarvo::testing {

inline constexpr const char* kVendor = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
inline constexpr const char* kUser = "user-42";

// One completion as a test sees it, whatever the operation's result type.
struct Outcome {
    int calls = 0;
    bool success = false;
    std::string code;
    std::string text;
    bool hasResult = false;
    bool onMainThread = true;
    std::optional<nlohmann::json> resultJson;  // raw bytes parsed, for the plans
};

// Starts one operation of either client; its completion fills `outcome`.
using Operation = std::function<void(std::shared_ptr<Outcome> outcome)>;

struct NamedOperation {
    std::string name;
    bool decodes;      // false only for the plans (raw bytes)
    bool keepsRecord;  // a refusal still hands over the record (the authorisation)
    Operation start;
};

// The seven asynchronous operations of both clients, started with valid arguments.
std::vector<NamedOperation> asyncOperations(enginesim::EngineSimulator& simulator);

// A purchase description with a customer who has only a first name.
ModelMerchant sampleMerchant(const std::string& identifier = "9011");

// An authorisation body as the card flow builds it, with card fields encrypted by the simulator's key.
nlohmann::json authorisationBody(enginesim::EngineSimulator& simulator, const std::string& cardNumber);

template <class Result>
ServiceCompletion<Result> record(std::shared_ptr<Outcome> outcome) {
    const auto mainThread = std::this_thread::get_id();
    return [outcome, mainThread](bool success, ErrorModelPtr error, std::optional<Result> result) {
        ++outcome->calls;
        outcome->success = success;
        outcome->code = error ? error->statusCode() : "";
        outcome->text = error ? error->localizedDescription() : "";
        outcome->hasResult = result.has_value();
        outcome->onMainThread = outcome->onMainThread && std::this_thread::get_id() == mainThread;
        if constexpr (std::is_same_v<Result, foundation::Data>) {
            if (result) {
                auto parsed = nlohmann::json::parse(result->begin(), result->end(), nullptr, false);
                if (!parsed.is_discarded()) outcome->resultJson = parsed;
            }
        }
    };
}

// Pumps the main queue until every outcome has its completion (or `seconds` pass).
bool pumpUntilDone(const std::vector<std::shared_ptr<Outcome>>& outcomes, double seconds = 15);

// A fixture with one simulator for the whole suite; the clients and the shared session point at it.
class EngineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static enginesim::EngineSimulator& simulator() { return *simulator_; }
    // Points the shared session at the simulator with these time-outs.
    static void configureSession(double timeoutSeconds, double connectSeconds = 5);

  private:
    static enginesim::EngineSimulator* simulator_;
};

// A loopback port nothing listens on.
std::uint16_t closedPort();

}  // namespace tarvo::testing
