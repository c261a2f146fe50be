// The card form: its steps, the pay step and plan block, the arrows and paging.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/util/ColorHex.h"
#include "tests/checkout/support/CardTabForm.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/RenderToPng.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using testing::childWithTag;

// Expected frames are written in terms of the page width W and height H, so step i is expected at
// x = i * W and the checks hold for whatever size the support header sets.
constexpr double W = testing::kStepsWidth;
constexpr double H = testing::kStepsHeight;
// Many expected positions are sums of doubles, such as 55 + 100.1 + 20, which need not be exact,
// so lengths are compared within this margin instead of with EXPECT_EQ.
constexpr double kTolerance = 1e-9;

// Compares the four numbers one by one, so a failure shows which coordinate is off. The failure is
// reported at a line in this helper, so callers that loop over cases add SCOPED_TRACE to tell
// which case was running.
void expectFrame(const ui::Rect& actual, const ui::Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, kTolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, kTolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, kTolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, kTolerance);
}

// Lists the tags of the direct subviews in subview order and does not descend further. Comparing
// the result with a vector therefore checks which rows exist, their order and that there are no
// extras or duplicates.
std::vector<int> tagsOf(const ui::View& view) {
    std::vector<int> tags;
    for (const auto& sub : view.subviews()) tags.push_back(sub->tag());
    return tags;
}

// The card tab with its steps scroll view in a key window and the order's settings set as the start-up
// would set them.
class CardFormTest : public ::testing::Test {
  protected:
    // The form helper is a local, so the views it made are copied into fixture members to stay
    // alive through the test body. The holder-name and e-mail statuses are not set here; a test
    // that depends on a particular value sets it before building the steps.
    void SetUp() override {
        const testing::CardTabForm form(tab);
        root = form.root;
        steps = form.steps;
        window = form.window;
        tab->colorPayTextButton = "#FFFFFF";
        tab->statusDocument = StatusField::visible;
        tab->statusHolderNameValueDoc = "";
        tab->statusDocumentEditable = false;
    }

    // The start-up's order: scroll view, clear, fields, arrows (hidden).
    void startUp() {
        testing::buildStepFields(*tab);
        tab->btnNavigationLeft->setHidden(true);
        tab->btnNavigationRight->setHidden(true);
    }
    // The arrows are hidden by startUp before the sections go in, so a right arrow that is visible
    // afterwards was shown by addSectionsOnCardNew itself.
    void newCardForm() {
        startUp();
        tab->addSectionsOnCardNew();
    }

    // Members are constructed in declaration order and destroyed in reverse, so the scope exists
    // before the tab and the views and outlives them. Keep it first.
    testing::UiTestScope scope;
    std::shared_ptr<CardsController> tab = ui::make<CardsController>();
    std::shared_ptr<ui::View> root;
    // A strong reference that keeps the scroll view alive alongside its superview. The test for a
    // missing row has to drop both before the tab's scrollViewSteps() returns null.
    std::shared_ptr<ui::ScrollView> steps;
    std::shared_ptr<ui::Window> window;
};

// ---- Composition

struct Holder {
    std::string text;
    bool enabled;
};

// One form to build: the settings that choose its steps, then the tags and titles expected from
// them. The pay step is the last tag but has no title entry, so titles is one shorter than tags,
// for example 8 tags and 7 titles for the full form.
struct FormCase {
    const char* name;
    TypeBusinessService service;
    StatusField names;
    StatusField document;
    StatusField email;
    bool savedCard;
    std::vector<int> tags;
    std::vector<std::string> titles;  // the title of each step before the pay step, in order
};

