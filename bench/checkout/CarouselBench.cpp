// The saved-card carousel against its frame budget (16.7 ms at 60 Hz): building it for 20 saved cards, a
// scroll event that keeps the page, a page change that slides 21 pages, and the brand look-up with the
// number spacing that run on every keystroke of the card number.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"

namespace {

using tarvo::ModelCardResult;
using tarvo::SliderWallet;
namespace ui = tarvo::ui;

// Times building the saved-card carousel, scrolling it, and the brand look-up and spacing of a
// card number. Carousel joins a wallet full of generated cards to a scroll view;
// createViewCarrousel then builds the pages, which must happen before pushScroll is given an
// offset. The two brand benchmarks need no cards and share brandAndFormat, which passes the format
// found by buildBrand on to createFormat.
std::vector<ModelCardResult> savedCards(int count) {
    const char* bins[] = {"411111", "555555", "378282", "305693", "601111"};
    std::vector<ModelCardResult> cards;
    for (int i = 0; i < count; ++i) {
        ModelCardResult card;
        // The five bins repeat, so 20 cards use each of them four times. lastPan starts at 1000
        // and keeps four digits for up to 9000 cards.
        card.bin = bins[i % 5];
        card.lastPan = std::to_string(1000 + i);
        card.token = "tok_" + std::to_string(i);
        cards.push_back(card);
    }
    return cards;
}

struct Carousel {
    // The member initialisers below make scroll and wallet before this body joins them. Building
    // the pages is left to the caller, so that it can be timed by itself.
    explicit Carousel(int count) {
        ui::Device::current().setMachineIdentifier("iPhone10,1");
        wallet->scrollViewCards = scroll;
        wallet->cardsBrands = {"VISA", "MSCD", "AMEX", "DINC"};
        wallet->cards = savedCards(count);
    }
    std::shared_ptr<ui::ScrollView> scroll = ui::make<ui::ScrollView>(ui::Rect{0, 0, 375, 190});
    std::shared_ptr<SliderWallet> wallet = ui::make<SliderWallet>();
};

void BM_createViewCarrousel20(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto carousel = std::make_unique<Carousel>(20);
        state.ResumeTiming();
        carousel->wallet->createViewCarrousel();
        benchmark::DoNotOptimize(carousel->scroll->subviews().size());
        state.PauseTiming();
        // Destroyed inside the pause; left to the end of the scope, the carousel would be torn
        // down after the timer restarts.
        carousel.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_createViewCarrousel20)->Unit(benchmark::kMicrosecond);

void BM_pushScrollKeepsPage(benchmark::State& state) {
    Carousel carousel(20);
    carousel.wallet->createViewCarrousel();
    // 375 * 3 + 120 = 1245, which is 3.32 pages: rounded or cut off, that is page 3, the page set
    // as current on the next line.
    carousel.scroll->setContentOffset({375 * 3 + 120, 0});
    carousel.wallet->currentPageCards = 3;
    int changes = 0;
    const std::function<void(bool)> completion = [&changes](bool) { ++changes; };
    for (auto _ : state) {
        carousel.wallet->pushScroll(*carousel.scroll, completion);
    }
    if (changes != 0) state.SkipWithError("the page changed");
}
BENCHMARK(BM_pushScrollKeepsPage)->Unit(benchmark::kNanosecond);

void BM_pushScrollChangesPage21(benchmark::State& state) {
    Carousel carousel(20);
    carousel.wallet->createViewCarrousel();
    const std::function<void(bool)> completion = [](bool) {};
    bool forward = true;
    int events = 0;
    for (auto _ : state) {
        // Offsets alternate between 375 and 0, so each event asks for another page than the one
        // before it.
        carousel.scroll->setContentOffset({forward ? 375.0 : 0.0, 0});
        carousel.wallet->pushScroll(*carousel.scroll, completion);
        forward = !forward;
        if (++events % 256 == 0) {
            // Let go of the slides, as the run loop would once they are over.
            state.PauseTiming();
            tarvo::foundation::RunLoop::main().runUntilIdle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_pushScrollChangesPage21)->Unit(benchmark::kMicrosecond);

// One keystroke's brand look-up and spacing, averaged over the 16 prefixes of a number.
void brandAndFormat(benchmark::State& state, const std::string& number) {
    auto wallet = ui::make<SliderWallet>();
    std::vector<std::string> prefixes;
    // All prefixes ("4", "41", "411" and so on) are cut before the loop, so that substr stays out
    // of the figure.
    for (std::size_t length = 1; length <= number.size(); ++length)
        prefixes.push_back(number.substr(0, length));
    for (auto _ : state) {
        for (const auto& prefix : prefixes) {
            const auto brand = wallet->buildBrand(prefix);
            auto spaced = wallet->createFormat(brand.cardFormat, prefix);
            benchmark::DoNotOptimize(spaced.data());
        }
    }
    // Rate and invert together give time per keystroke: 1000 iterations of 16 prefixes in 32 ms
    // are 500,000 a second, inverted to 2 microseconds.
    state.counters["us_per_keystroke"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<std::int64_t>(prefixes.size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_buildBrandAndCreateFormatVisa(benchmark::State& state) {
    brandAndFormat(state, "4111111111111111");
}
BENCHMARK(BM_buildBrandAndCreateFormatVisa)->Unit(benchmark::kMicrosecond);

// Also 16 digits, so its time per iteration compares directly with the Visa run.
void BM_buildBrandAndCreateFormatUnrecognised(benchmark::State& state) {
    brandAndFormat(state, "9999999999999999");
}
BENCHMARK(BM_buildBrandAndCreateFormatUnrecognised)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
