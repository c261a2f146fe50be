// The card-capture screen within a 16.7 ms frame: presenting the capture controller until its form is
// laid out with the cursor in the number field, and one keystroke in the number field through the field
// delegate, the clean-up, the change handler and the validation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tarvo/cardcapture/CardCaptureDataEntryViewController.h"
#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Window.h"

namespace {

using namespace tarvo;

class Delegate : public CardCapturePaymentViewControllerDelegate {
  public:
    void userDidCancelPaymentViewController(
        const std::shared_ptr<CardCapturePaymentViewController>&) override {}
    void userDidProvideCreditCardInfo(const CardCaptureCreditCardInfo&,
                                      const std::shared_ptr<CardCapturePaymentViewController>&) override {}
};

struct Fixture {
    Fixture() {
        cache = std::filesystem::temp_directory_path() / "tarvo-bench-cardcapture";
        std::filesystem::create_directories(cache);
        ::setenv("TARVO_CACHE", cache.c_str(), 1);
        auto& loop = foundation::RunLoop::main();
        loop.adoptCurrentThread();
        loop.reset();
        loop.useManualClock();
        host = ui::ViewController::create();
        window = ui::Window::create({0, 0, 375, 667});
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        loop.runUntilIdle();
    }
    ~Fixture() {
        // The application keeps shown windows alive and lays them out on every pass: hide this one so
        // it goes with the fixture instead of slowing every later benchmark in the process.
        window->setHidden(true);
        window.reset();
        host.reset();
        foundation::RunLoop::main().reset();
        foundation::RunLoop::main().setClock(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(cache, ec);
    }
    // The card tab's way: options for the number row only, in the current context, animated.
    std::shared_ptr<CardCapturePaymentViewController> present() {
        auto capture = CardCapturePaymentViewController::create(delegate);
        capture->setCollectCardholderName(false);
        capture->setHideCardCaptureLogo(true);
        capture->setCollectCVV(false);
        capture->setCollectExpiry(false);
        capture->setDisableManualEntryButtons(true);
        capture->modalPresentationStyle = ui::ModalPresentationStyle::currentContext;
        host->present(capture, false);
        foundation::RunLoop::main().runUntilIdle();
        return capture;
    }
    void dismiss() {
        host->dismiss(false);
        foundation::RunLoop::main().runUntilIdle();
    }
    std::filesystem::path cache;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<ui::ViewController> host;
    std::shared_ptr<ui::Window> window;
};

void BM_PresentToFirstResponder(benchmark::State& state) {
    Fixture fixture;
    fixture.present();  // unpacks the resource archive once, as the card tab's preload does
    fixture.dismiss();
    for (auto _ : state) {
        auto capture = fixture.present();
        auto entry =
            std::dynamic_pointer_cast<CardCaptureDataEntryViewController>(capture->viewControllers().front());
        if (!entry || !entry->numberTextField->isEditing())
            state.SkipWithError("the form did not take the cursor");
        state.PauseTiming();
        fixture.dismiss();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PresentToFirstResponder)->Unit(benchmark::kMicrosecond);

// One digit typed and taken back again: two keystrokes per iteration.
void BM_NumberKeystrokePair(benchmark::State& state) {
    Fixture fixture;
    auto capture = fixture.present();
    auto entry =
        std::dynamic_pointer_cast<CardCaptureDataEntryViewController>(capture->viewControllers().front());
    auto& field = *entry->numberTextField;
    field.type("411111111111111");
    for (auto _ : state) {
        field.type("1");
        field.deleteBackward();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    fixture.dismiss();
}
BENCHMARK(BM_NumberKeystrokePair)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
