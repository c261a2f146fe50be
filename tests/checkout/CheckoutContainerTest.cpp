/*
 * Runs the checkout screen against a simulated payment engine and checks what comes of it:
 * requests, alerts, colours, logos, the purchase detail, frames and the ways out. Most cases build
 * a harness, change the engine's settings or set a fault, and only then show the screen, because
 * the order is requested while the view loads. Replies arrive when the main queue is pumped, and
 * animations end when the harness clock is advanced, so steps that depend on either must follow
 * that call. Two small helpers support this: a loopback socket that reveals stray connections and
 * a subclass that records state in the middle of loading.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutStoryboard.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/PayController.h"
#include "tarvo/checkout/SecondController.h"
#include "tarvo/platform/foundation/FileDescriptor.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/UrlContents.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Screen.h"
#include "tarvo/platform/ui/TextView.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/Model.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"

namespace tarvo {
namespace {

using enginesim::Fault;
using testing::CheckoutHarness;
using testing::Phone;
using testing::ShowMode;

// Faults are set by this full path, while the request counters below match on its last two
// segments.
constexpr const char* kOrderPath = "/payment-engine-rest/payment/operation";

// A loopback port that takes connections without answering them; counts what the kernel accepted for it.
class LoopbackListener {
  public:
    // The socket is non-blocking so that the accept loop ends with an error once the queue is
    // empty; a blocking one would hang the test there.
    LoopbackListener() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays zero from the value initialisation, which lets the kernel pick a free one
        // and keeps parallel test runs from colliding.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        auto* raw = reinterpret_cast<sockaddr*>(&address);
        // Each step runs only if the one before it succeeded. The last one, getsockname, writes
        // the chosen port back into the same address, so it has to come before the port is read.
        // If a step fails, listening_ is false and the test must stop before it uses the port.
        listening_ = socket_.isOpen() && ::bind(socket_.get(), raw, length) == 0 &&
                     ::listen(socket_.get(), 16) == 0 && ::getsockname(socket_.get(), raw, &length) == 0;
        port_ = ntohs(address.sin_port);
    }
    bool isListening() const { return listening_; }
    int port() const { return port_; }
    // Connections completed so far (each taken off the queue and closed).
    int acceptedConnections() {
        // The kernel completes a handshake without any accept call, up to the backlog of 16, so
        // connections made earlier are still waiting here. The total is kept in accepted_ and
        // grows across calls: two connections, then one more, give 2 and then 3.
        for (;;) {
            // The descriptor is a local of the loop body, so each accepted connection is closed
            // before the next is taken. An accept error of any kind ends the count.
            foundation::FileDescriptor connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.isOpen()) return accepted_;
            ++accepted_;
        }
    }

  private:
    foundation::FileDescriptor socket_;
    bool listening_ = false;
    int port_ = 0;
    int accepted_ = 0;
};

int orderRequests(CheckoutHarness& harness) {
    int count = 0;
    // The comparison is a bool, added as 0 or 1. Matching the end of the target leaves out logo
    // reads and other engine calls.
    for (const auto& request : harness.simulator().requests())
        count += request.target.ends_with("/payment/operation");
    return count;
}

// Records, when the default look is applied, what the tab building already did.
class ObservedPay : public PayController {
  public:
    // Both facts are read before the base version runs. They can't be checked after the screen is
    // shown, because the overlay is gone by then. The flags start false, so a look that was never
    // applied fails the test too.
    void setDefaultLookAndFeel() override {
        overlayOnRootAtLook = uiViewLoadingOperation()->superview() == view();
        merchantAskedAtLook = modelMerchant().has_value();
        PayController::setDefaultLookAndFeel();
    }
    bool overlayOnRootAtLook = false;
    bool merchantAskedAtLook = false;
};

TEST(CheckoutContainer, OneOrderRequestWithMerchantAndSignatureHeaders) {
    CheckoutHarness harness;
    auto observed = ui::make<ObservedPay>();  // made outside the storyboard: the library's supplies the tabs
    // The replacement must be in place before the screen is shown, as loading the view is what
    // builds the tabs and sends the order.
    harness.setPayController(observed);
    ASSERT_TRUE(harness.showCheckout());
    EXPECT_TRUE(observed->overlayOnRootAtLook);
    EXPECT_TRUE(observed->merchantAskedAtLook);
    // This count also guards the loop below, which would pass without checking anything if no
    // order request had been sent.
    EXPECT_EQ(orderRequests(harness), 1);
    for (const auto& request : harness.simulator().requests()) {
        if (!request.target.ends_with("/payment/operation")) continue;
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("merchant"), "9011");
        EXPECT_EQ(request.header("signature"), harness.delegate()->merchant.getSignature());
    }
    // The delegate is asked for the merchant once for the whole opening; the headers checked above
    // come from that single answer.
    EXPECT_EQ(harness.delegate()->merchantRequests, 1);
    ASSERT_TRUE(observed->modelOrder().has_value());
    EXPECT_TRUE(observed->tabBarHistory()->isEnabled());
    EXPECT_FALSE(observed->containerView()->isScrollEnabled);
    auto tab = harness.cardsController();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->modelOrder.has_value());
    EXPECT_EQ(tab->tarvoProtocol(), harness.delegate());
    ASSERT_EQ(observed->viewControllers().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<SecondController>(observed->viewControllers()[1]), nullptr);
}

// Covers the state between loading the view and the engine's reply: the default colours are set
// and both tabs exist, but history stays disabled because there is no order to show yet.
TEST(CheckoutContainer, LookBeforeTheReply) {
    CheckoutHarness harness;
    auto pay = harness.payController();
    // Loading the view alone: the reply waits in the main queue until the test pumps it.
    pay->loadViewIfNeeded();
    EXPECT_EQ(pay->preferredStatusBarStyle(), ui::StatusBarStyle::lightContent);
    EXPECT_FALSE(pay->prefersStatusBarHidden());
    EXPECT_FALSE(pay->buttonBarView()->isUserInteractionEnabled());
    EXPECT_FALSE(pay->buttonBarView()->isScrollEnabled);
    EXPECT_FALSE(pay->tabBarHistory()->isEnabled());
    const auto& style = pay->settings().style;
    EXPECT_EQ(style.buttonBarItemFont, ui::Font::boldSystemFont(16));
    EXPECT_EQ(style.buttonBarItemTitleColor, ui::Color::blackColor());
    EXPECT_EQ(style.buttonBarItemBackgroundColor, ui::Color::whiteColor());
    EXPECT_TRUE(style.buttonBarItemsShouldFillAvailableWidth);
    EXPECT_EQ(style.buttonBarItemLeftRightMargin, 0);
    EXPECT_DOUBLE_EQ(pay->tabBarLine()->alpha(), 0.1);
    ASSERT_NE(pay->tabBarArrowLeft()->image(ui::ControlState::normal), nullptr);
    ASSERT_NE(pay->tabBarHistory()->image(ui::ControlState::normal), nullptr);
    // Template rendering makes the icon take the button's tint, which is how the design's header
    // icon colour can reach it later.
    EXPECT_EQ(pay->tabBarHistory()->image(ui::ControlState::normal)->renderingMode(),
              ui::ImageRenderingMode::alwaysTemplate);
    auto tabs = pay->viewControllers();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<IndicatorInfoProvider>(tabs[0])->indicatorInfo(*pay).title,
              "Tarjetas");
    const auto second = std::dynamic_pointer_cast<IndicatorInfoProvider>(tabs[1])->indicatorInfo(*pay);
    // The second tab has a title that is present but empty, which is not the same as having none;
    // the optional in the comparison keeps the two apart.
    EXPECT_EQ(second.title, std::optional<std::string>(""));
    EXPECT_EQ(second.image, nullptr);
    EXPECT_EQ(second.highlightedImage, nullptr);
    // Lets the pending reply arrive before the harness is destroyed. The result isn't asserted,
    // since every check on the early look is already done.
    harness.pumpUntil([&] { return pay->modelOrder().has_value(); });
}

struct FailingReply {
    const char* name;
    Fault fault;
    // Expected twice: as the alert's title and as the text of the second messageOperation log
    // line.
    std::string title;
    std::optional<std::string> message;  // none: the platform's transport text
};

// An assertion that fails inside the loop returns from the whole test, so later rows are then not
// run; the trace names the row that stopped it.
TEST(CheckoutContainer, EachFailingReplyShowsItsAlertLogsFourLinesAndOkPops) {
    const std::vector<FailingReply> cases = {
        {"transport", Fault::resetConnection(), "1009", std::nullopt},
        {"status", Fault::status(500), "500", ""},
        {"undecodable", Fault::notJson(), "666", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row gets its own harness, so a fault, an alert or a popped screen can't carry over
        // into the next one.
        CheckoutHarness harness;
        harness.simulator().setFault(kOrderPath, row.fault);
        // The capture has to start before the screen is shown, because the failure lines are
        // written while the reply is handled.
        foundation::LogCapture log;
        ASSERT_TRUE(harness.showCheckout());
        auto alert = testing::presentedAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), std::optional<std::string>(row.title));
        // An empty expected text is still compared, so the status row demands an empty message. A
        // row without one skips this check, but its alert text must still match the log line
        // below.
        if (row.message) {
            EXPECT_EQ(alert->message, *row.message);
        }
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title, "OK");
        const auto lines = log.lines();
        auto at = std::find(lines.begin(), lines.end(), "onSuccessOperation:  false");
        ASSERT_NE(at, lines.end());
        // Makes sure that the found line and the three after it exist, so that at[1] to at[3] stay
        // inside the vector.
        ASSERT_GE(lines.end() - at, 4);
        EXPECT_EQ(at[1], "messageOperation:  " + alert->message.value_or(""));
        // The code is logged under the same label as the message, so the two lines can be told
        // apart only by their order.
        EXPECT_EQ(at[2], "messageOperation:  " + row.title);
        EXPECT_EQ(at[3], "modelOperation:  nil");
        EXPECT_FALSE(harness.payController()->modelOrder().has_value());
        EXPECT_FALSE(harness.payController()->tabBarHistory()->isEnabled());
        EXPECT_EQ(harness.payController()->uiViewLoadingOperation()->superview(), nullptr);
        ASSERT_TRUE(testing::triggerAlertAction("OK"));
        // The pop is animated; half a second on the harness clock lets it finish before the top
        // controller is read.
        harness.advance(0.5);
        EXPECT_EQ(harness.navigation()->topViewController(), harness.hostScreen());
    }
}

// With no delegate there is no merchant to send, so the screen goes straight to the failure path.
// Its alert differs from those of the failed replies: it has no title at all and an empty message.
TEST(CheckoutContainer, WithoutDelegateNothingIsSentAndTheFailurePathRuns) {
    CheckoutHarness::Options options;
    options.withDelegate = false;
    CheckoutHarness harness(options);
    foundation::LogCapture log;
    ASSERT_TRUE(harness.showCheckout());
    EXPECT_EQ(orderRequests(harness), 0);
    EXPECT_TRUE(log.contains("no TarvoProtocol delegate"));
    auto alert = testing::presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->title().has_value());
    EXPECT_EQ(alert->message, "");
    EXPECT_FALSE(harness.payController()->modelMerchant().has_value());
}

TEST(CheckoutContainer, SuccessWithoutOrderOnlyRemovesTheOverlay) {
    CheckoutHarness harness;
    auto pay = harness.payController();
    // Holds back the engine's own reply, so that the completion called by hand below is the only
    // one to touch the overlay and the history button.
    harness.simulator().setFault(kOrderPath, Fault::neverAnswer());
    pay->loadViewIfNeeded();
    auto tab = std::dynamic_pointer_cast<CardsController>(pay->viewControllers()[0]);
    ASSERT_EQ(pay->uiViewLoadingOperation()->superview(), pay->view());
    // Reports success but passes no order. The overlay must go without an alert, while everything
    // that needs an order stays as it was.
    pay->orderCompletion(tab, true, nullptr, std::nullopt);
    EXPECT_EQ(pay->uiViewLoadingOperation()->superview(), nullptr);
    EXPECT_FALSE(pay->tabBarHistory()->isEnabled());
    EXPECT_FALSE(tab->modelOrder.has_value());  // never started
    EXPECT_EQ(testing::presentedAlert(), nullptr);
}

// ---- Styling from the order's design list

struct Styling {
    const char* name;
    std::optional<std::vector<std::pair<std::string, std::string>>> design;
    bool noDesign = false;
    bool noViewSettings = false;
    bool blackStatusBar;
    // Expected colours. tabText is for the button titles, tabLine for the selected bar, tabBack
    // for the bar and its items, headerIcon for the tint of both header buttons, and detailTitle
    // for the first label in the purchase box.
    ui::Color tabText, tabLine, tabBack, headerIcon, header, detailTitle;
};

TEST(CheckoutContainer, StylingFromTheDesignList) {
    const ui::Color black = ui::Color::blackColor();
    const ui::Color white = ui::Color::whiteColor();
    // The first row mixes colours with and without a leading hash and a three-digit one: fff
    // doubles each digit to ffffff, hence white. The status bar flag counts only as a capital Y;
    // both y and YES leave the bar light.
    const std::vector<Styling> cases = {
        {"all keys, plain and prefixed values",
         std::vector<std::pair<std::string, std::string>>{{"colorStatusBar", "Y"},
                                                          {"tabTextColor", "112233"},
                                                          {"tabBorderColor", "#445566"},
                                                          {"tabBackColor", "fff"},
                                                          {"headerIconColor", "ABCDEF"},
                                                          {"headerBackground", "#00a19b"},
                                                          {"colorTextTitleDetail", "333333"}},
         false, false, true, colorFromHexString("112233"), colorFromHexString("445566"), white,
         colorFromHexString("ABCDEF"), colorFromHexString("00a19b"), colorFromHexString("333333")},
        {"empty list: defaults", std::vector<std::pair<std::string, std::string>>{}, false, false, false,
         colorFromHexString("#828282"), black, white, black, black, black},
        {"flag in other case", std::vector<std::pair<std::string, std::string>>{{"colorStatusBar", "y"}},
         false, false, false, colorFromHexString("#828282"), black, white, black, black, black},
        {"flag spelt out", std::vector<std::pair<std::string, std::string>>{{"colorStatusBar", "YES"}}, false,
         false, false, colorFromHexString("#828282"), black, white, black, black, black},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CheckoutHarness harness;
        auto settings = harness.engines().orderSettings();
        // The settings are a local copy, so an edit reaches the engine only through
        // setOrderSettings, and that must happen before the screen requests the order.
        settings.designAttributes = row.design;
        harness.engines().setOrderSettings(settings);
        ASSERT_TRUE(harness.showCheckout());
        auto pay = harness.payController();
        EXPECT_EQ(pay->statusBarIsBlack(), row.blackStatusBar);
        EXPECT_EQ(pay->preferredStatusBarStyle(),
                  row.blackStatusBar ? ui::StatusBarStyle::defaultStyle : ui::StatusBarStyle::lightContent);
        const auto& style = pay->settings().style;
        EXPECT_EQ(style.buttonBarItemTitleColor, row.tabText);
        EXPECT_EQ(style.buttonBarItemBackgroundColor, row.tabBack);
        // The colour is checked in two places because the style feeds the bar's items while the
        // bar view has a background of its own.
        EXPECT_EQ(pay->buttonBarView()->backgroundColor(), row.tabBack);
        EXPECT_EQ(pay->buttonBarView()->selectedBar()->backgroundColor(), row.tabLine);
        EXPECT_EQ(pay->tabBarArrowLeft()->tintColor(), row.headerIcon);
        EXPECT_EQ(pay->tabBarHistory()->tintColor(), row.headerIcon);
        EXPECT_EQ(pay->viewHeader()->backgroundColor(), row.header);
        auto title = std::dynamic_pointer_cast<ui::Label>(pay->uiViewHistory()->subviews().at(0));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->textColor(), row.detailTitle);
    }
}

// An absent design list is not the same as an empty one. An empty list gives tab text #828282 and
// a black header; an absent one keeps the black text and clear header set before the reply.
TEST(CheckoutContainer, WithoutDesignOrViewSettingsTheDefaultLookStays) {
    for (const bool wholeViewSettings : {false, true}) {
        SCOPED_TRACE(wholeViewSettings ? "no viewSettings" : "no design");
        CheckoutHarness harness;
        auto settings = harness.engines().orderSettings();
        if (wholeViewSettings) {
            settings.omitViewSettings = true;
        } else {
            settings.omittedLists = {"design"};
        }
        harness.engines().setOrderSettings(settings);
        ASSERT_TRUE(harness.showCheckout());
        auto pay = harness.payController();
        ASSERT_TRUE(pay->modelOrder().has_value());
        EXPECT_FALSE(pay->statusBarIsBlack());
        EXPECT_EQ(pay->settings().style.buttonBarItemTitleColor, ui::Color::blackColor());
        EXPECT_EQ(pay->viewHeader()->backgroundColor(), ui::Color::clearColor());
        auto title = std::dynamic_pointer_cast<ui::Label>(pay->uiViewHistory()->subviews().at(0));
        EXPECT_EQ(title->textColor(), ui::Color::blackColor());  // "#" alone
        // The order itself did arrive, so history is enabled even though there was nothing to
        // style.
        EXPECT_TRUE(pay->tabBarHistory()->isEnabled());
    }
}

// ---- Header logo

TEST(CheckoutContainer, HeaderLogoIsReadFromTheSimulatorOnTheMainQueue) {
    CheckoutHarness harness;
    harness.engines().setStaticFile("/static/logo.png", testing::drawnLogoPng());
    auto settings = harness.engines().orderSettings();
    settings.layoutAttributes = {{{"customContentRightTop", testing::simulatorUrl("/static/logo.png")}}};
    harness.engines().setOrderSettings(settings);
    ASSERT_TRUE(harness.showCheckout());
    auto logo = harness.payController()->tabBarLogo();
    // The logo is read separately from the order and may land after the screen is up, so the queue
    // is pumped until the image appears.
    ASSERT_TRUE(harness.pumpUntil([&] { return logo->image() != nullptr; }));
    EXPECT_EQ(logo->image()->pixelWidth(), 280);  // drawn at scale 2, read at scale 1
}

TEST(CheckoutContainer, HeaderTextsThatAreNotReadLeaveTheLogo) {
    CheckoutHarness harness;
    auto settings = harness.engines().orderSettings();
    // Without the layout list the order names no logo, so opening the screen starts no read that
    // could replace the mark set below.
    settings.omittedLists = {"layout"};
    harness.engines().setOrderSettings(settings);
    ASSERT_TRUE(harness.showCheckout());
    auto pay = harness.payController();
    auto mark = ui::Image::named("icon_success", foundation::Bundle::library());
    // A known image is put in place first. Comparing against it later shows whether any of the
    // texts replaced or cleared the logo.
    pay->tabBarLogo()->setImage(mark);
    // Texts that would reach something here if they were read anyway: the simulator serves the logo, and
    // a scheme-less text is one a lenient client would send as plain HTTP to the listener.
    harness.engines().setStaticFile("/static/logo.png", testing::drawnLogoPng());
    LoopbackListener listener;
    ASSERT_TRUE(listener.isListening());
    std::string upperScheme = testing::simulatorUrl("/static/logo.png");
    // Swaps the first five letters, which relies on the simulator's address starting with https.
    // The host and path still lead to a real logo, so a read that ignored case would succeed and
    // be noticed.
    upperScheme.replace(0, 5, "HTTPS");  // no "https://" in it
    const std::string schemeless = "127.0.0.1:" + std::to_string(listener.port()) + "/logo.png?https://";
    // Drops the order request made while opening, so that the empty list expected at the end
    // speaks for the logo texts alone.
    harness.simulator().clearRequests();
    // The texts fail in different ways: no marker, empty, a scheme without a host, a space in the
    // host, an unknown scheme that ends in https, and the two built above.
    for (const std::string& text :
         {std::string("logo.png"), std::string(), std::string("https://"),
          std::string("https://exa mple.com/logo.png"), std::string("ahttps://"), upperScheme, schemeless}) {
        SCOPED_TRACE(text);
        pay->loadHeaderImage(text);
        harness.runUntilIdle();
        // A read that was started has now landed (or been refused) and its answer has been handled.
        ASSERT_TRUE(testing::settleGlobalQueue());
        EXPECT_EQ(pay->tabBarLogo()->image(), mark);
    }
    // Every read that was started has ended and its completion has run.
    EXPECT_TRUE(testing::settleTransfers(harness.simulator(), foundation::contentsSession()));
    EXPECT_EQ(pay->tabBarLogo()->image(), mark);
    EXPECT_TRUE(harness.simulator().requests().empty());
    EXPECT_EQ(listener.acceptedConnections(), 0);
}

// The restricted read behind both logos: every refused or failed read answers none.
TEST(ContentsRead, RefusedAndFailedReadsGiveNothing) {
    // Every read ends by itself, at the latest when the read's own time-out and deadline run out: the
    // wait outlasts them, so that only a read that never ends fails here, however slow the machine.
    CheckoutHarness::Options options;
    options.replySeconds = 2 * foundation::kContentsTimeoutSeconds;
    CheckoutHarness harness(options);
    harness.engines().setStaticFile("/static/logo.png", testing::drawnLogoPng());
    // One byte over the limit, the smallest body that must be refused for its size.
    harness.engines().setStaticFile("/static/huge.png",
                                    std::string(foundation::kContentsMaximumBytes + 1, 'x'));
    struct Row {
        std::string url;
        bool data;
    };
    const std::vector<Row> rows = {
        {testing::simulatorUrl("/static/logo.png"), true},
        {testing::simulatorUrl("/static/missing.png"), false},
        {testing::simulatorUrl("/static/huge.png"), false},
        {"file:///etc/hostname?http://x", false},
        {"not a url http://", false},
        {"ftp://127.0.0.1/http://x", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        // A separate flag is needed because got is empty both before the answer and after a
        // refusal. The completion holds both locals by reference, so the row waits for it before
        // they go out of scope.
        bool called = false;
        std::optional<foundation::Data> got;
        foundation::readContentsOfUrl(row.url, [&](std::optional<foundation::Data> data) {
            called = true;
            got = std::move(data);
        });
        ASSERT_TRUE(harness.pumpUntil([&] { return called; }));
        EXPECT_EQ(got.has_value(), row.data);
    }
    // A well-formed address needs both a scheme and a host: the second text lacks the host, the
    // third lacks both.
    EXPECT_TRUE(foundation::isWellFormedUrl("https://127.0.0.1:8443/a.png"));
    EXPECT_FALSE(foundation::isWellFormedUrl("https://"));
    EXPECT_FALSE(foundation::isWellFormedUrl("logo.png"));
}

// ---- Purchase detail

TEST(CheckoutContainer, PurchaseDetailOpensAndClosesThroughTheClock) {
    CheckoutHarness harness;
    ASSERT_TRUE(harness.showCheckout());
    auto pay = harness.payController();
    auto window = harness.window();
    const ui::Rect root = pay->view()->frame();
    auto box = pay->uiViewHistory();
    auto back = pay->uiViewHistoryBack();
    // Both views hang on the window and not on the checkout view, so they can cover the whole
    // screen. While closed they are parked outside it: the box just below the bottom edge, the
    // dimming layer one width to the right.
    EXPECT_EQ(box->superview(), window);
    EXPECT_EQ(back->superview(), window);
    EXPECT_EQ(box->frame(), ui::Rect(0, root.size.height, root.size.width, 150));
    EXPECT_EQ(back->frame(), ui::Rect(root.size.width, 0, root.size.width, root.size.height));

    // The labels are found by their position among the box's subviews, 2 for the product and 4 for
    // the amount. Adding or reordering subviews there means changing these indexes.
    auto amount = std::dynamic_pointer_cast<ui::Label>(box->subviews().at(4));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), " S/ 349.90");
    auto product = std::dynamic_pointer_cast<ui::TextView>(box->subviews().at(2));
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->text(), "Zapatillas urbanas Andes, talla 39");

    auto tab = harness.cardsController();
    // Forgets the animations recorded while opening, so the last one found below belongs to the
    // call that follows.
    ui::Animation::clearRecorded();
    pay->btnShowHistory();
    // The frames hold their final values as soon as the call returns, before the clock moves. With
    // a root 667 points high the box goes from y 667 to 517, which is 667 less its height of 150.
    EXPECT_EQ(back->frame(), ui::Rect(0, 0, root.size.width, root.size.height));
    EXPECT_EQ(box->frame(), ui::Rect(0, root.size.height - 150, window->bounds().size.width, 150));
    EXPECT_EQ(back->backgroundColor(), ui::Color::blackColor().withAlphaComponent(0.7));
    ASSERT_FALSE(ui::Animation::recorded().empty());
    EXPECT_DOUBLE_EQ(ui::Animation::recorded().back()->duration, 0.3);
    EXPECT_EQ(window->firstResponder(), nullptr);  // editing ended
    pay->btnShowHistory();                         // a second tap leaves the box where it is
    EXPECT_EQ(box->frame(), ui::Rect(0, root.size.height - 150, window->bounds().size.width, 150));
    harness.advance(0.3);

    // The point lies in the top left corner, well above the box, so the tap lands on the layer
    // behind it. The clock was advanced first so that the opening animation is over.
    ASSERT_TRUE(testing::tap(*window, {10, 10}));  // on the dimming layer
    EXPECT_EQ(back->frame().origin.x, root.size.width);
    EXPECT_EQ(box->frame().origin.y, window->bounds().size.height);
    harness.advance(0.3);
    // The keyboard is expected back only if the tab had a selected field; otherwise there is
    // nothing to compare.
    if (tab && tab->whatFieldSelected) {
        EXPECT_EQ(window->firstResponder(), tab->whatFieldSelected);
    }
}

TEST(CheckoutContainer, ClosingTheDetailGivesTheKeyboardBackOnlyWhenAFieldWasSelected) {
    CheckoutHarness harness;
    ASSERT_TRUE(harness.showCheckout());
    auto pay = harness.payController();
    auto tab = harness.cardsController();
    ASSERT_NE(tab, nullptr);
    auto field = ui::make<ui::TextField>();
    // The field joins the tab's view so that it sits in the same window whose first responder is
    // checked.
    tab->view()->addSubview(field);
    tab->whatFieldSelected = field;
    pay->btnShowHistory();
    pay->hideViewBsckgroundHistory();
    EXPECT_EQ(harness.window()->firstResponder(), field);
    // The second round repeats the same calls with no field selected, so any focus left at the end
    // would come from closing the detail.
    tab->whatFieldSelected = nullptr;
    pay->btnShowHistory();
    pay->hideViewBsckgroundHistory();
    EXPECT_EQ(harness.window()->firstResponder(), nullptr);
}

// ---- Layout

struct LayoutRow {
    Phone phone;
    double header;
    double height;
};

// The expected frames are offsets from the header height. At 64 the logo's top is 64 - 10 - 28 =
// 26, and its left is (375 - 70) / 2 = 152.5. The container gets 667 - 64 - 45 = 558 points, and
// 812 - 80 - 45 = 687 on the tall phone.
TEST(CheckoutContainer, HeaderBodyBarLineAndContainerFrames) {
    for (const auto& row : {LayoutRow{Phone::regular, 64, 667}, LayoutRow{Phone::tall, 80, 812}}) {
        SCOPED_TRACE(row.header);
        CheckoutHarness::Options options;
        options.phone = row.phone;
        CheckoutHarness harness(options);
        ASSERT_TRUE(harness.showCheckout());
        auto pay = harness.payController();
        pay->view()->layoutIfNeeded();
        EXPECT_EQ(pay->viewHeader()->frame(), ui::Rect(0, 0, 375, row.header));
        EXPECT_EQ(pay->viewBody()->frame(), ui::Rect(0, row.header, 375, row.height - row.header));
        EXPECT_EQ(pay->tabBarLogo()->frame(), ui::Rect(152.5, row.header - 10 - 28, 70, 28));
        EXPECT_EQ(pay->tabBarArrowLeft()->frame(), ui::Rect(8, row.header - 5 - 36, 38, 36));
        EXPECT_EQ(pay->tabBarHistory()->frame(), ui::Rect(375 - 49, row.header - 5 - 43, 49, 43));
        EXPECT_EQ(pay->buttonBarView()->frame(), ui::Rect(0, 0, 375, 45));
        // The line covers the last point of the 45-point button bar, so it takes no height from
        // the container below.
        EXPECT_EQ(pay->tabBarLine()->frame(), ui::Rect(0, 44, 375, 1));
        EXPECT_EQ(pay->containerView()->frame(), ui::Rect(0, 45, 375, row.height - row.header - 45));
    }
}

struct SizesRow {
    const char* machine;
    Model model;
    CardsController::DeviceSizes sizes;
};

TEST(CardTabLayout, SizesByDeviceAndTheTabsFrames) {
    const std::vector<SizesRow> rows = {
        {"iPhone5,1", Model::iPhone5, {150, 10, 10}},       {"iPhone8,4", Model::iPhoneSE, {150, 10, 10}},
        {"iPhone5,3", Model::iPhone5C, {180, 10, 10}},      {"iPhone10,1", Model::iPhone8, {180, 25, 15}},
        {"iPhone9,1", Model::iPhone7, {180, 25, 15}},       {"iPhone10,2", Model::iPhone8plus, {200, 25, 15}},
        {"iPhone10,3", Model::iPhoneX, {185, 25, 15}},      {"iPad6,7", Model::iPadPro12_9, {180, 10, 10}},
        {"Unknown9,9", Model::unrecognized, {180, 10, 10}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.machine);
        testing::ManualClockScope clock;
        // The machine name is set before the tab is made, since the sizes follow from it. The
        // screen bounds are the same for every row, so a difference in the frames comes from the
        // device and not from the screen.
        ui::Device::current().setMachineIdentifier(row.machine);
        ui::Screen::main().setBounds(ui::Rect{0, 0, 375, 667});
        auto fixture = testing::makeCardsTab(testing::engineOrder());
        EXPECT_EQ(fixture.tab->getSizesByDevice(), row.sizes);
        const ui::Rect root = fixture.tab->view()->bounds();
        EXPECT_EQ(fixture.tab->scrollViewCards()->frame(),
                  ui::Rect(1, row.sizes.SpaceBetwwenTabAndCards, root.size.width, row.sizes.HeightCard));
        // The steps start below the card strip and both gaps: sizes of 180, 25 and 15 add up to
        // 220, and 150, 10 and 10 to 170.
        const double stepsTop =
            row.sizes.SpaceBetwwenTabAndCards + row.sizes.HeightCard + row.sizes.SpaceBetwwenCardsAndSteps;
        // With a root 667 points high the logo spans 607 to 647. The steps view ends one point
        // lower, at 648, so from a top of 220 it is 428 points high and runs behind or over the
        // logo.
        const double logoBottom = root.size.height - 20;
        EXPECT_EQ(fixture.tab->logoPoweredBy->frame(),
                  ui::Rect(root.size.width / 2 - 75, logoBottom - 40, 150, 40));
        EXPECT_EQ(fixture.tab->scrollViewSteps()->frame(),
                  ui::Rect(40, stepsTop, root.size.width - 80, logoBottom + 1 - stepsTop));
        // Application, screen and device are shared by the whole process. They are reset so that
        // the next row or test doesn't inherit this machine name or these bounds.
        ui::Application::shared().reset();
        ui::Screen::main().reset();
        ui::Device::current().reset();
    }
}

// ---- Leaving

TEST(CheckoutContainer, BackRemovesOnlyTaggedWindowViewsThenDismissesOrPops) {
    for (const auto mode : {ShowMode::pushed, ShowMode::presented, ShowMode::presentedInNavigation}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CheckoutHarness::Options options;
        options.mode = mode;
        CheckoutHarness harness(options);
        ASSERT_TRUE(harness.showCheckout());
        auto window = harness.window();
        // The two views differ only in their tag, so what happens to each shows that leaving
        // clears the window by tag and spares other views.
        auto tagged = ui::View::create({0, 0, 10, 10});
        tagged->setTag(kResultSheetTag);
        auto untagged = ui::View::create({0, 0, 10, 10});
        window->addSubview(tagged);
        window->addSubview(untagged);
        auto pay = harness.payController();
        pay->btnGoBack();
        // Gives the pop or the dismissal time to finish on the harness clock before the
        // controllers are checked.
        harness.advance(0.5);
        EXPECT_EQ(tagged->superview(), nullptr);
        EXPECT_EQ(untagged->superview(), window);
        if (mode == ShowMode::pushed) {
            EXPECT_EQ(harness.navigation()->topViewController(), harness.hostScreen());
        } else {
            // The presenting controller wins over the navigation controller.
            EXPECT_EQ(harness.hostScreen()->presentedViewController(), nullptr);
            if (mode == ShowMode::presentedInNavigation) {
                // The checkout screen is still on top of its own navigation stack, which shows
                // that it was dismissed and not popped as well.
                EXPECT_EQ(harness.navigation()->topViewController(), pay);
            }
        }
    }
}

}  // namespace
}  // namespace tarvo
