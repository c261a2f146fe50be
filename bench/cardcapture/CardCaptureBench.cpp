// Card capture inside one 16.7 ms frame: a number keystroke, the archive's first unpack, a warm string
// lookup and the privacy cover of a full-screen snapshot.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tarvo/cardcapture/CardCaptureBundle.h"
#include "tarvo/cardcapture/CardCaptureLocalizedString.h"
#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/cardcapture/CardCaptureNumbersTextFieldDelegate.h"
#include "tarvo/cardcapture/ImageEffects.h"
#include "tarvo/platform/foundation/Locale.h"
#include "tarvo/platform/ui/ImageBuffer.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/TextField.h"
#include "tests/support/folders/OwnFolders.h"

namespace {

using namespace tarvo;

// A private caches folder for the archive, removed at exit.
const std::string& cacheFolder() {
    static const folders::OwnLibraryFolder folder(folders::LibraryFolder::caches, "tarvo-bench");
    return folder.path();
}

const std::string kDigits = "4111111111111111";

// One digit typed into the number field: the keystroke filter, the edit, then the clean-up that
// reformats the field, as the entry screen wires it. Sixteen digits, then the field starts again.
void BM_numberKeystroke(benchmark::State& state) {
    auto field = ui::TextField::create();
    auto delegate = std::make_shared<CardCaptureNumbersTextFieldDelegate>();
    field->setDelegate(delegate);
    field->addAction(
        [delegate](ui::Control& c) { delegate->cleanupTextField(static_cast<ui::TextField&>(c)); },
        ui::ControlEvent::editingChanged);
    std::size_t i = 0;
    for (auto _ : state) {
        field->replace(field->selectedRange(), kDigits.substr(i, 1));
        if (++i == kDigits.size()) {
            state.PauseTiming();
            field->setText("");
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_numberKeystroke);

// Baseline: the same edits into a field with no delegate and no clean-up.
void BM_plainKeystroke(benchmark::State& state) {
    auto field = ui::TextField::create();
    std::size_t i = 0;
    for (auto _ : state) {
        field->replace(field->selectedRange(), kDigits.substr(i, 1));
        if (++i == kDigits.size()) {
            state.PauseTiming();
            field->setText("");
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_plainKeystroke);

// The first use in a process: parse the archive and write its 48 files.
void BM_firstUnpack(benchmark::State& state) {
    cacheFolder();
    for (auto _ : state) {
        state.PauseTiming();
        CardCaptureBundle::resetForTesting();
        std::filesystem::remove_all(cacheFolder() + "/CardCaptureBundle.bundle");
        state.ResumeTiming();
        benchmark::DoNotOptimize(CardCaptureBundle::sharedInstance());
    }
}
BENCHMARK(BM_firstUnpack)->Unit(benchmark::kMillisecond);

// Its parts: the parse alone.
void BM_parseArchive(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CardCaptureBundle::expandBundle(CardCaptureBundle::archiveData()));
}
BENCHMARK(BM_parseArchive)->Unit(benchmark::kMillisecond);

// A text looked up again, the bundle unpacked and the table loaded.
void BM_warmLookup(benchmark::State& state) {
    cacheFolder();
    foundation::Locale::setCurrentForTesting("es_PE");
    CardCaptureBundle::resetForTesting();
    CardCaptureLocalizer::resetCachesForTesting();
    if (CardCaptureLocalizedString("done", "es") != "Hecho") state.SkipWithError("no table");
    for (auto _ : state) benchmark::DoNotOptimize(CardCaptureLocalizedString("done", "es"));
}
BENCHMARK(BM_warmLookup);

std::shared_ptr<ui::Image> snapshot() {
    // A 375 x 667-point screen at scale 2: 750 x 1334 pixels of stripes and blocks.
    ui::ImageContext context({375, 667}, false, 2);
    auto& g = context.context();
    g.setFillColor(ui::Color::white(0.95));
    g.fillRect({0, 0, 375, 667});
    for (int i = 0; i < 20; ++i) {
        g.setFillColor(ui::Color::rgba(0.1 * (i % 10), 0.3, 0.9 - 0.04 * i, 1));
        g.fillRect({16, 20.0 + 32 * i, 343, 24});
    }
    return context.image();
}

// The privacy cover: blur, saturation and composition of the whole snapshot.
void BM_privacyCover(benchmark::State& state) {
    ui::Screen::main().setScale(2);
    const auto image = snapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(applyBlurWithRadius(*image, 10, ui::Color::white(0.5, 0.3), 1.8, nullptr));
}
BENCHMARK(BM_privacyCover)->Unit(benchmark::kMillisecond);

// Baseline: the same composition without any blur (draw the picture, lay the tint over it).
void BM_coverWithoutBlur(benchmark::State& state) {
    ui::Screen::main().setScale(2);
    const auto image = snapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(applyBlurWithRadius(*image, 0, ui::Color::white(0.5, 0.3), 1, nullptr));
}
BENCHMARK(BM_coverWithoutBlur)->Unit(benchmark::kMillisecond);

// One box pass over 750 x 1334 pixels: the same cost for a small and a large box.
void BM_boxPass(benchmark::State& state) {
    const int w = 750, h = 1334;
    std::vector<std::uint8_t> a(static_cast<std::size_t>(w * h * 4), 128), b(a.size());
    const ui::ImageBuffer src{a.data(), w, h, static_cast<std::size_t>(w) * 4};
    const ui::ImageBuffer dst{b.data(), w, h, static_cast<std::size_t>(w) * 4};
    for (auto _ : state)
        ui::boxConvolveARGB8888(src, dst, static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
}
BENCHMARK(BM_boxPass)->Arg(3)->Arg(39)->Arg(113)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
