// The worker-side reply handler: whatever fails inside it, the caller still hears exactly once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/service/ServiceReply.h"

namespace tarvo::service {
namespace {

struct Exploding {
    Exploding() { throw std::runtime_error("cannot make the record"); }
};

// A record whose construction fails with something other than a decoding error.
struct ExplodingRecord {
    Exploding part;
    bool success = false;
    std::string messageCode;
    std::string message;
    static auto jsonFields() { return std::tuple<>(); }
};

foundation::UrlSessionResult okReply() {
    foundation::UrlSessionResult result;
    result.data = foundation::dataFromString("{}");
    result.response = foundation::HttpUrlResponse{"https://engine.test/x", 200, {}};
    return result;
}

TEST(ReplyHandler, AFailureOfOurOwnBecomesOneTransportFailure) {
    int calls = 0;
    DecodedReply<ExplodingRecord> seen;
    auto handler =
        decodingReplyHandler<ExplodingRecord>([](ParsedReply&) { throw std::runtime_error("cannot log"); },
                                              [&](DecodedReply<ExplodingRecord> reply) {
                                                  ++calls;
                                                  seen = std::move(reply);
                                              });
    foundation::LogCapture log;  // keeps the guard's line out of the test output
    handler(okReply());
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.step, ReplyStep::transport);
    ASSERT_TRUE(seen.error);
    EXPECT_EQ(seen.error->statusCode(), kTransportFailure);
    EXPECT_EQ(seen.error->localizedDescription(), kReplyHandlingFailed);
    EXPECT_FALSE(seen.record.has_value());
}

}  // namespace
}  // namespace tarvo::service
