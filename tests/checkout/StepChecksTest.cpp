// The right arrow's checks, the holder presets and the instalment plans, against the engine simulator.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/RunLoop.h"
#include "tarvo/platform/foundation/UrlSession.h"
#include "tarvo/platform/foundation/VendorIdentifier.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/util/ColorHex.h"
#include "tests/checkout/support/CardTabForm.h"
#include "tests/checkout/support/CheckoutHarness.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"
#include "tools/engine-sim/EngineSimulator.h"

namespace tarvo {
namespace {

using nlohmann::json;
using testing::childWithTag;

// Width of one step page. The step at index i sits at x = i * W, so the tests turn a page number
// into a scroll offset, and back, by multiplying with it.
constexpr double W = testing::kStepsWidth;
constexpr double H = testing::kStepsHeight;
constexpr const char* kVendor = "3D0F5C1E-7A2B-4C9D-8E6F-1A2B3C4D5E6F";
// Black, red and grey tell the outcomes apart: a passed check paints the field black, a failed one
// red, and grey can be seen afterwards only if no check touched the field. That is why the tests
// paint fields grey before pressing the arrow.
const ui::Color kBlack = ui::Color::blackColor();
const ui::Color kRed = ui::Color::redColor();
const ui::Color kGrey = colorFromHexString("#1F1F1F");  // the fields' own colour: untouched

// Made on first use and deliberately not deleted, so one simulator serves all the fixture's tests
// in this process. Whatever a test sets on it therefore outlives that test, which is why SetUp()
// clears faults, recorded requests and BIN replies first.
enginesim::EngineSimulator& simulator() {
    static auto* made = new enginesim::EngineSimulator();
    return *made;
}

// One row of a plan reply as the engine sends it. Rows with the same idPlan belong to one plan and
// differ in their instalment, so the ids are strings while the group and acquirer can stay fixed
// for these tests.
json plan(const std::string& idPlan, const std::string& namePlan, const std::string& idQuota,
          const std::string& nameQuota) {
    return {{"idGroup", 1},       {"idAcquirer", 10},     {"idPlan", idPlan},
            {"idQuota", idQuota}, {"namePlan", namePlan}, {"nameQuota", nameQuota}};
}

std::string title(const std::shared_ptr<ui::Button>& button) {
    return button->title(ui::ControlState::normal).value_or("");
}

// Each test drives one card tab through btnGoNavigationRight() and reads back field colour, page
// number, scroll offset and log. Look-ups really go through the URL session to the simulator, so
// their results are there only after pump() has run the main queue.
class StepChecksTest : public ::testing::Test {
  protected:
    // Order matters here: leftovers of the previous test are cleared, then the session and the
    // endpoint are pointed at the simulator, and only then is the form made. The observer comes
    // last, so it records just this test's traffic.
    void SetUp() override {
        auto& sim = simulator();
        sim.clearFaults();
        sim.clearRequests();
        sim.engines().clearBinReplies();
        foundation::UrlSession::Configuration configuration;
        // The session is given the simulator's own CA file in addition to its usual ones, so that
        // it accepts the certificate the simulator presents.
        configuration.additionalCaFile = sim.caFile();
        configuration.timeoutIntervalForRequest = 10;
        configuration.connectTimeout = 5;
        foundation::UrlSession::shared().setConfiguration(configuration);
        ServiceVADEZ::setEndpoint(sim.paymentEngineUrl());
        foundation::VendorIdentifier::shared().setOverride(std::string(kVendor));

        // The form object is local and ends with SetUp(); the fixture keeps its root view, steps
        // and window in members so that they stay alive during the test.
        const testing::CardTabForm form(tab);
        root = form.root;
        steps = form.steps;
        window = form.window;

        tab->serviceVADEZ = ServiceVADEZ::create("9011", "order-signature");
        // The accepted brands. JCB is left out, and the "brand not accepted" case in the number
        // failures depends on that; MSCD must stay, because the outdated-reply test types a number
        // of that brand.
        tab->sliderWallet()->cardsBrands = {"VISA", "MSCD", "AMEX", "DINC"};
        tab->enablePlanQuota = true;
        tab->paymentDynamicFields = false;
        tab->statusDocument = StatusField::editable;
        tab->statusDocumentEditable = true;
        // The lambda captures this and runs on the network thread, hence the lock. It must be
        // taken off again before the fixture is destroyed, which TearDown() does.
        simulator().setRequestObserver([this](const enginesim::RecordedRequest& request, unsigned) {
            std::lock_guard lock(mutex);
            done.push_back(request.target);
        });
    }
    void TearDown() override {
        // Held replies have to be let go first: settleTransfers() waits for running transfers to
        // finish, and a reply still held back would keep one open.
        simulator().stopHoldingReplies();
        // Late replies land and their completions run before the next test points the session elsewhere.
        EXPECT_TRUE(testing::settleTransfers(simulator()));
        // Removed only after the transfers have settled, and before the mutex and the vector it
        // writes to are destroyed along with the fixture.
        simulator().setRequestObserver({});
        foundation::VendorIdentifier::shared().clearOverride();
    }
    // Read under the same lock as the observer's push_back, because the two run on different
    // threads. The count grows over the whole test, so a loop over cases has to compare it with a
    // value taken beforehand.
    std::size_t doneCount() {
        std::lock_guard lock(mutex);
        return done.size();
    }

    // Can be called again on the same tab: the tables that loop over cases use it to get all eight
    // steps back after a case has removed some. The fields are made first, since the loop below
    // needs them to exist to paint them grey.
    void buildForm() {
        testing::buildStepFields(*tab);
        tab->addSectionsOnCardNew();
        for (const auto& field : {tab->txtCardNumber, tab->txtMonthYear, tab->txtCvv, tab->txtName,
                                  tab->txtLastname, tab->txtDocumentNumber, tab->txtEmail})
            field->setTextColor(kGrey);
    }
    // The page number of a step is its index among the scroll view's children, so it changes when
    // an earlier step is removed. For example, the pay step is page 7 in the full form and page 3
    // once the four holder steps are gone. A removed step gives -1.
    int pageOf(int tag) {
        const auto& views = steps->subviews();
        for (std::size_t i = 0; i < views.size(); ++i)
            if (views[i]->tag() == tag) return int(i);
        return -1;
    }
    // Jumps straight to a step without passing the checks before it. Page number and scroll offset
    // are set together because the arrow's code and the tests use both. The ASSERT leaves this
    // helper only, so on a missing step the calling test goes on from the page it was on.
    void goTo(int tag) {
        const int page = pageOf(tag);
        ASSERT_GE(page, 0) << tag;
        tab->currentPageSteps = page;
        steps->setContentOffset({page * W, 0});
    }
    // The number as the keystroke filter leaves it: grouped text and the brand code.
    void typeNumber(const std::string& formatted, std::optional<std::string> brand) {
        tab->txtCardNumber->setText(formatted);
        // The brand is set by hand next to the text, so a test can pair a number with any brand,
        // or with none at all, which is how the "no brand known" case is made.
        tab->cardTypeName = std::move(brand);
    }
    // Runs the main queue until the condition holds or the limit is reached, then drains what is
    // still queued, so follow-up work has happened before the test looks. The result is that of
    // the wait, not of the drain. The parameter hides the member of the same name inside this
    // method.
    bool pump(const std::function<bool()>& done) {
        const bool ok = foundation::RunLoop::main().runUntil(done, 15);
        foundation::RunLoop::main().runUntilIdle();
        return ok;
    }
    // Matches any part of the target, so a path without its prefix is enough. It returns copies,
    // which stay valid if the simulator's record is cleared later.
    std::vector<enginesim::RecordedRequest> requestsTo(const std::string& fragment) {
        std::vector<enginesim::RecordedRequest> out;
        for (auto& request : simulator().requests())
            if (request.target.find(fragment) != std::string::npos) out.push_back(request);
        return out;
    }
    // Passes the number step, then runs the main queue until `arrived` holds.
    void passNumber(const std::string& formatted, const std::function<bool()>& arrived) {
        goTo(kStepCardNumber);
        typeNumber(formatted, "VISA");
        // The arrow itself starts the look-ups and moves on at once; the replies come later
        // through the main queue. So the page is checked before pumping, and `arrived` has to name
        // something the reply changes, such as a log line or a view.
        tab->btnGoNavigationRight();
        ASSERT_EQ(tab->currentPageSteps, 1);
        ASSERT_TRUE(pump(arrived));
    }
    // Looked up by tag at each call rather than kept, because building the form again may put
    // another view in its place.
    std::shared_ptr<ui::View> payStep() { return tab->getViewByTag(kStepPay); }

