// Which worker runs a transfer: requests in sequence stay on one warm worker, and a worker held up in
// its completion does not hold up other requests.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "tarvo/platform/foundation/UrlSession.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using foundation::UrlRequest;
using foundation::UrlSession;
using foundation::UrlSessionResult;

class UrlSessionWorkersTest : public EngineTest {
  protected:
    UrlSession::Configuration configuration() {
        UrlSession::Configuration c;
        c.additionalCaFile = simulator().caFile();
        c.timeoutIntervalForRequest = 10;
        c.connectTimeout = 5;
        return c;
    }

    UrlRequest quota() {
        UrlRequest r(simulator().baseUrl() + "/payment-engine-rest/payment/getPlanQuota");
        r.httpMethod = "POST";
        r.httpBody = foundation::dataFromString("{}");
        return r;
    }
};

TEST_F(UrlSessionWorkersTest, RequestsInSequenceRunOnOneWorker) {
    UrlSession session(configuration());
    std::set<std::thread::id> workers;
    for (int i = 0; i < 1000; ++i) {
        // The next request starts as soon as the completion has reported, while its worker is still
        // on its way back from it: the closest a caller can follow.
        std::promise<std::thread::id> ran;
        bool answered = false;
        session
            .dataTask(quota(),
                      [&](UrlSessionResult result) {
                          answered = result.response.has_value();
                          ran.set_value(std::this_thread::get_id());
                      })
            ->resume();
        auto future = ran.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(15)), std::future_status::ready) << i;
        workers.insert(future.get());
        ASSERT_TRUE(answered) << i;
    }
    EXPECT_EQ(workers.size(), 1u);
}

TEST_F(UrlSessionWorkersTest, ACompletionThatWaitsDoesNotHoldUpTheNextRequest) {
    UrlSession session(configuration());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> waiting;
    session
        .dataTask(quota(),
                  [&, released](UrlSessionResult) {
                      waiting.set_value();
                      released.wait();
                  })
        ->resume();
    waiting.get_future().wait();

    // Its worker is busy in that completion; this request must be served by another.
    std::promise<UrlSessionResult> second;
    session.dataTask(quota(), [&](UrlSessionResult result) { second.set_value(std::move(result)); })
        ->resume();
    auto future = second.get_future();
    const bool answered = future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    ASSERT_TRUE(answered);
    auto result = future.get();
    ASSERT_TRUE(result.response.has_value());
    EXPECT_EQ(result.response->statusCode, 200);

    // A completion that waits for a request of its own session gets it too.
    std::promise<UrlSessionResult> nested;
    session
        .dataTask(quota(),
                  [&](UrlSessionResult) { nested.set_value(session.synchronousDataTask(quota(), 10)); })
        ->resume();
    auto inner = nested.get_future();
    ASSERT_EQ(inner.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    auto innerResult = inner.get();
    ASSERT_TRUE(innerResult.response.has_value());
    EXPECT_EQ(innerResult.response->statusCode, 200);
}

}  // namespace
}  // namespace tarvo::testing
