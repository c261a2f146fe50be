// The URL session against the loopback simulator: exact requests, threads, cancellation, teardown.

#include "tarvo/platform/foundation/UrlSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;
using foundation::UrlRequest;
using foundation::UrlSession;
using foundation::UrlSessionResult;

class UrlSessionTest : public EngineTest {
  protected:
    UrlSession::Configuration configuration(double timeout = 10) {
        UrlSession::Configuration c;
        c.additionalCaFile = simulator().caFile();
        c.timeoutIntervalForRequest = timeout;
        c.connectTimeout = 5;
        return c;
    }

    UrlRequest request(const std::string& method, const std::string& path, std::optional<std::string> body) {
        UrlRequest r(simulator().baseUrl() + path);
        r.httpMethod = method;
        if (body) r.httpBody = foundation::dataFromString(*body);
        return r;
    }

    static UrlSessionResult await(UrlSession& session, UrlRequest r) {
        std::promise<UrlSessionResult> promise;
        auto future = promise.get_future();
        session
            .dataTask(std::move(r), [&](UrlSessionResult result) { promise.set_value(std::move(result)); })
            ->resume();
        // Bounded: a transfer that never completes fails the test instead of hanging it.
        if (future.wait_for(std::chrono::seconds(15)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion within 15 s";
            return UrlSessionResult{std::nullopt, std::nullopt, foundation::UrlError{}};
        }
        return future.get();
    }
};

TEST_F(UrlSessionTest, SendsExactlyTheMethodHeadersAndBodyItWasGiven) {
    UrlSession session(configuration());
    const std::string big(2 * 1024 * 1024, 'x');  // large enough for curl to want "Expect: 100-continue"
    struct Case {
        std::string method;
        std::optional<std::string> body;
    };
    for (const auto& c : std::vector<Case>{{"GET", R"({"device":"D"})"},
                                           {"GET", std::nullopt},
                                           {"POST", big},
                                           {"POST", ""},
                                           {"PUT", "{}"}}) {
        SCOPED_TRACE(c.method);
        simulator().clearRequests();
        auto r = request(c.method, "/echo/path", c.body);
        r.setValue("application/json", "Content-Type");
        r.setValue("first", "X-Custom");
        r.setValue("second", "x-custom");  // replaces, keeping the first spelling of the name
        r.setValue("", "X-Empty");
        auto result = await(session, r);
        EXPECT_FALSE(result.error.has_value()) << result.error->localizedDescription;
        ASSERT_EQ(simulator().requests().size(), 1u);
        const auto arrived = simulator().requests().front();
        EXPECT_EQ(arrived.method, c.method);
        EXPECT_EQ(arrived.target, "/echo/path");
        EXPECT_EQ(arrived.body, c.body.value_or(""));
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"Content-Type", "application/json"}, {"X-Custom", "second"}, {"X-Empty", ""}};
        EXPECT_EQ(arrived.applicationHeaders(), expected);
        EXPECT_EQ(arrived.header("Content-Length").has_value(), c.body.has_value() || c.method == "POST");
    }
}

TEST_F(UrlSessionTest, TransfersOneAfterAnotherReuseTheirConnection) {
    UrlSession session(configuration());
    const auto before = simulator().acceptedConnections();
    for (int i = 0; i < 4; ++i) {
        auto result = await(session, request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}"));
        ASSERT_TRUE(result.response.has_value());
    }
    EXPECT_EQ(simulator().acceptedConnections() - before, 1u);
}

TEST_F(UrlSessionTest, CompletesOnAWorkerNeverInsideResume) {
    UrlSession session(configuration());
    std::atomic<bool> inResume{false};
    std::atomic<bool> ranInline{false};
    std::promise<std::thread::id> where;
    auto task = session.dataTask(request("POST", "/x", "{}"), [&](UrlSessionResult) {
        ranInline = inResume.load();
        where.set_value(std::this_thread::get_id());
    });
    inResume = true;
    task->resume();
    inResume = false;
    auto future = where.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
    EXPECT_FALSE(ranInline);
}

TEST_F(UrlSessionTest, RepliesKeepTheirStatusAndBytes) {
    UrlSession session(configuration());
    simulator().setFault("/teapot", Fault::reply(418, "short and stout"));
    auto result = await(session, request("GET", "/teapot", std::nullopt));
    ASSERT_TRUE(result.response.has_value());
    EXPECT_EQ(result.response->statusCode, 418);
    EXPECT_EQ(foundation::stringFromData(*result.data), "short and stout");
    EXPECT_FALSE(result.error.has_value());
}