    // Declared before the tab and the views, so it is constructed ahead of them and destroyed
    // after them. Keep it first when adding members.
    testing::UiTestScope scope;
    std::shared_ptr<CardsController> tab = ui::make<CardsController>();
    std::shared_ptr<ui::View> root;
    std::shared_ptr<ui::ScrollView> steps;
    std::shared_ptr<ui::Window> window;
    foundation::LogCapture log;
    // Requests the simulator has answered (its observer runs on the network thread).
    std::mutex mutex;
    std::vector<std::string> done;
};

// A Luhn-valid sixteen-digit number for a BIN, grouped in fours.
std::string luhnNumber(const std::string& bin) {
    // A six-digit BIN and nine zeros make fifteen digits; the check digit added below is the
    // sixteenth. A BIN of another length would give a number of another length.
    std::string digits = bin + "000000000";
    int sum = 0;
    for (int i = int(digits.size()) - 1, k = 0; i >= 0; --i, ++k) {
        int d = digits[std::size_t(i)] - '0';
        // k counts from the right, before the check digit is there. The rightmost digit here will
        // be second from the right in the end, and Luhn doubles that one, so the even values of k
        // are doubled.
        if (k % 2 == 0) d *= 2;
        // Taking 9 from a two-digit product equals adding its digits: 5 doubled is 10, which
        // counts as 1.
        sum += d > 9 ? d - 9 : d;
    }
    // For BIN 411111 the sum is 8+1+2+1+2+1 = 15, so the check digit is 5 and the result reads
    // "4111 1100 0000 0005". The outer remainder turns 10 into 0 when the sum is already a
    // multiple of ten; without it the character after '9' would be added.
    digits += char('0' + (10 - sum % 10) % 10);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && i % 4 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

// ---- One table per step

struct StepCase {
    const char* name;
    std::string text;
    // Handed to the table's setStatus before the arrow is pressed. Tables run with noStatus ignore
    // it, so in the expiry and security code rows its value has no effect.
    StatusField status;
    // Row of the document type list, which picks the rule for the document number: 0 is the DNI, 1
    // the carné, 2 the passport. Rows of the other tables leave it at 0.
    std::int64_t documentKind;
    bool enabled;
    // The difference between pass and moveOnly is the colour: both go one page on, but only a
    // check that ran paints the field black. Likewise fail and nothing both stay, and only fail
    // paints it red.
    enum Outcome { pass, fail, nothing, moveOnly } outcome;
};

// The fixture's members are protected and this is a free function, so the tab, the field, the
// scroll view and the way to the step are handed in one by one. Each row sets up its full state,
// so rows do not depend on their order.
void runStepTable(StepChecksTest& t, CardsController& tab, int tag,
                  const std::shared_ptr<ui::TextField>& field, const std::vector<StepCase>& cases,
                  const std::function<void(StatusField)>& setStatus, const std::function<void()>& goTo,
                  ui::ScrollView& steps) {
    (void)t;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("tag ") + std::to_string(tag) + ": " + c.name);
        setStatus(c.status);
        tab.modelDocumentType.index = c.documentKind;
        field->setText(c.text);
        field->setEnabled(c.enabled);
        field->setTextColor(kGrey);
        // Needed for each row and not just once per table, because a row that passes leaves the
        // tab one page further on.
        goTo();
        const int page = tab.currentPageSteps;
        // A marker text: if the arrow wrote to or emptied the shared error line, the comparison
        // below would show it. A failing step is to speak through the field's colour alone.
        tab.viewMessageError->setText("untouched");
        // Hidden beforehand so that finding it shown after a move proves the move did it.
        tab.btnNavigationLeft->setHidden(true);
        tab.btnGoNavigationRight();
        EXPECT_EQ(tab.viewMessageError->text(), "untouched");
        switch (c.outcome) {
            case StepCase::pass:
                EXPECT_EQ(field->textColor(), kBlack);
                EXPECT_EQ(tab.currentPageSteps, page + 1);
                EXPECT_FALSE(tab.btnNavigationLeft->isHidden());
                break;
            case StepCase::fail:
                EXPECT_EQ(field->textColor(), kRed);
                EXPECT_EQ(tab.currentPageSteps, page);
                break;
            case StepCase::nothing:
                EXPECT_EQ(field->textColor(), kGrey);
                EXPECT_EQ(tab.currentPageSteps, page);
                break;
            case StepCase::moveOnly:  // nextPage without a check: colour untouched
                EXPECT_EQ(field->textColor(), kGrey);
                EXPECT_EQ(tab.currentPageSteps, page + 1);
                EXPECT_FALSE(tab.btnNavigationLeft->isHidden());
                break;
        }
        // Holds for each outcome: after a move the view has scrolled to the new page, and after a
        // refusal it still shows the old one. Page number and offset must not drift apart.
        EXPECT_NEAR(steps.contentOffset().x, tab.currentPageSteps * W, 1e-9);
    }
}

TEST_F(StepChecksTest, EachStepPassesAndFailsAsItsRulesSay) {
    buildForm();
    ASSERT_EQ(steps->subviews().size(), 8u);
    using S = StatusField;
    const auto E = S::editable, V = S::visible, U = S::undefined, X = S::hidden;
    auto pass = StepCase::pass, fail = StepCase::fail, nothing = StepCase::nothing, move = StepCase::moveOnly;
    // Turns a step tag into the callback runStepTable() calls before each row. The page is worked
    // out at that moment, not when the table is written.
    auto at = [this](int tag) { return [this, tag] { goTo(tag); }; };
    auto noStatus = [](S) {};

    // The accepted form is exactly five characters, two digits, a slash at the third place and two
    // digits, with a month from 01 to 12. The rows break one part at a time: "1/230" has the right
    // length and characters but the slash one place too early, and "13/99" is well formed but no
    // month.
    runStepTable(*this, *tab, kStepExpiry, tab->txtMonthYear,
                 {{"MM/YY", "12/30", E, 0, true, pass},
                  {"month 01", "01/30", E, 0, true, pass},
                  {"a month of 13", "13/99", E, 0, true, fail},
                  {"month 00", "00/30", E, 0, true, fail},
                  {"letters", "ab/cd", E, 0, true, fail},
                  {"no slash", "12-30", E, 0, true, fail},
                  {"slash out of place", "1/230", E, 0, true, fail},
                  {"a letter in the year", "12/3a", E, 0, true, fail},
                  {"the start only", "12/3", E, 0, true, fail},
                  {"4 characters", "1230", E, 0, true, fail},
                  {"6 characters", "12/300", E, 0, true, fail},
                  {"empty", "", E, 0, true, fail}},
                 noStatus, at(kStepExpiry), *steps);
    // Three or four ASCII digits. '/' comes just before '0' in ASCII and ';' shortly after '9', so
    // these rows catch a range check with loose ends. The full-width row is three characters long
    // and are digits to Unicode, yet it must fail.
    runStepTable(*this, *tab, kStepSecurityCode, tab->txtCvv,
                 {{"3 digits", "123", E, 0, true, pass},
                  {"4 digits", "1234", E, 0, true, pass},
                  {"2 digits", "12", E, 0, true, fail},
                  {"5 digits", "12345", E, 0, true, fail},
                  {"letters", "a;b", E, 0, true, fail},
                  {"a slash", "ab/c", E, 0, true, fail},
                  {"a letter among digits", "12a", E, 0, true, fail},
                  {"full-width digits", "\uFF11\uFF12\uFF13", E, 0, true, fail}},
                 noStatus, at(kStepSecurityCode), *steps);
    auto names = [this](S s) { tab->statusHolderName = s; };
    // The check wants at least one character and refuses anything outside its alphabet; it does
    // not trim, so three blanks pass. Undefined status is checked like editable, since that row
    // ends black. With visible status or a disabled field the check is skipped, and then even an
    // empty field moves on.
    runStepTable(*this, *tab, kStepNames, tab->txtName,
                 {{"letters and accents", "José Ñúñez", E, 0, true, pass},
                  {"apostrophe, hyphen", "O'Brien-Smith", E, 0, true, pass},
                  {"blanks only", "   ", E, 0, true, pass},
                  {"∂ and ð", "∂ð", U, 0, true, pass},
                  {"empty", "", E, 0, true, fail},
                  {"a digit", "Ana1", E, 0, true, fail},
                  {"Cyrillic", "Анна", E, 0, true, fail},
                  {"visible: no check", "", V, 0, true, move},
                  {"empty and disabled: passed as it stands", "", E, 0, false, move}},
                 names, at(kStepNames), *steps);
    // Uses the same status setter as the first names: the two steps share one holder name status.
    // Just the field and the page differ.
    runStepTable(*this, *tab, kStepLastNames, tab->txtLastname,
                 {{"letters", "Quispe Mamani", E, 0, true, pass},
                  {"a digit", "Quispe2", E, 0, true, fail},
                  {"disabled", "", E, 0, false, move}},
                 names, at(kStepLastNames), *steps);
    auto document = [this](S s) { tab->statusDocument = s; };
    // The kind decides the rule: 0 takes exactly 8 digits, 1 and 2 take exactly 12 letters or
    // digits. For 3, 4 and 9 the arrow neither colours nor moves, so the user stays on the step.
    // Status and enabled state come before the kind, as the last two rows show with an empty
    // number.
    runStepTable(*this, *tab, kStepDocument, tab->txtDocumentNumber,
                 {{"DNI of 8 digits", "12345678", E, 0, true, pass},
                  {"DNI of 7 digits", "1234567", E, 0, true, fail},
                  {"DNI with a letter", "1234567a", E, 0, true, fail},
                  {"DNI of 9 digits", "123456789", E, 0, true, fail},
                  {"carné of 12", "ABC123456789", E, 1, true, pass},
                  {"carné of 11", "ABC12345678", E, 1, true, fail},
                  {"carné with a blank", "ABC 23456789", E, 1, true, fail},
                  {"passport of 12", "PA1234567890", E, 2, true, pass},
                  {"kind without a rule", "x", E, 3, true, nothing},
                  {"RUC", "20123456789", E, 4, true, nothing},
                  {"another row", "x", E, 9, true, nothing},
                  {"visible: no check", "", V, 0, true, move},
                  {"empty and disabled", "", E, 0, false, move}},
                 document, at(kStepDocument), *steps);
    auto email = [this](S s) { tab->statusEmail = s; };
    // The address needs a full stop after the @ with at least two letters behind it: ".pe" passes
    // where ".p" fails, and a trailing blank is not trimmed away. A hidden status does nothing
    // even with a good address, whereas undefined is checked just as editable is.
    runStepTable(*this, *tab, kStepEmail, tab->txtEmail,
                 {{"address", "ana.q+pago@tienda.com.pe", E, 0, true, pass},
                  {"no full stop after @", "ana@tienda", E, 0, true, fail},
                  {"one letter at the end", "ana@tienda.p", E, 0, true, fail},
                  {"a trailing blank", "ana@tienda.pe ", E, 0, true, fail},
                  {"visible", "", V, 0, true, move},
                  {"hidden", "ana@tienda.pe", X, 0, true, nothing},
                  {"undefined is checked", "ana@tienda.pe", U, 0, true, pass},
                  {"undefined, wrong", "ana@", U, 0, true, fail},
                  {"disabled", "", E, 0, false, move}},
                 email, at(kStepEmail), *steps);
    EXPECT_TRUE(log.contains("trigger document"));

    // The pay step: the right arrow does nothing.
    goTo(kStepPay);
    tab->btnGoNavigationRight();
    // Pages count from 0, so 7 is the last of the eight steps and there is nothing to move to.
    EXPECT_EQ(tab->currentPageSteps, 7);
}

TEST_F(StepChecksTest, APastedDocumentNumberKeepsWhatItsKindTakesAndTheStepChecksIt) {
    // The document field is a number pad, yet a foreigner's card or a passport holds letters.
    buildForm();
    struct Case {
        std::int64_t documentKind;
        std::string pasted;
        std::string text;  // the field afterwards
        StepCase::Outcome outcome;
    };
    // Characters the kind does not take are dropped first, and the length is judged afterwards:
    // "ABC-123 456-789" is 15 characters long but leaves 12 and passes. "ÑANDÚ1234567" loses two
    // letters and keeps 10, too few for the step. If what is left is too long, as with 13, the
    // whole paste is refused rather than cut.
    const std::vector<Case> cases{
        {1, "ABCDEF123456", "ABCDEF123456", StepCase::pass},
        {1, "abcdef123456", "abcdef123456", StepCase::pass},
        {1, "ABC-123 456-789", "ABC123456789", StepCase::pass},
        {2, "PA1234567890", "PA1234567890", StepCase::pass},
        {1, "ÑANDÚ1234567", "AND1234567", StepCase::fail},  // only ASCII letters count
        {1, "ABCDEF1234567", "", StepCase::fail},           // 13: longer than the kind takes
        {0, "1234567a", "1234567", StepCase::fail},
        {0, "12345678", "12345678", StepCase::pass},
        {0, "DNI 4567-8912", "45678912", StepCase::pass},
        {0, "ABCDEFGH", "", StepCase::fail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.documentKind) + " '" + c.pasted + "'");
        // Set before the paste, because the filter works by kind: the same letters are kept for
        // kind 1 and dropped for kind 0.
        tab->modelDocumentType.index = c.documentKind;
        // Emptied so that a refused paste reads as "" and does not show the text of the row
        // before.
        tab->txtDocumentNumber->setText("");
        tab->txtDocumentNumber->paste(c.pasted);
        EXPECT_EQ(tab->txtDocumentNumber->text(), c.text);
        goTo(kStepDocument);
        const int page = tab->currentPageSteps;
        tab->btnGoNavigationRight();
        if (c.outcome == StepCase::pass) {
            EXPECT_EQ(tab->txtDocumentNumber->textColor(), kBlack);
            EXPECT_EQ(tab->currentPageSteps, page + 1);
        } else {
            EXPECT_EQ(tab->txtDocumentNumber->textColor(), kRed);
            EXPECT_EQ(tab->currentPageSteps, page);
        }
    }
}

