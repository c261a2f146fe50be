/*
 * Plays one purchase on the checkout screens by tapping window points and typing into the focused
 * field, then reports how far it got. A Run holds the window, the navigation stack and a Host that
 * answers for the merchant's app; go() puts the main loop on a manual clock, lets steps() work
 * until the result view or the first failure, and has finish() collect the outcome and release the
 * views. There are two ways to wait: advance() moves the manual clock for animations, while
 * pumpUntil() waits for engine replies. useSimulator() must come before runPurchase(), since it
 * points the shared sessions, both services and the device at the simulator.
 */
#include "tools/demo/PurchaseDriver.h"

#include <cstdio>
#include <filesystem>
#include <map>

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/checkout/TarvoProtocol.h"
#include "tarvo/platform/foundation/LogMasking.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/UrlContents.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/Renderer.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/TableView.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"

namespace tarvo::demo {

namespace {

constexpr const char* kVendor = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";

// The merchant's side of the protocol: it hands over the demo purchase and keeps what comes back.
// steps() waits for calls to rise above 0, and finish() copies both public fields into the
// outcome.
class Host : public TarvoProtocol {
  public:
    explicit Host(std::string walletUser) : walletUser_(std::move(walletUser)) {}
    ModelMerchant getModelMerchant() override { return demoMerchant(walletUser_); }
    // An empty result still counts as a call, which tells "answered without a record" from "not
    // called". A second call overwrites the first, so calls would be 2 and payment the later one.
    void onPaymentResult(const std::optional<ModelPayment>& modelPayment) override {
        ++calls;
        payment = modelPayment;
    }
    int calls = 0;
    std::optional<ModelPayment> payment;

  private:
    std::string walletUser_;
};

// One purchase, meant to be run once: steps() fills the members and finish() empties them again.
class Run {
  public:
    explicit Run(const PurchaseOptions& options) : options_(options) {}

    // The clock is swapped before any view exists, so the timers the checkout starts are counted
    // on the manual clock. The former clock goes back only after finish(), whose last idle() still
    // belongs to this purchase.
    PurchaseOutcome go() {
        auto& loop = foundation::RunLoop::main();
        loop.adoptCurrentThread();
        auto previousClock = loop.clockPtr();
        loop.useManualClock();
        if (!options_.screensDirectory.empty())
            std::filesystem::create_directories(options_.screensDirectory);
        steps();
        // steps() returns early when something cannot be done, so the teardown follows a stopped
        // purchase as well as a completed one.
        finish();
        loop.setClock(previousClock);
        return outcome_;
    }

  private:
    void say(const std::string& line) {
        if (options_.say) options_.say(line);
    }

    // Called after taps and typing, so that work they queued on the loop is done before the views
    // are looked at again.
    void idle() { foundation::RunLoop::main().runUntilIdle(); }
    // Animations and timers: the manual clock moves, nothing waits.
    void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    // Returns whether done() came true within replySeconds. The extra idle() then runs what the
    // reply queued, so the caller finds the views settled.
    bool pumpUntil(const std::function<bool()>& done) {
        const bool ok = foundation::RunLoop::main().runUntil(done, options_.replySeconds);
        idle();
        return ok;
    }

    // Keeps only the first failure, which is the cause. The step is worded to follow "could not",
    // and the false result lets callers write "return fail(...)".
    bool fail(const std::string& step) {
        if (outcome_.failedStep.empty()) outcome_.failedStep = step;
        say("could not " + step);
        return false;
    }

    // Without a directory nothing is drawn and the counter stays where it is. The number makes
    // names sort in the order taken: the first call, with "order", gives 01-order.png. A picture
    // that fails to render still uses up its number but is not listed.
    void screen(const std::string& name) {
        if (options_.screensDirectory.empty() || !window_) return;
        window_->layoutIfNeeded();
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++screenCount_);
        const std::string path = options_.screensDirectory + "/" + prefix + name + ".png";
        if (ui::Renderer::renderPNG(*window_, path, 2, ui::Color::whiteColor()))
            outcome_.screens.push_back(path);
    }

