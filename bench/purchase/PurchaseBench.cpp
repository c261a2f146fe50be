// One whole purchase through the checkout screen, driven as the demo drives it: the host pushes the
// checkout, the order comes in, the saved cards are listed, the card is typed step by step (plans and
// payment fields looked up for its BIN), remember ticked, plan and instalments picked from the lists, the
// card stored in the wallet and the payment authorised, until the result view is on screen. Real loopback
// TLS to the engine simulator (started outside the timed loop); no rendering, no PNG; log lines dropped.
//
// Baseline: the same payment-engine work without the screen (order, plans, payment fields and the
// authorisation through ServiceVADEZ, card fields encrypted with the order's key), so the ratio is what
// the screen, the form and the wallet round trips add.
//
// Twenty repetitions, each from an empty data folder of its own (TARVO_HOME), so no figure depends on
// what an earlier run left in the store, all in one process, so a purchase that left something behind
// (a window, a controller, a cache entry) makes the later repetitions dearer than the first:
// `bench/purchase/first-and-twentieth` puts repetition 1 and repetition 20 side by side. "CPU" is the
// main thread's (the simulator's threads excluded); "peak_rss_MB" is the process's peak resident set
// during that repetition alone (reset through /proc/self/clear_refs at its start), the simulator in the
// same process included; its records of requests, saved cards and payments are cleared between
// purchases, outside the timing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tarvo/model/CardEncryptor.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tests/support/folders/OwnFolders.h"
#include "tools/demo/PurchaseDriver.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace {

using namespace tarvo;

enginesim::EngineSimulator& simulator() {
    static enginesim::EngineSimulator* instance = [] {
        auto* sim = new enginesim::EngineSimulator();
        foundation::discardLog();
        foundation::RunLoop::main().adoptCurrentThread();
        demo::useSimulator(*sim);
        return sim;
    }();
    return *instance;
}

// One purchase with a fresh wallet user (the new-card form); false, with the benchmark stopped, on failure.
bool purchase(benchmark::State& state) {
    static std::atomic<int> users{0};
    demo::PurchaseOptions options;
    options.walletUser = "bench-user-" + std::to_string(users++);
    const auto outcome = demo::runPurchase(options);
    if (!outcome.completed || !outcome.payment || !outcome.payment->payment ||
        !outcome.payment->payment->accepted) {
        state.SkipWithError(("purchase failed: " + outcome.failedStep).c_str());
        return false;
    }
    return true;
}

// Starts a new peak of the resident set (Linux: "5" to clear_refs resets VmHWM).
void resetPeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakRssSinceResetMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;  // kB
    }
    return 0;
}

void BM_WholePurchaseThroughTheScreen(benchmark::State& state) {
    simulator();
    // An empty data folder for these purchases, removed afterwards.
    const folders::OwnLibraryFolder home(folders::LibraryFolder::data, "tarvo-purchase");
    resetPeakRss();
    for (auto _ : state) {
        if (!purchase(state)) break;
        // The simulator keeps every request, card and payment it saw; that is not the checkout's memory.
        state.PauseTiming();
        simulator().clearRequests();
        simulator().engines().clearRecords();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssSinceResetMegabytes();
}
BENCHMARK(BM_WholePurchaseThroughTheScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1)
    ->Repetitions(20);

template <class Result>
std::optional<Result> await(
    std::function<void(std::function<void(bool, ErrorModelPtr, std::optional<Result>)>)> start) {
    bool done = false;
    std::optional<Result> out;
    start([&](bool, ErrorModelPtr, std::optional<Result> result) {
        out = std::move(result);
        done = true;
    });
    foundation::RunLoop::main().runUntil([&] { return done; }, 30);
    return out;
}

void BM_ServiceLevelPurchase(benchmark::State& state) {
    simulator();
    resetPeakRss();
    const ModelMerchant merchant = demo::demoMerchant("bench-service-user");
    const auto client = ServiceVADEZ::create(merchant.settings.identifier, merchant.getSignature());
    for (auto _ : state) {
        auto order = await<ModelOrder>([&](auto done) { client->loadGenerateOrder(merchant, done); });
        auto plans = await<foundation::Data>([&](auto done) { client->getPlanesCuotas("411111", done); });
        auto fields = await<ModelPaymentFields>([&](auto done) { client->getPaymentFields("411111", done); });
        if (!order || !plans || !fields) {
            state.SkipWithError("a look-up failed");
            break;
        }
        const auto crypts =
            CardEncryptor(order->getPublicKey()).encrypted("e: ", {"4111111111111111", "1230", "123"});
        const nlohmann::json body = {
            {"operation", {{"number", order->getOperationNumber()}}},
            {"settings", {{"lenguage", "es_PE"}, {"businessService", order->getBusinessService()}}},
            {"payment",
             {{"cardNumber", crypts[0]},
              {"expiryDate", crypts[1]},
              {"securityCode", crypts[2]},
              {"cardholderInformation", nlohmann::json::object()}}},
            {"features",
             {{"reserved", nlohmann::json::array()}, {"planQuota", {{"plan", "1"}, {"quota", "3"}}}}}};
        auto payment = await<ModelPayment>(
            [&](auto done) { client->makePaymentAuthorize(order->signaturePay(), body, done); });
        if (!payment || !payment->payment || !payment->payment->accepted) {
            state.SkipWithError("the authorisation failed");
            break;
        }
        state.PauseTiming();
        simulator().clearRequests();
        simulator().engines().clearRecords();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssSinceResetMegabytes();
}
BENCHMARK(BM_ServiceLevelPurchase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
