// A layout pass over a tree of 301 views (a root, 30 rows, 9 cells per row), laid out three ways:
// by constraints (visual formats and single constraints, as the screens install them), by frames with
// autoresizing masks, and a constrained pass where nothing moved.
#include <benchmark/benchmark.h>

#include <string>

#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/View.h"

using namespace tarvo::ui;

namespace {

constexpr int kRows = 30;
constexpr int kCells = 9;

std::shared_ptr<View> constrainedTree() {
    auto root = View::create({0, 0, 375, 667});
    std::shared_ptr<View> previous;
    for (int r = 0; r < kRows; ++r) {
        auto row = View::create();
        row->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(row);
        LayoutConstraint::activate(LayoutConstraint::constraints("H:|-8-[row]-8-|", {}, {{"row", row}}));
        LayoutConstraint::activate(
            {LayoutConstraint::create(row, LayoutAttribute::height, LayoutRelation::equal, nullptr,
                                      LayoutAttribute::notAnAttribute, 0, 20),
             previous ? LayoutConstraint::create(row, LayoutAttribute::top, LayoutRelation::equal, previous,
                                                 LayoutAttribute::bottom, 1, 2)
                      : LayoutConstraint::create(row, LayoutAttribute::top, LayoutRelation::equal, root,
                                                 LayoutAttribute::top, 1, 4)});
        LayoutConstraint::Views views;
        std::string format = "H:|-4-";
        for (int c = 0; c < kCells; ++c) {
            auto cell = View::create();
            cell->setTranslatesAutoresizingMaskIntoConstraints(false);
            row->addSubview(cell);
            const std::string name = "c" + std::to_string(c);
            views[name] = cell;
            format += "[" + name + (c == 0 ? "" : "(==c0)") + "]-4-";
            LayoutConstraint::activate(LayoutConstraint::constraints("V:|-2-[v]-2-|", {}, {{"v", cell}}));
        }
        format += "|";
        LayoutConstraint::activate(LayoutConstraint::constraints(format, {}, views));
        previous = row;
    }
    root->layoutIfNeeded();
    return root;
}

std::shared_ptr<View> framedTree() {
    auto root = View::create({0, 0, 375, 667});
    for (int r = 0; r < kRows; ++r) {
        auto row = View::create({8, 4 + 22.0 * r, 359, 20});
        row->setAutoresizingMask(AutoresizingMask::flexibleWidth);
        root->addSubview(row);
        const double w = (359 - 4.0 * (kCells + 1)) / kCells;
        for (int c = 0; c < kCells; ++c) {
            auto cell = View::create({4 + (w + 4) * c, 2, w, 16});
            cell->setAutoresizingMask(AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleLeftMargin |
                                      AutoresizingMask::flexibleRightMargin);
            row->addSubview(cell);
        }
    }
    root->layoutIfNeeded();
    return root;
}

// The root changes width every pass, so every view moves or resizes.
void resizeEveryPass(benchmark::State& state, const std::shared_ptr<View>& root) {
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        root->setFrame({0, 0, wide ? 414.0 : 375.0, 667});
        root->layoutIfNeeded();
    }
    benchmark::DoNotOptimize(root->subviews().back()->subviews().back()->frame());
}

void BM_LayoutPassConstraints(benchmark::State& state) {
    resizeEveryPass(state, constrainedTree());
}
BENCHMARK(BM_LayoutPassConstraints)->Unit(benchmark::kMicrosecond);

void BM_LayoutPassAutoresizing(benchmark::State& state) {
    resizeEveryPass(state, framedTree());
}
BENCHMARK(BM_LayoutPassAutoresizing)->Unit(benchmark::kMicrosecond);

// A pass asked for although nothing changed: the solver runs once and moves nothing.
void BM_LayoutPassConstraintsSettled(benchmark::State& state) {
    auto root = constrainedTree();
    for (auto _ : state) {
        root->setNeedsLayout();
        root->layoutIfNeeded();
    }
}
BENCHMARK(BM_LayoutPassConstraintsSettled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
