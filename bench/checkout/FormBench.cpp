// The card form as the carousel rebuilds it on every page change (clear, eight steps, one layout pass),
// and the right arrow's check of a long holder name on the main thread.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/MatchesPredicate.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Window.h"

namespace {

using tarvo::CardsController;
using tarvo::StatusField;

// The card tab with a steps scroll view in a window, set up as the start-up leaves it.
struct FormTab {
    FormTab() {
        root = tab->view();
        root->setFrame({0, 0, 375, 667});
        steps = tarvo::ui::ScrollView::create({40, 200, 295, 300});
        root->addSubview(steps);
        tab->setScrollViewSteps(steps);
        window = tarvo::ui::Window::create({0, 0, 375, 667});
        window->addSubview(root);
        window->makeKeyAndVisible();
        tab->fieldsKeysColor = "#403D3B";
        tab->fieldsValuesColor = "#1F1F1F";
        tab->colorPayBackButton = "#0A6EBD";
        tab->arrowsColor = "#F78E1E";
        tab->amount = "349.90";
        tab->enabledWallet = true;
        tab->statusHolderName = StatusField::editable;
        tab->statusDocument = StatusField::editable;
        tab->statusEmail = StatusField::editable;
        tab->statusHolderNameEditable = true;
        tab->statusDocumentEditable = true;
        tab->statusEmailEditable = true;
        tab->setScrollView();
        tab->setScrollClear();
        tab->createFieldsScrollSteps();
        tab->setScrollViewStepsNavigation();
    }
    ~FormTab() { window->setHidden(true); }

    std::shared_ptr<CardsController> tab = tarvo::ui::make<CardsController>();
    std::shared_ptr<tarvo::ui::View> root;
    std::shared_ptr<tarvo::ui::ScrollView> steps;
    std::shared_ptr<tarvo::ui::Window> window;
};

// Clear and build the whole new-card form (steps 0 to 7), then lay it out once. Goal: under 1 ms.
void BM_RebuildNewCardForm(benchmark::State& state) {
    FormTab form;
    for (auto _ : state) {
        form.tab->setScrollClear();
        form.tab->addSectionsOnCardNew();
        form.root->layoutIfNeeded();
        benchmark::DoNotOptimize(form.steps->subviews().data());
    }
    if (form.steps->subviews().size() != 8) state.SkipWithError("the form does not have eight steps");
    tarvo::foundation::RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_RebuildNewCardForm)->Unit(benchmark::kMicrosecond);

// The right arrow on the names step with a 200-character name whose last character fails the pattern:
// the whole name is matched and the step stays put, so every iteration does the same work.
void BM_NamesStepCheck200(benchmark::State& state) {
    FormTab form;
    form.tab->setScrollClear();
    form.tab->addSectionsOnCardNew();
    form.tab->currentPageSteps = 3;
    form.steps->setContentOffset({3 * 295.0, 0});
    form.tab->txtName->setText(std::string(199, 'a') + "1");
    for (auto _ : state) {
        form.tab->btnGoNavigationRight();
        benchmark::DoNotOptimize(form.tab->currentPageSteps);
    }
    if (form.tab->currentPageSteps != 3) state.SkipWithError("the names step moved");
    tarvo::foundation::RunLoop::main().runUntilIdle();
}
BENCHMARK(BM_NamesStepCheck200)->Unit(benchmark::kMicrosecond);

// The name pattern alone on a 200-character name that passes (compiled once, outside the loop).
void BM_NamePattern200(benchmark::State& state) {
    const tarvo::foundation::MatchesPredicate pattern(
        "^[a-zA-ZàáâäãåąčćęèéêëėįìíîïłńòóôöõøùúûüųūÿýżźñçčšžÀÁÂÄÃÅĄĆČĖĘÈÉÊËÌÍÎÏĮŁŃÒÓÔÖÕØÙÚÛÜŲŪŸÝŻŹÑßÇŒÆČŠŽ∂ð "
        ",.'-]+");
    const std::string name = std::string(190, 'a') + "ñúñéz ÁÉÍÓ";  // 200 characters
    for (auto _ : state) benchmark::DoNotOptimize(pattern.evaluate(name));
}
BENCHMARK(BM_NamePattern200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