TEST_F(StepChecksTest, LastNamesWithVisibleNamesMoveOnePageAsTheyStand) {
    buildForm();
    // With these two steps gone the order is number 0, expiry 1, security code 2, names 3, last
    // names 4 and pay 5, which is where the 4 and the 5 below come from.
    tab->removeStep(kStepDocument);
    tab->removeStep(kStepEmail);  // the last names are next to the pay step now
    tab->statusHolderName = StatusField::visible;
    tab->txtLastname->setEnabled(true);
    tab->txtLastname->setTextColor(kGrey);
    goTo(kStepLastNames);
    // Both arrows start in a state that a move updating them would change. This path leaves them
    // alone, unlike the moves in the step tables, which show the left arrow again.
    tab->btnNavigationLeft->setHidden(true);
    tab->btnNavigationRight->setHidden(false);
    // The odd y of 9 is there to show that the move adds one page width to x and carries y over
    // unchanged. A move that set the offset from the page number alone would put y back to 0.
    steps->setContentOffset({4 * W, 9});
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 5);
    EXPECT_EQ(steps->contentOffset(), (ui::Point{5 * W, 9}));
    EXPECT_EQ(tab->txtLastname->textColor(), kGrey);
    // The arrows are left as they were: the right one stays on the pay step.
    EXPECT_TRUE(tab->btnNavigationLeft->isHidden());
    EXPECT_FALSE(tab->btnNavigationRight->isHidden());
}