TEST_F(UrlSessionTest, AReplyBeyondTheSizeLimitFailsInsteadOfFillingMemory) {
    auto c = configuration();
    c.maximumResponseBytes = 4096;
    UrlSession session(c);
    simulator().setFault("/exact", Fault::reply(200, std::string(4096, 'a')));
    simulator().setFault("/huge", Fault::reply(200, std::string(256 * 1024, 'a')));
    auto fits = await(session, request("GET", "/exact", std::nullopt));
    ASSERT_FALSE(fits.error.has_value());
    EXPECT_EQ(fits.data->size(), 4096u);
    auto huge = await(session, request("GET", "/huge", std::nullopt));
    ASSERT_TRUE(huge.error.has_value());
    EXPECT_EQ(huge.error->kind, foundation::UrlError::Kind::transport);
    EXPECT_EQ(huge.error->localizedDescription, "The response is larger than 4096 bytes.");
    EXPECT_FALSE(huge.data.has_value());
}

TEST_F(UrlSessionTest, OnlyHttpsIsSpoken) {
    UrlSession session(configuration());
    UrlRequest plain("http://127.0.0.1:" + std::to_string(simulator().port()) + "/x");
    auto result = await(session, plain);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_FALSE(result.response.has_value());
    EXPECT_FALSE(result.data.has_value());
    EXPECT_NE(result.error->localizedDescription.find("http"), std::string::npos);
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(UrlSessionTest, WithoutTheTestAuthorityTheSimulatorIsNotTrusted) {
    UrlSession::Configuration c = configuration();
    c.additionalCaFile.reset();
    UrlSession session(c);
    auto result = await(session, request("GET", "/x", std::nullopt));
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, foundation::UrlError::Kind::transport);
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(UrlSessionTest, CancellingEndsAHangingTransferOnce) {
    UrlSession session(configuration(30));
    simulator().setFault("", Fault::neverAnswer());
    std::atomic<int> calls{0};
    std::promise<UrlSessionResult> done;
    auto task = session.dataTask(request("POST", "/x", "{}"), [&](UrlSessionResult result) {
        if (calls++ == 0) done.set_value(std::move(result));
    });
    task->resume();
    ASSERT_TRUE(simulator().waitForRequests(1, 10));
    task->cancel();
    task->cancel();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto result = future.get();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, foundation::UrlError::Kind::cancelled);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(UrlSessionTest, TearingDownTheSessionJoinsItsWorkersAndDropsPendingCompletions) {
    simulator().setFault("", Fault::neverAnswer());
    auto calls = std::make_shared<std::atomic<int>>(0);
    {
        UrlSession session(configuration(30));
        for (int i = 0; i < 3; ++i) {
            session.dataTask(request("POST", "/x", "{}"), [calls](UrlSessionResult) { ++*calls; })->resume();
        }
        ASSERT_TRUE(simulator().waitForRequests(3, 10));
    }  // must not wait for the 30 s time-out
    EXPECT_EQ(calls->load(), 0);
}

TEST_F(UrlSessionTest, SynchronousRequestsReturnTheirResultOrTheDeadline) {
    UrlSession session(configuration(30));
    auto ok =
        session.synchronousDataTask(request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}"), 10);
    ASSERT_TRUE(ok.response.has_value());
    EXPECT_EQ(ok.response->statusCode, 200);

    // A deadline too large to represent (or none at all) still waits for the reply.
    for (double endless : {std::numeric_limits<double>::infinity(), 1e300, std::nan("")}) {
        auto answered = session.synchronousDataTask(
            request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}"), endless);
        ASSERT_TRUE(answered.response.has_value()) << endless;
        EXPECT_EQ(answered.response->statusCode, 200);
    }

    simulator().setFault("", Fault::neverAnswer());
    auto late = session.synchronousDataTask(request("POST", "/x", "{}"), 0.3);
    ASSERT_TRUE(late.error.has_value());
    EXPECT_EQ(late.error->kind, foundation::UrlError::Kind::timedOut);
}

}  // namespace
}  // namespace tarvo::testing
