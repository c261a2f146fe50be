/*
 * Runs the checkout screens on a chosen phone against one engine simulator shared by the process.
 * Constructing CheckoutHarness resets the application, phone and simulator state and points the
 * sessions and service endpoints at the simulator; showCheckout then puts the pay screen up and
 * pumps the main run loop until the loading overlay is gone. The settle functions wait for
 * transfers or background work by occupying every slot or worker at once. makeCardsTab and
 * engineOrder serve tests that need just a card tab or an order.
 */
#include "tests/checkout/support/CheckoutHarness.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/UrlContents.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tests/support/ui/RenderToPng.h"

namespace tarvo::testing {

using enginesim::EngineSimulator;

// makeCardsTab picks its header height from the machine identifier set here, so choose the phone
// before calling it.
void usePhone(Phone phone) {
    auto& device = ui::Device::current();
    device.setSystemVersion("13.0");
    device.setUserInterfaceIdiom(ui::UserInterfaceIdiom::phone);
    device.setOrientation(ui::DeviceOrientation::portrait);
    device.setMachineIdentifier(phone == Phone::tall ? "iPhone10,3" : "iPhone10,1");
    ui::Screen::main().reset();
}

// One customer fills the three person arguments, so a test that must tell those roles apart has to
// change one of them.
ModelMerchant checkoutMerchant() {
    ModelMerchantDataPerson customer("Lucia", "Ramirez Soto", "lucia.ramirez@example.pe", "Av. Arequipa 1450",
                                     "15046", "Lima", "Lima", "PE", "987654321");
    ModelMerchantData data(
        ModelMerchantDataOperation("000457", "349.90", {"PEN", "S/ "}, "Zapatillas urbanas Andes, talla 39"),
        customer, customer, customer, "");
    return ModelMerchant(
        std::move(data), ModelMerchantSettings("es_PE", "9011", {"VISA", "MSCD", "AMEX"}),
        ModelMerchantFeatures(ModelMerchantFeaturesWallet(kCheckoutUser), {{"campo1", "pedido-457"}}, true));
}

// Each measure is a share of the height, so the shapes keep their proportions. For 120 x 40 the
// white disc is 40 wide and the white bar runs from x 20 to 120, the full width; the orange bar on
// it runs from 28 to 112, and the orange disc is 20 wide, starting at (10, 10).
std::string drawnLogoPng(double width, double height) {
    ui::ImageContext image({width, height}, false, 2);
    auto& context = image.context();
    context.setFillColor(ui::Color::whiteColor());
    context.fillEllipse({0, 0, height, height});
    context.fillRect({height * 0.5, height * 0.2, width - height * 0.5, height * 0.6});
    context.setFillColor(ui::Color::rgba(0.97, 0.56, 0.12));
    context.fillRect({height * 0.7, height * 0.36, width - height * 0.9, height * 0.28});
    context.fillEllipse({height * 0.25, height * 0.25, height * 0.5, height * 0.5});
    const auto data = image.image()->pngData();
    return std::string(data.begin(), data.end());
}

// The path is appended as it stands; no slash is put between the two parts.
std::string simulatorUrl(const std::string& path) {
    return sharedSimulator().baseUrl() + path;
}

// The object is never deleted, so whatever one test sets on it is still there for the next. The
// CheckoutHarness constructor clears that state; a test without a harness has to do so itself.
EngineSimulator& sharedSimulator() {
    // Made once per process: the RSA key pair and the certificates take a moment.
    static EngineSimulator* simulator = new EngineSimulator();
    return *simulator;
}

// Both sessions get the simulator's CA file so that they accept its certificates. The session
// settings and endpoints are process-wide, and the harness destructor leaves them in place.
void useSimulator() {
    auto& simulator = sharedSimulator();
    foundation::UrlSession::Configuration configuration;
    configuration.additionalCaFile = simulator.caFile();
    configuration.timeoutIntervalForRequest = 10;
    configuration.connectTimeout = 5;
    foundation::UrlSession::shared().setConfiguration(configuration);
    // Starts from the contents session's present configuration and changes the CA file alone,
    // whereas the shared session above gets a new one with defaults for the rest.
    auto contents = foundation::contentsConfiguration();
    contents.additionalCaFile = simulator.caFile();
    foundation::contentsSession().setConfiguration(contents);
    ServiceVADEZ::setEndpoint(simulator.paymentEngineUrl());
    ServiceVODODUV::setEndpoint(simulator.walletEngineUrl());
    ServiceVODODUV::setSynchronousDeadline(10);
    ui::Device::current().setIdentifierForVendor(std::string(kCheckoutVendor));
}

namespace {

// One round: every slot of `session` through the barrier, then the main run loop idle.
bool settleRound(EngineSimulator& simulator, foundation::UrlSession& session, double seconds) {
    // Counts across calls and sessions, so no two rounds in the process share a barrier URL. With
    // a width of 4, the third round asks for a path ending in /4/3.
    static std::atomic<unsigned> rounds{0};
    // Exactly as many requests as the session runs at once: with fewer, a slot could still be busy
    // with an earlier transfer while the round passes.
    const std::size_t width = session.configuration().maximumConcurrentTransfers;
    const std::string url = simulator.baseUrl() + std::string(EngineSimulator::kBarrierPath) + "/" +
                            std::to_string(width) + "/" + std::to_string(++rounds);
    struct Count {
        std::size_t left;
        bool allAnswered = true;
    };
    // Shared with the callbacks because a round that times out returns while some are still
    // pending, and they must find the counter alive.
    auto count = std::make_shared<Count>(Count{width});
    for (std::size_t i = 0; i < width; ++i) {
        // Counted on the main run loop, which the post also wakes.
        session
            .dataTask(foundation::UrlRequest(url),
                      [count](foundation::UrlSessionResult result) {
                          const bool answered = result.response && result.response->statusCode == 200;
                          // Both fields change on the main run loop only, so they need no lock.
                          foundation::DispatchQueue::main().async([count, answered] {
                              --count->left;
                              count->allAnswered = count->allAnswered && answered;
                          });
                      })
            ->resume();
    }
    // Fails on a timeout and also when a reply was missing or not a 200, even though the count
    // reached zero.
    const bool done =
        foundation::RunLoop::main().runUntil([&] { return count->left == 0; }, seconds) && count->allAnswered;
    foundation::RunLoop::main().runUntilIdle();
    return done;
}

}  // namespace

// The time limit holds for each round, not for the whole call. If 3 requests were recorded at the
// start and the first round brings that to 4, a second round runs and returns true when it still
// finds 4. The barrier's own requests must therefore stay out of simulator.requests(), or the
// count would grow with each round and the loop would not end.
bool settleTransfers(EngineSimulator& simulator, foundation::UrlSession& session, double seconds) {
    // Work already queued on the main loop may start requests, so it runs before the first count.
    foundation::RunLoop::main().runUntilIdle();
    // Again while a round let more requests out (a reply that leads to the next request).
    for (std::size_t seen = simulator.requests().size();;) {
        if (!settleRound(simulator, session, seconds)) return false;
        const std::size_t now = simulator.requests().size();
        if (now == seen) return true;
        seen = now;
    }
}

// Covers the shared session only; transfers on another session need the overload that takes it.
bool settleTransfers(EngineSimulator& simulator, double seconds) {
    return settleTransfers(simulator, foundation::UrlSession::shared(), seconds);
}

// Puts one task per global worker on the queue and holds each until all have arrived. They can
// only meet when no worker is still busy with something earlier. There is a single meeting, so
// global work started by the main queue tasks that run at the end is not waited for.
bool settleGlobalQueue(double seconds) {
    constexpr int kWorkers = static_cast<int>(foundation::DispatchQueue::kGlobalWorkers);
    struct Meeting {
        std::mutex mutex;
        std::condition_variable arrivals;
        int arrived = 0;
        int left = kWorkers;  // counted on the main run loop
        bool allMet = true;
    };
    // Shared ownership keeps the mutex and counters alive for workers that finish after this
    // function has timed out.
    auto meeting = std::make_shared<Meeting>();
    for (int i = 0; i < kWorkers; ++i) {
        foundation::DispatchQueue::global().async([meeting, seconds] {
            bool met = false;
            {
                std::unique_lock lock(meeting->mutex);
                ++meeting->arrived;
                meeting->arrivals.notify_all();
                // The wait releases the lock so the others can arrive, and gives false if the
                // group is still incomplete when the time is up.
                met = meeting->arrivals.wait_for(lock, std::chrono::duration<double>(seconds),
                                                 [&] { return meeting->arrived == kWorkers; });
            }
            // Posted after whatever this worker handed to the main queue before.
            foundation::DispatchQueue::main().async([meeting, met] {
                --meeting->left;
                meeting->allMet = meeting->allMet && met;
            });
        });
    }
    // Twice the workers' limit, so that workers that give up still have time to report. With 5
    // seconds, a worker that starts at once gives up at 5, and the main loop listens until 10.
    const bool done = foundation::RunLoop::main().runUntil([&] { return meeting->left == 0; }, 2 * seconds) &&
                      meeting->allMet;
    foundation::RunLoop::main().runUntilIdle();
    return done;
}

// Hands the request straight to the simulated engine, with no network transfer, and decodes the
// reply into a ModelOrder. The optional shape callback edits the JSON before decoding, so a test
// can try a changed reply without altering the simulator's settings.
ModelOrder engineOrder(const ModelMerchant& merchant, const std::function<void(nlohmann::json&)>& shape) {
    enginesim::RecordedRequest request;
    request.method = "POST";
    request.target = std::string(enginesim::SimulatedEngines::kPaymentEnginePath) + "/payment/operation";
    request.headers = {{"merchant", merchant.settings.identifier}, {"signature", merchant.getSignature()}};
    request.body = ServiceVADEZ::orderBody(merchant).dump();
    auto reply = nlohmann::json::parse(sharedSimulator().engines().handle(request).body);
    if (shape) shape(reply);
    return foundation::decodeJsonValue<ModelOrder>(reply);
}

// A null tab means a new one from the storyboard. Without inWindow the tab is still sized and laid
// out, but the returned window stays null.
CardsTab makeCardsTab(const ModelOrder& order, const ModelMerchant& merchant, bool inWindow,
                      std::shared_ptr<CardsController> tab) {
    CardsTab out;
    out.pay = checkoutStoryboard()->instantiate<PayController>("PayController");
    out.pay->setModelOrder(order);
    out.pay->setModelMerchant(merchant);
    out.tab = tab ? std::move(tab) : checkoutStoryboard()->instantiate<CardsController>("CardsController");
    // The parent already holds its order and merchant and is linked before the view is asked for,
    // so the tab can reach them while its view loads.
    out.pay->addChild(out.tab);
    const ui::Rect screen = ui::Screen::main().bounds();
    const double header = ui::Device::current().machineIdentifier() == "iPhone10,3" ? 80 : 64;
    auto view = out.tab->view();
    // Leaves room for the header and 45 points more: on a screen 667 high with the 64 header, the
    // view is 558 high.
    view->setFrame({0, 0, screen.size.width, screen.size.height - header - 45});
    if (inWindow) {
        out.window = ui::Window::create(screen);
        if (header == 80) out.window->setSafeAreaInsets({44, 0, 34, 0});
        out.window->addSubview(view);
        out.window->makeKeyAndVisible();
    }
    out.tab->didMove(out.pay);
    view->layoutIfNeeded();
    foundation::RunLoop::main().runUntilIdle();
    return out;
}

CheckoutHarness::CheckoutHarness() : CheckoutHarness(Options{}) {}

// The simulator outlives each harness, so settings, faults, recorded requests, static files and
// BIN replies from an earlier test are dropped here. Set a test's own values after construction,
// or they are lost.
CheckoutHarness::CheckoutHarness(Options options) : options_(std::move(options)) {
    ui::Application::shared().reset();
    ui::Animation::clearRecorded();
    usePhone(options_.phone);
    auto& simulator = sharedSimulator();
    simulator.engines().setOrderSettings(enginesim::OrderSettings{});
    simulator.clearFaults();
    simulator.clearRequests();
    simulator.engines().clearStaticFiles();
    simulator.engines().clearBinReplies();
    useSimulator();
    delegate_ = std::make_shared<HostDelegate>(options_.merchant);
}

CheckoutHarness::~CheckoutHarness() {
    // Let go of the screens before the clock and the application state go.
    pay_.reset();
    navigation_.reset();
    host_.reset();
    // Cleared by hand because the window may have other owners, and would then keep the screens
    // alive after the reset below.
    if (window_) window_->setRootViewController(nullptr);
    window_.reset();
    // Queued blocks can hold the screens too; running them now releases those references before
    // the shared state is reset.
    foundation::RunLoop::main().runUntilIdle();
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    ui::Animation::clearRecorded();
    ui::Device::current().reset();
}

// Created on first use and then kept, so a test can set it up before showCheckout shows the same
// object.
std::shared_ptr<PayController> CheckoutHarness::payController() {
    if (!pay_) {
        pay_ = checkoutStoryboard()->instantiate<PayController>("PayController");
        if (options_.withDelegate) pay_->setTarvoProtocol(delegate_);
    }
    return pay_;
}

// Call before showCheckout, which takes whatever controller is held at that moment. The pointer
// must not be null when the delegate option is on.
void CheckoutHarness::setPayController(std::shared_ptr<PayController> pay) {
    pay_ = std::move(pay);
    if (options_.withDelegate) pay_->setTarvoProtocol(delegate_);
}

// Checks isViewLoaded first, so that asking for the tab does not itself load the pay screen.
std::shared_ptr<CardsController> CheckoutHarness::cardsController() {
    if (!pay_ || !pay_->isViewLoaded()) return nullptr;
    for (const auto& child : pay_->viewControllers()) {
        if (auto cards = std::dynamic_pointer_cast<CardsController>(child)) return cards;
    }
    return nullptr;
}

// The host is on screen and idle before the checkout is pushed or presented without animation. In
// the plain presented mode navigation_ stays null. The result is false when the overlay is still
// up after replySeconds.
bool CheckoutHarness::showCheckout() {
    const ui::Rect screen = ui::Screen::main().bounds();
    window_ = ui::Window::create(screen);
    if (options_.phone == Phone::tall) window_->setSafeAreaInsets({44, 0, 34, 0});
    host_ = ui::make<ui::ViewController>();
    host_->setTitle("Tienda");
    auto pay = payController();
    switch (options_.mode) {
        case ShowMode::pushed:
            navigation_ = ui::NavigationController::create(host_);
            navigation_->setNavigationBarHidden(true, false);
            window_->setRootViewController(navigation_);
            window_->makeKeyAndVisible();
            runUntilIdle();
            navigation_->pushViewController(pay, false);
            break;
        case ShowMode::presented:
            window_->setRootViewController(host_);
            window_->makeKeyAndVisible();
            runUntilIdle();
            host_->present(pay, false);
            break;
        case ShowMode::presentedInNavigation: {
            window_->setRootViewController(host_);
            window_->makeKeyAndVisible();
            runUntilIdle();
            navigation_ = ui::NavigationController::create(pay);
            navigation_->setNavigationBarHidden(true, false);
            host_->present(navigation_, false);
            break;
        }
    }
    runUntilIdle();
    // The reply is handled once the loading overlay is gone (success and failure alike).
    return pumpUntil([&] { return pay->isViewLoaded() && !pay->uiViewLoadingOperation()->superview(); });
}

// The result tells whether the condition held before the final drain; it is not checked again
// afterwards. This does not advance clock_, which is left to advance().
bool CheckoutHarness::pumpUntil(const std::function<bool()>& done) {
    const bool ok = foundation::RunLoop::main().runUntil(done, options_.replySeconds);
    foundation::RunLoop::main().runUntilIdle();
    return ok;
}

void CheckoutHarness::advance(double seconds) {
    clock_.advance(seconds);
}

void CheckoutHarness::runUntilIdle() {
    clock_.runUntilIdle();
}

// Draws the application's key window, which need not be the harness's own. Pending layout is done
// first so that the picture shows the latest changes.
bool CheckoutHarness::renderKeyWindow(const std::string& path, double scale) {
    auto window = ui::Application::shared().keyWindow();
    if (!window) return false;
    window->layoutIfNeeded();
    return renderToPNG(*window, path, scale);
}

}  // namespace tarvo::testing