TEST_F(StepChecksTest, DynamicModeTakesTheStatusesOfTheStoredReply) {
    buildForm();
    // From here on the statuses are read from modelPaymentFields and no longer from the tab's own
    // status fields, so without a reply there is nothing that allows a holder step to go on.
    tab->paymentDynamicFields = true;

    // No reply yet: names do nothing; document and e-mail log "error"; the security code stays.
    for (int tag : {kStepNames, kStepDocument, kStepEmail}) {
        goTo(tag);
        const int page = tab->currentPageSteps;
        tab->btnGoNavigationRight();
        EXPECT_EQ(tab->currentPageSteps, page) << tag;
    }
    EXPECT_TRUE(log.contains("error"));
    goTo(kStepSecurityCode);
    // A valid code, so the arrow's refusal to leave page 2 comes from the missing reply and not
    // from the check of the field. The log text below is matched exactly as it is written,
    // spelling included.
    tab->txtCvv->setText("123");
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 2);
    EXPECT_TRUE(log.contains("incorect"));

    // A reply: names "2" visible, document "3" editable, e-mail "3".
    ModelPaymentFields fields;
    // In replies "1" means hidden, "2" visible and "3" editable. No group is hidden here, so all
    // eight steps remain and the pages run 3 names, 4 last names, 5 document, 6 e-mail.
    fields.cardHolderName = "2";
    fields.cardHolderDocument = "3";
    fields.cardHolderEmail = "3";
    tab->modelPaymentFields = fields;
    goTo(kStepSecurityCode);
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 3);
    // The visible names are preset and locked: both name steps pass without a check.
    EXPECT_FALSE(tab->txtName->isEnabled());
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 4);
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 5);
    // The document: editable by the reply, checked, "1" or "2" logged for a DNI.
    log.clear();
    // Four digits fail the DNI rule of eight. The log is compared line by line in full, so an
    // additional line written by the step, or another order, breaks the test as well.
    tab->txtDocumentNumber->setText("1234");
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->txtDocumentNumber->textColor(), kRed);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"trigger document", "app.statusDocument():  editable",
                                                     "dropDownDocType:  DNI", "2"}));
    log.clear();
    tab->txtDocumentNumber->setText("12345678");
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 6);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"trigger document", "app.statusDocument():  editable",
                                                     "dropDownDocType:  DNI", "1"}));
    tab->txtEmail->setText("no-es-correo");
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->txtEmail->textColor(), kRed);

    // A document "2" reply: the step is passed, then the status logged.
    fields.cardHolderDocument = "2";
    tab->modelPaymentFields = fields;
    // The field was enabled by the earlier reply, and it is set so again on purpose: a disabled
    // field would be passed anyway, and the step must be passed here because of the "2" in the
    // reply.
    tab->txtDocumentNumber->setEnabled(true);
    goTo(kStepDocument);
    log.clear();
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 6);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"trigger document", "app.statusDocument():  visible"}));

    // On a saved card's page the security code moves on without the holder steps.
    tab->modelPaymentFields.reset();
    // The reply has just been taken away, and in that state the security code stayed on page 2
    // above. The saved card in the slider is the one thing that differs and lets it move on.
    tab->sliderWallet()->cards.push_back(ModelCardResult{});
    goTo(kStepSecurityCode);
    tab->btnGoNavigationRight();
    EXPECT_EQ(tab->currentPageSteps, 3);
}

// ---- Holder presets

