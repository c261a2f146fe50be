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
//
// Every purchase starts from an empty data folder of its own (TARVO_HOME), made outside the timing, so no
// figure depends on what an earlier run left in the store. `BM_PurchaseOneAndTwenty` runs twenty purchases
// in a row after one untimed warm-up (fonts, images and TLS loaded once) and reports the first and the
// twentieth side by side: main-thread CPU, wall and the peak resident set during that purchase alone
// (the peak is reset through /proc/self/clear_refs before it). A purchase that left something behind
// makes the twentieth dearer than the first.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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

// An empty TARVO_HOME for the life of one purchase, removed afterwards.
class EmptyHome {
  public:
    EmptyHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-purchase-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        if (const char* old = std::getenv("TARVO_HOME")) previous_ = old;
        ::setenv("TARVO_HOME", path_.c_str(), 1);
    }
    ~EmptyHome() {
        if (previous_) {
            ::setenv("TARVO_HOME", previous_->c_str(), 1);
        } else {
            ::unsetenv("TARVO_HOME");
        }
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    EmptyHome(const EmptyHome&) = delete;
    EmptyHome& operator=(const EmptyHome&) = delete;

  private:
    std::string path_;
    std::optional<std::string> previous_;
};

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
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

void BM_WholePurchaseThroughTheScreen(benchmark::State& state) {
    simulator();
    state.counters["startup_rss_MB"] = peakRssMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<EmptyHome>();
        state.ResumeTiming();
        if (!purchase(state)) break;
        // The simulator keeps every request it saw; that is not the checkout's memory.
        state.PauseTiming();
        simulator().clearRequests();
        home.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakRssMegabytes();
}
BENCHMARK(BM_WholePurchaseThroughTheScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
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

void BM_PurchaseOneAndTwenty(benchmark::State& state) {
    simulator();
    {
        EmptyHome home;
        if (!purchase(state)) return;
        simulator().clearRequests();
    }
    struct Figures {
        double cpuMs, wallMs, peakRssMB;
    };
    std::vector<Figures> runs;
    for (auto _ : state) {
        state.PauseTiming();
        auto home = std::make_unique<EmptyHome>();
        resetPeakRss();
        state.ResumeTiming();
        const double cpuStart = threadCpuMilliseconds();
        const auto wallStart = std::chrono::steady_clock::now();
        if (!purchase(state)) break;
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = threadCpuMilliseconds() - cpuStart;
        state.PauseTiming();
        runs.push_back({cpu, wall, peakRssSinceResetMegabytes()});
        simulator().clearRequests();
        home.reset();
        state.ResumeTiming();
    }
    if (runs.size() < 20) return;
    state.counters["rep1_cpu_ms"] = runs.front().cpuMs;
    state.counters["rep20_cpu_ms"] = runs.back().cpuMs;
    state.counters["rep1_wall_ms"] = runs.front().wallMs;
    state.counters["rep20_wall_ms"] = runs.back().wallMs;
    state.counters["rep1_peak_rss_MB"] = runs.front().peakRssMB;
    state.counters["rep20_peak_rss_MB"] = runs.back().peakRssMB;
}
BENCHMARK(BM_PurchaseOneAndTwenty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