    // Goes through the window instead of calling the view's action, so the tap has to find its
    // target as a finger would. A null view, or one that is not in this window, is a failed step.
    bool tapView(const std::shared_ptr<ui::View>& view, const std::string& what) {
        if (!view || view->window() != window_) return fail("find " + what);
        const ui::Rect b = view->bounds();
        // The null target asks for window coordinates, which is what the window's tap takes. A
        // view of 200 by 40 with its origin at zero is tapped at its own point (100, 20), wherever
        // it lies in the window.
        const ui::Point point =
            view->convert(ui::Point{b.midX(), b.midY()}, static_cast<const ui::View*>(nullptr));
        window_->tap(point);
        idle();
        return true;
    }

    // The visible list of an open drop-down, found in the window.
    std::shared_ptr<ui::TableView> openList(const std::shared_ptr<ui::View>& root) {
        // Searches depth first in subview order and skips a hidden view with everything under it.
        // A table without rows in section 0 is not returned, but its subviews are still searched.
        for (const auto& child : root->subviews()) {
            if (child->isHidden()) continue;
            if (auto table = std::dynamic_pointer_cast<ui::TableView>(child)) {
                if (table->numberOfRows(0) > 0) return table;
            }
            if (auto found = openList(child)) return found;
        }
        return nullptr;
    }

    // Opens a drop-down with its button and taps one row. The half seconds on the clock let the
    // opening finish before the row's place is read, and the closing finish before the next tap.
    bool pickRow(const std::shared_ptr<ui::Button>& button, int row, const std::string& what) {
        if (!tapView(button, what + " button")) return false;
        advance(0.5);
        auto table = openList(window_);
        // Rows count from 0, so a list of 3 accepts row 2 and refuses row 3.
        if (!table || row >= table->numberOfRows(0)) return fail("open the " + what + " list");
        const ui::Rect rect = table->rectForRow(ui::IndexPath::forRow(row));
        const ui::Point point =
            table->convert(ui::Point{rect.midX(), rect.midY()}, static_cast<const ui::View*>(nullptr));
        window_->tap(point);
        idle();
        advance(0.5);
        return true;
    }

    // Types into whatever field holds the keyboard, through the field's own key handling.
    bool typeText(const std::string& text, const std::string& what) {
        // The field is taken from the window's focus, not from a known member, so a step that
        // failed to give its field the keyboard is noticed here.
        auto field = std::dynamic_pointer_cast<ui::TextField>(window_->firstResponder());
        if (!field) return fail("type the " + what + ": no field has the keyboard");
        field->type(text);
        idle();
        return true;
    }

    // Moves to the next step of the form. The clock then runs 0.6 seconds, so the change of step
    // is over before anything is typed or tapped there.
    bool nextStep(const std::string& what) {
        if (!tapView(tab_->btnNavigationRight, "the right arrow after the " + what)) return false;
        advance(0.6);
        return true;
    }