TEST_F(StepChecksTest, HolderPresetsFollowEachGroupsStatus) {
    struct Case {
        const char* name;
        // An absent value and an empty string both count as undefined, and the "all undefined" row
        // uses one of each. For the presets undefined works like hidden: the steps are removed.
        std::optional<std::string> names, document, email;
        // The steps expected to remain, in order. The enabled flags below are checked only for
        // steps that are still there, so for removed groups their value has no effect.
        std::vector<int> tags;
        bool namesEnabled, documentEnabled, emailEnabled;
        std::string caption;
    };
    const std::vector<int> every = {kStepCardNumber, kStepExpiry,   kStepSecurityCode, kStepNames,
                                    kStepLastNames,  kStepDocument, kStepEmail,        kStepPay};
    const std::vector<int> cardOnly = {kStepCardNumber, kStepExpiry, kStepSecurityCode, kStepPay};
    const std::vector<int> noDocument = {kStepCardNumber, kStepExpiry, kStepSecurityCode, kStepNames,
                                         kStepLastNames,  kStepEmail,  kStepPay};
    // In the "mixed" row, names "2" keep both name steps but lock them, document "1" removes its
    // step, and e-mail "3" stays open for typing. Seven steps remain, so the content is 7 * W wide
    // and the e-mail step moves up to page 5.
    const Case cases[] = {
        {"all editable", "3", "3", "3", every, true, true, true, "Datos del titular"},
        {"all visible", "2", "2", "2", every, false, false, false, "Ana Quispe"},
        {"all hidden", "1", "1", "1", cardOnly, false, false, false, "***1111"},
        {"all undefined", std::nullopt, "", std::nullopt, cardOnly, false, false, false, "***1111"},
        {"mixed", "2", "1", "3", noDocument, false, false, true, "Ana Quispe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildForm();
        // Stands for the caption the number step leaves behind. When the names are hidden or
        // undefined it must survive, while editable names replace it with the general title and
        // visible ones with the holder's name.
        tab->sliderWallet()->uilabelCardNumber->setText("***1111");
        tab->modelPaymentFields.reset();
        // Without a reply the call reports false and takes no step away, so the form stays whole.
        EXPECT_FALSE(tab->triggerEditableFields());
        EXPECT_EQ(steps->subviews().size(), 8u);

        ModelPaymentFields fields;
        fields.cardHolderName = c.names;
        fields.cardHolderDocument = c.document;
        fields.cardHolderEmail = c.email;
        tab->modelPaymentFields = fields;
        // The second run meets a form whose steps are already removed and must end in the same
        // state: nothing more taken out, no page moved twice.
        for (int run = 0; run < 2; ++run) {
            // Typed text is put in before each run to show that the presets overwrite it. The
            // fields can be written to even when their step has been removed.
            tab->txtName->setText("typed");
            tab->txtDocumentNumber->setText("87654321");
            tab->txtEmail->setText("typed@x.pe");
            log.clear();
            EXPECT_TRUE(tab->triggerEditableFields());
            std::vector<int> tags;
            for (const auto& view : steps->subviews()) tags.push_back(view->tag());
            EXPECT_EQ(tags, c.tags);
            EXPECT_NEAR(steps->contentSize().width, double(c.tags.size()) * W, 1e-9);
            for (std::size_t i = 0; i < steps->subviews().size(); ++i)
                EXPECT_NEAR(steps->subviews()[i]->frame().origin.x, double(i) * W, 1e-9);
            EXPECT_EQ(tab->sliderWallet()->uilabelCardNumber->text().value_or(""), c.caption);
            if (pageOf(kStepNames) >= 0) {
                EXPECT_EQ(tab->txtName->text(), "Ana");
                EXPECT_EQ(tab->txtLastname->text(), "Quispe");
                EXPECT_EQ(tab->txtName->isEnabled(), c.namesEnabled);
                EXPECT_EQ(tab->txtLastname->isEnabled(), c.namesEnabled);
            }
            if (pageOf(kStepDocument) >= 0) {
                // The document number has no preset: it is emptied even when the group is visible
                // and the field locked, while names and e-mail get the holder's data.
                EXPECT_EQ(tab->txtDocumentNumber->text(), "");
                EXPECT_EQ(tab->txtDocumentNumber->isEnabled(), c.documentEnabled);
            }
            if (pageOf(kStepEmail) >= 0) {
                EXPECT_EQ(tab->txtEmail->text(), "ana@tienda.pe");
                EXPECT_EQ(tab->txtEmail->isEnabled(), c.emailEnabled);
            }
            const std::string banner(49, '=');
            // A banner, three lines in between, and a banner again. The count is asserted as fatal
            // because the lines after it index into the list.
            ASSERT_EQ(log.lines().size(), 5u);
            EXPECT_EQ(log.lines()[0], banner);
            EXPECT_EQ(log.lines()[4], banner);
            EXPECT_EQ(log.lines()[1].rfind("app.statusHolderName():  ", 0), 0u);
        }
    }
}

// ---- The number step and its look-ups

TEST_F(StepChecksTest, NumberFailuresTurnItRedAndAskNothing) {
    buildForm();
    struct Case {
        const char* name;
        std::string number;
        std::optional<std::string> brand;
    };
    // Each row fails for one reason in particular. Lengths count the blanks: 19 digits with 4
    // blanks make 23 characters. The JCB number satisfies Luhn, so only its brand stops it, and
    // the last row is a good number with its final digit raised from 1 to 2, giving a sum of 31
    // instead of 30.
    const Case cases[] = {
        {"11 characters", "4111 111111", "VISA"},
        {"23 characters", "4111 1111 1111 1111 111", "VISA"},
        {"no brand known", "4111 1111 1111 1111", std::nullopt},
        {"brand not accepted", "3530 1113 3330 0000", "JCB"},
        {"Luhn", "4111 1111 1111 1112", "VISA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        goTo(kStepCardNumber);
        typeNumber(c.number, c.brand);
        tab->txtCardNumber->setTextColor(kGrey);
        tab->btnGoNavigationRight();
        EXPECT_EQ(tab->txtCardNumber->textColor(), kRed);
        EXPECT_EQ(tab->currentPageSteps, 0);
    }
    // A request sent by mistake would still be under way on the network thread. Letting the
    // transfers settle first keeps the empty list from being true just because the test looked too
    // early.
    ASSERT_TRUE(testing::settleTransfers(simulator()));
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(StepChecksTest, NumberPassResetsTheFormAndStartsBothLookUps) {
    buildForm();
    simulator().engines().setPlanReply("411111", "00", "OK",
                                       json::array({plan("1", "Sin intereses", "3", "3 cuotas")}));
    // The hidden e-mail in this reply would remove a step if the presets were applied on arrival.
    // The eight steps counted at the end show that they are not.
    simulator().engines().setPaymentFields(
        "411111", {{"cardHolderName", "3"}, {"cardHolderDocument", "2"}, {"cardHolderEmail", "1"}});
    tab->paymentDynamicFields = true;
    // From here to the drop-down rows the tab is put in the state an earlier, refused number
    // leaves: later fields filled, pay button off and faded, error shown, plan chosen. Passing the
    // number step has to undo all of it.
    tab->txtCvv->setText("123");
    tab->txtMonthYear->setText("12/30");
    tab->txtDocumentNumber->setText("12345678");
    tab->uibtnPay->setEnabled(false);
    tab->uibtnPay->setBackgroundColor(colorFromHexString("#0A6EBD").withAlphaComponent(0.8));
    tab->btnRememberCard->setEnabled(false);
    tab->viewMessageError->setText("Ocurrio un error");
    tab->modelQuotaPlan = ModelQuotaPlan{"00", "OK", std::nullopt};
    tab->dropDownPayTypeIndex = 1;
    tab->dropDownDueTypeIndex = 2;

    goTo(kStepCardNumber);
    typeNumber("4111 1111 1111 1111", "VISA");
    ASSERT_TRUE(tab->txtCardNumber->isFirstResponder());
    tab->btnGoNavigationRight();
    // At once: keyboard down, caption, pay controls usable, later fields emptied, one page on.
    EXPECT_FALSE(tab->txtCardNumber->isFirstResponder());
    EXPECT_EQ(tab->txtCardNumber->textColor(), kBlack);
    // Three stars and the last four digits of the number, whatever its grouping.
    EXPECT_EQ(tab->sliderWallet()->uilabelCardNumber->text().value_or(""), "***1111");
    EXPECT_TRUE(tab->uibtnPay->isEnabled());
    EXPECT_EQ(tab->uibtnPay->backgroundColor(), colorFromHexString("#0A6EBD"));
    EXPECT_TRUE(tab->btnRememberCard->isEnabled());
    EXPECT_EQ(tab->viewMessageError->text(), "");
    EXPECT_TRUE(tab->viewMessageError->isHidden());
    EXPECT_EQ(tab->txtCvv->text(), "");
    EXPECT_EQ(tab->txtMonthYear->text(), "");
    EXPECT_EQ(tab->txtDocumentNumber->text(), "");
    EXPECT_EQ(tab->currentPageSteps, 1);
    EXPECT_FALSE(tab->modelQuotaPlan);
    EXPECT_FALSE(tab->dropDownPayTypeIndex);
    EXPECT_FALSE(tab->dropDownDueTypeIndex);
    EXPECT_EQ(childWithTag(payStep(), kPayRowPlanBlock),
              nullptr);  // the hidden block went with the old number

    // The count rises on the network thread when the simulator answers, whereas the models are set
    // by completions on the main queue. The wait asks for both, since an answered request does not
    // mean its reply has been decoded yet.
    ASSERT_TRUE(pump([&] { return doneCount() >= 2 && tab->modelPaymentFields && tab->modelQuotaPlan; }));
    auto plans = requestsTo("/payment/getPlanQuota");
    auto fieldsRequests = requestsTo("/payment/paymentFields/");
    ASSERT_EQ(plans.size(), 1u);
    ASSERT_EQ(fieldsRequests.size(), 1u);
    EXPECT_EQ(plans[0].method, "POST");
    EXPECT_EQ(plans[0].target, "/payment-engine-rest/payment/getPlanQuota");
    using Headers = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(plans[0].applicationHeaders(), (Headers{{"Content-Type", "application/json"}}));
    auto body = plans[0].jsonBody();
    EXPECT_EQ(body["bin"], "411111");
    EXPECT_EQ(body["currency"], "PEN");
    // Three keys in total, so besides bin and currency there is exactly one more. A new key added
    // to the request has to be allowed for here.
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(fieldsRequests[0].method, "GET");
    EXPECT_EQ(fieldsRequests[0].target, "/payment-engine-rest/payment/paymentFields/411111");
    EXPECT_EQ(fieldsRequests[0].applicationHeaders(), (Headers{{"Content-Type", "application/json"}}));
    // The GET carries a JSON body with the device id as its sole content. It can be compared
    // exactly because SetUp() overrides the vendor identifier with a fixed value.
    EXPECT_EQ(fieldsRequests[0].jsonBody(), (json{{"device", kVendor}}));

    EXPECT_TRUE(log.contains("paymentDynamicFields.Success.0"));
    EXPECT_TRUE(log.contains("getPlanesCuotas.Add.Success.0"));
    EXPECT_FALSE(log.contains("not paymentDynamicFields"));
    EXPECT_EQ(tab->modelPaymentFields->cardHolderEmail, "1");
    EXPECT_NE(childWithTag(payStep(), kPayRowPlanBlock), nullptr);
    // Nothing is rebuilt on arrival: the holder steps wait for the security code.
    EXPECT_EQ(steps->subviews().size(), 8u);
}

TEST_F(StepChecksTest, WithoutDynamicFieldsOnlyThePlansAreAsked) {
    buildForm();
    // The prefix fits both the success and the failure lines of the plan look-up, so the wait ends
    // with any reply and the test does not depend on which plans the simulator offers.
    passNumber("4111 1111 1111 1111", [&] { return log.contains("getPlanesCuotas.Add."); });
    ASSERT_TRUE(testing::settleTransfers(simulator()));
    EXPECT_EQ(simulator().requests().size(), 1u);
    EXPECT_EQ(requestsTo("/payment/getPlanQuota").size(), 1u);
    EXPECT_TRUE(log.contains("not paymentDynamicFields"));

    // Plans off too: nothing is asked at all.
    tab->enablePlanQuota = false;
    simulator().clearRequests();
    // The condition is true from the start, so pump() merely drains the queue: with both look-ups
    // off there is no reply to wait for.
    passNumber("4111 1111 1111 1111", [] { return true; });
    ASSERT_TRUE(testing::settleTransfers(simulator()));
    EXPECT_TRUE(simulator().requests().empty());
}

TEST_F(StepChecksTest, AFailedFieldLookUpKeepsTheEarlierReply) {
    buildForm();
    tab->paymentDynamicFields = true;
    // Leaves the field look-up as the only request, so the failure and the log line can come from
    // nowhere else.
    tab->enablePlanQuota = false;
    ModelPaymentFields earlier;
    earlier.cardHolderName = "3";
    tab->modelPaymentFields = earlier;
    // The path is given without a BIN at its end, so that the fault meets the look-up for the
    // number typed below.
    simulator().setFault("/payment-engine-rest/payment/paymentFields/", enginesim::Fault::status(500));
    passNumber("4111 1111 1111 1111", [&] { return log.contains("paymentDynamicFields.Fail.2: "); });
    EXPECT_TRUE(log.contains("paymentDynamicFields.Fail.2:  "));
    ASSERT_TRUE(tab->modelPaymentFields);
    EXPECT_EQ(tab->modelPaymentFields->cardHolderName, "3");
}

// ---- Plan replies

TEST_F(StepChecksTest, PlanRepliesOfEachKind) {
    struct Case {
        const char* name;
        std::string bin;
        // Tells the simulator how to answer for this row's BIN. It has to run before the arrow is
        // pressed, because that is what sends the request.
        std::function<void()> shape;
        bool block;
        bool payEnabled;
        std::string errorText;
        std::string logLine;
        bool stored;  // the reply decoded and was kept
    };
    auto& engines = simulator().engines();
    // Each row has its own BIN, so the reply shaped for one cannot answer another. Just a decoded
    // reply with a code other than "00" blocks paying and shows the engine's text. No plans at all
    // is silent, and a reply that cannot be used shows a general error but leaves the pay button
    // on.
    const Case cases[] = {
        {"00 with plans", "411111",
         [&] { engines.setPlanReply("411111", "00", "OK", enginesim::SimulatedEngines::defaultPlans()); },
         true, true, "", "getPlanesCuotas.Add.Success.0", true},
        {"00 with an empty list", "455555",
         [&] { engines.setPlanReply("455555", "00", "OK", json::array()); }, false, true, "",
         "getPlanesCuotas.Add.Fail.NotPlans", true},
        {"00 without a list", "455556", [&] { engines.setPlanReply("455556", "00", "OK", nullptr); }, false,
         true, "", "getPlanesCuotas.Add.Fail.NotPlans", true},
        {"another code", "451111",
         [&] { engines.setPlanReply("451111", "05", "BIN sin planes habilitados", json::array()); }, false,
         false, "BIN sin planes habilitados", "getPlanesCuotas.Add.Fail:  BIN sin planes habilitados", true},
        {"HTTP 500", "452222", [&] { engines.setPlanReplyBody("452222", "{}", 500); }, false, true,
         "Ocurrio un error", "getPlanesCuotas.Add.Fail: ", false},
        {"not JSON", "453333", [&] { engines.setPlanReplyBody("453333", "<html>Servicio</html>", 200); },
         false, true, "Ocurrio un error", "getPlanesCuotas.Add.Fail:  ocurrio un error", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.shape();
        buildForm();
        log.clear();
        // The observer's list is not emptied between rows, so the wait needs this starting value
        // to recognise the answer that belongs to the current row. The log is cleared above for
        // the same reason.
        const std::size_t before = doneCount();
        goTo(kStepCardNumber);
        typeNumber(luhnNumber(c.bin), "VISA");
        tab->btnGoNavigationRight();
        ASSERT_EQ(tab->currentPageSteps, 1);
        ASSERT_TRUE(pump([&] { return doneCount() > before && log.contains("getPlanesCuotas."); }));
        EXPECT_TRUE(log.contains(c.logLine)) << ::testing::PrintToString(log.lines());
        auto pay = payStep();
        EXPECT_EQ(childWithTag(pay, kPayRowPlanBlock) != nullptr, c.block);
        EXPECT_EQ(tab->uibtnPay->isEnabled(), c.payEnabled);
        EXPECT_EQ(tab->btnRememberCard->isEnabled(), c.payEnabled);
        // The look follows the enabled state: full colour when paying is possible, 0.8 opacity
        // when the engine refused. The remember button is switched together with it.
        EXPECT_EQ(tab->uibtnPay->backgroundColor(),
                  colorFromHexString("#0A6EBD").withAlphaComponent(c.payEnabled ? 1.0 : 0.8));
        EXPECT_EQ(tab->viewMessageError->text(), c.errorText);
        EXPECT_EQ(tab->viewMessageError->isHidden(), c.errorText.empty());
        if (c.block) {
            // Under the remember row (10 + 45), the pay row and the error text below the block.
            EXPECT_NEAR(childWithTag(pay, kPayRowPlanBlock)->frame().origin.y, 55, 1e-9);
            // The block takes up 100.1, so the pay row slides from 55 to 155.1 and the error line,
            // 45 below it, from 100 to 200.1.
            EXPECT_NEAR(childWithTag(pay, kPayRowButton)->frame().origin.y, 155.1, 1e-9);
            EXPECT_NEAR(childWithTag(pay, kPayRowError)->frame().origin.y, 200.1, 1e-9);
            EXPECT_FALSE(childWithTag(pay, kPayRowPlanBlock)->isHidden());
        } else {
            EXPECT_NEAR(childWithTag(pay, kPayRowButton)->frame().origin.y, 55, 1e-9);
            EXPECT_NEAR(childWithTag(pay, kPayRowError)->frame().origin.y, 100, 1e-9);
        }
        EXPECT_EQ(tab->modelQuotaPlan.has_value(), c.stored);
    }
}

TEST_F(StepChecksTest, PlanBlockInsertionRemovalAndHiding) {
    // Must be set before the form is built, as that is when the remember row is added or left out.
    // Without it each row of the pay step starts 55 higher than in the test above.
    tab->enabledWallet = false;
    buildForm();
    auto pay = payStep();
    ModelQuotaPlan reply{"00", "OK",
                         std::vector<ModelQuotaPlanList>{{1, 10, "1", "3", "Sin intereses", "3 cuotas"}}};
    // Without a remember row the block goes to y 0.
    tab->addFieldPayPlansCuotas(reply);
    EXPECT_NEAR(childWithTag(pay, kPayRowPlanBlock)->frame().origin.y, 0, 1e-9);
    EXPECT_NEAR(childWithTag(pay, kPayRowButton)->frame().origin.y, 100.1, 1e-9);
    EXPECT_NEAR(childWithTag(pay, kPayRowError)->frame().origin.y, 145.1, 1e-9);
    // A second reply replaces the block: one at most.
    tab->addFieldPayPlansCuotas(reply);
    // A second insertion that did not first take the old block out would leave two blocks here and
    // push the pay row down by another 100.1.
    int blocks = 0;
    for (const auto& view : pay->subviews()) blocks += view->tag() == kPayRowPlanBlock;
    EXPECT_EQ(blocks, 1);
    // Hiding keeps the space: the pay row stays at 100.1. Only removing the block moves the rows
    // up again.
    tab->hiddenPlanes(true);
    EXPECT_TRUE(childWithTag(pay, kPayRowPlanBlock)->isHidden());
    EXPECT_NEAR(childWithTag(pay, kPayRowButton)->frame().origin.y, 100.1, 1e-9);
    tab->hiddenPlanes(false);
    EXPECT_FALSE(childWithTag(pay, kPayRowPlanBlock)->isHidden());
    tab->removeFieldPayPlansCuotas();
    EXPECT_EQ(childWithTag(pay, kPayRowPlanBlock), nullptr);
    EXPECT_NEAR(childWithTag(pay, kPayRowButton)->frame().origin.y, 0, 1e-9);
    EXPECT_NEAR(childWithTag(pay, kPayRowError)->frame().origin.y, 45, 1e-9);
    // The rows are moved up by the height of a block actually found. Doing it unconditionally
    // would put the pay row at a negative y on this second call.
    tab->removeFieldPayPlansCuotas();  // nothing to remove: nothing moves
    EXPECT_NEAR(childWithTag(pay, kPayRowButton)->frame().origin.y, 0, 1e-9);
    // With no block present this must simply return; there is nothing to compare, the call itself
    // is the check.
    tab->hiddenPlanes(true);

    auto alert = tab->alertPlanesInfo();
    EXPECT_EQ(alert->title().value_or(""), "Completar Información");
    EXPECT_EQ(alert->message, "Debe seleccionar su plan o cuota");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title, "OK");
    EXPECT_EQ(alert->actions()[0]->style, ui::AlertActionStyle::defaultStyle);
    EXPECT_FALSE(alert->actions()[0]->handler);
}

TEST_F(StepChecksTest, PlanAndInstalmentSelection) {
    buildForm();
    // Four rows but three plans: the two with id "10" are grouped and supply two instalments for
    // one entry. With the placeholder added, the list has four entries.
    ModelQuotaPlan reply{"00", "OK",
                         std::vector<ModelQuotaPlanList>{{1, 10, "2", "3", "Plan dos", "3 cuotas"},
                                                         {1, 10, "10", "6", "Plan diez", "6 cuotas"},
                                                         {1, 10, "10", "12", "Plan diez", "12 cuotas"},
                                                         {1, 10, "-1", "1", "Plan previo", "1 cuota"}}};
    tab->addFieldPayPlansCuotas(reply);
    auto plans = tab->dropDownPayType;
    auto quotas = tab->dropDownDueType;
    // Keys compared as text: "-1", "0", "10", "2".
    EXPECT_EQ(plans->dataSource(),
              (std::vector<std::string>{"Plan previo", "Forma de Pago", "Plan diez", "Plan dos"}));
    EXPECT_TRUE(quotas->dataSource().empty());
    ASSERT_TRUE(plans->selectionAction);

    // The action is called directly with a row and its label, as if the user had picked it from
    // the open list.
    plans->selectionAction(2, "Plan diez");
    EXPECT_EQ(title(tab->btnPayType), "Plan diez");
    EXPECT_EQ(tab->dropDownPayTypeIndex, 2);
    // Instalments are ordered by their ids as text too, so "12" comes before "6" and becomes the
    // label on the button.
    EXPECT_EQ(quotas->dataSource(), (std::vector<std::string>{"12 cuotas", "6 cuotas"}));
    EXPECT_EQ(title(tab->btnDueType), "12 cuotas");
    EXPECT_FALSE(tab->dropDownDueTypeIndex);  // a label only: nothing chosen yet
    quotas->selectionAction(1, "6 cuotas");
    EXPECT_EQ(title(tab->btnDueType), "6 cuotas");
    EXPECT_EQ(tab->dropDownDueTypeIndex, 1);

    // Another plan: the old instalment row no longer counts.
    plans->selectionAction(3, "Plan dos");
    EXPECT_FALSE(tab->dropDownDueTypeIndex);
    EXPECT_EQ(quotas->dataSource(), (std::vector<std::string>{"3 cuotas"}));
    EXPECT_EQ(title(tab->btnDueType), "3 cuotas");
    // Chooses a row so that an index is set. Otherwise the check that the placeholder clears it
    // would hold without anything having been cleared.
    quotas->selectionAction(0, "3 cuotas");

    // The placeholder, known by its key even at row 1: no instalments, nothing chosen.
    plans->selectionAction(1, "Forma de Pago");
    EXPECT_EQ(tab->dropDownPayTypeIndex, 1);
    EXPECT_EQ(title(tab->btnDueType), "Cuotas");
    EXPECT_TRUE(quotas->dataSource().empty());
    EXPECT_FALSE(tab->dropDownDueTypeIndex);
    // The plan that sorted before the placeholder is a plan like any other.
    plans->selectionAction(0, "Plan previo");
    EXPECT_EQ(quotas->dataSource(), (std::vector<std::string>{"1 cuota"}));
    EXPECT_EQ(title(tab->btnDueType), "1 cuota");

    // The handler reads the reply its block was built from, not a later stored one.
    tab->modelQuotaPlan = ModelQuotaPlan{"00", "OK", std::nullopt};
    plans->selectionAction(2, "Plan diez");
    EXPECT_EQ(quotas->dataSource().size(), 2u);
}

TEST_F(StepChecksTest, RepliesOfAnEarlierNumberAreIgnored) {
    buildForm();
    tab->paymentDynamicFields = true;
    auto& engines = simulator().engines();
    engines.setPlanReply("411111", "00", "OK", json::array({plan("1", "Plan viejo", "3", "3 cuotas")}));
    engines.setPlanReply("555555", "00", "OK", json::array({plan("7", "Plan nuevo", "6", "6 cuotas")}));
    engines.setPaymentFields("411111", {{"cardHolderName", "1"}});
    engines.setPaymentFields("555555", {{"cardHolderName", "3"}});
    // Holds back both look-ups, as their targets share this start. The test can then choose the
    // order of arrival instead of depending on timing.
    simulator().holdReplies("/payment-engine-rest/payment/");

    goTo(kStepCardNumber);
    typeNumber("4111 1111 1111 1111", "VISA");
    tab->btnGoNavigationRight();
    // Both requests of the first number must be held before the second is typed. That fixes the
    // order: positions 0 and 1 belong to the earlier number, 2 and 3 to the later one.
    ASSERT_TRUE(simulator().waitForHeldReplies(2, 15));
    goTo(kStepCardNumber);
    typeNumber("5555 5555 5555 4444", "MSCD");
    tab->btnGoNavigationRight();
    ASSERT_TRUE(simulator().waitForHeldReplies(4, 15));

    // The later number's replies first, then the earlier one's.
    ASSERT_TRUE(simulator().releaseHeldReply(2));
    ASSERT_TRUE(simulator().releaseHeldReply(2));
    ASSERT_TRUE(pump([&] { return tab->modelPaymentFields && childWithTag(payStep(), kPayRowPlanBlock); }));
    // Lets the two replies of the earlier number through, now that the later number's are in
    // place. The log lines awaited next show that both arrived and were dropped, so the checks
    // below do not run too soon.
    simulator().stopHoldingReplies();
    ASSERT_TRUE(pump([&] {
        return log.contains("getPlanesCuotas.Outdated") && log.contains("paymentDynamicFields.Outdated");
    }));

    // "3" and "Plan nuevo" come from the later number. Had the late replies been applied, the
    // status would read "1" and the list "Plan viejo".
    EXPECT_EQ(tab->modelPaymentFields->cardHolderName, "3");
    EXPECT_EQ(tab->dropDownPayType->dataSource(), (std::vector<std::string>{"Forma de Pago", "Plan nuevo"}));
    int blocks = 0;
    for (const auto& view : payStep()->subviews()) blocks += view->tag() == kPayRowPlanBlock;
    EXPECT_EQ(blocks, 1);
}

// ---- Pictures

TEST_F(StepChecksTest, PayStepWithPlansAndAfterARefusalLookAsTheyShould) {
    simulator().engines().setPlanReply("411111", "00", "OK", enginesim::SimulatedEngines::defaultPlans());
    buildForm();
    passNumber("4111 1111 1111 1111", [&] { return childWithTag(payStep(), kPayRowPlanBlock) != nullptr; });
    // Choosing the plan comes first, because it fills the instalment list and clears any
    // instalment chosen before.
    tab->dropDownPayType->selectionAction(1, "Sin intereses");
    tab->dropDownDueType->selectionAction(1, "3 cuotas");
    tab->btnRememberCard->sendActions(ui::ControlEvent::touchUpInside);
    goTo(kStepPay);
    // Drains the queued work before the picture is taken, so that the view is drawn in its final
    // state.
    scope.runUntilIdle();
    EXPECT_TRUE(testing::matchesReferenceImage(
        *testing::renderView(*steps, 2), std::string(TARVO_CHECKOUT_REFERENCE_DIR) + "/steps-pay-plans.png"));

    simulator().engines().setPlanReply("451111", "05", "BIN sin planes habilitados", json::array());
    tab->btnRememberCard->sendActions(ui::ControlEvent::touchUpInside);  // unticked again
    ASSERT_FALSE(tab->rememberCard);
    // Works as a wait because the number step first switches the pay button back on; it goes off
    // again when the refusal for this BIN arrives.
    passNumber(luhnNumber("451111"), [&] { return !tab->uibtnPay->isEnabled(); });
    goTo(kStepPay);
    scope.runUntilIdle();
    EXPECT_TRUE(
        testing::matchesReferenceImage(*testing::renderView(*steps, 2),
                                       std::string(TARVO_CHECKOUT_REFERENCE_DIR) + "/steps-pay-refused.png"));
}

// What one test makes the engines answer for a BIN is gone for the next one.
TEST(CheckoutHarnessStart, ForgetsThePlanAndFieldRepliesGivenForABin) {
    {
        // The inner block ends this harness before the next one is made, as happens between two
        // tests. Its replies differ from the defaults checked below, so one left behind would be
        // noticed.
        testing::CheckoutHarness earlier;
        earlier.engines().setPlanReply("411111", "05", "BIN sin planes habilitados", json::array());
        earlier.engines().setPaymentFields("411111", {{"cardHolderName", "1"}});
    }
    testing::CheckoutHarness harness;
    // The requests are built by hand and given straight to the engines, so the test sees the
    // simulator's answers without a form, a session or a wait.
    enginesim::RecordedRequest plans{"POST",
                                     "/payment-engine-rest/payment/getPlanQuota",
                                     {},
                                     R"({"bin":"411111","currency":"PEN","amount":"349.90"})"};
    EXPECT_EQ(json::parse(harness.engines().handle(plans).body),
              (json{{"errorCode", "00"},
                    {"errorMessage", "OK"},
                    {"planes", enginesim::SimulatedEngines::defaultPlans()}}));
    enginesim::RecordedRequest fields{"GET", "/payment-engine-rest/payment/paymentFields/411111", {}, ""};
    const auto fieldStatuses = json::parse(harness.engines().handle(fields).body);
    // With nothing set for the BIN, all three groups answer "2", which is visible. The earlier
    // harness had set the names to "1", so a leftover would show in this line first.
    EXPECT_EQ(fieldStatuses["cardHolderName"], "2");
    EXPECT_EQ(fieldStatuses["cardHolderDocument"], "2");
    EXPECT_EQ(fieldStatuses["cardHolderEmail"], "2");
}

}  // namespace
}  // namespace tarvo
