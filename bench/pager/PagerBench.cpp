// The content update runs on every scroll step of the pages; these measure one step of a ten-page
// button-bar pager (the update, the strip following it, and the layout pass of the frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tarvo/pager/ButtonBarTabPagerViewController.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Window.h"

namespace {

using namespace tarvo;

class Page : public ui::ViewController, public IndicatorInfoProvider {
  public:
    explicit Page(std::string title) : title_(std::move(title)) {}
    IndicatorInfo indicatorInfo(TabPagerViewController&) override { return IndicatorInfo(title_); }

  private:
    std::string title_;
};

class Pager : public ButtonBarTabPagerViewController {
  public:
    using ButtonBarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    void updateIndicator(TabPagerViewController& pager, int from, int to, double progress,
                         bool changed) override {
        ++steps;
        ButtonBarTabPagerViewController::updateIndicator(pager, from, to, progress, changed);
    }
    ViewControllers pages;
    long steps = 0;
};

struct Fixture {
    explicit Fixture(bool skipIntermediate) {
        auto& loop = foundation::RunLoop::main();
        loop.adoptCurrentThread();
        loop.reset();
        loop.useManualClock();
        pager = ui::make<Pager>();
        for (int i = 0; i < 10; ++i) pager->pages.push_back(ui::make<Page>("Tab " + std::to_string(i)));
        pager->setPagerBehaviour(TabPagerBehaviour::progressive(skipIntermediate, true));
        window = ui::Window::create({0, 0, 375, 667});
        window->setRootViewController(pager);
        window->makeKeyAndVisible();
        loop.runUntilIdle();
    }
    ~Fixture() {
        // The application keeps shown windows alive and lays them out on every pass: hide this one so
        // it goes with the fixture instead of slowing every later benchmark in the process.
        window->setHidden(true);
        window.reset();
        pager.reset();
        foundation::RunLoop::main().reset();
        foundation::RunLoop::main().setClock(nullptr);
    }
    std::shared_ptr<Pager> pager;
    std::shared_ptr<ui::Window> window;
};

// One animated move 0 -> 9 and one back per iteration, every frame on the manual clock.
void animatedMove(benchmark::State& state, bool skipIntermediate) {
    Fixture fixture(skipIntermediate);
    auto& loop = foundation::RunLoop::main();
    for (auto _ : state) {
        fixture.pager->moveToViewController(9, true);
        loop.advance(0.4);
        fixture.pager->moveToViewController(0, true);
        loop.advance(0.4);
    }
    if (fixture.pager->currentIndex() != 0) state.SkipWithError("the move did not end on page 0");
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(fixture.pager->steps), benchmark::Counter::kAvgIterations);
    // Seconds per scroll step, frame work included.
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(fixture.pager->steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_AnimatedMoveAcrossTenPages(benchmark::State& state) {
    animatedMove(state, false);
}
void BM_AnimatedSkippingMoveAcrossTenPages(benchmark::State& state) {
    animatedMove(state, true);
}

// The update alone: one offset change of the pages, as a drag delivers it.
void BM_ContentUpdateStep(benchmark::State& state) {
    Fixture fixture(false);
    auto container = fixture.pager->containerView();
    const double width = container->bounds().size.width;
    double x = 0;
    double step = width / 18;
    for (auto _ : state) {
        x += step;
        if (x > 9 * width || x < 0) {
            step = -step;
            x += 2 * step;
        }
        container->setContentOffset({x, 0});
    }
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_AnimatedMoveAcrossTenPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnimatedSkippingMoveAcrossTenPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContentUpdateStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
