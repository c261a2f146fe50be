#pragma once

// The checkout as a test (or a scripted host) drives it.
//
// Whole checkout against the in-process engine simulator:
//
//     testing::CheckoutHarness harness;                  // phone without the tall insets, manual clock
//     harness.engines().setOrderSettings(settings);      // optional: shape the order first
//     harness.simulator().setFault("/payment-engine-rest/payment/operation", Fault::status(500));  //
//     optional ASSERT_TRUE(harness.showCheckout());                // pushed; pumps until the order reply was
//     handled auto tab = harness.cardsController();               // started (or not, on a failed order)
//     harness.pumpUntil([&] { return ...; });             // wait for further replies (real time, bounded)
//     harness.advance(0.5);                               // move the manual clock (animations, timers)
//     harness.renderKeyWindow("out.png");
//
// `Options` choose the device (tall insets or not), how the host shows the checkout (pushed, presented, or
// presented inside a navigation controller) and whether the host delegate is set. The simulator is one per
// process; every harness resets its order settings, faults and recorded requests.
//
// Card tab alone, without the network (unit tests of the tab's operations):
//
//     auto order = testing::engineOrder();                    // the simulator's order, decoded, no transfer
//     auto fixture = testing::makeCardsTab(order, testing::checkoutMerchant());
//     fixture.tab->start();                                    // parent is a PayController holding the order
//     // or set fields directly: fixture.tab->modelOrder = ...; fixture.tab->settingsGlobalsParams();
//
// `makeCardsTab` loads the tab's scene (scrollViewCards / scrollViewSteps outlets, layout done), puts its
// view in a key window (unless asked not to) and hangs it under a `PayController` that holds the order and
// the merchant but never loads its own view, so nothing is sent.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/checkout/TarvoProtocol.h"
#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UiTestScope.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace tarvo::testing {

inline constexpr const char* kCheckoutVendor = "6f1c2a4e-9b7d-4e21-8a3f-2c5d7e9f1b30";
inline constexpr const char* kCheckoutUser = "cliente-7781";

// The device the checkout runs on.
enum class Phone {
    regular,  // iPhone 8: 375 x 667, no tall safe-area insets (header 64)
    tall,     // iPhone X: 375 x 812, insets 44 / 34 (header 80)
};
void usePhone(Phone phone);

// How the host shows the checkout.
enum class ShowMode { pushed, presented, presentedInNavigation };

// The host's delegate: supplies the merchant and records every payment result.
class HostDelegate : public TarvoProtocol {
  public:
    explicit HostDelegate(ModelMerchant merchant) : merchant(std::move(merchant)) {}
    ModelMerchant getModelMerchant() override {
        ++merchantRequests;
        return merchant;
    }
    void onPaymentResult(const std::optional<ModelPayment>& modelPayment) override {
        results.push_back(modelPayment);
    }
    ModelMerchant merchant;
    int merchantRequests = 0;
    std::vector<std::optional<ModelPayment>> results;
};

// A PNG logo drawn for the tests (a white badge with an orange band), `size` in points at scale 2.
std::string drawnLogoPng(double width = 140, double height = 56);
// The simulator's address of a static file path ("/static/logo.png").
std::string simulatorUrl(const std::string& path);

// A realistic purchase: "Tienda Tarvo" commerce "9011", S/ 349.90, a product description, a customer with
// names and e-mail, the brands VISA, MSCD and AMEX, a wallet user (`kCheckoutUser`), plans on.
ModelMerchant checkoutMerchant();

// The process-wide simulator (started on first use, trusted by both clients and the image session).
enginesim::EngineSimulator& sharedSimulator();
// Points both clients, the shared session and the image session at the simulator; sets the vendor id.
void useSimulator();

// Returns once every transfer `session` started before the call (and any it started on their replies)
// has ended and its completion has run on the main run loop, so "nothing was sent" or "nothing more was
// sent" holds for certain, however loaded the machine. Fills every transfer slot of the session with a
// barrier request the simulator answers only when all of them are in: each slot has then finished what
// it took before, and the session takes requests in order. False when that took over `seconds` (a reply
// held back or never answered keeps its slot busy).
bool settleTransfers(enginesim::EngineSimulator& simulator, foundation::UrlSession& session,
                     double seconds = 20);
