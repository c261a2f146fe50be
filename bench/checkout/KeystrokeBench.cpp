// The card tab's keystroke filter, one keystroke at a time as the keyboard sends them: the filter, the
// brand look-up, the grouping and the card face's update. No window, so no layout pass or drawing.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Layer.h"
#include "tarvo/platform/ui/Make.h"

namespace {

struct TypingTab {
    TypingTab() {
        tab->fieldsKeysColor = "#333333";
        for (const auto& field : {tab->txtCardNumber, tab->txtMonthYear, tab->txtCvv, tab->txtName}) {
            field->setDelegate(tab);
            field->keyboardType = tarvo::ui::KeyboardType::numberPad;
        }
        tab->txtName->keyboardType = tarvo::ui::KeyboardType::defaultType;
        wallet = tab->sliderWallet();
        wallet->uiBtnCardScan->setImage(tarvo::ui::Image::named("ic_photo_camera"));
    }

    // Back to an empty field and face; the first digit's flip is let go of.
    void clear() {
        tab->txtCardNumber->setText("");
        tab->resetCardFace();
        wallet->viewCard->layer().removeAllAnimations();
        tarvo::foundation::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<tarvo::CardsController> tab = tarvo::ui::make<tarvo::CardsController>();
    std::shared_ptr<tarvo::SliderWallet> wallet;
};

// Sixteen digits typed into an empty number field, then the field emptied outside the timing.
void typeNumber(benchmark::State& state, const std::string& number) {
    TypingTab typing;
    const auto& field = typing.tab->txtCardNumber;
    for (auto _ : state) {
        for (char digit : number) {
            field->type(std::string(1, digit));
        }
        benchmark::DoNotOptimize(field->text().data());
        state.PauseTiming();
        typing.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(number.size()));
    state.counters["us_per_keystroke"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<std::int64_t>(number.size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_typeVisaNumber(benchmark::State& state) {
    typeNumber(state, "4111111111111111");
}
BENCHMARK(BM_typeVisaNumber)->Unit(benchmark::kMicrosecond);

void BM_typeMasterCardNumber(benchmark::State& state) {
    typeNumber(state, "5555555555554444");
}
BENCHMARK(BM_typeMasterCardNumber)->Unit(benchmark::kMicrosecond);

void BM_typeUnrecognisedNumber(benchmark::State& state) {
    typeNumber(state, "9999999999999999");
}
BENCHMARK(BM_typeUnrecognisedNumber)->Unit(benchmark::kMicrosecond);

// The other fields of the face: expiry, security code and holder name, one keystroke each.
void BM_typeExpiryCodeAndName(benchmark::State& state) {
    TypingTab typing;
    const std::string name = "ANA MARIA";
    for (auto _ : state) {
        typing.tab->txtMonthYear->type("1230");
        typing.tab->txtCvv->type("123");
        typing.tab->txtName->type(name);
        benchmark::DoNotOptimize(typing.tab->txtName->text().data());
        state.PauseTiming();
        typing.tab->txtMonthYear->setText("");
        typing.tab->txtCvv->setText("");
        typing.tab->txtName->setText("");
        tarvo::foundation::RunLoop::main().runUntilIdle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(4 + 3 + name.size()));
}
BENCHMARK(BM_typeExpiryCodeAndName)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
