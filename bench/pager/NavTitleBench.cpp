// The navigation-title pager moves and fades its titles on every scroll step of the pages; these measure
// one step over a swipe across ten titled pages: with the frame's layout pass, with the pager's content
// update, and alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tarvo/pager/NavTitleTabPagerViewController.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Window.h"

namespace {

using namespace tarvo;

class TitledPage : public ui::ViewController, public IndicatorInfoProvider {
  public:
    explicit TitledPage(std::string title) : title_(std::move(title)) {}
    IndicatorInfo indicatorInfo(TabPagerViewController&) override { return IndicatorInfo(title_); }

  private:
    std::string title_;
};

class TitlePager : public NavTitleTabPagerViewController {
  public:
    using NavTitleTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    void updateIndicator(TabPagerViewController& pager, int from, int to, double progress,
                         bool changed) override {
        ++steps;
        NavTitleTabPagerViewController::updateIndicator(pager, from, to, progress, changed);
    }
    using NavTitleTabPagerViewController::updateIndicator;
    ViewControllers pages;
    long steps = 0;
};

struct Fixture {
    Fixture() {
        auto& loop = foundation::RunLoop::main();
        loop.adoptCurrentThread();
        loop.reset();
        loop.useManualClock();
        pager = ui::make<TitlePager>();
        for (int i = 0; i < 10; ++i)
            pager->pages.push_back(ui::make<TitledPage>("Página " + std::to_string(i)));
        navigation = ui::NavigationController::create(pager);
        window = ui::Window::create({0, 0, 375, 667});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        loop.runUntilIdle();
    }
    ~Fixture() {
        // The application keeps shown windows alive and lays them out on every pass: hide this one so
        // it goes with the fixture instead of slowing every later benchmark in the process.
        window->setHidden(true);
        window.reset();
        navigation.reset();
        pager.reset();
        foundation::RunLoop::main().reset();
        foundation::RunLoop::main().setClock(nullptr);
    }
    std::shared_ptr<TitlePager> pager;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
};

// One offset change of the pages, as a drag delivers it, sweeping across the ten pages and back: the
// content update and the title update it reports to.
void BM_NavTitleSwipeStep(benchmark::State& state) {
    Fixture fixture;
    auto container = fixture.pager->containerView();
    const double width = container->bounds().size.width;
    double x = 0;
    double step = width / 18;
    const long before = fixture.pager->steps;
    for (auto _ : state) {
        x += step;
        if (x > 9 * width || x < 0) {
            step = -step;
            x += 2 * step;
        }
        container->setContentOffset({x, 0});
    }
    if (fixture.pager->steps - before != static_cast<long>(state.iterations()))
        state.SkipWithError("not every step reached the titles");
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One animated move 0 -> 9 and one back per iteration, every frame on the manual clock: each scroll step
// with its title update and the layout pass of the frame (which places the ten titles again).
void BM_NavTitleAnimatedMoveAcrossTenPages(benchmark::State& state) {
    Fixture fixture;
    auto& loop = foundation::RunLoop::main();
    fixture.pager->setPagerBehaviour(TabPagerBehaviour::progressive(false, true));
    const long before = fixture.pager->steps;
    for (auto _ : state) {
        fixture.pager->moveToViewController(9, true);
        loop.advance(0.4);
        fixture.pager->moveToViewController(0, true);
        loop.advance(0.4);
    }
    if (fixture.pager->currentIndex() != 0) state.SkipWithError("the move did not end on page 0");
    const auto steps = static_cast<double>(fixture.pager->steps - before);
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["per_step"] =
        benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The title update alone, over the same swipe.
void BM_NavTitleUpdateStep(benchmark::State& state) {
    Fixture fixture;
    auto& pager = *fixture.pager;
    int from = 0;
    int direction = 1;
    double progress = 0;
    for (auto _ : state) {
        progress += 1.0 / 18;
        if (progress >= 1) {
            progress = 0;
            from += direction;
            if (from == 9 || from == 0) direction = -direction;
        }
        pager.updateIndicator(pager, from, from + direction, progress, false);
    }
    state.counters["per_step"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_NavTitleAnimatedMoveAcrossTenPages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavTitleSwipeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavTitleUpdateStep)->Unit(benchmark::kMicrosecond);

}  // namespace
