/*
 * Sets up and tears down what a payment test runs in. Setup resets the shared simulator and makes
 * a recording host, and makeTab then builds a card tab with its order already loaded. The test
 * fills the form or passes a dictionary, pays, pumps the main loop, and reads the outcome from the
 * host's results or the simulator's recorded requests. The simulator, the vendor id and the
 * synchronous deadline outlive a single test, so the fixture resets them.
 */
#include "tests/checkout/support/PaymentFixture.h"

#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::testing {

// The UI scope comes first because the rest is built while it stands, and the log capture last, so
// lines from setup stay out of logged().
void PaymentFixture::SetUp() {
    ui_ = std::make_unique<UiTestScope>();
    home_ = std::make_unique<TemporaryHome>();
    usePhone(Phone::regular);
    auto& simulator = sharedSimulator();
    simulator.engines().setOrderSettings(enginesim::OrderSettings{});
    simulator.clearFaults();
    simulator.clearRequests();
    simulator.engines().clearBinReplies();
    useSimulator();
    host_ = std::make_shared<HostDelegate>(merchant_);
    log_ = std::make_unique<foundation::LogCapture>();
}

void PaymentFixture::TearDown() {
    // From here log_ is null, so logged() can no longer be called.
    log_.reset();
    // Late replies land and their completions run before the tab goes.
    EXPECT_TRUE(settleTransfers(simulator()));
    // tab_ and fixture_ share ownership of the tab, so both must let go before it is destroyed.
    // The UI scope, made first in SetUp, is dropped last.
    tab_.reset();
    fixture_ = {};
    host_.reset();
    ui::Device::current().clearIdentifierForVendorOverride();
    ServiceVODODUV::setSynchronousDeadline(60);
    simulator().clearFaults();
    home_.reset();
    ui_.reset();
}

std::shared_ptr<CardsController> PaymentFixture::makeTab(const ModelOrder& order, bool walletOn,
                                                         bool plansOn) {
    fixture_ = makeCardsTab(order, merchant_);
    tab_ = fixture_.tab;
    tab_->modelOrder = order;
    tab_->modelMerchant = merchant_;
    tab_->settingsGlobalsParams();
    // Set after settingsGlobalsParams, which takes these flags from the order and would overwrite
    // the caller's choice.
    tab_->enabledWallet = walletOn;
    tab_->enablePlanQuota = plansOn;
    tab_->setTarvoProtocol(host_);
    return tab_;
}

void PaymentFixture::fillForm(CardsController& tab, const std::string& number, const std::string& expiry,
                              const std::string& code) {
    tab.txtCardNumber->setText(number);
    tab.txtMonthYear->setText(expiry);
    tab.txtCvv->setText(code);
    tab.txtName->setText("Lucia");
    tab.txtLastname->setText("Ramirez Soto");
    tab.txtEmail->setText("lucia@example.pe");
    tab.txtDocumentNumber->setText("45678912");
    tab.modelDocumentType.index = 0;
}

void PaymentFixture::choosePlan(CardsController& tab) {
    ModelQuotaPlan plans;
    plans.errorCode = "00";
    plans.errorMessage = "OK";
    plans.planes = foundation::decodeJsonValue<std::vector<ModelQuotaPlanList>>(
        enginesim::SimulatedEngines::defaultPlans());
    tab.modelQuotaPlan = plans;
    tab.dropDownPayTypeIndex = 1;  // rows: "0" placeholder, "1", "2"
    tab.dropDownDueTypeIndex = 1;  // plan "1": "1", "3", "6"
}

void PaymentFixture::showCarouselPage(CardsController& tab, std::vector<ModelCardResult> cards, int page) {
    auto wallet = tab.sliderWallet();
    wallet->cards = std::move(cards);
    wallet->scrollViewCards.reset();
    wallet->currentPageCards = page;
}

CardsController::FormDictionary PaymentFixture::form(const std::string& number, const std::string& code) {
    return {{"cardNumber", number},
            {"cardNumberFormat", number},
            {"cardExpiration", "07/29"},
            {"cardSecurityCode", code},
            {"cardHolderInformationName", "Lucia"},
            {"cardHolderInformationLastname", "Ramirez Soto"},
            {"cardHolderInformationEmail", "lucia@example.pe"},
            {"cardHolderInformationDocType", "DNI"},
            {"cardHolderInformationDocNuamber", "45678912"},
            {"deviceId", kCheckoutVendor},
            {"userId", kCheckoutUser}};
}

// Counts results since SetUp, not since this call: after one payment has been reported, a test
// waits for 2 to see the next.
bool PaymentFixture::waitForResults(std::size_t count, double seconds) {
    const bool done =
        foundation::RunLoop::main().runUntil([&] { return host_->results.size() >= count; }, seconds);
    foundation::RunLoop::main().runUntilIdle();
    return done;
}

// A failed ASSERT_TRUE leaves only this function; the calling test runs on with the failure
// recorded.
void PaymentFixture::drain() {
    ASSERT_TRUE(settleTransfers(simulator()));
}

bool PaymentFixture::overlayUp() const {
    return tab_ && tab_->uiViewBackgroundPayment && tab_->uiViewBackgroundPayment->superview() != nullptr;
}

// The query is cut off before matching, so "/a/operation?x=1" matches "/operation". Without a '?',
// find returns npos and substr keeps the whole target.
std::vector<enginesim::RecordedRequest> PaymentFixture::requestsTo(const std::string& suffix) const {
    std::vector<enginesim::RecordedRequest> out;
    for (const auto& request : sharedSimulator().requests()) {
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (path.ends_with(suffix)) out.push_back(request);
    }
    return out;
}

// Gives a JSON null when no request matched, because back() on an empty vector is undefined.
nlohmann::json PaymentFixture::lastBody(const std::string& suffix) const {
    auto requests = requestsTo(suffix);
    return requests.empty() ? nlohmann::json(nullptr) : requests.back().jsonBody();
}

}  // namespace tarvo::testing