// Builds three forms in turn on the same tab. Since startUp clears the row between cases, a step
// left over from the previous form would show up as an extra tag.
TEST_F(CardFormTest, FormsHoldTheirStepsPageByPage) {
    const FormCase cases[] = {
        {"new card, e-commerce, every holder field",
         TypeBusinessService::ecommerce,
         StatusField::editable,
         StatusField::visible,
         StatusField::undefined,
         false,
         {kStepCardNumber, kStepExpiry, kStepSecurityCode, kStepNames, kStepLastNames, kStepDocument,
          kStepEmail, kStepPay},
         {"NÚMERO DE TARJETA", "FECHA DE CADUCIDAD", "CÓDIGO DE SEGURIDAD", "NOMBRES", "APELLIDOS",
          "DOCUMENTO", "CORREO ELECTRÓNICO"}},
        {"new card, moto, holders hidden",
         TypeBusinessService::moto,
         StatusField::hidden,
         StatusField::hidden,
         StatusField::hidden,
         false,
         {kStepCardNumber, kStepExpiry, kStepPay},
         {"NÚMERO DE TARJETA", "FECHA DE CADUCIDAD"}},
        {"saved card",
         TypeBusinessService::moto,
         StatusField::editable,
         StatusField::editable,
         StatusField::editable,
         true,
         {kStepSecurityCode, kStepPay},
         {"CÓDIGO DE SEGURIDAD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings go in before the steps are built, because they decide which steps appear:
        // with moto and hidden holders only number, expiry and pay remain.
        tab->businessService = c.service;
        tab->statusHolderName = c.names;
        tab->statusDocument = c.document;
        tab->statusEmail = c.email;
        startUp();
        if (c.savedCard) {
            tab->addSectionsOnCardPublishStatic();
        } else {
            tab->addSectionsOnCardNew();
        }
        EXPECT_EQ(tagsOf(*steps), c.tags);
        // Steps sit edge to edge, one page each: step 0 at 0, step 1 at W, step 2 at 2 * W. The
        // content width checked below must match, so 8 steps give 8 * W.
        for (std::size_t i = 0; i < steps->subviews().size(); ++i)
            expectFrame(steps->subviews()[i]->frame(), {double(i) * W, 0, W, H});
        EXPECT_NEAR(steps->contentSize().width, double(c.tags.size()) * W, kTolerance);
        EXPECT_NEAR(steps->contentSize().height, H, kTolerance);
        // A fresh form opens on page 0 with more steps to the right, so only the right arrow
        // shows. This holds even for the saved card, which has just two steps.
        EXPECT_FALSE(tab->btnNavigationRight->isHidden());
        EXPECT_TRUE(tab->btnNavigationLeft->isHidden());

        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            auto step = steps->subviews()[i];
            // The document step's titles sit in its inset container.
            auto holder = step->tag() == kStepDocument ? step->subviews().front() : step;
            // The title must be the first subview of its holder. The cast gives null for any other
            // kind of view, and the ASSERT then ends the test before title is dereferenced.
            auto title = std::dynamic_pointer_cast<ui::Label>(holder->subviews().front());
            ASSERT_TRUE(title);
            EXPECT_EQ(title->text().value_or(""), c.titles[i]);
            // The document title spans half of the container, the part above the type button,
            // because the number field takes the other half. The other titles span the whole page.
            expectFrame(title->frame(), step->tag() == kStepDocument ? ui::Rect{0, 0, (W - 28) / 2, 20}
                                                                     : ui::Rect{0, 0, W, 20});
            EXPECT_EQ(title->font(), ui::Font::boldSystemFont(14));
            EXPECT_EQ(title->textColor(), colorFromHexString("#403D3B"));
            EXPECT_EQ(title->textAlignment(), ui::TextAlignment::center);
            EXPECT_EQ(title->numberOfLines(), 0);
        }
        // Of the cases above only the first gets in here: the second hides the names and the third
        // is a saved card, which has no holder steps.
        if (!c.savedCard && c.names != StatusField::hidden) {
            EXPECT_EQ(tab->txtName->text(), "Ana");
            EXPECT_EQ(tab->txtLastname->text(), "Quispe");
            EXPECT_TRUE(tab->txtName->isEnabled());
            EXPECT_TRUE(tab->txtLastname->isEnabled());
            // The document status is visible with statusDocumentEditable false and an empty value,
            // so the field is present but empty and disabled. The e-mail status is undefined, and
            // that still gives an enabled, prefilled field.
            EXPECT_EQ(tab->txtDocumentNumber->text(), "");
            EXPECT_FALSE(tab->txtDocumentNumber->isEnabled());
            EXPECT_EQ(tab->txtEmail->text(), "ana@tienda.pe");
            EXPECT_TRUE(tab->txtEmail->isEnabled());
            for (const auto& field : {tab->txtCardNumber, tab->txtName, tab->txtEmail}) {
                expectFrame(field->frame(), {0, 30, W, 20});
                EXPECT_EQ(field->font(), ui::Font::boldSystemFont(14));
                EXPECT_EQ(field->textColor(), colorFromHexString("#1F1F1F"));
                EXPECT_EQ(field->textAlignment(), ui::TextAlignment::center);
                EXPECT_EQ(field->backgroundColor(), ui::Color::clearColor());
            }
            // The document step: a container inset 14 each side, button and number side by side.
            auto container = tab->getViewByTag(kStepDocument)->subviews().front();
            expectFrame(container->frame(), {14, 0, W - 28, H});
            // The button starts 6 in and is 6 narrower than half the container, so its right edge
            // falls at (W - 28) / 2, exactly where the number field begins.
            expectFrame(tab->btnDocType->frame(), {6, 20, (W - 28) / 2 - 6, 20});
            expectFrame(tab->txtDocumentNumber->frame(), {(W - 28) / 2, 20, (W - 28) / 2, 20});
            EXPECT_EQ(tab->btnDocType->title(ui::ControlState::normal).value_or(""), "DNI");
            EXPECT_NEAR(tab->btnDocType->layer().borderWidth(), 0.3, kTolerance);
            EXPECT_EQ(tab->btnDocType->layer().borderColor(), colorFromHexString("#ccc"));
            EXPECT_EQ(tab->btnDocType->backgroundColor(), ui::Color::whiteColor());
        }
        // The number, expiry and security code always start empty.
        EXPECT_EQ(tab->txtCvv->text(), "");
    }
}

// ---- Pay step

TEST_F(CardFormTest, PayStepRowsWithAndWithoutTheRememberRow) {
    // The remember row needs both wallet and isCardNew, so the second and third cases each switch
    // off one of them. An empty amount is covered too: the button then reads just the prefix with
    // its trailing space.
    struct PayCase {
        const char* name;
        bool wallet;
        bool isCardNew;
        std::string amount;
        std::vector<int> rows;
        // Top of the plan block. The remember row starts at 10 and is 45 high, which puts the
        // block at 55; without that row the block moves up to 10.
        double blockY;
    };
    const PayCase cases[] = {
        {"wallet, new card",
         true,
         true,
         "349.90",
         {kPayRowRemember, kPayRowPlanBlock, kPayRowButton, kPayRowError},
         55},
        {"wallet off", false, true, "1,234.50", {kPayRowPlanBlock, kPayRowButton, kPayRowError}, 10},
        {"saved card", true, false, "", {kPayRowPlanBlock, kPayRowButton, kPayRowError}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tab->enabledWallet = c.wallet;
        tab->amount = c.amount;
        startUp();
        // Called straight after startUp, so the pay step is the only step in the row and its own
        // rows can be checked without building a whole form.
        tab->addFieldPay(c.isCardNew);
        auto pay = tab->getViewByTag(kStepPay);
        ASSERT_TRUE(pay);
        EXPECT_EQ(pay->backgroundColor(), ui::Color::clearColor());
        EXPECT_EQ(tagsOf(*pay), c.rows);
        if (c.wallet && c.isCardNew) {
            expectFrame(childWithTag(pay, kPayRowRemember)->frame(), {0, 10, W, 45});
            expectFrame(tab->btnRememberCard->frame(), {0, 0, W, 45});
            EXPECT_EQ(tab->btnRememberCard->title(ui::ControlState::normal).value_or(""), "Recordar Tarjeta");
            EXPECT_TRUE(tab->btnRememberCard->isIconSquare());
            EXPECT_TRUE(tab->btnRememberCard->isMultipleSelectionEnabled());
            EXPECT_FALSE(tab->btnRememberCard->isSelected());
            EXPECT_EQ(tab->btnRememberCard->iconColor(), colorFromHexString("#403D3B"));
            EXPECT_EQ(tab->btnRememberCard->indicatorColor(), colorFromHexString("#403D3B"));
            EXPECT_NEAR(tab->btnRememberCard->titleLabel()->font().pointSize(), 12, kTolerance);
        }
        auto block = childWithTag(pay, kPayRowPlanBlock);
        expectFrame(block->frame(), {0, c.blockY, W, 100.1});
        // The plan block starts hidden but still takes up its height. The button below is placed
        // as if the block were showing: 55 + 100.1 + 20 = 175.1 with the remember row, 130.1
        // without it.
        EXPECT_TRUE(block->isHidden());
        const double payY = c.blockY + 100.1 + 20;
        expectFrame(childWithTag(pay, kPayRowButton)->frame(), {0, payY, W, 45});
        // Half the button's width is 105, so starting at W / 2 - 105 centres the 210 wide button
        // in its row.
        expectFrame(tab->uibtnPay->frame(), {W / 2 - 105, 0, 210, 45});
        EXPECT_EQ(tab->uibtnPay->title(ui::ControlState::normal).value_or("?"), "PAGAR S./ " + c.amount);
        EXPECT_NEAR(tab->uibtnPay->layer().cornerRadius(), 10, kTolerance);
        EXPECT_EQ(tab->uibtnPay->layer().borderWidth(), 0);
        EXPECT_EQ(tab->uibtnPay->backgroundColor(), colorFromHexString("#0A6EBD"));
        // One action with the tab as its sole target, so one tap triggers one payment call. The
        // loop rebuilds the pay step on the same tab, so a registration piling up on a reused
        // button would be caught here.
        EXPECT_EQ(tab->uibtnPay->actionCount(ui::ControlEvent::touchUpInside), 1u);
        EXPECT_EQ(tab->uibtnPay->allTargets(), (std::vector<const void*>{tab.get()}));

        auto error = tab->viewMessageError;
        EXPECT_EQ(childWithTag(pay, kPayRowError), error);
        // The error row touches the bottom of the 45 high pay row, at 220.1 in the wallet case. It
        // is not hidden when there is no error; it is shown with empty text.
        expectFrame(error->frame(), {0, payY + 45, W, 50});
        EXPECT_EQ(error->text(), "");
        EXPECT_EQ(error->textAlignment(), ui::TextAlignment::center);
        EXPECT_EQ(error->textColor(), ui::Color::rgba(1.0, 59.0 / 255, 48.0 / 255));
        EXPECT_FALSE(error->isHidden());
        EXPECT_FALSE(error->isEditable);
        EXPECT_EQ(error->backgroundColor(), ui::Color::clearColor());
    }
}

// The tab keeps its own copy of the tick in rememberCard, so the test checks that the flag and the
// radio agree after taps and again after the pay step is rebuilt.
TEST_F(CardFormTest, RememberFlagFollowsTheTickAndANewRadioStartsUnticked) {
    startUp();
    tab->addFieldPay(true);
    // Holding the old radio keeps it alive after the rebuild, so the new one cannot be given the
    // same address and the EXPECT_NE below is meaningful.
    auto radio = tab->btnRememberCard;
    radio->sendActions(ui::ControlEvent::touchUpInside);  // the radio toggles first, then the tab reads it
    EXPECT_TRUE(radio->isSelected());
    EXPECT_TRUE(tab->rememberCard);
    radio->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_FALSE(tab->rememberCard);
    // A third tap leaves the flag set. Without that the rebuild would start from false and could
    // not show that addFieldPay resets it.
    radio->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(tab->rememberCard);

    // Rebuilt (a carousel page change): the new radio is unticked, and so is the flag.
    tab->setScrollClear();
    tab->addFieldPay(true);
    EXPECT_NE(tab->btnRememberCard, radio);
    EXPECT_FALSE(tab->btnRememberCard->isSelected());
    EXPECT_FALSE(tab->rememberCard);
}

// ---- Row upkeep

TEST_F(CardFormTest, RemovingAStepClosesTheGapAndLeavesPageAndOffsetAlone) {
    // The full form has eight steps, and two page turns lead to page 2. The names step removed
    // next is at position 3, just right of the page on screen, so neither the page number nor the
    // offset has a reason to change.
    newCardForm();
    tab->nextPage();
    tab->nextPage();
    const ui::Point offset = steps->contentOffset();
    tab->removeStep(kStepNames);
    EXPECT_EQ(tagsOf(*steps), (std::vector<int>{kStepCardNumber, kStepExpiry, kStepSecurityCode,
                                                kStepLastNames, kStepDocument, kStepEmail, kStepPay}));
    for (std::size_t i = 0; i < steps->subviews().size(); ++i)
        expectFrame(steps->subviews()[i]->frame(), {double(i) * W, 0, W, H});
    EXPECT_NEAR(steps->contentSize().width, 7 * W, kTolerance);
    EXPECT_EQ(tab->currentPageSteps, 2);
    EXPECT_EQ(steps->contentOffset(), offset);

    // Removing a tag that is no longer there, or never was, must leave the row as it is: still
    // seven steps and the same content width.
    tab->removeStep(kStepNames);  // gone already
    tab->removeStep(42);
    EXPECT_EQ(steps->subviews().size(), 7u);
    EXPECT_NEAR(steps->contentSize().width, 7 * W, kTolerance);
    EXPECT_EQ(tab->getViewByTag(42), nullptr);
    // Last names has moved from position 4 to 3, and the lookup by tag still finds it, so a tag
    // names a step wherever it now sits.
    EXPECT_EQ(tab->getViewByTag(kStepLastNames), steps->subviews()[3]);
    EXPECT_NEAR(tab->getWidthAllSubViews(), 7 * W, kTolerance);
}

// Checks that the current step is worked out from the scroll offset and the page width. With one
// step removed, positions and tags no longer line up, so looking the step up by its page number as
// a tag would give the wrong view.
TEST_F(CardFormTest, CurrentStepIsFoundByPosition) {
    newCardForm();
    tab->removeStep(kStepSecurityCode);  // page 2 shows the names step
    struct Case {
        // The offset divided by W is cut towards zero, not rounded: 2.5 pages still means page 2,
        // and -1 means page 0, while -W is page -1 and outside the row. Seven steps remain, so 7 *
        // W is the first offset past the end.
        double offsetX;
        int tag;
        bool inRow;
    };
    const Case cases[] = {
        // Past either end: a detached view with the default tag.
        {0, kStepCardNumber, true},        {W, kStepExpiry, true},  {2 * W, kStepNames, true},
        {2 * W + W / 2, kStepNames, true}, {6 * W, kStepPay, true}, {7 * W, 0, false},
        {-1, kStepCardNumber, true},       {-W, 0, false},
    };
    for (const auto& c : cases) {
        steps->setContentOffset({c.offsetX, 0});
        // Out of range the result is a detached view, not null, so callers can dereference it. The
        // superview check tells a real step from that stand-alone view.
        auto view = tab->getCurrentContentView();
        EXPECT_EQ(view->tag(), c.tag) << c.offsetX;
        EXPECT_EQ(view->superview() == steps, c.inRow) << c.offsetX;
    }
    // No page width: no page at all.
    steps->setContentOffset({0, 0});
    // With a width of zero the page would come from a division by zero, so the method has to
    // answer with the detached view before using the quotient.
    tab->widthscrollViewSteps = 0;
    auto detached = tab->getCurrentContentView();
    EXPECT_EQ(detached->superview(), nullptr);
    EXPECT_EQ(detached->tag(), 0);
    // The width is restored first so that the infinite offset alone is under test. Infinity has no
    // page number, and converting it to an integer is undefined in C++.
    tab->widthscrollViewSteps = W;
    steps->setContentOffset({INFINITY, 0});
    EXPECT_EQ(tab->getCurrentContentView()->superview(), nullptr);
}

// Covers two situations: a row that exists but has no steps, then a row whose scroll view is gone.
// In both, the operations must leave the page at 0 and not crash.
TEST_F(CardFormTest, EmptyOrMissingRowMakesTheOperationsDoNothing) {
    startUp();
    tab->nextPage();
    tab->prevPage();
    EXPECT_EQ(tab->currentPageSteps, 0);
    EXPECT_EQ(steps->contentOffset(), (ui::Point{0, 0}));

    auto left = tab->btnNavigationLeft;
    // The view hierarchy and the fixture both hold the scroll view, so both references are
    // released. The ASSERT confirms the tab now sees no row; otherwise the calls below would run
    // on a live one and prove nothing.
    steps->removeFromSuperview();
    steps.reset();
    ASSERT_EQ(tab->scrollViewSteps(), nullptr);
    tab->addSectionsOnCardNew();
    tab->addFieldCardNumber();
    tab->addFieldPay(true);
    tab->nextPage();
    tab->prevPage();
    tab->firstPage();
    tab->removeStep(kStepCardNumber);
    tab->removeFieldPayPlansCuotas();
    tab->hiddenPlanes(true);
    EXPECT_EQ(tab->currentPageSteps, 0);
    EXPECT_EQ(tab->getWidthAllSubViews(), 0);
    EXPECT_EQ(tab->getViewByTag(kStepCardNumber), nullptr);
    // Even with no scroll view this call returns a view that can be dereferenced, unlike
    // getViewByTag, which returns null.
    EXPECT_EQ(tab->getCurrentContentView()->superview(), nullptr);
    EXPECT_TRUE(left->isHidden());
}

// ---- Arrows and paging

TEST_F(CardFormTest, ArrowsSitAtTheEdgesLevelWithTheSteps) {
    startUp();
    auto left = tab->btnNavigationLeft;
    auto right = tab->btnNavigationRight;
    EXPECT_EQ(left->superview(), root);
    EXPECT_EQ(right->superview(), root);
    expectFrame(left->frame(), {0, 200, 60, 60});
    // The right arrow is placed against the far edge: 375 - 60 = 315.
    expectFrame(right->frame(), {375 - 60, 200, 60, 60});
    EXPECT_EQ(left->imageName(), "arrow-left");
    EXPECT_EQ(right->imageName(), "arrow-right");
    EXPECT_EQ(left->color(), "#F78E1E");
    EXPECT_EQ(left->tintColor(), colorFromHexString("#F78E1E"));
    ASSERT_TRUE(left->image(ui::ControlState::normal));
    EXPECT_EQ(left->image(ui::ControlState::normal)->renderingMode(), ui::ImageRenderingMode::alwaysTemplate);
    EXPECT_EQ(left->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(left->contentMode(), ui::ContentMode::center);
    // The cast yields the address of the tab's ScrollViewDelegate part, the same kind of pointer
    // the delegate holds, so the two can be compared.
    EXPECT_EQ(steps->delegate().get(), static_cast<ui::ScrollViewDelegate*>(tab.get()));
    EXPECT_TRUE(steps->isPagingEnabled);
    // Paging is on while dragging is off, so the page changes through calls such as nextPage and
    // prevPage, which also keep the arrows and currentPageSteps in step with the offset.
    EXPECT_FALSE(steps->isScrollEnabled);
    EXPECT_FALSE(steps->showsHorizontalScrollIndicator);
    EXPECT_NEAR(tab->widthscrollViewSteps, W, kTolerance);

    // A missing image leaves the arrow bare; no colour gives black.
    auto bare = ui::make<BtnNav>("no-such-image", "#");
    EXPECT_EQ(bare->image(ui::ControlState::normal), nullptr);
    EXPECT_EQ(bare->tintColor(), ui::Color::blackColor());
    EXPECT_EQ(bare->frame(), ui::Rect{});
}

// Walks a four-step form through its pages. The rows share one tab and each starts from the page
// the previous row left, so they cannot be reordered or removed on their own.
TEST_F(CardFormTest, PageTable) {
    tab->statusHolderName = StatusField::hidden;
    tab->statusDocument = StatusField::hidden;
    tab->statusEmail = StatusField::hidden;
    newCardForm();  // steps 0 1 2 7
    // A vertical offset of 7 is set beforehand to show that paging changes x alone; a page change
    // that reset y to 0 would fail in every row.
    steps->setContentOffset({0, 7});
    auto left = tab->btnNavigationLeft;
    auto right = tab->btnNavigationRight;

    struct Row {
        const char* event;
        // A pointer to the method under test, so nextPage, prevPage, firstPage and the left
        // arrow's handler run through the same loop and the same checks.
        void (CardsController::*action)();
        int page;
        bool leftShown;
        bool rightShown;
    };
    // The last page is 3. Moving past either end keeps the page and the arrows as they are, and
    // just one arrow shows at each end. The row with an empty name is the second half of "next,
    // next".
    const Row rows[] = {
        {"next from 0", &CardsController::nextPage, 1, true, true},
        {"next from 1", &CardsController::nextPage, 2, true, true},
        {"next to the last", &CardsController::nextPage, 3, true, false},
        {"next on the last", &CardsController::nextPage, 3, true, false},
        {"back from 3", &CardsController::prevPage, 2, true, true},
        {"back from 2", &CardsController::prevPage, 1, true, true},
        {"back from 1", &CardsController::prevPage, 0, false, true},
        {"back from 0", &CardsController::prevPage, 0, false, true},
        {"right arrow's neighbour: left arrow from 0", &CardsController::btnGoNavigationLeft, 0, false, true},
        {"next again", &CardsController::nextPage, 1, true, true},
        {"left arrow from 1", &CardsController::btnGoNavigationLeft, 0, false, true},
        {"next, next", &CardsController::nextPage, 1, true, true},
        {"", &CardsController::nextPage, 2, true, true},
        {"first page", &CardsController::firstPage, 0, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        ((*tab).*row.action)();
        EXPECT_EQ(tab->currentPageSteps, row.page);
        EXPECT_EQ(!left->isHidden(), row.leftShown);
        EXPECT_EQ(!right->isHidden(), row.rightShown);
        EXPECT_NEAR(steps->contentOffset().x, row.page * W, kTolerance);
        EXPECT_EQ(steps->contentOffset().y, 7);
    }

    // Clearing: no content, page 0, the offset and the arrows as they were.
    tab->nextPage();
    tab->nextPage();
    // The two moves above leave page 2 at offset 2 * W. Clearing resets the page number but not
    // the offset, so the two disagree until the next form is built; that form has to move the
    // offset back itself.
    tab->setScrollClear();
    EXPECT_TRUE(steps->subviews().empty());
    EXPECT_EQ(steps->contentSize().width, 0);
    EXPECT_NEAR(steps->contentSize().height, H, kTolerance);
    EXPECT_EQ(tab->currentPageSteps, 0);
    EXPECT_NEAR(steps->contentOffset().x, 2 * W, kTolerance);
    EXPECT_FALSE(left->isHidden());
    EXPECT_FALSE(right->isHidden());
}

TEST_F(CardFormTest, NewCardFormAfterTheOffsetMovedOpensOnItsFirstStep) {
    // A saved card shown on its pay step, then the new-card page.
    startUp();
    tab->addSectionsOnCardPublishStatic();
    tab->nextPage();
    // Guards the setup: the saved card has two steps, so one move reaches its pay step at W. If
    // the offset were still 0, the check for a reset below would pass without testing anything.
    ASSERT_NEAR(steps->contentOffset().x, W, kTolerance);
    tab->setScrollClear();
    tab->addSectionsOnCardNew();
    EXPECT_EQ(tab->currentPageSteps, 0);
    // addSectionsOnCardNew must return the offset to 0, since setScrollClear leaves it at W.
    // Otherwise the arrows and page number would say page 0 while the expiry step was on screen.
    EXPECT_EQ(steps->contentOffset().x, 0);
    EXPECT_EQ(tab->getCurrentContentView()->tag(), kStepCardNumber);
    EXPECT_TRUE(tab->btnNavigationLeft->isHidden());
    EXPECT_FALSE(tab->btnNavigationRight->isHidden());
}

// ---- Lists

TEST_F(CardFormTest, DocumentListChoosesTitleAndKind) {
    newCardForm();
    auto list = tab->dropDownDocType;
    EXPECT_EQ(list->dataSource(), (std::vector<std::string>{"DNI", "Carné de extranjeria"}));
    EXPECT_EQ(list->cellHeight(), 30);
    EXPECT_EQ(list->anchorView().plainView(), tab->btnDocType);
    ASSERT_TRUE(list->selectionAction);
    // The callback is called directly, as a choice in the list would, so no list has to be opened.
    // The position sets modelDocumentType.index and the text becomes the button's title.
    list->selectionAction(1, "Carné de extranjeria");
    EXPECT_EQ(tab->btnDocType->title(ui::ControlState::normal).value_or(""), "Carné de extranjeria");
    EXPECT_EQ(tab->modelDocumentType.index, 1);
    list->selectionAction(0, "DNI");
    EXPECT_EQ(tab->btnDocType->title(ui::ControlState::normal).value_or(""), "DNI");
    EXPECT_EQ(tab->modelDocumentType.index, 0);

    // A rebuild re-binds the list to the new button and keeps the chosen kind.
    list->selectionAction(1, "Carné de extranjeria");
    auto oldButton = tab->btnDocType;
    tab->setScrollClear();
    tab->addSectionsOnCardNew();
    EXPECT_NE(tab->btnDocType, oldButton);
    EXPECT_EQ(list->anchorView().plainView(), tab->btnDocType);
    EXPECT_EQ(tab->btnDocType->title(ui::ControlState::normal).value_or(""), "DNI");
    EXPECT_EQ(tab->modelDocumentType.index, 1);
}

// The three buttons work alike, so a list wired to the wrong button is an easy slip. Each button
// is tapped and the list now visible must be its own.
TEST_F(CardFormTest, EachListButtonOpensOnlyItsOwnList) {
    newCardForm();
    // Lists with rows to show (an empty list cannot be displayed).
    tab->dropDownPayType->setDataSource({"Forma de Pago", "Sin intereses"});
    tab->dropDownDueType->setDataSource({"3 cuotas", "6 cuotas"});
    struct Case {
        const char* name;
        std::shared_ptr<ui::Button> button;
        std::shared_ptr<DropDown> list;
    };
    const Case cases[] = {
        {"document", tab->btnDocType, tab->dropDownDocType},
        {"plan", tab->btnPayType, tab->dropDownPayType},
        {"instalment", tab->btnDueType, tab->dropDownDueType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.button->sendActions(ui::ControlEvent::touchUpInside);
        // Pending work is run before the check so that the list has had the chance to appear.
        scope.runUntilIdle();
        EXPECT_EQ(DropDown::VisibleDropDown(), c.list);
        c.list->hide();
        // Time is moved on after hiding so that this list is gone before the next case opens its
        // own.
        scope.advance(1);
    }
}

TEST_F(CardFormTest, PlanBlockLayoutAndInstalmentChoice) {
    startUp();
    tab->enabledWallet = false;
    tab->addFieldPay(true);
    auto pay = tab->getViewByTag(kStepPay);
    auto block = childWithTag(pay, kPayRowPlanBlock);
    const auto& parts = block->subviews();
    // The parts are read by index from here on, so a different count has to stop the test first.
    // The order is upper line, plan button, instalment button, lower line.
    ASSERT_EQ(parts.size(), 4u);
    expectFrame(parts[0]->frame(), {40, 0, W - 80, 1});
    EXPECT_EQ(parts[0]->backgroundColor(), colorFromHexString("#ccc").withAlphaComponent(0.3));
    EXPECT_EQ(parts[1], tab->btnPayType);
    EXPECT_EQ(parts[2], tab->btnDueType);
    expectFrame(parts[3]->frame(), {40, 100, W - 80, 1});
    expectFrame(tab->btnPayType->frame(), {W * 0.5 - 80, 10, 160, 35});
    // Starting at W * 0.5 - 80 centres the 160 wide buttons. The first ends at 10 + 35 = 45, which
    // leaves a gap of 10 before the second at 55.
    expectFrame(tab->btnDueType->frame(), {W * 0.5 - 80, 55, 160, 35});
    EXPECT_EQ(tab->btnPayType->title(ui::ControlState::normal).value_or(""), "Forma de Pago");
    EXPECT_EQ(tab->btnDueType->title(ui::ControlState::normal).value_or(""), "Cuotas");
    for (const auto& button : {tab->btnPayType, tab->btnDueType}) {
        EXPECT_EQ(button->backgroundColor(), ui::Color::whiteColor());
        EXPECT_NEAR(button->layer().borderWidth(), 0.4, kTolerance);
        EXPECT_EQ(button->titleColor(ui::ControlState::normal), colorFromHexString("#1F1F1F"));
        auto arrow = std::dynamic_pointer_cast<ui::ImageView>(button->subviews().back());
        ASSERT_TRUE(arrow);
        // The arrow image starts at 130 and is 15 wide, so 15 remain between it and the button's
        // right edge.
        expectFrame(arrow->frame(), {160 - 30, 5, 15, 20});
        EXPECT_EQ(arrow->tintColor(), colorFromHexString("#0A6EBD"));
    }
    EXPECT_TRUE(tab->dropDownPayType->dataSource().empty());
    EXPECT_TRUE(tab->dropDownDueType->dataSource().empty());

    // Built again: new buttons, the same lists anchored to them.
    auto payList = tab->dropDownPayType;
    auto dueList = tab->dropDownDueType;
    // The old buttons are held on purpose: while they are alive, the rebuilt ones must have
    // different addresses, so the EXPECT_NE checks can be relied on.
    auto oldPay = tab->btnPayType;
    auto oldDue = tab->btnDueType;
    // Called directly with a y of 33 to show that the block goes where the caller says. The lists
    // survive the rebuild, so their anchors must be moved to the new buttons, or they would open
    // against buttons no longer in use.
    auto again = tab->addFieldPayPlanesCuotasStatic(pay, 33);
    expectFrame(again->frame(), {0, 33, W, 100.1});
    EXPECT_EQ(again->tag(), kPayRowPlanBlock);
    EXPECT_NE(tab->btnPayType, oldPay);
    EXPECT_NE(tab->btnDueType, oldDue);
    EXPECT_EQ(tab->dropDownPayType, payList);
    EXPECT_EQ(tab->dropDownDueType, dueList);
    EXPECT_EQ(payList->anchorView().plainView(), tab->btnPayType);
    EXPECT_EQ(dueList->anchorView().plainView(), tab->btnDueType);

    ASSERT_TRUE(dueList->selectionAction);
    // Index and text are handed in directly, and both must be taken over: the text as the button's
    // title, the index in dropDownDueTypeIndex.
    dueList->selectionAction(2, "6 cuotas");
    EXPECT_EQ(tab->btnDueType->title(ui::ControlState::normal).value_or(""), "6 cuotas");
    EXPECT_EQ(tab->dropDownDueTypeIndex, 2);
}

// ---- Pictures

TEST_F(CardFormTest, NumberStepFocusedAndPayStepLookAsTheyShould) {
    newCardForm();
    tab->txtCardNumber->setText("4111 1111 1111 1111");
    // Nothing in this test asks for focus, so building the form must have given it to the number
    // field. The reference picture shows the focused state, hence the stop here if focus is
    // missing.
    ASSERT_TRUE(tab->txtCardNumber->isFirstResponder());
    scope.runUntilIdle();  // a layout pass, as the screen gets before it is drawn
    EXPECT_TRUE(
        testing::matchesReferenceImage(*testing::renderView(*steps, 2),
                                       std::string(TARVO_CHECKOUT_REFERENCE_DIR) + "/form-number-step.png"));
    while (tab->currentPageSteps < int(steps->subviews().size()) - 1) tab->nextPage();
    // The loop above has paged to the last step, which is the pay step. The tick goes in before
    // drawing, so the picture shows the remember row selected, and the idle run below lets the
    // change be laid out first.
    tab->btnRememberCard->sendActions(ui::ControlEvent::touchUpInside);
    scope.runUntilIdle();
    EXPECT_TRUE(testing::matchesReferenceImage(
        *testing::renderView(*steps, 2), std::string(TARVO_CHECKOUT_REFERENCE_DIR) + "/form-pay-step.png"));
}

}  // namespace
}  // namespace tarvo