    // Follows the user's order from the host's screen to the result view. A step that cannot be
    // done leaves its reason in failedStep and returns; only late plans or payment fields are
    // merely reported, and the purchase goes on.
    void steps() {
        const ui::Rect bounds = ui::Screen::main().bounds();
        window_ = ui::Window::create(bounds);
        auto hostScreen = ui::make<ui::ViewController>();
        hostScreen->setTitle("Tienda");
        navigation_ = ui::NavigationController::create(hostScreen);
        navigation_->setNavigationBarHidden(true, false);
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        idle();

        pay_ = checkoutStoryboard()->instantiate<PayController>("PayController");
        // Set before the push, so the host is already in place when the checkout's view loads.
        pay_->setTarvoProtocol(host_);
        navigation_->pushViewController(pay_, false);
        idle();
        say("checkout pushed; waiting for the order");
        if (!pumpUntil(
                [&] { return pay_->isViewLoaded() && !pay_->uiViewLoadingOperation()->superview(); })) {
            fail("load the order");
            return;
        }
        // The card form is found by its type among the checkout's child controllers, and stays
        // null when there is none, which the next test treats as a failure.
        for (const auto& child : pay_->viewControllers()) {
            if (auto cards = std::dynamic_pointer_cast<CardsController>(child)) tab_ = cards;
        }
        // The saved cards arrive after the order: the new-card form is built once they are in.
        if (!tab_ ||
            !pumpUntil([&] { return tab_->btnNavigationRight && !tab_->btnNavigationRight->isHidden(); })) {
            fail("show the card form");
            return;
        }
        advance(0.6);
        screen("order");

        say("typing card " + foundation::maskedCardNumber(options_.cardNumber));
        if (!typeText(options_.cardNumber, "card number")) return;
        screen("card-number");
        if (!nextStep("card number")) return;
        // The BIN's plans and payment fields are looked up on the way to the expiry.
        if (!pumpUntil(
                [&] { return tab_->modelQuotaPlan.has_value() && tab_->modelPaymentFields.has_value(); }))
            say("plans or payment fields did not come in time");
        advance(0.6);

        say("typing expiry ****");
        if (!typeText(options_.expiry, "expiry") || !nextStep("expiry")) return;
        // Taken after the arrow, unlike the card number's picture, so it shows the step that
        // follows the expiry.
        screen("expiry");
        say("typing security code ***");
        if (!typeText(options_.securityCode, "security code")) return;
        screen("security-code");
        if (!nextStep("security code")) return;
        // The holder steps the order asks for, up to the pay step (tag 7).
        for (int guard = 0; guard < 8; ++guard) {
            auto step = tab_->getCurrentContentView();
            if (!step) {
                fail("find the current step");
                return;
            }
            if (step->tag() == kStepPay) break;
            static const std::map<int, std::string> names = {{kStepNames, "name"},
                                                             {kStepLastNames, "last-name"},
                                                             {kStepDocument, "document"},
                                                             {kStepEmail, "email"}};
            // A step whose tag is not in the table is passed with the arrow alone, without typing
            // or a picture.
            const auto named = names.find(step->tag());
            if (named != names.end()) {
                // The email needs no test of its own: only the table's four tags get here, and the
                // other three are tested first.
                const std::string& value = step->tag() == kStepNames       ? options_.firstName
                                           : step->tag() == kStepLastNames ? options_.lastName
                                           : step->tag() == kStepDocument  ? options_.documentNumber
                                                                           : options_.email;
                auto field = std::dynamic_pointer_cast<ui::TextField>(window_->firstResponder());
                // A disabled field, or none in focus, is left as it is and the arrow is tapped
                // with whatever the step already holds.
                if (field && field->isEnabled()) {
                    say("typing " + named->second);
                    // Text already filled in goes first, so it does not mix with the typed value.
                    field->setText("");
                    if (!typeText(value, named->second)) return;
                }
                screen(named->second);
            }
            if (!nextStep(named != names.end() ? named->second : "step")) return;
        }
        screen("pay-step");

        if (options_.remember) {
            say("ticking \"Recordar Tarjeta\"");
            if (!tapView(tab_->btnRememberCard, "the remember radio")) return;
        }
        // Without a plan button in this window there is nothing to choose, and the purchase goes
        // straight on to pay.
        if (tab_->btnPayType && tab_->btnPayType->window() == window_) {
            say("choosing plan and instalments");
            if (!pickRow(tab_->btnPayType, options_.planRow, "plan")) return;
            if (!pickRow(tab_->btnDueType, options_.quotaRow, "instalment")) return;
        }
        screen("plan-chosen");

        say("tapping pay");
        if (!tapView(tab_->uibtnPay, "the pay button")) return;
        advance(0.1);
        screen("paying");
        // The end is known from the host being called, whatever the record says, not from the look
        // of the screen.
        if (!pumpUntil([&] { return host_->calls > 0; })) {
            fail("hear the result");
            return;
        }
        advance(0.6);
        screen("result");
        // Completion rests on the result sheet being in this window, not on the verdict: a
        // declined payment that shows the sheet counts as completed.
        outcome_.completed = tab_->uiViewThanks && tab_->uiViewThanks->tag() == kResultSheetTag &&
                             tab_->uiViewThanks->window() == window_;
        if (!outcome_.completed) fail("show the result view");
    }

    // Everything the purchase built, held weakly for the caller to check.
    void noteViews(const std::shared_ptr<ui::View>& view) {
        outcome_.views.push_back(view);
        for (const auto& child : view->subviews()) noteViews(child);
    }
    // Follows child controllers and the presented one. A null ends the branch, so callers can pass
    // a controller that was not created or is not presented.
    void noteControllers(const std::shared_ptr<ui::ViewController>& controller) {
        if (!controller) return;
        outcome_.controllers.push_back(controller);
        for (const auto& child : controller->children()) noteControllers(child);
        noteControllers(controller->presentedViewController());
    }

