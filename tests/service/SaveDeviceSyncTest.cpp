// The synchronous device registration: its outcomes, its hard deadline and what it logs.

#include <gtest/gtest.h>

#include <chrono>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;

// Registers a device through the blocking wallet call and checks the result, the time it takes and
// the lines it logs. The helper makes the same call with fixed secrets each time, so the tests
// differ in the fault, the limits or the saved card they set beforehand. The call is made on the
// main thread while nothing pumps the main queue, so it may not wait for anything queued there.
class SaveDeviceSyncTest : public EngineTest {
  protected:
    ServiceVODODUV::SyncResult registerDevice() {
        return ServiceVODODUV("9011", "stored")
            .saveDeviceSync("device-signature", kVendor, kUser, "tok_secret", "c2FumjS4PRZdGLX=");
    }
};

TEST_F(SaveDeviceSyncTest, A200IsASuccessWithTheUndecodedBytesWhateverTheySay) {
    // Only the status counts here. A refusal with the code "W404" is still a success of this call,
    // and the caller has to read the refusal from the bytes.
    for (const auto& fault : {Fault::refused("W404", "no"), Fault::notJson(), Fault::emptyBody()}) {
        simulator().setFault("", fault);
        auto result = registerDevice();
        EXPECT_TRUE(result.onSuccess);
        EXPECT_EQ(result.error, nullptr);
        // For the empty body the model is present and holds no bytes, which is not the same as
        // having no model.
        ASSERT_TRUE(result.model.has_value());
        EXPECT_EQ(foundation::stringFromData(*result.model), fault.body);
    }
}

TEST_F(SaveDeviceSyncTest, OtherStatusesAndTransportFailuresAreReportedWithTheirCodes) {
    simulator().setFault("", Fault::status(500));
    auto status = registerDevice();
    EXPECT_FALSE(status.onSuccess);
    ASSERT_TRUE(status.error);
    EXPECT_EQ(status.error->statusCode(), "500");
    // A wrong status has a code but no text.
    EXPECT_EQ(status.error->localizedDescription(), "");
    EXPECT_FALSE(status.model.has_value());

    // Capturing starts after the first call, so the log line checked below can only come from the
    // reset connection.
    foundation::LogCapture log;
    simulator().setFault("", Fault::resetConnection());
    auto reset = registerDevice();
    EXPECT_FALSE(reset.onSuccess);
    ASSERT_TRUE(reset.error);
    EXPECT_EQ(reset.error->statusCode(), "1009");
    EXPECT_TRUE(log.contains("Synchronous task ended with error: "));
}

TEST_F(SaveDeviceSyncTest, TheWaitEndsAtTheHardDeadlineWithoutTheMainQueue) {
    configureSession(30);  // the request's own time-out would be far too late
    ServiceVODODUV::setSynchronousDeadline(0.4);
    simulator().setFault("", Fault::neverAnswer());
    const auto start = std::chrono::steady_clock::now();
    auto result = registerDevice();  // on the main thread, with nobody pumping the main queue
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Neither an instant return nor the request's own 30 s time-out.
    EXPECT_GE(waited, 0.35);
    EXPECT_LT(waited, 5.0);
    EXPECT_FALSE(result.onSuccess);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->statusCode(), "1009");
    EXPECT_EQ(result.error->localizedDescription(), "The request timed out.");
}

TEST_F(SaveDeviceSyncTest, TheLogKeepsItsLinesButMasksTheSecrets) {
    simulator().engines().addSavedCard(kUser, "4111111111111111");
    foundation::LogCapture log;
    registerDevice();
    const auto lines = log.lines();
    // Each block has three lines, a marker, the content and the marker again: params in 0 to 2,
    // headers in 3 to 5, body in 6 to 8. More lines may follow, but fewer would make the indexing
    // below invalid.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "params");
    EXPECT_EQ(lines[2], "params");
    EXPECT_EQ(lines[3], "headers");
    EXPECT_EQ(lines[5], "headers");
    EXPECT_EQ(lines[6], "body");
    // The body is logged by its size alone.
    EXPECT_NE(lines[7].find(" bytes"), std::string::npos);
    EXPECT_EQ(lines[8], "body");
    // Masking has to leave valid JSON behind, or this parse would throw.
    const auto params = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(params["token"], "****");
    EXPECT_EQ(params["securityCode"], "****");
    EXPECT_EQ(params["user"], kUser);
    EXPECT_EQ(nlohmann::json::parse(lines[4])["signature"], "****");
    // Goes through all the lines, including any after the ninth, so a secret cannot slip out in a
    // later one.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("tok_secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("c2FumjS4PRZdGLX="), std::string::npos) << line;
        EXPECT_EQ(line.find("device-signature"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tarvo::testing
