// One order creation against the in-process engine simulator over loopback TLS: through ServiceVADEZ
// (body serialisation, worker hand-off, reply logging, main-queue hop, decoding and mapping) and, for
// comparison, the same work written with plain libcurl on one reused easy handle: the body built and
// the reply parsed and decoded for every request, on the caller's thread. The difference is the
// client's overhead (its two thread hand-offs above all). A burst of orders made at once goes the same
// two ways: through the client's workers, and through as many plain libcurl threads sharing one
// connection and TLS session cache.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tarvo/model/ModelMerchant.h"
#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/foundation/WakeSignal.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace {

using namespace tarvo;

enginesim::EngineSimulator& simulator() {
    static enginesim::EngineSimulator instance;
    return instance;
}

// Voluntary context switches of the whole process (simulator thread included) so far: each one is a
// thread that went to sleep waiting for another.
long voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

ModelMerchant merchant() {
    ModelMerchantDataPerson customer("Ana", "Quispe", "ana@example.pe", "Av. Arequipa 123", "15001", "Lima",
                                     "Lima", "PE", "999888777");
    ModelMerchantData data(ModelMerchantDataOperation("000123", "150.50", {"PEN", "S/"}, "Zapatillas"),
                           std::nullopt, std::nullopt, customer, "");
    return ModelMerchant(std::move(data), ModelMerchantSettings("es_PE", "9011", {"VISA"}),
                         ModelMerchantFeatures(ModelMerchantFeaturesWallet("user-42"), {}, true));
}

// `keepLog`: the default sink writes every line to stdout, as for a host that keeps the library's log;
// otherwise no sink keeps lines: the reply's dump is skipped, the other lines dropped.
void configure(bool keepLog = false) {
    if (keepLog) {
        foundation::setLogSink({});
    } else {
        foundation::discardLog();
    }
    foundation::RunLoop::main().adoptCurrentThread();
    foundation::UrlSession::Configuration configuration;
    configuration.additionalCaFile = simulator().caFile();
    foundation::UrlSession::shared().setConfiguration(configuration);
    ServiceVADEZ::setEndpoint(simulator().paymentEngineUrl());
}

void orderCreation(benchmark::State& state, bool keepLog) {
    configure(keepLog);
    const ModelMerchant purchase = merchant();
    const ServiceVADEZ client("9011", purchase.getSignature());
    const auto connectionsBefore = simulator().acceptedConnections();
    const long switchesBefore = voluntarySwitches();
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        client.loadGenerateOrder(purchase, [&](bool success, ErrorModelPtr, std::optional<ModelOrder> order) {
            ok = success && order.has_value();
            done = true;
        });
        foundation::RunLoop::main().runUntil([&] { return done; }, 30);
        if (!ok) state.SkipWithError("order creation failed");
    }
    state.counters["connections"] =
        static_cast<double>(simulator().acceptedConnections() - connectionsBefore);
    state.counters["switches"] = benchmark::Counter(static_cast<double>(voluntarySwitches() - switchesBefore),
                                                    benchmark::Counter::kAvgIterations);
}

void BM_OrderCreation_ServiceVADEZ(benchmark::State& state) {
    orderCreation(state, false);
}
BENCHMARK(BM_OrderCreation_ServiceVADEZ)->UseRealTime()->MinTime(2.0);

// With the default log sink writing: run with stdout sent to /dev/null and the figures to
// --benchmark_out.
void BM_OrderCreation_ServiceVADEZ_DefaultLogSink(benchmark::State& state) {
    orderCreation(state, true);
}
BENCHMARK(BM_OrderCreation_ServiceVADEZ_DefaultLogSink)->UseRealTime()->MinTime(2.0);

// The same request through UrlSession alone (worker hand-off, no JSON, no main queue): splits the
// client's overhead into transport and service layers.
void BM_OrderCreation_UrlSession(benchmark::State& state) {
    configure();
    const ModelMerchant purchase = merchant();
    foundation::UrlRequest request(ServiceVADEZ::endpoint() + "/payment/operation");
    request.httpMethod = "POST";
    request.setValue("9011", "merchant");
    request.setValue(purchase.getSignature(), "signature");
    request.setValue("application/json", "Content-Type");
    request.httpBody = foundation::dataFromString(ServiceVADEZ::orderBody(purchase).dump(2));
    for (auto _ : state) {
        auto result = foundation::UrlSession::shared().synchronousDataTask(request, 30);
        if (!result.response || result.response->statusCode != 200) state.SkipWithError("request failed");
    }
}
BENCHMARK(BM_OrderCreation_UrlSession)->UseRealTime()->MinTime(2.0);

