// The checkout screen within one 60 Hz frame (16.7 ms): loading the container's view through its first
// layout pass (the order request goes out on a worker and is not waited for), applying a decoded order
// (styling, purchase detail, the card tab's start-up) with the next layout pass, rendering the key window
// at scale 2 without PNG encoding, the card tab's start-up on the new-card road, and one steps scroll event.

#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Renderer.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/service/ServiceVADEZ.h"

namespace {

using namespace tarvo;

// Times the checkout container and its card tab from view loading to rendering and scrolling, with
// no server answer needed. Host supplies the merchant's data, decodedOrder builds the order in
// memory, and loadedCheckout brings a fresh PayController through its first layout in the window
// of the shared Environment. The benchmarks that need an order then hand it straight to the
// container. Because they all use one window and one run loop, each lets go of its controllers and
// calls drain before the next screen is built.
class Host : public TarvoProtocol {
  public:
    ModelMerchant getModelMerchant() override {
        ModelMerchantDataPerson customer("Lucia", "Ramirez Soto", "lucia.ramirez@example.pe",
                                         "Av. Arequipa 1450", "15046", "Lima", "Lima", "PE", "987654321");
        // The number 000457, the amount, the 9011 and the three brands appear again in
        // decodedOrder, so a change here needs the same change there.
        ModelMerchantData data(ModelMerchantDataOperation("000457", "349.90", {"PEN", "S/ "},
                                                          "Zapatillas urbanas Andes, talla 39"),
                               customer, customer, customer, "");
        return ModelMerchant(std::move(data),
                             ModelMerchantSettings("es_PE", "9011", {"VISA", "MSCD", "AMEX"}),
                             ModelMerchantFeatures(ModelMerchantFeaturesWallet("cliente-7781"), {}, true));
    }
    void onPaymentResult(const std::optional<ModelPayment>&) override {}
};

nlohmann::json attributes(std::initializer_list<std::pair<const char*, const char*>> list) {
    // Starting from an array makes an empty list come out as [] and not as null. A single pair
    // {"document", "3"} becomes [{"name": "document", "value": "3"}].
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [name, value] : list) out.push_back({{"name", name}, {"value", value}});
    return out;
}

// The order as the engine sends it for the host above, wallet off (the new-card road).
ModelOrder decodedOrder() {
    // The JSON library turns a brace list into an object when every element is itself a
    // two-element list starting with a string, and into an array otherwise. That is why
    // availableBrands, with three plain strings, stays an array, and why the attribute lists go
    // through the helper above.
    nlohmann::json order = {
        {"success", true},
        {"messageCode", "00"},
        {"message", "Operación registrada"},
        {"operation",
         {{"merchant", "9011"},
          {"operation",
           {{"number", "000457"},
            {"amount", "349.90"},
            {"currencyCode", "PEN"},
            {"productDescription", "Zapatillas urbanas Andes, talla 39"},
            {"customer",
             {{"name", "Lucia"}, {"lastname", "Ramirez Soto"}, {"email", "lucia.ramirez@example.pe"}}}}},
          {"settings", {{"businessService", "ecommerce"}}}}},
        {"viewSettings",
         {{"design",
           {{"name", "design"},
            {"attributes", attributes({{"colorStatusBar", "Y"},
                                       {"tabTextColor", "ffffff"},
                                       {"tabBorderColor", "00a19b"},
                                       {"tabBackColor", "00a19b"},
                                       {"headerIconColor", "ffffff"},
                                       {"headerBackground", "00a19b"},
                                       {"colorTextTitleDetail", "333333"},
                                       {"appBackColor", "f5f5f5"},
                                       {"backgroundButton", "00a19b"},
                                       {"stepsFieldsKeysColor", "666666"},
                                       {"colorInputText", "333333"},
                                       {"navArrowsColor", "00a19b"}})}}},
          {"editableFields",
           {{"name", "editableFields"},
            {"attributes", attributes({{"cardHolderName", "3"}, {"document", "3"}, {"email", "3"}})}}},
          {"services",
           {{"name", "services"},
            {"attributes", attributes({{"enableWallet", "N"}, {"enablePlanQuota", "Y"}})}}},
          {"settings", {{"name", "settings"}, {"attributes", attributes({{"paymentDynamicFields", "Y"}})}}},
          {"availableBrands", {"VISA", "MSCD", "AMEX"}}}}};
    // Callers decode before their timed loop starts, so the cost of this step is in none of the
    // figures.
    return foundation::decodeJsonValue<ModelOrder>(order);
}

