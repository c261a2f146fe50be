// Which worker runs a transfer: requests in sequence stay on one warm worker, and a worker held up in
// its completion, or a completion of a task that left the queue, does not hold up other requests; the
// latter holds up no time-out either.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "tarvo/platform/foundation/UrlSession.h"
#include "tests/service/ServiceTestSupport.h"

namespace tarvo::testing {
namespace {

using foundation::UrlRequest;
using foundation::UrlSession;
using foundation::UrlSessionResult;

// Completions that wait until the test opens it; it opens itself when it goes, in case the test stops early.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    bool opened = false;

    void open() {
        if (!std::exchange(opened, true)) promise.set_value();
    }
    ~Gate() { open(); }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// How long a request waits for a worker that is only finishing a completion before it gets one of its
// own, and what a loaded machine may add to a wait that should end on time.
constexpr double kGrace = 0.1;
constexpr double kRoom = 0.5;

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

TEST_F(UrlSessionWorkersTest, ABlockingCompletionOfATaskThatLeftTheQueueHoldsUpNoNewRequest) {
    enum class Ending { cancelled, timedOut };
    for (const Ending ending : {Ending::cancelled, Ending::timedOut}) {
        SCOPED_TRACE(ending == Ending::cancelled ? "cancelled" : "timed out");
        simulator().clearRequests();
        auto c = configuration();
        c.maximumConcurrentTransfers = 3;
        UrlSession session(c);
        Gate release;  // opened before the session goes, so that its teardown never waits on a completion

        // One worker inside a transfer nobody answers, a second inside a completion that waits: a request
        // made now waits for the second one, and gets the third slot when the grace ends.
        simulator().setFault("/hang", enginesim::Fault::neverAnswer());
        UrlRequest stalled(simulator().baseUrl() + "/hang");
        stalled.httpMethod = "POST";
        stalled.timeoutInterval = 30;
        auto hanging = session.dataTask(stalled, [](UrlSessionResult) {});
        hanging->resume();
        ASSERT_TRUE(simulator().waitForRequests(1, 10));
        std::promise<void> finishing;
        session
            .dataTask(quota(),
                      [&finishing, released = release.future](UrlSessionResult) {
                          finishing.set_value();
                          released.wait();
                      })
            ->resume();
        ASSERT_EQ(finishing.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

        // A task that leaves the queue, before its own grace ends, and whose completion then blocks.
        auto leaving = quota();
        if (ending == Ending::timedOut) leaving.timeoutInterval = 0.05;
        std::promise<UrlSessionResult> left;
        auto task = session.dataTask(leaving, [&left, released = release.future](UrlSessionResult result) {
            left.set_value(std::move(result));
            released.wait();
        });
        task->resume();
        if (ending == Ending::cancelled) task->cancel();
        auto leftFuture = left.get_future();
        ASSERT_EQ(leftFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const auto leftResult = leftFuture.get();
        ASSERT_TRUE(leftResult.error.has_value());
        EXPECT_EQ(leftResult.error->kind, ending == Ending::cancelled ? foundation::UrlError::Kind::cancelled
                                                                      : foundation::UrlError::Kind::timedOut);

        // The new request gets its worker while that completion still blocks, when the grace ends. Its
        // wait ends when it reaches the simulator: the reply's way back is no part of it.
        std::promise<UrlSessionResult> next;
        // Kept by the observer: a call may still be running on the simulator's thread when it is unset.
        struct Arrivals {
            std::mutex mutex;
            std::vector<Clock::time_point> times;
        };
        auto arrivals = std::make_shared<Arrivals>();
        simulator().setRequestObserver([arrivals](const enginesim::RecordedRequest& request, unsigned) {
            if (!request.target.ends_with("?next")) return;
            std::lock_guard lock(arrivals->mutex);
            arrivals->times.push_back(Clock::now());
        });
        struct StopObserving {
            enginesim::EngineSimulator& simulator;
            ~StopObserving() { simulator.setRequestObserver(nullptr); }
        } stopObserving{simulator()};
        const auto start = Clock::now();
        auto nextRequest = quota();
        nextRequest.url += "?next";  // told apart where it arrives
        session
            .dataTask(nextRequest, [&next](UrlSessionResult result) { next.set_value(std::move(result)); })
            ->resume();
        auto nextFuture = next.get_future();
        const bool answered = nextFuture.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        Clock::time_point arrivedAt = Clock::now();
        {
            std::lock_guard lock(arrivals->mutex);
            const auto& times = arrivals->times;
            const auto first =
                std::find_if(times.begin(), times.end(), [&](Clock::time_point at) { return at >= start; });
            if (first != times.end()) arrivedAt = *first;
        }
        const double waited = seconds(arrivedAt - start);
        EXPECT_TRUE(answered) << "still waiting after " << waited << " s";
        if (answered) {
            EXPECT_GE(waited, kGrace) << "the finishing worker was not given its grace";
            EXPECT_LE(waited, kGrace + kRoom) << "sent only after " << waited << " s";
        }

        // Every worker busy again, the third in a second transfer nobody answers: a task made now waits
        // for a slot, and its time-out must end that wait on time although its completion then waits
        // behind the blocking one. A cancel after that comes too late to change how it ended.
        std::shared_ptr<foundation::UrlSessionDataTask> occupying;
        std::promise<UrlSessionResult> expired;
        if (answered) {
            occupying = session.dataTask(stalled, [](UrlSessionResult) {});
            occupying->resume();
            ASSERT_TRUE(simulator().waitForRequests(4, 10));
            auto waiting = quota();
            waiting.timeoutInterval = kGrace;
            auto late = session.dataTask(
                waiting, [&expired](UrlSessionResult result) { expired.set_value(std::move(result)); });
            const auto resumed = Clock::now();
            late->resume();
            std::this_thread::sleep_until(resumed + std::chrono::duration<double>(kGrace + kRoom));
            late->cancel();
        }
        release.open();
        hanging->cancel();
        if (occupying) occupying->cancel();
        if (!answered) continue;
        const auto result = nextFuture.get();
        ASSERT_TRUE(result.response.has_value());
        EXPECT_EQ(result.response->statusCode, 200);
        auto expiredFuture = expired.get_future();
        ASSERT_EQ(expiredFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const auto expiredResult = expiredFuture.get();
        ASSERT_TRUE(expiredResult.error.has_value());
        EXPECT_EQ(expiredResult.error->kind, foundation::UrlError::Kind::timedOut)
            << "its time-out waited for the blocking completion";
        EXPECT_EQ(simulator().requests().size(), 4u) << "the task that timed out was never sent";
    }
}

TEST_F(UrlSessionWorkersTest, ABurstSharesAboutOneConnectionPerWorkerAndResumesTlsSessions) {
    const auto c = configuration();
    UrlSession session(c);
    // One request first, so that the session has a TLS session to resume.
    ASSERT_TRUE(session.synchronousDataTask(quota(), 10).response.has_value());
    const auto connectionsBefore = simulator().acceptedConnections();
    const auto handshakesBefore = simulator().completedHandshakes();
    const auto resumedBefore = simulator().resumedSessions();

    constexpr int kBurst = 200;
    std::mutex mutex;
    std::condition_variable changed;
    int completed = 0;
    int answered = 0;
    for (int i = 0; i < kBurst; ++i) {
        session
            .dataTask(quota(),
                      [&](UrlSessionResult result) {
                          std::lock_guard lock(mutex);
                          ++completed;
                          if (result.response && result.response->statusCode == 200) ++answered;
                          changed.notify_all();
                      })
            ->resume();
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return completed == kBurst; }));
        EXPECT_EQ(answered, kBurst);
    }
    const auto opened = simulator().acceptedConnections() - connectionsBefore;
    const auto handshakes = simulator().completedHandshakes() - handshakesBefore;
    const auto resumed = simulator().resumedSessions() - resumedBefore;
    // The warm connection and one more for each other worker, give or take one closed on the way.
    EXPECT_LE(opened, c.maximumConcurrentTransfers + 2);
    EXPECT_EQ(handshakes, opened);
    // Connections opened side by side race for the one TLS session the session keeps per host (each
    // new ticket replaces it), so not every one of them need resume; none resuming is a fault.
    EXPECT_GT(resumed, 0u);
}

}  // namespace
}  // namespace tarvo::testing