// The client's own work on one order reply, without any transport: parse, decode, mask and dump for
// the log line.
void BM_OrderReplyHandling(benchmark::State& state) {
    configure();
    enginesim::RecordedRequest request;
    request.method = "POST";
    request.target = ServiceVADEZ::endpoint().substr(simulator().baseUrl().size()) + "/payment/operation";
    request.headers = {{"merchant", "9011"}, {"signature", "s"}};
    request.body = ServiceVADEZ::orderBody(merchant()).dump(2);
    const auto reply = simulator().engines().handle(request);
    foundation::UrlSessionResult result;
    result.data = foundation::dataFromString(reply.body);
    result.response = foundation::HttpUrlResponse{"", 200, {}};
    for (auto _ : state) {
        auto parsed = service::parseReply(result.data);
        auto decoded = service::decodeReply<ModelOrder>(result, parsed);
        service::logReply(parsed);
        if (decoded.step != service::ReplyStep::decoded) state.SkipWithError("reply does not decode");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.body.size()));
}
BENCHMARK(BM_OrderReplyHandling);

// The client's two thread hand-offs alone, as it makes them: an idle worker woken through its own wake
// signal, and its block posted back to the main queue and run by the pumping main thread.
void BM_HandOffRoundTrip(benchmark::State& state) {
    configure();
    std::mutex mutex;
    foundation::WakeSignal wake;
    bool pending = false, stop = false, done = false;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return pending || stop; });
            if (stop) return;
            pending = false;
            foundation::DispatchQueue::main().async([&done] { done = true; });
        }
    });
    for (auto _ : state) {
        done = false;
        {
            std::lock_guard lock(mutex);
            pending = true;
        }
        wake.notifyAll();
        foundation::RunLoop::main().runUntil([&] { return done; }, 10);
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notifyAll();
    worker.join();
}
BENCHMARK(BM_HandOffRoundTrip)->UseRealTime();

size_t collect(char* bytes, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(bytes, size * count);
    return size * count;
}

// Plain libcurl as a competent engineer would use it for the same job: one easy handle configured
// once and reused (so one connection), the request body built from the purchase and the reply parsed
// and decoded into the order for every request.
void plainCurl(benchmark::State& state, bool sameWork) {
    configure();
    const ModelMerchant purchase = merchant();
    const std::string url = ServiceVADEZ::endpoint() + "/payment/operation";
    std::string body = ServiceVADEZ::orderBody(purchase).dump(2);
    const std::string signature = "signature: " + purchase.getSignature();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    curl_slist* headers = nullptr;
    for (const std::string& line :
         {std::string("merchant: 9011"), signature, std::string("Content-Type: application/json"),
          std::string("Accept:"), std::string("Expect:")}) {
        headers = curl_slist_append(headers, line.c_str());
    }
    std::string reply;
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CAINFO, simulator().caFile().c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    const auto connectionsBefore = simulator().acceptedConnections();
    const long switchesBefore = voluntarySwitches();
    for (auto _ : state) {
        if (sameWork) body = ServiceVADEZ::orderBody(purchase).dump(2);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
        reply.clear();
        long status = 0;
        if (curl_easy_perform(h) != CURLE_OK ||
            (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status), status != 200))
            state.SkipWithError("plain request failed");
        if (sameWork) {
            auto order = foundation::decodeJsonValue<ModelOrder>(nlohmann::json::parse(reply));
            if (!order.success) state.SkipWithError("order refused");
            benchmark::DoNotOptimize(order);
        }
        benchmark::DoNotOptimize(reply);
    }
    state.counters["connections"] =
        static_cast<double>(simulator().acceptedConnections() - connectionsBefore);
    state.counters["switches"] = benchmark::Counter(static_cast<double>(voluntarySwitches() - switchesBefore),
                                                    benchmark::Counter::kAvgIterations);
    curl_slist_free_all(headers);
}

// The fair baseline: the same work as the client, without its hand-offs.
void BM_OrderCreation_PlainCurl(benchmark::State& state) {
    plainCurl(state, true);
}
BENCHMARK(BM_OrderCreation_PlainCurl)->UseRealTime()->MinTime(2.0);

// The transport alone (the body built once, the reply not read): not a baseline for the client, only
// the floor of what the loopback TLS round trip costs.
void BM_OrderCreation_PlainCurlTransportOnly(benchmark::State& state) {
    plainCurl(state, false);
}
BENCHMARK(BM_OrderCreation_PlainCurlTransportOnly)->UseRealTime()->MinTime(2.0);

constexpr int kBurst = 200;