struct Environment {
    Environment() {
        foundation::RunLoop::main().adoptCurrentThread();
        // An empty sink drops the log lines, so that writing them does not add to the measured
        // times.
        foundation::setLogSink([](const std::string&) {});
        ui::Device::current().setMachineIdentifier("iPhone10,1");
        ui::Device::current().setIdentifierForVendor(std::string("6f1c2a4e-9b7d-4e21-8a3f-2c5d7e9f1b30"));
        // Nothing listens there: the request fails at once on its worker, off the measured path.
        ServiceVADEZ::setEndpoint("https://127.0.0.1:9/payment-engine-rest");
        window = ui::Window::create({0, 0, 375, 667});
        window->makeKeyAndVisible();
    }
    // Call this with the timer paused or after the loop, and after releasing the controllers: the
    // window still holds their root views until the last step here removes them.
    void drain() {
        foundation::RunLoop::main().runUntilIdle();
        // Completions of the failed requests arrive from the workers; let them land and drop them.
        foundation::RunLoop::main().runUntil([] { return false; }, 0.002);
        foundation::RunLoop::main().runUntilIdle();
        // Works on a copy of the list, because removeFromSuperview changes the window's own list
        // while the loop walks over it.
        for (const auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            v->removeFromSuperview();
    }
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<ui::Window> window;
};

Environment& environment() {
    // Made on the first call, on the thread that runs the benchmarks, which the constructor adopts
    // as the main run loop's thread. It is never deleted, so the window and host are not torn down
    // among the other statics at exit.
    static Environment* env = new Environment();
    return *env;
}

std::shared_ptr<PayController> loadedCheckout(Environment& env) {
    auto pay = checkoutStoryboard()->instantiate<PayController>("PayController");
    // The host goes in before the view loads, because loading already sends out the order request.
    pay->setTarvoProtocol(env.host);
    pay->loadViewIfNeeded();
    auto root = pay->view();
    // The root view needs its real size before layoutIfNeeded, or the first pass would lay out for
    // another frame. The window keeps only the view; the returned pointer is what the caller holds
    // the controller by.
    root->setFrame(env.window->bounds());
    env.window->addSubview(root);
    root->layoutIfNeeded();
    return pay;
}

std::shared_ptr<CardsController> cardTab(PayController& pay) {
    // The card tab has to stay the first child: at(0) throws on an empty list, and the cast gives
    // null for another type, while callers use the result unchecked.
    return std::dynamic_pointer_cast<CardsController>(pay.viewControllers().at(0));
}

void BM_CheckoutViewLoadAndFirstLayout(benchmark::State& state) {
    auto& env = environment();
    for (auto _ : state) {
        // The steps of loadedCheckout are written out here because in this benchmark they are the
        // work being timed, from instantiating the controller to the end of the first layout.
        auto pay = checkoutStoryboard()->instantiate<PayController>("PayController");
        pay->setTarvoProtocol(env.host);
        pay->loadViewIfNeeded();
        auto root = pay->view();
        root->setFrame(env.window->bounds());
        env.window->addSubview(root);
        root->layoutIfNeeded();
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        pay.reset();
        // The wait inside drain runs to its full limit each time, since its condition is never
        // true, so it has to stay within the pause.
        env.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckoutViewLoadAndFirstLayout)->Unit(benchmark::kMicrosecond);

void BM_ApplyDecodedOrderAndLayout(benchmark::State& state) {
    auto& env = environment();
    const ModelOrder order = decodedOrder();
    for (auto _ : state) {
        state.PauseTiming();
        auto pay = loadedCheckout(env);
        auto tab = cardTab(*pay);
        state.ResumeTiming();
        // Called directly in place of a server reply. The request sent while loading fails on its
        // own, and its completion is let in by drain, the one place here that runs the loop, so it
        // stays outside the timed part.
        pay->orderCompletion(tab, true, nullptr, order);
        pay->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(tab->whatFieldSelected.get());
        state.PauseTiming();
        // Both pointers are dropped before drain, so that no reference from this loop keeps the
        // controllers alive while queued work runs.
        tab.reset();
        pay.reset();
        env.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyDecodedOrderAndLayout)->Unit(benchmark::kMicrosecond);

void BM_CardTabStartNewCardRoad(benchmark::State& state) {
    auto& env = environment();
    const ModelOrder order = decodedOrder();
    for (auto _ : state) {
        state.PauseTiming();
        auto pay = loadedCheckout(env);
        auto tab = cardTab(*pay);
        // Set on the container without orderCompletion, which leaves the tab's start and one
        // layout pass as the timed part. enableWallet is N in this order, hence the new-card road.
        pay->setModelOrder(order);
        state.ResumeTiming();
        tab->start();
        tab->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(tab->whatFieldSelected.get());
        state.PauseTiming();
        tab.reset();
        pay.reset();
        env.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CardTabStartNewCardRoad)->Unit(benchmark::kMicrosecond);

void BM_RenderKeyWindowScale2(benchmark::State& state) {
    auto& env = environment();
    auto pay = loadedCheckout(env);
    auto tab = cardTab(*pay);
    pay->orderCompletion(tab, true, nullptr, decodedOrder());
    // Layout is settled before the loop, so each iteration draws the same finished screen: 375 x
    // 667 points at scale 2, or 750 x 1334 pixels.
    env.window->layoutIfNeeded();
    for (auto _ : state) {
        auto image = ui::Renderer::render(*env.window, 2);
        benchmark::DoNotOptimize(image.get());
    }
    tab.reset();
    pay.reset();
    env.drain();
}
BENCHMARK(BM_RenderKeyWindowScale2)->Unit(benchmark::kMillisecond);

void BM_StepsScrollEvent(benchmark::State& state) {
    auto& env = environment();
    auto pay = loadedCheckout(env);
    auto tab = cardTab(*pay);
    pay->orderCompletion(tab, true, nullptr, decodedOrder());
    env.window->layoutIfNeeded();
    auto steps = tab->scrollViewSteps();
    // Falls back to the visible width while the tab has none of its own. A width of zero would
    // make both offsets below 0, and no event would move the steps.
    const double width =
        tab->widthscrollViewSteps > 0 ? tab->widthscrollViewSteps : steps->bounds().size.width;
    int page = 0;
    for (auto _ : state) {
        // page starts at 0, so the first event already moves, to page 1. With a width of 300 the
        // offsets run 300, 0, 300 and so on.
        page = 1 - page;  // between the number and the expiry step: each move focuses a field
        steps->setContentOffset({width * page, 0});
    }
    benchmark::DoNotOptimize(tab->whatFieldSelected.get());
    tab.reset();
    pay.reset();
    env.drain();
}
BENCHMARK(BM_StepsScrollEvent)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
