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
// Counters: "startup_rss_MB", the process's peak resident set (getrusage ru_maxrss) once the simulator
// runs, before the first purchase; "peak_rss_MB", the same after the runs (the simulator in the same
// process included; its record of requests is cleared between runs, outside the timing).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <string>

#include "tarvo/checkout/OrderEncryption.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/service/ServiceVADEZ.h"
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

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_WholePurchaseThroughTheScreen(benchmark::State& state) {
    simulator();
    state.counters["startup_rss_MB"] = peakRssMegabytes();
    static std::atomic<int> users{0};
    for (auto _ : state) {
        demo::PurchaseOptions options;
        options.walletUser = "bench-user-" + std::to_string(users++);  // a fresh wallet: the new-card form
        const auto outcome = demo::runPurchase(options);
        if (!outcome.completed || !outcome.payment || !outcome.payment->payment ||
            !outcome.payment->payment->accepted) {
            state.SkipWithError(("purchase failed: " + outcome.failedStep).c_str());
            break;
        }
        // The simulator keeps every request it saw; that is not the checkout's memory.
        state.PauseTiming();
        simulator().clearRequests();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_WholePurchaseThroughTheScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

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
        auto key = orderPublicKey(*order);
        const nlohmann::json body = {
            {"operation", {{"number", order->getOperationNumber()}}},
            {"settings", {{"lenguage", "es_PE"}, {"businessService", order->getBusinessService()}}},
            {"payment",
             {{"cardNumber", encryptedBase64(*key, "4111111111111111")},
              {"expiryDate", encryptedBase64(*key, "1230")},
              {"securityCode", encryptedBase64(*key, "123")},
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
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_ServiceLevelPurchase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