// A burst of orders made at once through the client: its workers (the session's 16 transfers at a time)
// run them, the main queue decodes them as they come back.
void BM_OrderBurst_ServiceVADEZ(benchmark::State& state) {
    configure();
    const ModelMerchant purchase = merchant();
    const ServiceVADEZ client("9011", purchase.getSignature());
    // The shared session keeps its connections from one run to the next: they are counted over all its
    // runs, as the plain threads' cache is counted over the run that made it (the other benchmarks'
    // connections, in between, left out).
    static std::size_t opened = 0;
    const auto connectionsBefore = simulator().acceptedConnections();
    for (auto _ : state) {
        int done = 0;
        int ok = 0;
        for (int i = 0; i < kBurst; ++i) {
            client.loadGenerateOrder(purchase,
                                     [&](bool success, ErrorModelPtr, std::optional<ModelOrder> order) {
                                         ++done;
                                         if (success && order) ++ok;
                                     });
        }
        foundation::RunLoop::main().runUntil([&] { return done == kBurst; }, 60);
        if (ok != kBurst) state.SkipWithError("order creation failed");
    }
    opened += simulator().acceptedConnections() - connectionsBefore;
    state.counters["connections"] = static_cast<double>(opened);
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_OrderBurst_ServiceVADEZ)->UseRealTime()->MinTime(2.0);

// The same burst with plain libcurl as a competent engineer would write it: as many threads as the
// client has workers, each with its own easy handle configured once, all sharing one connection cache
// and TLS session cache (with a lock for each kind of shared data); each thread builds the body, sends
// it and parses and decodes the reply of the orders it takes.
void BM_OrderBurst_PlainCurlShared(benchmark::State& state) {
    configure();
    const std::size_t threads = foundation::UrlSession::shared().configuration().maximumConcurrentTransfers;
    const ModelMerchant purchase = merchant();
    const std::string url = ServiceVADEZ::endpoint() + "/payment/operation";
    const std::string signature = "signature: " + purchase.getSignature();

    struct Locks {
        std::array<std::mutex, CURL_LOCK_DATA_LAST> byData;
    } locks;
    std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)> share(curl_share_init(), &curl_share_cleanup);
    curl_share_setopt(
        share.get(), CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
            static_cast<Locks*>(user)->byData[data].lock();
        });
    curl_share_setopt(
        share.get(), CURLSHOPT_UNLOCKFUNC,
        +[](CURL*, curl_lock_data data, void* user) { static_cast<Locks*>(user)->byData[data].unlock(); });
    curl_share_setopt(share.get(), CURLSHOPT_USERDATA, &locks);
    curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);

    curl_slist* headers = nullptr;
    for (const std::string& line :
         {std::string("merchant: 9011"), signature, std::string("Content-Type: application/json"),
          std::string("Accept:"), std::string("Expect:")}) {
        headers = curl_slist_append(headers, line.c_str());
    }

    // One burst at a time: the threads take orders from `next` until none is left.
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t burst = 0;
    bool stop = false;
    std::atomic<int> next{kBurst};
    std::atomic<int> failed{0};
    int finished = 0;  // threads done with the current burst

    auto work = [&] {
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
        CURL* h = easy.get();
        std::string reply;
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO, simulator().caFile().c_str());
        curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_SHARE, share.get());
        // The shared cache is trimmed to this handle's limit: room for every thread's connection.
        curl_easy_setopt(h, CURLOPT_MAXCONNECTS, static_cast<long>(threads));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || burst != seen; });
                if (stop) return;
                seen = burst;
            }
            while (next.fetch_add(1) < kBurst) {
                const std::string body = ServiceVADEZ::orderBody(purchase).dump(2);
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
                reply.clear();
                long status = 0;
                if (curl_easy_perform(h) != CURLE_OK ||
                    (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
                    ++failed;
                    continue;
                }
                auto order = foundation::decodeJsonValue<ModelOrder>(nlohmann::json::parse(reply));
                if (!order.success) ++failed;
                benchmark::DoNotOptimize(order);
            }
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
            {
                std::lock_guard lock(mutex);
                ++finished;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t i = 0; i < threads; ++i) pool.emplace_back(work);

    const auto connectionsBefore = simulator().acceptedConnections();
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            next = 0;
            finished = 0;
            ++burst;
        }
        changed.notify_all();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished == static_cast<int>(threads); });
    }
    state.counters["connections"] =
        static_cast<double>(simulator().acceptedConnections() - connectionsBefore);
    state.SetItemsProcessed(state.iterations() * kBurst);
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (auto& thread : pool) thread.join();
    if (failed.load() > 0) state.SkipWithError("plain burst request failed");
    curl_slist_free_all(headers);
}
BENCHMARK(BM_OrderBurst_PlainCurlShared)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
