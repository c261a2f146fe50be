// The URL session against the loopback simulator: exact requests, threads, cancellation, teardown.

#include "tarvo/platform/foundation/UrlSession.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using enginesim::Fault;
using foundation::UrlRequest;
using foundation::UrlSession;
using foundation::UrlSessionResult;

// What a completion saw, counted; the session's promise is that it runs exactly once.
struct Completions {
    std::atomic<int> calls{0};
    std::mutex mutex;
    std::vector<UrlSessionResult> results;
    std::vector<std::thread::id> threads;

    std::condition_variable changed;

    UrlSession::CompletionHandler handler() {
        return [this](UrlSessionResult result) {
            std::lock_guard lock(mutex);
            results.push_back(std::move(result));
            threads.push_back(std::this_thread::get_id());
            ++calls;
            changed.notify_all();
        };
    }
    // Waits (bounded) for `count` completions that run on the session's workers.
    bool waitFor(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls.load() >= count; });
    }
    // Pumps the main run loop until `count` completions ran (bounded), then once more for a stray one.
    bool pumpUntil(int count) {
        const bool reached = foundation::RunLoop::main().runUntil([&] { return calls.load() >= count; }, 10);
        foundation::RunLoop::main().runUntilIdle();
        return reached;
    }
};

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

    // `seconds` outlasts the session's own time-out, which ends every transfer that is not answered.
    static UrlSessionResult await(UrlSession& session, UrlRequest r, double seconds = 15) {
        std::promise<UrlSessionResult> promise;
        auto future = promise.get_future();
        session
            .dataTask(std::move(r), [&](UrlSessionResult result) { promise.set_value(std::move(result)); })
            ->resume();
        // Bounded: a transfer that never completes fails the test instead of hanging it.
        if (future.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion within " << seconds << " s";
            return UrlSessionResult{std::nullopt, std::nullopt, foundation::UrlError{}};
        }
        return future.get();
    }

    // One transfer slot and a time-out that outlasts the test.
    UrlSession::Configuration oneSlotConfiguration() {
        auto c = configuration(30);
        c.maximumConcurrentTransfers = 1;
        return c;
    }

    // A request the simulator never answers, holding the session's only transfer slot.
    std::shared_ptr<foundation::UrlSessionDataTask> occupyTheOnlySlot(UrlSession& session,
                                                                      Completions& busy) {
        simulator().setFault("/hang", Fault::neverAnswer());
        auto hanging = session.dataTask(request("POST", "/hang", "{}"), busy.handler());
        hanging->resume();
        EXPECT_TRUE(simulator().waitForRequests(1, 10));
        return hanging;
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

// A body is refused as soon as it is known to be too large: before any of it is read when its head
// declares a larger length, and once the bytes received pass the limit when it comes without one. Each
// of these replies stops sending there, so a client that went on reading would wait for its time-out
// instead. A redirect that is followed counts as any reply: curl reads its body through, only to drop it.
// A head whose body is not read (a HEAD, a 204 or 304, an interim head) refuses nothing, nor does a
// length that a transfer coding overrides. The head is read as curl reads it, however it spells its
// status and length.
TEST_F(UrlSessionTest, AnOversizedReplyIsRefusedAsSoonAsItsSizeIsKnown) {
    constexpr std::size_t kLimit = 4096;
    auto c = configuration();
    c.maximumResponseBytes = kLimit;
    c.maximumRedirects = 1;
    UrlSession session(c);
    const std::string over(kLimit + 1, 'a');
    const std::string atLimit(kLimit, 'a');
    auto redirect = [](Fault fault) {
        fault.location = "/moved";
        return fault;
    };
    // Past what 64 bits hold: curl keeps no length for it.
    const std::string pastRange = "99999999999999999999999";
    struct Case {
        std::string method;
        Fault fault;
        std::optional<std::string> data;  // none: refused as too large
    };
    const std::vector<Case> cases = {
        {"GET", Fault::partialReply(200, over, 0), std::nullopt},
        {"GET", Fault::partialReply(200, over + "a", over.size(), true), std::nullopt},
        {"GET", Fault::partialReply(200, over.substr(1), kLimit, true), over.substr(1)},
        {"HEAD", Fault::partialReply(200, over, 0), ""},
        {"GET", Fault::partialReply(204, over, 0), ""},
        {"GET", Fault::partialReply(304, over, 0), ""},
        {"GET", redirect(Fault::partialReply(302, over, over.size())), std::nullopt},
        {"GET", redirect(Fault::partialReply(302, over, 0)), std::nullopt},
        {"GET", redirect(Fault::partialReply(302, over + "a", over.size(), true)), std::nullopt},
        {"GET", redirect(Fault::partialReply(302, atLimit, kLimit)), "moved here"},
        {"GET", redirect(Fault::partialReply(302, atLimit, kLimit, true)), "moved here"},
        {"GET", Fault::rawReply("HTTP/1.1 200 OK\r\nContent-Length: +99999999\r\n\r\nabc"), std::nullopt},
        {"GET", Fault::rawReply("HTTP/1.1 200 OK\r\nContent-Length: 99999999, 99999999\r\n\r\nabc"),
         std::nullopt},
        {"GET", Fault::rawReply("HTTP/1.1  200 OK\r\nContent-Length: 99999999\r\n\r\nabc"), std::nullopt},
        {"GET", Fault::rawReply("HTTP/1.1 200 OK\r\nContent-Length: " + pastRange + "\r\n\r\nabc"),
         std::nullopt},
        {"GET",
         Fault::rawReply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: " + pastRange +
                         "\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
         "hello"},
        {"GET",
         Fault::rawReply("HTTP/1.1 100 Continue\r\nContent-Length: " + pastRange +
                         "\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"),
         "hello"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& row = cases[i];
        SCOPED_TRACE(i);
        const std::string path = "/partial/" + std::to_string(i);
        // Faults match by prefix: an earlier row's "/partial/1" would answer "/partial/10".
        simulator().clearFaults();
        simulator().setFault("/moved", Fault::reply(200, "moved here"));
        simulator().setFault(path, row.fault);
        auto result = await(session, request(row.method, path, std::nullopt));
        if (!row.data) {
            ASSERT_TRUE(result.error.has_value());
            EXPECT_EQ(result.error->kind, foundation::UrlError::Kind::transport);
            EXPECT_EQ(result.error->localizedDescription, "The response is larger than 4096 bytes.");
            EXPECT_FALSE(result.data.has_value());
            continue;
        }
        EXPECT_FALSE(result.error.has_value()) << result.error->localizedDescription;
        EXPECT_EQ(result.data ? foundation::stringFromData(*result.data) : "(none)", *row.data);
    }
}

// Differing Content-Length values leave the end of the body unknown: whichever one a client went by, it
// could wait for bytes that never come or take the next reply's bytes for this one's. Such a head is
// refused, and its connection is not used again: the next request opens a new one and gets its own
// reply. A value repeated is one length, and a transfer coding or a reply without a body makes the
// length no matter; those replies are read and their connection kept.
TEST_F(UrlSessionTest, AHeadWithDifferingLengthsIsRefusedAndItsConnectionNotReused) {
    auto c = configuration();
    c.maximumConcurrentTransfers = 1;  // one worker: the next request goes on this connection if it is kept
    c.maximumRedirects = 1;
    UrlSession session(c);
    const std::string ten = "0123456789";
    struct Case {
        std::string method;
        std::string reply;
        std::optional<std::string> data;  // none: refused
    };
    const std::vector<Case> cases = {
        {"GET", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\nContent-Length: 10\r\n\r\n" + ten,
         std::nullopt},
        {"GET", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 9\r\n\r\n" + ten, std::nullopt},
        {"GET", "HTTP/1.1 200 OK\r\nContent-Length: 10, 99999999\r\n\r\n" + ten, std::nullopt},
        {"GET",
         "HTTP/1.1 302 Found\r\nLocation: /moved\r\nContent-Length: 10\r\nContent-Length: 9\r\n\r\n" + ten,
         std::nullopt},
        {"GET", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 10\r\n\r\n" + ten, ten},
        {"GET", "HTTP/1.1 200 OK\r\nContent-Length: 10, 10\r\n\r\n" + ten, ten},
        {"GET",
         "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\nContent-Length: 99\r\n\r\n"
         "a\r\n" +
             ten + "\r\n0\r\n\r\n",
         ten},
        {"HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 99\r\n\r\n", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& row = cases[i];
        SCOPED_TRACE(i);
        const std::string path = "/lengths/" + std::to_string(i);
        simulator().clearFaults();
        simulator().setFault("/moved", Fault::reply(200, "moved here"));
        simulator().setFault("/after", Fault::reply(200, "after"));
        simulator().setFault(path, Fault::rawReply(row.reply));
        // A connection open before the row's request, which that request goes on.
        ASSERT_TRUE(await(session, request("GET", "/after", std::nullopt)).response.has_value());
        const auto before = simulator().acceptedConnections();
        auto result = await(session, request(row.method, path, std::nullopt));
        auto next = await(session, request("GET", "/after", std::nullopt));
        EXPECT_FALSE(next.error.has_value()) << next.error->localizedDescription;
        EXPECT_EQ(next.data ? foundation::stringFromData(*next.data) : "(none)", "after");
        if (!row.data) {
            EXPECT_EQ(result.error ? result.error->localizedDescription : "(none)",
                      "The response declares differing lengths.");
            if (result.error) {
                EXPECT_EQ(result.error->kind, foundation::UrlError::Kind::transport);
            }
            EXPECT_FALSE(result.data.has_value());
            EXPECT_EQ(simulator().acceptedConnections() - before, 1u)
                << "the refused reply's connection was reused";
            continue;
        }
        EXPECT_FALSE(result.error.has_value()) << result.error->localizedDescription;
        EXPECT_EQ(result.data ? foundation::stringFromData(*result.data) : "(none)", *row.data);
        EXPECT_EQ(simulator().acceptedConnections() - before, 0u);
    }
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
    // The system's own certificates are read for this handshake: seconds for a sanitizer build on a loaded
    // machine. The time-outs stay out of the way of the refusal.
    UrlSession::Configuration c = configuration(60);
    c.connectTimeout = 60;
    c.additionalCaFile.reset();
    UrlSession session(c);
    auto result = await(session, request("GET", "/x", std::nullopt), 90);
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

TEST_F(UrlSessionTest, TearingDownTheSessionJoinsItsWorkersAndCancelsWhatDidNotComplete) {
    simulator().setFault("", Fault::neverAnswer());
    Completions completions;
    {
        auto c = configuration(30);
        c.maximumConcurrentTransfers = 2;  // two transferring, two waiting for a slot
        UrlSession session(c);
        for (int i = 0; i < 4; ++i)
            session.dataTask(request("POST", "/x", "{}"), completions.handler())->resume();
        ASSERT_TRUE(simulator().waitForRequests(2, 10));
    }  // must not wait for the 30 s time-out
    EXPECT_EQ(completions.calls.load(), 0) << "runs on the main run loop, not inside the destructor";
    ASSERT_TRUE(completions.pumpUntil(4));
    EXPECT_EQ(completions.calls.load(), 4);
    for (size_t i = 0; i < completions.results.size(); ++i) {
        ASSERT_TRUE(completions.results[i].error.has_value());
        EXPECT_EQ(completions.results[i].error->kind, foundation::UrlError::Kind::cancelled);
        EXPECT_EQ(completions.threads[i], std::this_thread::get_id());
    }
}

TEST_F(UrlSessionTest, ATaskThatNeverRunsStillCompletesOnceCancelledOnTheMainRunLoop) {
    enum class Path { neverResumed, cancelledNeverResumed, sessionGoneAtResume };
    for (Path path : {Path::neverResumed, Path::cancelledNeverResumed, Path::sessionGoneAtResume}) {
        SCOPED_TRACE(static_cast<int>(path));
        simulator().clearRequests();
        Completions completions;
        std::shared_ptr<foundation::UrlSessionDataTask> kept;
        {
            UrlSession session(configuration());
            auto task = session.dataTask(request("GET", "/x", std::nullopt), completions.handler());
            if (path == Path::cancelledNeverResumed) task->cancel();
            if (path == Path::sessionGoneAtResume) kept = task;
        }
        if (kept) {
            kept->resume();
            kept->resume();
        }
        EXPECT_EQ(completions.calls.load(), 0);
        ASSERT_TRUE(completions.pumpUntil(1));
        EXPECT_EQ(completions.calls.load(), 1);
        ASSERT_TRUE(completions.results[0].error.has_value());
        EXPECT_EQ(completions.results[0].error->kind, foundation::UrlError::Kind::cancelled);
        EXPECT_EQ(completions.threads[0], std::this_thread::get_id());
        kept.reset();  // the last reference of a completed task runs nothing more
        foundation::RunLoop::main().runUntilIdle();
        EXPECT_EQ(completions.calls.load(), 1);
        EXPECT_TRUE(simulator().requests().empty());
    }
}

TEST_F(UrlSessionTest, AThrowingCompletionStaysOnItsWorkerAndTheNextTransferRuns) {
    auto c = configuration();
    c.maximumConcurrentTransfers = 1;  // the same worker runs both
    UrlSession session(c);
    foundation::LogCapture log;
    std::promise<void> threw;
    session
        .dataTask(request("GET", "/x", std::nullopt),
                  [&](UrlSessionResult) {
                      threw.set_value();
                      throw std::runtime_error("completion failed");
                  })
        ->resume();
    auto threwFuture = threw.get_future();
    ASSERT_EQ(threwFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto next = await(session, request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}"));
    ASSERT_TRUE(next.response.has_value());
    EXPECT_EQ(next.response->statusCode, 200);
    EXPECT_TRUE(log.contains("UrlSession completion: uncaught exception: completion failed"));
}

TEST_F(UrlSessionTest, AReusedHandleCarriesNothingOfThePreviousRequest) {
    auto c = configuration(10);
    c.maximumConcurrentTransfers = 1;  // one worker, so one easy handle for every request
    UrlSession session(c);
    // A's own time-out, shorter than B's, yet one that A, which must be answered, meets on a loaded machine
    // under a sanitizer: B is held past it, so each round takes this long.
    constexpr double kOwnTimeout = 2;
    simulator().holdReplies("/held");
    const auto before = simulator().acceptedConnections();
    // The connection first: A's time-out then covers a request on it, never the handshake.
    ASSERT_TRUE(await(session, request("GET", "/open", std::nullopt)).response.has_value());
    for (const std::string method : {"POST", "PUT", "HEAD", "POST"}) {
        SCOPED_TRACE(method);
        simulator().clearRequests();
        // A: a request with a method, body, headers and a short time-out of its own.
        const std::optional<std::string> body =
            method == "HEAD" ? std::nullopt : std::optional<std::string>(R"({"round":1})");
        auto a = request(method, "/echo/a", body);
        a.setValue("application/json", "Content-Type");
        a.setValue("yes", "X-First");
        a.timeoutInterval = kOwnTimeout;
        auto first = await(session, a);
        ASSERT_FALSE(first.error.has_value()) << first.error->localizedDescription;
        // B: a bare GET whose reply comes later than A's time-out.
        std::promise<UrlSessionResult> promise;
        auto future = promise.get_future();
        session
            .dataTask(request("GET", "/held/b", std::nullopt),
                      [&](UrlSessionResult result) { promise.set_value(std::move(result)); })
            ->resume();
        ASSERT_TRUE(simulator().waitForHeldReplies(1, 10));
        // B's reply goes only once a request queued behind it on the one slot, with A's time-out and
        // resumed after B arrived, has timed out: had the handle kept A's time-out, B would have been
        // cut short by then. That request is never sent.
        auto marker = request("GET", "/deadline", std::nullopt);
        marker.timeoutInterval = kOwnTimeout;
        const auto fired = await(session, marker);
        ASSERT_TRUE(fired.error && fired.error->kind == foundation::UrlError::Kind::timedOut);
        EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "B ended before its reply was sent";
        ASSERT_TRUE(simulator().releaseHeldReply(0));
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        auto second = future.get();
        EXPECT_FALSE(second.error.has_value()) << second.error->localizedDescription;
        EXPECT_TRUE(second.response.has_value());

        const auto arrived = simulator().requests();
        ASSERT_EQ(arrived.size(), 2u);
        EXPECT_EQ(arrived[0].method, method);
        EXPECT_EQ(arrived[0].body, body.value_or(""));
        const std::vector<std::pair<std::string, std::string>> aHeaders = {
            {"Content-Type", "application/json"}, {"X-First", "yes"}};
        EXPECT_EQ(arrived[0].applicationHeaders(), aHeaders);
        EXPECT_EQ(arrived[1].method, "GET");
        EXPECT_EQ(arrived[1].target, "/held/b");
        EXPECT_EQ(arrived[1].body, "");
        EXPECT_FALSE(arrived[1].header("Content-Length").has_value());
        EXPECT_TRUE(arrived[1].applicationHeaders().empty());
    }
    simulator().stopHoldingReplies();
    EXPECT_EQ(simulator().acceptedConnections() - before, 1u);
}

TEST_F(UrlSessionTest, ARequestWaitingForASlotIsTimedFromResume) {
    UrlSession session(oneSlotConfiguration());
    Completions busy;
    auto hanging = occupyTheOnlySlot(session, busy);
    ASSERT_FALSE(HasFailure());

    auto queued = request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}");
    queued.timeoutInterval = 0.3;
    const auto start = std::chrono::steady_clock::now();
    std::promise<UrlSessionResult> promise;
    auto future = promise.get_future();
    session.dataTask(queued, [&](UrlSessionResult result) { promise.set_value(std::move(result)); })
        ->resume();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto result = future.get();
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind, foundation::UrlError::Kind::timedOut);
    EXPECT_GE(waited, 0.29);
    EXPECT_EQ(busy.calls.load(), 0) << "the slot's own transfer is still running";
    EXPECT_EQ(simulator().requests().size(), 1u) << "the queued request was never sent";
    hanging->cancel();
    ASSERT_TRUE(busy.waitFor(1));
    ASSERT_TRUE(busy.results[0].error.has_value());
    EXPECT_EQ(busy.results[0].error->kind, foundation::UrlError::Kind::cancelled);
}

TEST_F(UrlSessionTest, CancellingATaskWaitingForASlotEndsItWithoutWaitingForTheSlot) {
    std::deque<Completions> rounds;  // outlives the session, whose teardown may still complete them
    UrlSession session(oneSlotConfiguration());
    Completions busy;
    auto hanging = occupyTheOnlySlot(session, busy);
    ASSERT_FALSE(HasFailure());

    // Nothing but the cancel may end the wait, however long after resume() it comes: the slot stays
    // taken and the time-out is 30 s away.
    for (const double delay : {0.0, 0.3, 1.5}) {
        SCOPED_TRACE(delay);
        Completions& queued = rounds.emplace_back();
        auto waiting = session.dataTask(request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}"),
                                        queued.handler());
        waiting->resume();
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        EXPECT_EQ(queued.calls.load(), 0);
        waiting->cancel();
        // Bounded well below the 30 s time-out the task would otherwise end at.
        ASSERT_TRUE(queued.waitFor(1));
        ASSERT_TRUE(queued.results[0].error.has_value());
        EXPECT_EQ(queued.results[0].error->kind, foundation::UrlError::Kind::cancelled);
        EXPECT_NE(queued.threads[0], std::this_thread::get_id());
        EXPECT_EQ(busy.calls.load(), 0) << "the slot's own transfer is still running";
        EXPECT_EQ(simulator().requests().size(), 1u) << "the cancelled request was never sent";
        waiting->cancel();
    }
    hanging->cancel();
    ASSERT_TRUE(busy.waitFor(1));
    EXPECT_EQ(busy.results[0].error->kind, foundation::UrlError::Kind::cancelled);
    for (const Completions& queued : rounds) EXPECT_EQ(queued.calls.load(), 1);
}

TEST_F(UrlSessionTest, ATaskWaitingForASlotTakesOneTheNewLimitMakes) {
    UrlSession session(oneSlotConfiguration());
    Completions busy;
    auto hanging = occupyTheOnlySlot(session, busy);
    ASSERT_FALSE(HasFailure());

    std::promise<UrlSessionResult> promise;
    auto future = promise.get_future();
    session
        .dataTask(request("POST", "/payment-engine-rest/payment/getPlanQuota", "{}"),
                  [&](UrlSessionResult result) { promise.set_value(std::move(result)); })
        ->resume();
    // Past its grace, with every slot taken: nothing is due before its 30 s time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto wider = oneSlotConfiguration();
    wider.maximumConcurrentTransfers = 2;
    session.setConfiguration(wider);
    const bool answered = future.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    hanging->cancel();
    ASSERT_TRUE(answered);
    auto result = future.get();
    ASSERT_TRUE(result.response.has_value());
    EXPECT_EQ(result.response->statusCode, 200);
    ASSERT_TRUE(busy.waitFor(1));
    EXPECT_EQ(busy.results[0].error->kind, foundation::UrlError::Kind::cancelled);
}

// Workers started under a higher limit stay: every transfer that starts must still find fewer than the
// current limit in flight, whether it is handed to an idle worker or taken by one coming back.
TEST_F(UrlSessionTest, ALoweredLimitHoldsForWorkersAlreadyStartedAndARaisedOneIsUsed) {
    // What the simulator holds as each reply arrives, against what the limit allows beside the stall.
    std::mutex mutex;
    std::vector<std::string> overLimit;
    std::atomic<std::size_t> allowed{3};
    simulator().setHoldObserver([&](const enginesim::RecordedRequest& request, std::size_t held) {
        if (held <= allowed.load()) return;
        std::lock_guard lock(mutex);
        overLimit.push_back(request.target + ": " + std::to_string(held) + " held, " +
                            std::to_string(allowed.load()) + " allowed");
    });
    simulator().holdReplies("/held/");
    struct Restore {
        enginesim::EngineSimulator& simulator;
        ~Restore() {
            simulator.setHoldObserver(nullptr);
            simulator.stopHoldingReplies();
        }
    } restore{simulator()};

    constexpr int kTasks = 12;
    constexpr int kRounds = 3;
    Completions warm;
    Completions done;
    std::array<std::atomic<int>, kRounds * kTasks> calls{};
    Completions busy;
    {
        auto c = configuration(30);
        c.maximumConcurrentTransfers = 4;
        UrlSession session(c);
        auto setLimit = [&](std::size_t limit) {
            c.maximumConcurrentTransfers = limit;
            session.setConfiguration(c);
        };
        // Four workers: one in a transfer nobody answers, three idle after their own.
        simulator().setFault("/hang", Fault::neverAnswer());
        auto hanging = session.dataTask(request("POST", "/hang", "{}"), busy.handler());
        hanging->resume();
        ASSERT_TRUE(simulator().waitForRequests(1, 10));
        for (int i = 0; i < 3; ++i) {
            session.dataTask(request("GET", "/held/warm" + std::to_string(i), std::nullopt), warm.handler())
                ->resume();
        }
        ASSERT_TRUE(simulator().waitForHeldReplies(3, 10));
        simulator().stopHoldingReplies();
        ASSERT_TRUE(warm.waitFor(3));
        simulator().holdReplies("/held/");

        // A transfer over the limit shows only if it reaches the simulator before the test releases
        // another: rounds make a miss unlikely, and a round within the limit can never fail.
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(round);
            const int first = round * kTasks;
            // Releases the oldest held reply and waits for its completion, the `count`th of the round.
            auto releaseOne = [&](int count) {
                return simulator().waitForHeldReplies(1, 10) && simulator().releaseHeldReply(0) &&
                       done.waitFor(first + count);
            };

            // Lowered to 2: one transfer at a time beside the stall, for twelve made at once. The first
            // completion waits for the second transfer: the slot it left goes to an idle worker meanwhile.
            setLimit(2);
            allowed = 1;
            std::atomic<bool> nextStartedWhileBlocked{false};
            for (int i = first; i < first + kTasks; ++i) {
                auto handler = done.handler();
                session
                    .dataTask(
                        request("GET", "/held/" + std::to_string(i), std::nullopt),
                        [this, &calls, &nextStartedWhileBlocked, i, first, handler](UrlSessionResult result) {
                            if (i == first) nextStartedWhileBlocked = simulator().waitForHeldReplies(1, 5);
                            ++calls[static_cast<std::size_t>(i)];
                            handler(std::move(result));
                        })
                    ->resume();
            }
            for (int completed = 1; completed <= 4; ++completed)
                ASSERT_TRUE(releaseOne(completed)) << completed;
            EXPECT_TRUE(nextStartedWhileBlocked.load());

            // Raised to 4 under load: three beside the stall, on the idle workers, without another end.
            allowed = 3;
            setLimit(4);
            ASSERT_TRUE(simulator().waitForHeldReplies(3, 10));

            // Lowered again with three in flight: the next starts only once the stall is alone.
            setLimit(2);
            allowed = 1;
            for (int completed = 5; completed <= kTasks; ++completed)
                ASSERT_TRUE(releaseOne(completed)) << completed;
            allowed = 3;
            setLimit(4);
        }

        hanging->cancel();
        ASSERT_TRUE(busy.waitFor(1));
    }
    foundation::RunLoop::main().runUntilIdle();  // a stray second completion would be posted there

    EXPECT_TRUE(overLimit.empty()) << ::testing::PrintToString(overLimit);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].load(), 1) << i;
    ASSERT_EQ(done.results.size(), calls.size());
    for (const auto& result : done.results) {
        ASSERT_TRUE(result.response.has_value());
        EXPECT_EQ(result.response->statusCode, 404);  // the simulator's own answer to an unknown path
    }
    EXPECT_EQ(busy.calls.load(), 1);
    EXPECT_EQ(warm.calls.load(), 3);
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
