/*
 * Follows the cards tab from construction through start-up to scrolling: its default fields, the
 * settings it takes from the order, the form steps it builds, the card capture preload, the
 * powered-by image and the reaction to page changes. Most tests edit the order's JSON through
 * orderShaped, let testing::makeCardsTab place the tab under a pay controller, and then call
 * start() or settingsGlobalsParams(). Where the order of calls matters, a Recording stands in for
 * the controller and writes them to a list, passing most on to the real code. The simulator
 * answers the network requests, and waits pump the main run loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UrlContents.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/util/ColorHex.h"
#include "tests/checkout/support/CheckoutHarness.h"

namespace tarvo {
namespace {

using nlohmann::json;
using testing::CheckoutHarness;

// Counts the carousel builds start-up asks for.
class CountingWallet : public SliderWallet {
  public:
    // Raised before the base builder runs, so a build counts as soon as it is requested, whatever
    // the base then makes of it.
    int builds = 0;
    void createViewCarrousel() override {
        ++builds;
        SliderWallet::createViewCarrousel();
    }
};

// Records the calls start-up and the scroll synchronisation make into the other areas.
class Recording : public CardsController {
  public:
    // Entries in call order. A form step starts with its digit, 0 to 7; steps 3 to 6 add their
    // preset text and ":e" when editable, and step 7 adds "new" or "saved". Other entries start
    // with a letter, and steps() relies on that difference.
    std::vector<std::string> calls;
    // Set to true, it keeps offset changes from reaching the base class, so a test can move the
    // scroll views without the synchronisation adding entries of its own.
    bool muteScroll = false;
    // The same object as sliderWallet_, kept under its concrete type so that tests can read its
    // build count.
    std::shared_ptr<CountingWallet> countingWallet;
    // The base runs first, so the counting wallet assigned at the end is the one that stays.
    // shared_from_this() needs an owning shared_ptr, which does not exist yet inside a
    // constructor; hence this hook, and hence creation through ui::make.
    void didConstruct() override {
        CardsController::didConstruct();
        countingWallet = ui::make<CountingWallet>();
        countingWallet->setToolTip();
        // Goes down to CardsController first and from there to the delegate interface that class
        // implements.
        countingWallet->delegate = std::static_pointer_cast<SliderWalletDelegate>(
            std::static_pointer_cast<CardsController>(shared_from_this()));
        sliderWallet_ = countingWallet;
    }
    void createLoadingCardAdd() override {
        calls.push_back("createLoadingCardAdd");
        CardsController::createLoadingCardAdd();
    }
    void createLoadingCardList() override {
        calls.push_back("createLoadingCardList");
        CardsController::createLoadingCardList();
    }
    void createLoadingCardDelete() override {
        calls.push_back("createLoadingCardDelete");
        CardsController::createLoadingCardDelete();
    }
    // Recorded but not passed on: no cards are requested, so a wallet start ends at this call and
    // nothing that follows a load gets into the list.
    void loadCards() override { calls.push_back("loadCards"); }
    void addFieldCardNumber() override {
        calls.push_back("0");
        CardsController::addFieldCardNumber();
    }
    void addFieldExpired() override {
        calls.push_back("1");
        CardsController::addFieldExpired();
    }
    void addFieldCvv2() override {
        calls.push_back("2");
        CardsController::addFieldCvv2();
    }
    // For example, an editable name "Lucia" is stored as "3:Lucia:e" and a read-only one as
    // "3:Lucia".
    void addFieldName(const std::string& text, bool editable) override {
        calls.push_back("3:" + text + (editable ? ":e" : ""));
        CardsController::addFieldName(text, editable);
    }
    void addFieldLastname(const std::string& text, bool editable) override {
        calls.push_back("4:" + text + (editable ? ":e" : ""));
        CardsController::addFieldLastname(text, editable);
    }
    void addFieldDoc(const std::string& text, bool editable) override {
        calls.push_back("5:" + text + (editable ? ":e" : ""));
        CardsController::addFieldDoc(text, editable);
    }
    void addFieldEmail(const std::string& text, bool editable) override {
        calls.push_back("6:" + text + (editable ? ":e" : ""));
        CardsController::addFieldEmail(text, editable);
    }
    void addFieldPay(bool isCardNew) override {
        calls.push_back(isCardNew ? "7:new" : "7:saved");
        CardsController::addFieldPay(isCardNew);
    }
    void setScrollClear() override {
        calls.push_back("setScrollClear");
        CardsController::setScrollClear();
    }
    void resetCardFace() override { calls.push_back("resetCardFace"); }
    // Not passed on to the base. The token is kept so that a page test can tell which saved card
    // was chosen.
    void addSectionsOnCardDynamic(const ModelCardResult& card) override {
        calls.push_back("dynamic:" + card.token);
    }
    void addSectionsOnCardPublishStatic() override {
        calls.push_back("publishStatic");
        CardsController::addSectionsOnCardPublishStatic();
    }
    void scrollViewDidScroll(ui::ScrollView& scrollView) override {
        if (!muteScroll) CardsController::scrollViewDidScroll(scrollView);
    }
    // Reduces the list to the digits of the form steps: "3:Lucia:e" becomes "3", while "loadCards"
    // is left out. The cast to unsigned char is needed because isdigit is undefined for negative
    // char values.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (!c.empty() && std::isdigit(static_cast<unsigned char>(c[0]))) out.push_back(c.substr(0, 1));
        return out;
    }
};

struct Scope {
    testing::ManualClockScope clock;
    // Lives from before the first application reset until after the last one, so both run with the
    // temporary home in place.
    testing::TemporaryHome home;
    Scope() {
        ui::Application::shared().reset();
        testing::usePhone(testing::Phone::regular);
        testing::useSimulator();
    }
    ~Scope() {
        ui::Application::shared().reset();
        ui::Device::current().reset();
    }
};

// The shape function edits the JSON in place, and the order handed back reflects those edits; the
// merchant stays the standard one.
ModelOrder orderShaped(const std::function<void(json&)>& shape) {
    return testing::engineOrder(testing::checkoutMerchant(), shape);
}

// Points into the given JSON, so it must not outlive it. Indexing a non-const json creates missing
// members, so an absent list comes back as null rather than failing.
json* list(json& order, const char* name) {
    return &order["viewSettings"][name]["attributes"];
}

// Overwrites the first attribute of that name and stops; if there is none, it appends a new one.
// push_back turns a null list into an array, so this also works on an order that lacks the list.
void setAttribute(json& order, const char* listName, const std::string& key, const std::string& value) {
    auto* attributes = list(order, listName);
    for (auto& attribute : *attributes) {
        if (attribute["name"] == key) {
            attribute["value"] = value;
            return;
        }
    }
    attributes->push_back({{"name", key}, {"value", value}});
}

TEST(CardTabState, FreshControllerAgainstTheFieldTable) {
    auto tab = ui::make<CardsController>();
    // The conditions are evaluated while the table is built, so the rows describe one and the same
    // untouched controller. A failing row prints its text and the remaining rows are still
    // checked.
    struct Check {
        const char* field;
        bool ok;
    };
    const std::vector<Check> checks = {
        {"modelOrder unset", !tab->modelOrder},
        {"modelMerchant unset", !tab->modelMerchant},
        {"modelQuotaPlan unset", !tab->modelQuotaPlan},
        {"modelPaymentFields unset", !tab->modelPaymentFields},
        {"clients unset", !tab->serviceVADEZ && !tab->serviceUserVODODUV},
        {"cardTypeName unset", !tab->cardTypeName},
        {"no cards", tab->cards.empty()},
        {"makeInititalReverseCard", !tab->makeInititalReverseCard},
        {"text fields made", tab->txtCvv && tab->txtName && tab->txtLastname && tab->txtEmail &&
                                 tab->txtMonthYear && tab->txtCardNumber && tab->txtDocumentNumber},
        {"indices unset", !tab->dropDownDueTypeIndex && !tab->dropDownPayTypeIndex},
        {"drop-downs made", tab->dropDownDueType && tab->dropDownPayType && tab->dropDownDocType},
        {"document type 0", tab->modelDocumentType.index == 0},
        {"currentPageSteps 0", tab->currentPageSteps == 0},
        {"widthscrollViewSteps 0", tab->widthscrollViewSteps == 0},
        {"colour texts empty", tab->arrowsColor.empty() && tab->fieldsKeysColor.empty() &&
                                   tab->fieldsValuesColor.empty() && tab->colorPayBackButton.empty() &&
                                   tab->colorPayTextButton.empty()},
        {"font sizes 14", tab->fieldsKeysSize == 14 && tab->fieldsValuesSize == 14},
        {"keys bold, values not", tab->fieldsKeysBold && !tab->fieldsValuesBold},
        {"flags false", !tab->enabledWallet && !tab->enablePlanQuota && !tab->paymentDynamicFields},
        {"ecommerce", tab->businessService == TypeBusinessService::ecommerce},
        {"amount empty", tab->amount.empty()},
        {"statuses undefined", tab->statusHolderName == StatusField::undefined &&
                                   tab->statusDocument == StatusField::undefined &&
                                   tab->statusEmail == StatusField::undefined},
        {"presets empty",
         tab->statusHolderNameValueName.empty() && tab->statusHolderNameValueLastname.empty() &&
             tab->statusHolderNameValueEmail.empty() && tab->statusHolderNameValueDoc.empty()},
        {"editable flags false",
         !tab->statusHolderNameEditable && !tab->statusDocumentEditable && !tab->statusEmailEditable},
        {"whatFieldSelected unset", !tab->whatFieldSelected},
        {"arrows unset", !tab->btnNavigationLeft && !tab->btnNavigationRight},
        {"overlays made", tab->uiViewThanks && tab->uiViewBackgroundPayment && tab->idicatorViewPayment &&
                              tab->uiViewLoadingPC && tab->logoPoweredBy},
        {"no delegate", !tab->tarvoProtocol()},
    };
    for (const auto& check : checks) EXPECT_TRUE(check.ok) << check.field;
    TabPagerViewController* none = nullptr;
    EXPECT_EQ(tab->indicatorInfo(*reinterpret_cast<TabPagerViewController*>(&none)).title, "Tarjetas");
}

TEST(CardTabState, DelegateIsNoneOnceTheHostLetsGo) {
    auto tab = ui::make<CardsController>();
    auto host = std::make_shared<testing::HostDelegate>(testing::checkoutMerchant());
    tab->setTarvoProtocol(host);
    EXPECT_EQ(tab->tarvoProtocol(), host);
    // This was the last owning reference outside the controller. The null that follows shows that
    // the controller does not keep its host alive, so callers of tarvoProtocol() must expect null.
    host.reset();
    EXPECT_EQ(tab->tarvoProtocol(), nullptr);
}

// ---- Settings from the order

struct SettingsRow {
    const char* name;
    // Edits the order before the tab exists; expect then inspects the tab after the settings have
    // been read.
    std::function<void(json&)> shape;
    std::function<void(CardsController&)> expect;
};

// Covers present, missing and odd values of the order's settings. The business text is matched
// without regard to upper case: "ECOMMERCE" and a missing text both give ecommerce, while other
// text such as "retail" gives moto.
TEST(CardTabSettings, SettingsGlobalsParamsOverOrders) {
    Scope scope;
    const std::vector<SettingsRow> rows = {
        {"no viewSettings", [](json& o) { o.erase("viewSettings"); },
         [](CardsController& t) {
             // The two service clients are made even when the order has no view settings; only the
             // values taken from those settings keep their defaults.
             EXPECT_TRUE(t.serviceVADEZ && t.serviceUserVODODUV);
             EXPECT_EQ(t.arrowsColor, "");
             EXPECT_FALSE(t.enabledWallet);
             EXPECT_EQ(t.statusHolderName, StatusField::undefined);
             EXPECT_FALSE(t.statusHolderNameEditable);
             EXPECT_EQ(t.amount, "");
             EXPECT_EQ(t.statusHolderNameValueName, "");
             EXPECT_EQ(t.view()->backgroundColor(), ui::Color::whiteColor());
         }},
        {"design without appBackColor or backgroundButton",
         [](json& o) { o["viewSettings"]["design"]["attributes"] = json::array(); },
         [](CardsController& t) {
             EXPECT_EQ(t.view()->backgroundColor(), ui::Color::whiteColor());
             EXPECT_EQ(t.scrollViewCards()->backgroundColor(), ui::Color::whiteColor());
             // A "#" is put in front of the value even when there is none, and the colour parser
             // turns the lone "#" into black. The tab's background falls back to white instead.
             EXPECT_EQ(t.colorPayBackButton, "#");
             EXPECT_EQ(colorFromHexString(t.colorPayBackButton), ui::Color::blackColor());
         }},
        {"three digits and a prefixed value",
         [](json& o) {
             // Three digits are doubled one by one, so "f80" reads as "ff8800".
             setAttribute(o, "design", "appBackColor", "f80");
             setAttribute(o, "design", "navArrowsColor", "#00a19b");
         },
         [](CardsController& t) {
             EXPECT_EQ(t.view()->backgroundColor(), colorFromHexString("ff8800"));
             // The prefix is added without looking at the value, so one that already has it ends
             // up with two. The parser accepts both, and the colour is the same.
             EXPECT_EQ(t.arrowsColor, "##00a19b");
             EXPECT_EQ(colorFromHexString(t.arrowsColor), colorFromHexString("00a19b"));
         }},
        {"editable list empty",
         [](json& o) { o["viewSettings"]["editableFields"]["attributes"] = json::array(); },
         [](CardsController& t) {
             // With the list present but empty, the holder defaults to editable, while document
             // and e-mail default to hidden. The amount is still read, unlike in the case where
             // the list is missing.
             EXPECT_EQ(t.statusHolderName, StatusField::editable);
             EXPECT_TRUE(t.statusHolderNameEditable);
             EXPECT_EQ(t.statusDocument, StatusField::hidden);
             EXPECT_FALSE(t.statusDocumentEditable);
             EXPECT_EQ(t.statusEmail, StatusField::hidden);
             EXPECT_EQ(t.amount, "349.90");
         }},
        {"holder 1, document 2, e-mail 3",
         [](json& o) {
             // The codes map to 1 hidden, 2 visible and 3 editable, and the editable flag is set
             // for 3 alone.
             setAttribute(o, "editableFields", "cardHolderName", "1");
             setAttribute(o, "editableFields", "document", "2");
             setAttribute(o, "editableFields", "email", "3");
         },
         [](CardsController& t) {
             EXPECT_EQ(t.statusHolderName, StatusField::hidden);
             EXPECT_FALSE(t.statusHolderNameEditable);
             EXPECT_EQ(t.statusDocument, StatusField::visible);
             EXPECT_FALSE(t.statusDocumentEditable);
             EXPECT_EQ(t.statusEmail, StatusField::editable);
             EXPECT_TRUE(t.statusEmailEditable);
         }},
        {"customer with a name only",
         [](json& o) {
             // Replaces the whole customer, so the other presets have no source and must stay
             // empty while the name and the amount are still read.
             o["operation"]["operation"]["customer"] = json{{"name", "Ana"}};
         },
         [](CardsController& t) {
             EXPECT_EQ(t.statusHolderNameValueName, "Ana");
             EXPECT_EQ(t.statusHolderNameValueLastname, "");
             EXPECT_EQ(t.statusHolderNameValueEmail, "");
             EXPECT_EQ(t.statusHolderNameValueDoc, "");
             EXPECT_EQ(t.amount, "349.90");
         }},
        {"no editable list: presets and amount stay empty",
         [](json& o) { o["viewSettings"].erase("editableFields"); },
         [](CardsController& t) {
             // The amount and the customer presets are read only when the editable list exists,
             // even though they come from another part of the order. The wallet, plan and dynamic
             // field switches do not depend on it.
             EXPECT_EQ(t.amount, "");
             EXPECT_EQ(t.statusHolderNameValueName, "");
             EXPECT_EQ(t.statusHolderName, StatusField::undefined);
             EXPECT_TRUE(t.enabledWallet);
             EXPECT_TRUE(t.enablePlanQuota);
             EXPECT_TRUE(t.paymentDynamicFields);
         }},
        {"ECOMMERCE upper case", [](json& o) { o["operation"]["settings"]["businessService"] = "ECOMMERCE"; },
         [](CardsController& t) { EXPECT_EQ(t.businessService, TypeBusinessService::ecommerce); }},
        {"Moto any case", [](json& o) { o["operation"]["settings"]["businessService"] = "MoTo"; },
         [](CardsController& t) { EXPECT_EQ(t.businessService, TypeBusinessService::moto); }},
        {"other text", [](json& o) { o["operation"]["settings"]["businessService"] = "retail"; },
         [](CardsController& t) { EXPECT_EQ(t.businessService, TypeBusinessService::moto); }},
        {"no business text", [](json& o) { o["operation"]["settings"].erase("businessService"); },
         [](CardsController& t) { EXPECT_EQ(t.businessService, TypeBusinessService::ecommerce); }},
        {"services off",
         [](json& o) {
             setAttribute(o, "services", "enableWallet", "N");
             setAttribute(o, "services", "enablePlanQuota", "N");
             setAttribute(o, "settings", "paymentDynamicFields", "N");
         },
         [](CardsController& t) {
             EXPECT_FALSE(t.enabledWallet);
             EXPECT_FALSE(t.enablePlanQuota);
             EXPECT_FALSE(t.paymentDynamicFields);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto fixture = testing::makeCardsTab(orderShaped(row.shape));
        // start() is not called here, so the test hands over the order and the merchant itself;
        // settingsGlobalsParams() reads both from the tab.
        fixture.tab->modelOrder = fixture.pay->modelOrder();
        fixture.tab->modelMerchant = fixture.pay->modelMerchant();
        fixture.tab->settingsGlobalsParams();
        row.expect(*fixture.tab);
        // Clears the shared application before the next row builds its own fixture in it.
        ui::Application::shared().reset();
    }
}

TEST(CardTabSettings, BothClientsSendTheirHeaders) {
    Scope scope;
    auto& simulator = testing::sharedSimulator();
    auto fixture = testing::makeCardsTab(testing::engineOrder());
    auto tab = fixture.tab;
    tab->modelOrder = fixture.pay->modelOrder();
    tab->modelMerchant = fixture.pay->modelMerchant();
    tab->settingsGlobalsParams();
    // Forgets earlier traffic, so the two requests counted below are those of the two calls that
    // follow.
    simulator.clearRequests();
    // Raised by both callbacks whatever the outcome: the test is about the headers sent, so a
    // refused request counts as well.
    int done = 0;
    tab->serviceVADEZ->makePaymentAuthorize(
        "", json::object(), [&](bool, ErrorModelPtr, std::optional<ModelPayment>) { ++done; });
    tab->serviceUserVODODUV->getCards(testing::kCheckoutUser, testing::kCheckoutVendor,
                                      [&](bool, ErrorModelPtr, std::optional<ModelCard>) { ++done; });
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return done == 2; }, 15));
    ASSERT_EQ(simulator.requests().size(), 2u);
    for (const auto& request : simulator.requests()) {
        EXPECT_EQ(request.header("merchant"), "9011");
        if (request.target.ends_with("/payment/authorize")) {
            // The payment client sends the merchant's signature as it is, whereas the wallet
            // client encrypts its own.
            EXPECT_EQ(request.header("signature"), testing::checkoutMerchant().getSignature());
        } else {
            // The wallet signature: encrypted with the order's key, so it only decrypts there.
            auto clear =
                simulator.engines().keyPair().decryptBase64(request.header("signature").value_or(""));
            // Stops here if decryption failed, since the next line dereferences the optional.
            ASSERT_TRUE(clear.has_value());
            EXPECT_EQ(clear->size(), 128u);
        }
    }
}

struct BrandsRow {
    const char* name;
    // An unset optional removes the list from the order, while an empty vector leaves it there
    // without entries; both must yield no brands.
    std::optional<std::vector<std::string>> order;
    std::optional<std::vector<std::string>> merchant;
    std::vector<std::string> expected;
};

// The result is what both lists share, in the order of the order's list, without duplicates and
// with case respected. In the first row MSCD is missing from the merchant and DINC from the order,
// which leaves VISA, AMEX although the merchant names AMEX first.
TEST(CardTabSettings, AvailableBrandsOverLists) {
    Scope scope;
    const std::vector<BrandsRow> rows = {
        {"common",
         std::vector<std::string>{"VISA", "MSCD", "AMEX"},
         std::vector<std::string>{"AMEX", "VISA", "DINC"},
         {"VISA", "AMEX"}},
        {"duplicates", std::vector<std::string>{"VISA", "VISA"}, std::vector<std::string>{"VISA"}, {"VISA"}},
        {"case counts", std::vector<std::string>{"visa"}, std::vector<std::string>{"VISA"}, {}},
        {"no order list", std::nullopt, std::vector<std::string>{"VISA"}, {}},
        {"empty order list", std::vector<std::string>{}, std::vector<std::string>{"VISA"}, {}},
        {"no merchant list", std::vector<std::string>{"VISA"}, std::nullopt, {}},
        {"empty merchant list", std::vector<std::string>{"VISA"}, std::vector<std::string>{}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Brands are worked out from modelOrder and modelMerchant alone, so neither a fixture nor
        // start-up is needed.
        auto tab = ui::make<CardsController>();
        tab->modelOrder = orderShaped([&](json& o) {
            if (row.order) {
                o["viewSettings"]["availableBrands"] = *row.order;
            } else {
                o["viewSettings"].erase("availableBrands");
            }
        });
        auto merchant = testing::checkoutMerchant();
        merchant.settings.brands = row.merchant;
        tab->modelMerchant = merchant;
        EXPECT_EQ(tab->availableBrands(), row.expected);
    }
    auto tab = ui::make<CardsController>();
    EXPECT_TRUE(tab->availableBrands().empty());  // nothing set yet
}

// ---- Start-up

TEST(CardTabStart, WalletBranchBuildsTheThreeOverlaysInOrderThenLoadsCards) {
    Scope scope;
    auto recording = ui::make<Recording>();
    auto fixture =
        testing::makeCardsTab(testing::engineOrder(), testing::checkoutMerchant(), true, recording);
    recording->start();
    const std::vector<std::string> expected = {"createLoadingCardAdd", "createLoadingCardList",
                                               "createLoadingCardDelete", "loadCards"};
    // Keeps just the wallet entries, so other calls made between them do not upset the comparison
    // while their relative order still counts.
    std::vector<std::string> wallet;
    for (const auto& c : recording->calls)
        if (c.starts_with("createLoadingCard") || c == "loadCards") wallet.push_back(c);
    EXPECT_EQ(wallet, expected);
    EXPECT_TRUE(recording->steps().empty());
    // With the wallet on, start() leaves both the form and the carousel unbuilt; in these tests
    // the branch goes no further than the recorded loadCards.
    EXPECT_EQ(recording->countingWallet->builds, 0);
    EXPECT_EQ(recording->uiViewLoadingCardAdd->frame(), recording->view()->frame());
}

struct FormRow {
    const char* name;
    std::function<void(json&)> shape;
    std::vector<std::string> steps;
};

TEST(CardTabStart, NewCardFormStepsByStatusesAndBusinessType) {
    Scope scope;
    auto walletOff = [](json& o) { setAttribute(o, "services", "enableWallet", "N"); };
    // Steps 0, 1 and 7 are in each row. Step 2, the security code, drops out for moto; steps 3 and
    // 4 follow the holder status together, 5 the document and 6 the e-mail. An empty wallet user
    // code leads to the form just as a disabled wallet does.
    const std::vector<FormRow> rows = {
        {"all shown", walletOff, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"moto, all hidden",
         [&](json& o) {
             // Without this the wallet branch would be taken and no form step would be built at
             // all.
             walletOff(o);
             o["operation"]["settings"]["businessService"] = "moto";
             setAttribute(o, "editableFields", "cardHolderName", "1");
             setAttribute(o, "editableFields", "document", "1");
             setAttribute(o, "editableFields", "email", "1");
         },
         {"0", "1", "7"}},
        {"holder hidden, document shown",
         [&](json& o) {
             walletOff(o);
             setAttribute(o, "editableFields", "cardHolderName", "1");
             setAttribute(o, "editableFields", "document", "2");
             setAttribute(o, "editableFields", "email", "1");
         },
         {"0", "1", "2", "5", "7"}},
        {"wallet on without a user code",
         [](json& o) { o["operation"]["features"]["wallet"]["userCode"] = ""; },
         {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"no editable list: holder steps built disabled",
         [&](json& o) {
             walletOff(o);
             // The statuses then stay undefined. The steps are still built, because a step is left
             // out for the hidden status and not for an undefined one.
             o["viewSettings"].erase("editableFields");
         },
         {"0", "1", "2", "3", "4", "5", "6", "7"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto recording = ui::make<Recording>();
        auto fixture =
            testing::makeCardsTab(orderShaped(row.shape), testing::checkoutMerchant(), true, recording);
        recording->start();
        EXPECT_EQ(recording->steps(), row.steps);
        // Unlike the wallet branch, the form branch builds the carousel itself, exactly once, and
        // never asks for the cards.
        EXPECT_EQ(recording->countingWallet->builds, 1);
        EXPECT_EQ(recording->sliderWallet()->scrollViewCards.lock(), recording->scrollViewCards());
        EXPECT_EQ(std::count(recording->calls.begin(), recording->calls.end(), "loadCards"), 0);
        EXPECT_EQ(recording->whatFieldSelected, recording->txtCardNumber);
        EXPECT_EQ(recording->txtCardNumber->tintColor(), colorFromHexString("#F78E1E"));
        EXPECT_TRUE(recording->txtCardNumber->isFirstResponder());
        // Fatal on purpose: the arrows are dereferenced right below, and they are unset until
        // start-up has made them.
        ASSERT_TRUE(recording->btnNavigationLeft && recording->btnNavigationRight);
        // The form opens on its first page, so there is nothing to go back to and just the right
        // arrow shows.
        EXPECT_TRUE(recording->btnNavigationLeft->isHidden());
        EXPECT_FALSE(recording->btnNavigationRight->isHidden());
        EXPECT_EQ(recording->scrollViewSteps()->contentOffset().x, 0);
        EXPECT_EQ(recording->txtCvv->keyboardType, ui::KeyboardType::numberPad);
        EXPECT_TRUE(recording->txtCvv->isSecureTextEntry());
        EXPECT_EQ(recording->txtEmail->keyboardType, ui::KeyboardType::emailAddress);
        EXPECT_EQ(recording->txtName->autocorrectionType, ui::TextAutocorrectionType::no);
        ui::Application::shared().reset();
    }
}

TEST(CardTabStart, SettingsLogLinesByLabel) {
    Scope scope;
    foundation::LogCapture log;
    auto fixture =
        testing::makeCardsTab(orderShaped([](json& o) { setAttribute(o, "services", "enableWallet", "N"); }));
    fixture.tab->start();
    const auto lines = log.lines();
    auto at = std::find(lines.begin(), lines.end(), std::string(49, '='));
    ASSERT_NE(at, lines.end());
    // Makes sure the range copied below exists: 17 labelled lines between two separators make 19.
    ASSERT_GE(lines.end() - at, 19);
    const std::vector<std::string> expected = {
        std::string(49, '='),
        "amount:  349.90",
        "enabledWallet:  false",
        "enablePlanQuota:  true",
        "businessService:  ecommerce",
        "paymentDynamicFields:  true",
        "statusHoldername:  editable",
        "statusDocument:  editable",
        "statusEmail:  editable",
        "statusHolderNameValueName:  Lucia",
        "statusHolderNameValueLastname:  Ramirez Soto",
        "statusHolderNameValueEmail:  lucia.ramirez@example.pe",
        "statusHolderNameValueDoc:  ",
        "statusEmailEditable:  true",
        "statusDocumentEditable:  true",
        "statusHolderNameEditable:  true",
        "cardsBrands:  [\"VISA\", \"MSCD\", \"AMEX\"]",
        std::string("getDevice:  ") + testing::kCheckoutVendor,
        std::string(49, '='),
    };
    EXPECT_EQ(std::vector<std::string>(at, at + 19), expected);
    // Apart from the labelled block, the business text is also logged on a line of its own in
    // upper case.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ECOMMERCE"), lines.end());

    // Without a vendor identifier the line prints empty text.
    log.clear();
    // The device is shared by the whole process; Scope's destructor resets it, so the missing
    // identifier does not reach later tests.
    ui::Device::current().setIdentifierForVendor(std::nullopt);
    fixture.tab->start();
    EXPECT_TRUE(log.contains("getDevice:  "));
}

TEST(CardTabStart, PlainParentOrMissingOrderBuildsNothing) {
    Scope scope;
    foundation::LogCapture log;
    auto orphan = ui::make<Recording>();
    // Three ways in which start() finds no order: no parent at all, a parent that is a plain view
    // controller, and a proper pay controller whose order has been taken away. In none of them may
    // it record a call, store an order or make the arrows.
    orphan->loadViewIfNeeded();
    orphan->start();
    auto plainParent = ui::make<ui::ViewController>();
    auto child = ui::make<Recording>();
    plainParent->addChild(child);
    child->start();
    auto noOrder = testing::makeCardsTab(testing::engineOrder(), testing::checkoutMerchant(), false,
                                         ui::make<Recording>());
    // Must come before start(), which takes the order from the pay controller.
    noOrder.pay->setModelOrder(std::nullopt);
    noOrder.tab->start();
    for (const auto* tab : {orphan.get(), child.get(), static_cast<Recording*>(noOrder.tab.get())}) {
        EXPECT_TRUE(tab->calls.empty());
        EXPECT_FALSE(tab->modelOrder.has_value());
        EXPECT_FALSE(tab->btnNavigationLeft);
    }
    EXPECT_TRUE(log.contains("CardsController.start"));
    // The builders refuse to run before start-up.
    orphan->addSectionsOnCardNew();
    orphan->addSectionsOnCardPublishStatic();
    // On a started tab "publishStatic" is followed by "2" and "7:saved"; here the base returns
    // before it reaches them, and addSectionsOnCardNew() adds nothing.
    EXPECT_EQ(orphan->calls,
              std::vector<std::string>{"publishStatic"});  // the recording itself, nothing after
}

// The preload runs on a global queue and posts nothing to the main one, so nothing wakes the main run
// loop when it ends: look at its count between short pumps instead of sleeping through the allowance.
bool preloadsReach(std::size_t count) {
    // 3000 pumps of 0.005 seconds allow about 15 seconds, yet the wait ends within one pump of the
    // preload finishing.
    for (int pump = 0; pump < 3000; ++pump) {
        if (CardCaptureLocalizer::completedPreloadsForTesting() >= count) return true;
        // The condition is never true, so the pump lasts its full 5 milliseconds and serves as the
        // pause between two looks at the count.
        foundation::RunLoop::main().runUntil([] { return false; }, 0.005);
    }
    // Catches a preload that finished during the last pump.
    return CardCaptureLocalizer::completedPreloadsForTesting() >= count;
}

TEST(CardTabStart, EveryAppearancePreloadsTheCardCapture) {
    Scope scope;
    auto tab = ui::make<CardsController>();
    tab->loadViewIfNeeded();
    // The count is kept for the whole process and earlier tests may have raised it, so the test
    // measures from here.
    const auto before = CardCaptureLocalizer::completedPreloadsForTesting();
    for (std::size_t i = 1; i <= 2; ++i) {
        tab->beginAppearanceTransition(true, false);
        tab->endAppearanceTransition();
        // Waits for this round before the next appearance starts, so a missing preload shows up in
        // the round that caused it.
        ASSERT_TRUE(preloadsReach(before + i));
        // The tab has to disappear in between, or the second round would not be a new appearance.
        tab->beginAppearanceTransition(false, false);
        tab->endAppearanceTransition();
    }
}

// ---- Powered-by image

TEST(CardTabStart, PoweredByImageFromAddressOrHostBundle) {
    Scope scope;
    auto& simulator = testing::sharedSimulator();
    // Served by the simulator, so the address case needs no outside network.
    simulator.engines().setStaticFile("/static/powered.png", testing::drawnLogoPng(150, 40));
    auto fixture = testing::makeCardsTab(testing::engineOrder());
    auto tab = fixture.tab;
    tab->loadPoweredByImage(testing::simulatorUrl("/static/powered.png"));
    EXPECT_EQ(tab->logoPoweredBy->image(), nullptr);  // set later, on the main queue
    ASSERT_TRUE(
        foundation::RunLoop::main().runUntil([&] { return tab->logoPoweredBy->image() != nullptr; }, 15));

    // A name: looked up in the host application's own folder, at once.
    const std::string hostImage = foundation::Bundle::main().bundlePath() + "/tarvo-test-powered.png";
    {
        // The inner block closes the stream, which flushes the file to disk before the tab looks
        // it up.
        std::ofstream out(hostImage, std::ios::binary);
        const auto png = testing::drawnLogoPng(60, 20);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
    }
    tab->loadPoweredByImage("tarvo-test-powered");
    ASSERT_NE(tab->logoPoweredBy->image(), nullptr);
    // The 120 is in pixels, twice the 60 passed to drawnLogoPng above.
    EXPECT_EQ(tab->logoPoweredBy->image()->pixelWidth(), 120);
    std::filesystem::remove(hostImage);
    // An empty text clears the image at once. This differs from the failing reads below, which
    // leave the current image alone.
    tab->loadPoweredByImage("");
    EXPECT_EQ(tab->logoPoweredBy->image(), nullptr);

    // Refused reads change nothing.
    auto mark = ui::Image::named("icon_success", foundation::Bundle::library());
    // Gives the view a known image, so "nothing changed" can be told apart from "was empty
    // anyway".
    tab->logoPoweredBy->setImage(mark);
    simulator.clearRequests();
    for (const std::string& text :
         {std::string("https://exa mple/x.png"), std::string("file:///etc/passwd?http://"),
          testing::simulatorUrl("/static/none.png")}) {
        tab->loadPoweredByImage(text);
    }
    // One request is enough to wait for, since just the last of the three addresses points at the
    // simulator.
    foundation::RunLoop::main().runUntil([&] { return simulator.requests().size() >= 1; }, 15);
    // Every read has ended and its completion has run on the main run loop.
    ASSERT_TRUE(testing::settleTransfers(simulator, foundation::contentsSession()));
    EXPECT_EQ(tab->logoPoweredBy->image(), mark);
}

// ---- Scroll synchronisation

std::shared_ptr<Recording> startedNewCardTab(testing::CardsTab& fixture) {
    auto recording = ui::make<Recording>();
    // The fixture goes back through the reference, so its window and pay controller stay with the
    // caller while the returned tab is in use.
    fixture =
        testing::makeCardsTab(orderShaped([](json& o) { setAttribute(o, "services", "enableWallet", "N"); }),
                              testing::checkoutMerchant(), true, recording);
    recording->start();
    return recording;
}

// Steps of one page each, with the given step tags, in place of whatever the builders made.
void pageRow(CardsController& tab, const std::vector<int>& tags) {
    auto steps = tab.scrollViewSteps();
    // Walks over a copy, because removeFromSuperview() changes the very list of subviews being
    // read.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>(steps->subviews())) v->removeFromSuperview();
    const double width = steps->bounds().size.width;
    // The tab divides offsets by this width to find the page, so it must equal the width of the
    // steps placed below: at 300, the page at index 2 starts at x = 600.
    tab.widthscrollViewSteps = width;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto step = ui::View::create({width * double(i), 0, width, steps->bounds().size.height});
        step->setTag(tags[i]);
        // Indexed by step tag, so the entries must stay in the order of the kStep constants from
        // card number to e-mail.
        const std::shared_ptr<ui::TextField> fields[kStepEmail + 1] = {
            tab.txtCardNumber, tab.txtMonthYear,      tab.txtCvv,  tab.txtName,
            tab.txtLastname,   tab.txtDocumentNumber, tab.txtEmail};
        // The pay step lies outside this range and gets no text field, which is what lets a test
        // see editing end there.
        if (tags[i] >= kStepCardNumber && tags[i] <= kStepEmail) step->addSubview(fields[tags[i]]);
        steps->addSubview(step);
    }
    steps->setContentSize({width * double(tags.size()), steps->bounds().size.height});
}

TEST(CardTabScroll, ProgramMovesFocusTheStepsFieldAndThePayStepEndsEditing) {
    Scope scope;
    testing::CardsTab fixture;
    auto tab = startedNewCardTab(fixture);
    pageRow(*tab, {kStepCardNumber, kStepExpiry, kStepSecurityCode, kStepNames, kStepLastNames, kStepDocument,
                   kStepEmail, kStepPay});
    auto steps = tab->scrollViewSteps();
    const double width = tab->widthscrollViewSteps;
    const std::shared_ptr<ui::TextField> fields[7] = {
        tab->txtCardNumber, tab->txtMonthYear,      tab->txtCvv,  tab->txtName,
        tab->txtLastname,   tab->txtDocumentNumber, tab->txtEmail};
    // Page 0 comes last because the row already stands there after start-up; setting the same
    // offset first would not be a move.
    for (int page : {1, 2, 3, 4, 5, 6, 0}) {
        SCOPED_TRACE(page);
        // Cleared so that a field found afterwards must have been set by this move and not by the
        // one before.
        tab->whatFieldSelected = nullptr;
        // A fresh capture for each page, so a line logged on the expiry or document page cannot
        // count for a later one.
        foundation::LogCapture log;
        steps->setContentOffset({width * page, 0});
        EXPECT_EQ(tab->whatFieldSelected, fields[page]);
        EXPECT_TRUE(fields[page]->isFirstResponder());
        EXPECT_EQ(fields[page]->tintColor(), colorFromHexString("#F78E1E"));
        EXPECT_EQ(log.contains("eXISTSSS txtMonthYear"), page == kStepExpiry);
        EXPECT_EQ(log.contains("eXISTSSS txtDocumentNumber"), page == kStepDocument);
    }
    // Page 7 is the pay step: it has no field to focus, so the selection is dropped and the
    // keyboard focus leaves the window.
    steps->setContentOffset({width * 7, 0});
    EXPECT_EQ(tab->whatFieldSelected, nullptr);
    EXPECT_EQ(fixture.window->firstResponder(), nullptr);

    // A drag changes nothing (user scrolling is normally off; switched on here to drag at all).
    steps->setContentOffset({0, 0});
    // The card number field, set by the program move back to page 0 just above.
    auto focused = tab->whatFieldSelected;
    steps->isScrollEnabled = true;
    steps->beginDrag();
    steps->dragTo({width * 3, 0});
    // The drag passes page 3, the name step, without selecting its field: focus follows moves made
    // by the program, not by the finger.
    EXPECT_EQ(tab->whatFieldSelected, focused);
    steps->endDrag();
}

TEST(CardTabScroll, PageChangeCompletion) {
    Scope scope;
    testing::CardsTab fixture;
    auto tab = startedNewCardTab(fixture);
    auto wallet = tab->sliderWallet();
    auto cardsView = tab->scrollViewCards();
    ModelCardResult first;
    first.token = "tok_a";
    ModelCardResult second;
    second.token = "tok_b";
    // With two saved cards and pages 300 wide, offset 0 is tok_a, 300 is tok_b, and 600 is the
    // new-card page that comes after the last saved card.
    wallet->cards = {first, second};
    wallet->widthscrollViewCards = 300;
    // From here on the offsets are changed by hand, and the list should hold only what
    // pageChangeCompletion() does.
    tab->muteScroll = true;

    // True: the new-card form is built again, at offset 0.
    tab->calls.clear();
    // Any non-zero offset would do; it makes the return to 0 checked below a real change.
    tab->scrollViewSteps()->setContentOffset({123, 0});
    tab->pageChangeCompletion(true);
    ASSERT_FALSE(tab->calls.empty());
    EXPECT_EQ(tab->calls.front(), "setScrollClear");
    EXPECT_EQ(tab->steps().front(), "0");
    EXPECT_EQ(tab->scrollViewSteps()->contentOffset().x, 0);
    EXPECT_TRUE(tab->uiViewLoadingPC->isHidden());

    // False after a pan back (finger to the right) onto the last saved card: face reset, saved form.
    cardsView->isScrollEnabled = true;
    // Starts on the new-card page, 600 / 300 = 2. The drag to 300 lands on page 1, the last saved
    // card, so the new-card form has to give way: the steps are cleared, then the security code
    // and the saved-card pay step are built before the card's own steps.
    cardsView->setContentOffset({600, 0});
    cardsView->beginDrag();
    cardsView->dragTo({300, 0});
    cardsView->endDrag();
    tab->calls.clear();
    tab->pageChangeCompletion(false);
    const std::vector<std::string> back = {"setScrollClear", "resetCardFace", "publishStatic", "2",
                                           "7:saved",        "dynamic:tok_b"};
    EXPECT_EQ(tab->calls, back);

    // Any other move between saved cards: only the card's steps.
    cardsView->beginDrag();
    // The finger also moves to the right here, but the move ends on page 0 and not on the last
    // saved card. The saved form is already in place, so it is kept.
    cardsView->dragTo({0, 0});
    cardsView->endDrag();
    tab->calls.clear();
    tab->pageChangeCompletion(false);
    EXPECT_EQ(tab->calls, std::vector<std::string>{"dynamic:tok_a"});

    // A width or a page the list cannot take: nothing at all.
    for (double width : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        // The offset is still 0, so 0 / -1 and 0 / infinity would both still give page 0. That
        // these record nothing shows that the width itself is checked, not just the page worked
        // out from it.
        wallet->widthscrollViewCards = width;
        tab->calls.clear();
        tab->pageChangeCompletion(false);
        EXPECT_TRUE(tab->calls.empty()) << width;
    }
    wallet->widthscrollViewCards = 300;
    for (double offset : {900.0, -300.0}) {
        // 900 / 300 is page 3, past the new-card page, and -300 / 300 is page -1. Neither may be
        // used as an index into the two cards.
        cardsView->setContentOffset({offset, 0});
        tab->calls.clear();
        tab->pageChangeCompletion(false);
        EXPECT_TRUE(tab->calls.empty()) << offset;
    }
}

TEST(CardTabScroll, HiddenPlanesCuotasWithAndWithoutAPlanBlock) {
    Scope scope;
    testing::CardsTab fixture;
    auto tab = startedNewCardTab(fixture);
    pageRow(*tab, {kStepCardNumber, kStepPay});
    // The pay step was added last, so it is the back of the list; the method looks for plan blocks
    // inside it.
    auto pay = tab->scrollViewSteps()->subviews().back();
    EXPECT_EQ(tab->hiddenPlanesCuotas(true), nullptr);  // no plan block
    auto other = ui::View::create();
    other->setTag(kPayRowRemember);
    auto block = ui::View::create();
    block->setTag(kPayRowPlanBlock);
    // A second view with the same tag, to show that the search stops at the first match and leaves
    // later ones alone.
    auto later = ui::View::create();
    later->setTag(kPayRowPlanBlock);
    pay->addSubview(other);
    pay->addSubview(block);
    pay->addSubview(later);
    EXPECT_EQ(tab->hiddenPlanesCuotas(true), block);
    EXPECT_TRUE(block->isHidden());
    EXPECT_FALSE(later->isHidden());
    EXPECT_EQ(tab->hiddenPlanesCuotas(false), block);
    EXPECT_FALSE(block->isHidden());
    // Rebuilding the row takes the pay step and its blocks away, so the method must return null
    // instead of assuming that the step exists.
    pageRow(*tab, {kStepCardNumber});
    EXPECT_EQ(tab->hiddenPlanesCuotas(false), nullptr);  // no pay step
}

TEST(CardTabScroll, ActivePlanesDefault) {
    auto tab = ui::make<CardsController>();
    // The colour a disabled button would show: the method must raise the alpha from 0.3 to 1 and
    // keep the hue, so the brand colour taken from the order survives.
    tab->uibtnPay->setBackgroundColor(colorFromHexString("#00a19b").withAlphaComponent(0.3));
    tab->uibtnPay->setEnabled(false);
    tab->activePlanesDefault();
    EXPECT_EQ(tab->btnPayType->title(ui::ControlState::normal), "Forma de pago");
    EXPECT_EQ(tab->btnDueType->title(ui::ControlState::normal), "Cuotas");
    EXPECT_EQ(tab->uibtnPay->backgroundColor(), colorFromHexString("#00a19b"));
    EXPECT_TRUE(tab->uibtnPay->isEnabled());
}

}  // namespace
}  // namespace tarvo