bool settleTransfers(enginesim::EngineSimulator& simulator, double seconds = 20);  // the shared session

// Returns once every block queued on the global queue before the call has finished and what those blocks
// handed to the main queue has run. Whole-content reads (the logos) start there and hand their answer to
// the main queue from there, so after this a read that was started has landed or been refused, and one
// that was not started never will be. Every worker of the pool takes one block that waits for all the
// others: the pool takes blocks in order, so each worker has finished what it took before. False after
// `seconds` (a block that never ends keeps its worker).
bool settleGlobalQueue(double seconds = 20);

// The order the simulator would answer for `merchant` (its current order settings), decoded, without any
// transfer. `shape` may edit the reply JSON first (drop lists, change attributes).
ModelOrder engineOrder(const ModelMerchant& merchant = checkoutMerchant(),
                       const std::function<void(nlohmann::json&)>& shape = {});

struct CardsTab {
    std::shared_ptr<PayController> pay;  // the parent; its view never loads
    std::shared_ptr<CardsController> tab;
    std::shared_ptr<ui::Window> window;  // key window holding the tab's view (none when not asked)
};
// See the usage note at the top. The tab's view gets the page size of the checkout on the current phone.
// `tab` may be a subclass made by the test (ui::make<Recording>()); otherwise the storyboard makes one.
CardsTab makeCardsTab(const ModelOrder& order, const ModelMerchant& merchant = checkoutMerchant(),
                      bool inWindow = true, std::shared_ptr<CardsController> tab = nullptr);

class CheckoutHarness {
  public:
    struct Options {
        Phone phone = Phone::regular;
        ShowMode mode = ShowMode::pushed;
        bool withDelegate = true;
        ModelMerchant merchant = checkoutMerchant();
        // Seconds of real time to wait for a reply before a pump gives up.
        double replySeconds = 15;
    };

    CheckoutHarness();
    explicit CheckoutHarness(Options options);
    ~CheckoutHarness();
    CheckoutHarness(const CheckoutHarness&) = delete;
    CheckoutHarness& operator=(const CheckoutHarness&) = delete;

    enginesim::EngineSimulator& simulator() { return sharedSimulator(); }
    enginesim::SimulatedEngines& engines() { return sharedSimulator().engines(); }

    // Makes the key window with the host's screen, shows the checkout as the options say and pumps until
    // the order reply has been handled. False when it was not handled in time.
    bool showCheckout();
    // The screen as the host holds it, before or after showCheckout (made on first use).
    std::shared_ptr<PayController> payController();
    // Shows this screen instead (a subclass, say); the delegate is set as the options say.
    void setPayController(std::shared_ptr<PayController> pay);
    // The card tab the checkout built (none before showCheckout).
    std::shared_ptr<CardsController> cardsController();
    std::shared_ptr<HostDelegate> delegate() { return delegate_; }
    std::shared_ptr<ui::Window> window() { return window_; }
    // The host's own first screen (the navigation root or the presenter).
    std::shared_ptr<ui::ViewController> hostScreen() { return host_; }
    std::shared_ptr<ui::NavigationController> navigation() { return navigation_; }

    // Runs the main queue until `done` holds (real time, at most the options' reply seconds), then idles.
    bool pumpUntil(const std::function<bool()>& done);
    // Moves the manual clock forward, running what comes due.
    void advance(double seconds);
    void runUntilIdle();

    // Renders the key window (scale 2) to a PNG.
    bool renderKeyWindow(const std::string& path, double scale = 2);

  private:
    Options options_;
    ManualClockScope clock_;
    AnimationRecordingScope recording_;
    TemporaryHome home_;
    std::shared_ptr<HostDelegate> delegate_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> host_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<PayController> pay_;
};

}  // namespace tarvo::testing