    // Everything is noted before anything is released, as there would be no tree left to walk
    // afterwards. It copes with a purchase that stopped before some members were set.
    void finish() {
        outcome_.hostResults = host_->calls;
        outcome_.payment = host_->payment;
        if (window_) {
            noteViews(window_);
            noteControllers(window_->rootViewController());
        }
        // Noted separately in case the checkout has left the navigation stack. If it is still
        // there it is simply listed twice.
        noteControllers(pay_);
        tab_.reset();
        pay_.reset();
        navigation_.reset();
        if (window_) {
            window_->setRootViewController(nullptr);
            // The application keeps visible windows alive; a hidden one goes with its last owner.
            window_->setHidden(true);
        }
        window_.reset();
        // Work queued by the teardown can still hold references to views, so it is run before the
        // outcome is returned.
        idle();
    }

    // A reference, so the caller's options must outlive the Run.
    const PurchaseOptions& options_;
    PurchaseOutcome outcome_;
    // Built from options_, which must therefore stay declared above it. finish() leaves it alone,
    // so the host outlasts the checkout that reports to it.
    std::shared_ptr<Host> host_ = std::make_shared<Host>(options_.walletUser);
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<PayController> pay_;
    std::shared_ptr<CardsController> tab_;
    int screenCount_ = 0;
};

}  // namespace

// One customer fills all three person slots, and walletUser reaches only the wallet feature; the
// rest of the order is fixed.
ModelMerchant demoMerchant(const std::string& walletUser) {
    ModelMerchantDataPerson customer("Lucia", "Ramirez Soto", "lucia.ramirez@example.pe", "Av. Arequipa 1450",
                                     "15046", "Lima", "Lima", "PE", "987654321");
    ModelMerchantData data(ModelMerchantDataOperation("DEMO-0457", "349.90", {"PEN", "S/ "},
                                                      "Zapatillas urbanas Andes, talla 39"),
                           customer, customer, customer, "");
    return ModelMerchant(
        std::move(data), ModelMerchantSettings("es_PE", "9011", {"VISA", "MSCD", "AMEX"}),
        ModelMerchantFeatures(ModelMerchantFeaturesWallet(walletUser), {{"canal", "app"}}, true));
}

// Changes settings of the whole process and does not put the former ones back. The endpoints carry
// this simulator's port, so it has to stay alive while purchases run.
void useSimulator(enginesim::EngineSimulator& simulator) {
    foundation::UrlSession::Configuration configuration;
    // Each simulator makes its own CA, so clients can verify its certificate only with this file
    // added.
    configuration.additionalCaFile = simulator.caFile();
    foundation::UrlSession::shared().setConfiguration(configuration);
    // This session keeps the settings contentsConfiguration() gives and changes one field, while
    // the shared session above gets a default configuration.
    auto contents = foundation::contentsConfiguration();
    contents.additionalCaFile = simulator.caFile();
    foundation::contentsSession().setConfiguration(contents);
    ServiceVADEZ::setEndpoint(simulator.paymentEngineUrl());
    ServiceVODODUV::setEndpoint(simulator.walletEngineUrl());
    // Every holder step asked for and typed by the user.
    const nlohmann::json editable = {
        {"cardHolderName", "3"}, {"cardHolderDocument", "3"}, {"cardHolderEmail", "3"}};
    for (const char* bin : {"411111", "400000", "555555", "378282"})
        simulator.engines().setPaymentFields(bin, editable);
    auto& device = ui::Device::current();
    device.setIdentifierForVendor(std::string(kVendor));
    device.setSystemVersion("13.0");
    device.setUserInterfaceIdiom(ui::UserInterfaceIdiom::phone);
    device.setOrientation(ui::DeviceOrientation::portrait);
    device.setMachineIdentifier("iPhone10,1");
    // Comes after the idiom, orientation and model are set. The purchase window later takes its
    // size from this screen.
    ui::Screen::main().reset();
}

// The temporary Run lasts until go() has returned, so the reference it keeps to the options stays
// valid throughout.
PurchaseOutcome runPurchase(const PurchaseOptions& options) {
    return Run(options).go();
}

}  // namespace tarvo::demo
