// The saved-card carousel on its own: the brand table and number spacing, the card faces per device
// group and their binding, the carousel's geometry, page settling and removal of pages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Device.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/widgets/BubbleTip.h"
#include "tests/support/ui/Interaction.h"
#include "tests/support/ui/UiTestScope.h"

namespace tarvo {
namespace {

using testing::UiTestScope;

// Gives the tests the face builder, which only the carousel calls.
class FaceWallet : public SliderWallet {
  public:
    using SliderWallet::addViewCard;
};

// Both number parts are optional so that a test can build a card that lacks them. The token is not
// checked by the faces; the removal tests use it to tell which card is left after the indexes have
// moved.
ModelCardResult savedCard(std::optional<std::string> bin, std::optional<std::string> lastPan,
                          const std::string& token) {
    ModelCardResult card;
    card.bin = std::move(bin);
    card.lastPan = std::move(lastPan);
    card.token = token;
    return card;
}

// A delegate that answers removals as told and counts what reached it.
class RecordingDelegate : public SliderWalletDelegate {
  public:
    // Records the button before it answers, so senders also counts requests that fail or are
    // answered late. The sender may be null, since one test passes a null button through the
    // carousel.
    void deleteApiCard(const std::shared_ptr<ui::Button>& sender,
                       std::function<void(bool)> completion) override {
        senders.push_back(sender);
        if (answerAtOnce) {
            completion(removes);
        } else {
            // Parks the answer so that a test can call it later, in any order and even twice. The
            // index in pending is the order of the requests, not the page of the card.
            pending.push_back(std::move(completion));
        }
    }
    // The carousel calls this once a removal has gone through, so a count of 0 shows that a
    // request left the pages as they were.
    void applyAfterDelete() override { ++applied; }
    void scanCard(const std::shared_ptr<ui::Button>& sender) override { scans.push_back(sender); }
    // Null until a test sets presenter. The confirmation test needs it, because the alert is shown
    // on the screen returned here.
    std::shared_ptr<CardsController> getSelf() override { return presenter; }

    // With these two defaults a removal succeeds inside the call to deleteViewCard, so a test can
    // check the pages straight after it.
    bool removes = true;
    bool answerAtOnce = true;
    int applied = 0;
    std::vector<std::shared_ptr<ui::Button>> senders;
    std::vector<std::shared_ptr<ui::Button>> scans;
    std::vector<std::function<void(bool)>> pending;
    std::shared_ptr<CardsController> presenter;
};

// ---- Brand table

TEST(SliderWalletBrand, EveryBrandOfTheValidatorAndTheUnrecognisedRow) {
    auto wallet = ui::make<SliderWallet>();
    const std::vector<int> all{13, 14, 15, 16, 17, 18, 19};
    // One sample number and the whole brand record it must produce, compared in a single step.
    struct Row {
        std::string number;
        SliderWalletBrand brand;
    };
    const std::string x16 = "XXXX XXXX XXXX XXXX";
    // The last two rows expect the same record: an empty number and an unknown prefix both give
    // empty code, name, image and format, yet still carry a background and a text colour, so a
    // face can be drawn before the brand is known.
    for (const auto& row : std::vector<Row>{
             {"3530111333300000",
              {"JCB", "jbc", "card-jcb", "#000080", "#fff", "XXXX XXXXXXX XXXX", {16, 17, 18, 19}}},
             {"6011111111111117", {"DSCB", "discover", "card-discover", "#c8ccd0", "#000", x16, {16}}},
             {"378282246310005", {"AMEX", "amex", "card-amex", "#888889", "#fff", "XXXX XXXXXX XXXXX", {15}}},
             {"30569309025904",
              {"DINC",
               "diners_club_international",
               "card-diners",
               "#E1E2E4",
               "#000",
               "XXXX XXXX XXXX XX",
               {14}}},
             {"4474000000000000", {"CMR", "tarjeta_cmr", "card-cmr", "#006622", "#fff", x16, {16}}},
             {"5018000000000000", {"MST", "tarjeta_maestro", "card-maestro", "#006622", "#fff", x16, all}},
             {"4026000000000000", {"VISA", "visa_electron", "card-visa", "#07478E", "#fff", x16, {16}}},
             {"4111111111111111", {"VISA", "visa", "card-visa", "#07478E", "#fff", x16, all}},
             {"5254740000000000", {"BCRI", "banco_ripley", "card-ripley", "#403D3B", "#fff", x16, {}}},
             {"5555555555554444", {"MSCD", "mastercard", "card-mc", "#585F65", "#fff", x16, {16}}},
             {"", {"", "", "", "#04CFFF", "#fff", "", {}}},
             {"7777", {"", "", "", "#04CFFF", "#fff", "", {}}},
         }) {
        // The loop shares one assertion line, so the trace is what tells which number failed.
        SCOPED_TRACE(row.number);
        EXPECT_EQ(wallet->buildBrand(row.number), row.brand);
    }
}

// Prefixes of different brands overlap, so the result depends on which brand is tried first.
// "4026" also starts with Visa's 4 and is visa_electron only because that brand is tested earlier;
// a reordered table would fail here.
TEST(SliderWalletBrand, TheEarlierBrandOfTheValidatorsOrderWinsAndOnlyLeadingDigitsCount) {
    auto wallet = ui::make<SliderWallet>();
    struct Case {
        std::string bin;
        std::string name;
    };
    // Only the name is compared, because the code cannot tell some of these brands apart: visa and
    // visa_electron both have the code VISA.
    for (const auto& c : std::vector<Case>{
             {"4026", "visa_electron"},            // before Visa
             {"96041", "banco_ripley"},            // before Tarjeta Ripley, which shares the prefix
             {"450000", "visa"},                   // Visa comes before Banco Ripley
             {"6011", "discover"},                 // before Maestro's 60
             {"4474", "tarjeta_cmr"},              // before Visa
             {"4", "visa"},                        // a partial number already has its brand
             {"4111 1111\n1111", "visa"},          // blanks and line breaks go first
             {"41111111111111111111111", "visa"},  // no length check
         }) {
        SCOPED_TRACE(c.bin);
        EXPECT_EQ(wallet->buildBrand(c.bin).name, c.name);
    }
}

// The format is used only for the lengths of its groups. Blanks are taken out of the number, a
// blank is put after each full group except the last, and digits beyond the format stay in the
// last group. With "XXXX XXXXXXX XXXX" the 16 digits of 3530111333300000 split as 4, 7 and the
// remaining 5, although the last group has four places.
TEST(SliderWalletBrand, CreateFormatSpacesByTheGroupsOfTheFormat) {
    auto wallet = ui::make<SliderWallet>();
    struct Case {
        std::string format;
        std::string number;
        std::string spaced;
    };
    const std::string x16 = "XXXX XXXX XXXX XXXX";
    // "4111 11 111111" holds 12 digits once its blanks are gone. They fill three groups of four,
    // and as the third group is not the last one, the result ends in a blank.
    for (const auto& c : std::vector<Case>{
             {x16, "4111111111111111", "4111 1111 1111 1111"},
             {"XXXX XXXXXX XXXXX", "378282246310005", "3782 822463 10005"},
             {"XXXX XXXX XXXX XX", "30569309025904", "3056 9309 0259 04"},
             {"XXXX XXXXXXX XXXX", "3530111333300000", "3530 1113333 00000"},
             {x16, "41111", "4111 1"},
             {x16, "4111", "4111 "},  // the break follows the group's last digit
             {x16, "4111111111111111123", "4111 1111 1111 1111123"},
             {x16, "4111 11 111111", "4111 1111 1111 "},
             {"", "4111 1111", "41111111"},
             {"  XX   XX ", "12345", "12 345"},  // empty pieces of the format drop out
             {x16, "", ""},
             {x16, "   ", ""},
         }) {
        SCOPED_TRACE(c.format + " / " + c.number);
        EXPECT_EQ(wallet->createFormat(c.format, c.number), c.spaced);
    }
    // Running it again on its own output changes nothing (it runs after every keystroke).
    const std::string once = wallet->createFormat(x16, "41111111111");
    // The first pass gives "4111 1111 111". The second drops those two blanks before it groups the
    // 11 digits again, so blanks never pile up in a field that is reformatted while the user
    // types.
    EXPECT_EQ(wallet->createFormat(x16, once), once);
}

// The two conversions treat repeats differently: the enum list keeps a code that occurs twice,
// while the image list holds each picture once.
TEST(SliderWalletBrand, AcceptedCodesBecomeBrandsAndImages) {
    auto wallet = ui::make<SliderWallet>();
    using T = CreditCardType;
    EXPECT_EQ(wallet->setBrandsCodesToEnums(
                  {"VISA", "MSCD", "DINC", "AMEX", "DSCB", "JCB", "BCRI", "TJRI", "CMR", "MST"}),
              (std::vector<T>{T::Visa, T::MasterCard, T::DinersClub, T::AmericanExpress, T::Discover, T::JCB,
                              T::BancoRipley, T::TarjetaRipley, T::Cmr, T::Maestro}));
    // Codes are matched with their case, so "visa" is dropped along with "XYZ" and the empty code.
    // The two "VISA" entries both stay, which gives two results from five codes.
    EXPECT_EQ(wallet->setBrandsCodesToEnums({"visa", "VISA", "XYZ", "VISA", ""}),
              (std::vector<T>{T::Visa, T::Visa}));
    EXPECT_TRUE(wallet->setBrandsCodesToEnums({}).empty());

    // One image per name, in the order the codes first appear; unknown codes skipped.
    auto images = wallet->createImagesListBrands({"MSCD", "BCRI", "TJRI", "Visa", "VISA", "MSCD"});
    // Six codes give three pictures: MSCD occurs twice, and BCRI and TJRI yield a single
    // card-ripley between them. The size is asserted first because the lines below index up to 2.
    ASSERT_EQ(images.size(), 3u);
    // Compares the PNG bytes and not the pointers, so it holds whether or not two lookups of a
    // name return the same object. A name without an image gives false instead of a null
    // dereference.
    auto same = [](const std::shared_ptr<ui::Image>& a, const std::string& name) {
        auto b = ui::Image::named(name);
        return b && a->pngData() == b->pngData();
    };
    EXPECT_TRUE(same(images[0], "card-mc"));
    EXPECT_TRUE(same(images[1], "card-ripley"));
    EXPECT_TRUE(same(images[2], "card-visa"));
    EXPECT_TRUE(wallet->createImagesListBrands({"XYZ"}).empty());
}

// ---- Faces

class SliderWalletFaceTest : public ::testing::Test {
  protected:
    // The current device is shared by the whole process. Without the reset, the model set in one
    // test would decide the sizes in the next.
    void TearDown() override { ui::Device::current().reset(); }
    UiTestScope scope_;
};

// Several positions follow from the face width of 320. The remove button ends at 302 in each group
// (272 + 30, 282 + 20, 278 + 24), 18 from the right edge, which matches the brand image's 18 from
// the left. The camera button ends at 300 (275 + 25, 280 + 20, 276 + 24).
TEST_F(SliderWalletFaceTest, ElementFramesAndFontsPerDeviceGroup) {
    // Expected frames are in the coordinates of the face, not of the page. otherSize is the font
    // of the holder name; the security code is drawn 2 points smaller.
    struct Group {
        std::string machine;
        ui::Rect brand, close, scan, number, expiry, cvv, help, holder;
        double numberSize, otherSize;
    };
    // A 300 x 180 page: the face is 320 wide.
    for (const auto& g : std::vector<Group>{
             {"iPhone10,1",  // iPhone 8, the middle group
              {18, 12, 50, 50},
              {272, 19, 30, 30},
              {275, 21, 25, 28},
              {20, 59, 300, 30},
              {20, 104, 100, 20},
              {229, 104, 50, 20},
              {281, 106, 16, 16},
              {20, 129, 300, 20},
              21.5,
              15},
             {"iPhone8,4",  // iPhone SE, the small group
              {18, 4, 40, 40},
              {282, 11, 20, 20},
              {280, 13, 20, 28},
              {20, 41, 300, 30},
              {20, 79, 100, 20},
              {229, 79, 50, 20},
              {281, 81, 16, 16},
              {20, 104, 300, 20},
              15.5,
              13},
             {"iPad7,3",  // every other model
              {18, 4, 24, 24},
              {278, 11, 24, 24},
              {276, 13, 24, 28},
              {20, 41, 300, 30},
              {20, 79, 100, 20},
              {229, 79, 50, 20},
              {281, 81, 16, 16},
              {20, 104, 300, 20},
              15.5,
              13.5},
         }) {
        SCOPED_TRACE(g.machine);
        // Must come before the face is built, because frames and fonts are chosen from the model
        // at that moment.
        ui::Device::current().setMachineIdentifier(g.machine);
        auto wallet = ui::make<FaceWallet>();
        auto page = ui::make<ui::View>(ui::Rect{50, 0, 300, 180});
        auto face = wallet->addViewCard(page, "card-visa", "***1111", "12/30", "CVC2", "ANA", "#07478E",
                                        "#fff", "#fff", false);
        // The face is 20 wider than its page and starts at -10, so it sticks out by 10 on both
        // sides. The page's own x of 50 plays no part, since the frame is relative to the page.
        EXPECT_EQ(face->frame(), (ui::Rect{-10, 0, 320, 180}));
        EXPECT_EQ(face->layer().cornerRadius(), 22);
        EXPECT_EQ(face->backgroundColor(), colorFromHexString("#07478E"));
        EXPECT_EQ(face->viewWithTag(kFaceBrandImage)->frame(), g.brand);
        EXPECT_EQ(face->viewWithTag(kFaceRemoveButton)->frame(), g.close);
        EXPECT_EQ(face->viewWithTag(kFaceCameraButton)->frame(), g.scan);
        EXPECT_EQ(face->viewWithTag(kFaceCardNumber)->frame(), g.number);
        EXPECT_EQ(face->viewWithTag(kFaceExpiry)->frame(), g.expiry);
        EXPECT_EQ(face->viewWithTag(kFaceSecurityCode)->frame(), g.cvv);
        EXPECT_EQ(face->viewWithTag(kFaceHolderName)->frame(), g.holder);
        auto number = std::dynamic_pointer_cast<ui::Label>(face->viewWithTag(kFaceCardNumber));
        auto cvv = std::dynamic_pointer_cast<ui::Label>(face->viewWithTag(kFaceSecurityCode));
        auto holder = std::dynamic_pointer_cast<ui::Label>(face->viewWithTag(kFaceHolderName));
        EXPECT_EQ(number->font(), ui::Font::boldSystemFont(g.numberSize));
        // The security code takes the other fields' size less 2: 13 on the middle group, 11 on the
        // small one and 11.5 on the rest.
        EXPECT_EQ(cvv->font(), ui::Font::boldSystemFont(g.otherSize - 2));
        EXPECT_EQ(holder->font(), ui::Font::boldSystemFont(g.otherSize));
        EXPECT_EQ(cvv->textAlignment(), ui::TextAlignment::right);
        EXPECT_EQ(cvv->alpha(), 0.5);
        EXPECT_EQ(number->alpha(), 1);
        // The "?" badge: the only untagged button.
        std::shared_ptr<ui::Button> help;
        for (const auto& subview : face->subviews()) {
            auto button = std::dynamic_pointer_cast<ui::Button>(subview);
            if (button && button->tag() == 0) help = button;
        }
        ASSERT_TRUE(help);
        // The badge stands 2 to the right of the security code (229 + 50 + 2 = 281) and 2 below
        // its top, which centres its height of 16 on the label's 20.
        EXPECT_EQ(help->frame(), g.help);
        // Half of the 16-point side, which turns the square button into a circle.
        EXPECT_EQ(help->layer().cornerRadius(), 8);
        EXPECT_EQ(help->title(ui::ControlState::normal), "?");
        EXPECT_EQ(help->titleLabel()->font().pointSize(), 11);
        // A saved card's face: brand and remove button shown, no camera, no logo row.
        EXPECT_FALSE(face->viewWithTag(kFaceBrandImage)->isHidden());
        EXPECT_FALSE(face->viewWithTag(kFaceRemoveButton)->isHidden());
        EXPECT_TRUE(face->viewWithTag(kFaceCameraButton)->isHidden());
        EXPECT_FALSE(face->viewWithTag(kFaceBrandLogos));
        // The device is still the one set above, so this ties the size table to the fonts found on
        // the labels.
        const SliderWallet::FaceSizes sizes = sizeForDevice();
        EXPECT_EQ(sizes.ofSizeCardNumber, g.numberSize);
        EXPECT_EQ(sizes.ofSizeOtherFields, g.otherSize);
    }
}

// The badge is the inverse of its surroundings only for the exact text "#fff": black on white.
// Other spellings of white, such as "#FFF" and "#ffffff", take the same branch as "#000" and give
// white on black.
TEST_F(SliderWalletFaceTest, TheBadgeColoursFollowTheFieldsColour) {
    struct Case {
        std::string fields;
        std::string title;
        std::string background;
    };
    for (const auto& c : std::vector<Case>{{"#fff", "#000", "#fff"},
                                           {"#000", "#fff", "#000"},
                                           {"#ffffff", "#fff", "#000"},
                                           {"#FFF", "#fff", "#000"}}) {
        SCOPED_TRACE(c.fields);
        auto wallet = ui::make<FaceWallet>();
        // Background and field colour are separate arguments. The background stays black in each
        // case, so a change in the badge can only come from the field colour.
        auto face = wallet->addViewCard(ui::make<ui::View>(ui::Rect{0, 0, 300, 180}), "", "", "", "", "",
                                        "#000000", c.fields, "#fff", false);
        for (const auto& subview : face->subviews()) {
            auto button = std::dynamic_pointer_cast<ui::Button>(subview);
            // Tag 0 marks the badge; the remove and camera buttons carry tags of their own and are
            // passed over.
            if (!button || button->tag() != 0) continue;
            EXPECT_EQ(button->titleColor(ui::ControlState::normal), colorFromHexString(c.title));
            EXPECT_EQ(button->backgroundColor(), colorFromHexString(c.background));
        }
        auto label = std::dynamic_pointer_cast<ui::Label>(face->viewWithTag(kFaceCardNumber));
        EXPECT_EQ(label->textColor(), colorFromHexString(c.fields));
    }
}

// The last argument of addViewCard selects this face. It hides the brand image even though an
// image name is passed, and it swaps the remove button for the camera.
TEST_F(SliderWalletFaceTest, TheNewCardFaceShowsCameraAndAcceptedLogos) {
    auto wallet = ui::make<FaceWallet>();
    // Has to be set before addViewCard, which builds the logo row from it. XYZ has no image, so
    // four codes give three logos.
    wallet->cardsBrands = {"VISA", "MSCD", "AMEX", "XYZ"};
    auto face =
        wallet->addViewCard(ui::make<ui::View>(ui::Rect{0, 0, 300, 180}), "card-visa", "Número de tarjeta",
                            "MM/AA", "CVC2", "", "#000000", "#fff", "#fff", true);
    EXPECT_TRUE(face->viewWithTag(kFaceBrandImage)->isHidden());
    EXPECT_TRUE(face->viewWithTag(kFaceRemoveButton)->isHidden());
    EXPECT_FALSE(face->viewWithTag(kFaceCameraButton)->isHidden());
    auto row = face->viewWithTag(kFaceBrandLogos);
    ASSERT_TRUE(row);
    // The wallet keeps the row it has just built, so later code can reach it without a search by
    // tag.
    EXPECT_EQ(row, wallet->viewAvailableBrands);
    ASSERT_EQ(row->subviews().size(), 3u);
    // Logos start 30 apart and are 35 wide, so the third stands at 2 * 30 = 60 and neighbouring
    // logos overlap by 5.
    EXPECT_EQ(row->subviews()[2]->frame(), (ui::Rect{60, 0, 35, 25}));
    EXPECT_EQ(face->subviews().front(), row);  // the logo row comes first
}

// ---- Carousel

class SliderWalletCarouselTest : public ::testing::Test {
  protected:
    // The width of 400 is the base of the numbers in these tests: pages are 300 wide, the first
    // stands at (400 - 300) / 2 = 50, and each page adds 400 to the content width.
    void SetUp() override {
        ui::Device::current().setMachineIdentifier("iPhone10,1");
        scroll = ui::make<ui::ScrollView>(ui::Rect{0, 0, 400, 180});
        wallet = ui::make<SliderWallet>();
        wallet->scrollViewCards = scroll;
        delegate = std::make_shared<RecordingDelegate>();
        wallet->delegate = delegate;
    }
    void TearDown() override { ui::Device::current().reset(); }

    // The cards must be in place before the pages are built, since createViewCarrousel makes one
    // page for each of them and then the new-card page.
    void build(std::vector<ModelCardResult> saved) {
        wallet->cards = std::move(saved);
        wallet->createViewCarrousel();
    }
    // Lists the pages in subview order. This relies on the scroll view holding nothing but pages.
    std::vector<double> pageXs() const {
        std::vector<double> xs;
        for (const auto& page : scroll->subviews()) xs.push_back(page->frame().origin.x);
        return xs;
    }
    std::vector<int> pageTags() const {
        std::vector<int> tags;
        for (const auto& page : scroll->subviews()) tags.push_back(page->tag());
        return tags;
    }
    // Takes the page index from 0, not the tag. Indexes shift after a removal, so a button fetched
    // earlier can belong to another index later.
    std::shared_ptr<ui::Button> removeButtonOf(int page) const {
        return wallet->getCardButton(scroll, page, kFaceRemoveButton);
    }
    // Moves the content first, as pushScroll works out the page from the scroll view's offset. The
    // reports add up over calls, so a test can see that an event caused no callback.
    int pushTo(double x, std::vector<bool>& reports) {
        scroll->setContentOffset({x, 0});
        wallet->pushScroll(*scroll, [&reports](bool newCard) { reports.push_back(newCard); });
        return wallet->currentPageCards;
    }

    UiTestScope scope_;
    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<SliderWallet> wallet;
    std::shared_ptr<RecordingDelegate> delegate;
};

// With no saved cards, page 0 is the new-card page and the build binds its face at once. When
// there are saved cards, binding waits until a page is settled on or mapped.
TEST_F(SliderWalletCarouselTest, WithoutSavedCardsOnlyTheNewCardPageIsBuiltAndBound) {
    build({});
    EXPECT_EQ(pageTags(), (std::vector<int>{kSliderWalletPageTag}));
    EXPECT_EQ(scroll->subviews()[0]->frame(), (ui::Rect{50, 0, 300, 180}));
    EXPECT_EQ(scroll->contentSize(), (ui::Size{400, 180}));
    EXPECT_TRUE(scroll->isPagingEnabled);
    EXPECT_FALSE(scroll->showsHorizontalScrollIndicator);
    // The build stores the paging width here, and pushScroll later divides the offset by it.
    EXPECT_EQ(wallet->widthscrollViewCards, 400);
    EXPECT_EQ(wallet->viewCard, scroll->subviews()[0]->subviews()[0]);
    EXPECT_EQ(wallet->uilabelCardNumber->text(), "Número de tarjeta");
    EXPECT_EQ(wallet->uilabelCardExpired->text(), "MM/AA");
    EXPECT_EQ(wallet->uiBtnCardScan->tag(), kFaceCameraButton);
    EXPECT_EQ(wallet->viewAvailableBrands->tag(), kFaceBrandLogos);
}

// Pages stand 300 + 25 = 325 apart while paging moves by 400, a difference of 75 per page. Each
// settled page makes up for it by sliding the pages 75 to the right: page 1 goes from 375 to 450,
// which is 400 + 50 and so centred in view.
TEST_F(SliderWalletCarouselTest, SavedCardsStand75PointsCloserThanThePagingWidth) {
    build({savedCard("411111", "1111", "t0"), savedCard(std::nullopt, std::nullopt, "t1"),
           savedCard("555555", "4444", "t2")});
    EXPECT_EQ(pageTags(), (std::vector<int>{kSliderWalletPageTag, kSliderWalletPageTag + 1,
                                            kSliderWalletPageTag + 2, kSliderWalletPageTag + 3}));
    EXPECT_EQ(pageXs(), (std::vector<double>{50, 375, 700, 1025}));
    // The content is four paging widths, 4 * 400, not the end of the last page at 1325. Otherwise
    // the last page could not be scrolled to its paging position of 1200.
    EXPECT_EQ(scroll->contentSize(), (ui::Size{1600, 180}));
    EXPECT_EQ(wallet->pageGap(), 25);
    EXPECT_EQ(wallet->getCardLabel(scroll, 0, kFaceCardNumber)->text(), "***1111");
    EXPECT_EQ(wallet->getCardLabel(scroll, 1, kFaceCardNumber)->text(), "***");  // no last digits
    EXPECT_EQ(wallet->getCardLabel(scroll, 2, kFaceSecurityCode)->text(), "CVC2");
    EXPECT_EQ(scroll->subviews()[0]->subviews()[0]->backgroundColor(), colorFromHexString("#07478E"));
    EXPECT_EQ(scroll->subviews()[1]->subviews()[0]->backgroundColor(),
              colorFromHexString("#04CFFF"));  // no BIN
    EXPECT_EQ(scroll->subviews()[3]->subviews()[0]->backgroundColor(), colorFromHexString("#000000"));
    EXPECT_EQ(wallet->getCardLabel(scroll, 3, kFaceCardNumber)->text(), "Número de tarjeta");
    // Nothing is bound while saved cards are built.
    EXPECT_FALSE(wallet->viewCard->superview());
}

// The bound fields are never left null here: an element that can't be found is replaced by a view
// without a superview, so code that uses a field needs no null check.
TEST_F(SliderWalletCarouselTest, BindingFindsTheFaceElementsOrDetachedViews) {
    build({savedCard("411111", "1111", "t0")});
    wallet->mappingCardFields(0);
    EXPECT_EQ(wallet->viewCard, scroll->subviews()[0]->subviews()[0]);
    EXPECT_EQ(wallet->uiimageCardType->tag(), kFaceBrandImage);
    EXPECT_EQ(wallet->uilabelCardCvv->text(), "CVC2");
    EXPECT_EQ(wallet->uiBtnCardClose->tag(), kFaceRemoveButton);
    EXPECT_EQ(wallet->uiBtnCardScan->tag(), kFaceCameraButton);
    EXPECT_FALSE(wallet->viewAvailableBrands->superview());  // a saved face has no logo row

    // The last value adds up to tag 0, the tag of untagged views. A plain search by tag could then
    // return some unrelated view, so an index below 0 has to be turned down before the search.
    for (int page : {7, -1, -kSliderWalletPageTag}) {
        SCOPED_TRACE(page);
        wallet->mappingCardFields(page);
        EXPECT_FALSE(wallet->viewCard->superview());
        EXPECT_FALSE(wallet->uilabelCardNumber->superview());
        EXPECT_FALSE(wallet->uiBtnCardClose->superview());
    }
    // A page view that holds no face.
    auto empty = ui::make<ui::View>(ui::Rect{2000, 0, 300, 180});
    // Carries a valid page tag but has no subviews, so the page is found and the lookup of its
    // face must cope with an empty list.
    empty->setTag(kSliderWalletPageTag + 5);
    scroll->addSubview(empty);
    wallet->mappingCardFields(5);
    EXPECT_FALSE(wallet->viewCard->superview());
    EXPECT_FALSE(wallet->uiimageCardType->superview());
    // No scroll view at all.
    wallet->scrollViewCards.reset();
    // Page 0 existed a moment ago. Without the scroll view the fields must fall back to detached
    // views and not keep the old face.
    wallet->mappingCardFields(0);
    EXPECT_FALSE(wallet->uilabelCardNumber->superview());
}

// The page is the offset divided by the stored width, truncated: 790 / 400 = 1.975 stays on page
// 1. Callback and slide happen only when the page changes, and the callback gets true only for the
// new-card page.
TEST_F(SliderWalletCarouselTest, ScrollEventsSettleTheTruncatedPageAndSlideEveryPage) {
    build({savedCard("411111", "1111", "t0"), savedCard("555555", "4444", "t1")});
    std::vector<bool> reports;
    struct Step {
        double x;
        int page;
        std::vector<bool> reports;
        std::vector<double> xs;
    };
    const std::vector<double> start{50, 375, 700};
    // The rows run in order on one carousel, and each starts from the page and positions left by
    // the row before. The infinite and huge offsets must be turned down before the conversion to
    // int, where such values are undefined behaviour.
    for (const auto& s : std::vector<Step>{
             {0, 0, {}, start},
             {399.9, 0, {}, start},               // truncated, not rounded
             {400, 1, {false}, {125, 450, 775}},  // forward: every page 75 to the right
             {790, 1, {false}, {125, 450, 775}},
             {800, 2, {false, true}, {200, 525, 850}},         // the new-card page: bound, reported
             {1200, 2, {false, true}, {200, 525, 850}},        // past the pages: ignored
             {450, 1, {false, true, false}, {125, 450, 775}},  // back: 75 to the left
             {-1, 0, {false, true, false, false}, start},      // -0.0025 truncates to page 0
             {-400, 0, {false, true, false, false}, start},    // below page 0: ignored
             {std::numeric_limits<double>::infinity(), 0, {false, true, false, false}, start},
             {1e300, 0, {false, true, false, false}, start},
         }) {
        SCOPED_TRACE(s.x);
        EXPECT_EQ(pushTo(s.x, reports), s.page);
        EXPECT_EQ(reports, s.reports);
        EXPECT_EQ(pageXs(), s.xs);
    }
    // Each page slides in its own 0.2-second transition over the carousel's own view.
    ui::Animation::clearRecorded();
    // Goes from page 0 straight to page 2. Even over two pages each page slides once, hence three
    // transitions for three pages.
    pushTo(800, reports);
    int slides = 0;
    for (const auto& animation : ui::Animation::recorded()) {
        // Other kinds of animation may be recorded as well and are not counted.
        if (animation->kind != ui::AnimationKind::transition) continue;
        ++slides;
        EXPECT_EQ(animation->duration, 0.2);
        EXPECT_EQ(animation->view(), wallet->view());
    }
    EXPECT_EQ(slides, 3);
    // Reaching the new-card page bound its face.
    EXPECT_EQ(wallet->uilabelCardNumber->text(), "Número de tarjeta");
    // A width that is no finite positive value ignores the event.
    for (double width : {0.0, -400.0, std::nan("")}) {
        // Offset 0 would mean page 0 with a usable width. The page staying at 2 with no new report
        // shows that the event was dropped before any division.
        wallet->widthscrollViewCards = width;
        const auto before = reports.size();
        pushTo(0, reports);
        EXPECT_EQ(reports.size(), before);
        EXPECT_EQ(wallet->currentPageCards, 2);
    }
}

// Unlike pushScroll, this rounds, with halves going away from zero: 199 / 400 = 0.4975 gives 0,
// 200 / 400 gives 1 and -200 / 400 gives -1. With two pages the result is held between -1 and 2,
// one step outside the valid indexes 0 and 1.
TEST_F(SliderWalletCarouselTest, TheCurrentPageIsRoundedAndStaysWithinOneStepOfThePages) {
    build({savedCard("411111", "1111", "t0")});
    struct Case {
        double x;
        int page;
    };
    for (const auto& c :
         std::vector<Case>{{0, 0}, {199, 0}, {200, 1}, {400, 1}, {-200, -1}, {1e300, 2}, {-1e300, -1}}) {
        SCOPED_TRACE(c.x);
        scroll->setContentOffset({c.x, 0});
        EXPECT_EQ(wallet->getCurrentPageCards(), c.page);
    }
    // The divisor here is the scroll view's own width, not the width stored at build time. When it
    // is 0, the stored page is returned unchanged.
    scroll->setFrame({0, 0, 0, 180});
    wallet->currentPageCards = 1;
    EXPECT_EQ(wallet->getCurrentPageCards(), 1);  // no width to divide by
}

// Settling on page 1 first puts the pages at 125, 450, 775 and 1100. After the removal the last
// two move left by 325, to 450 and 775, and the 75 already added for the settled page is kept. The
// page tags are renumbered without a gap and the content shrinks by one width of 400.
TEST_F(SliderWalletCarouselTest, RemovingAMiddleCardClosesTheGapAndKeepsThePage) {
    build({savedCard("411111", "1111", "t0"), savedCard("555555", "4444", "t1"),
           savedCard("378282", "0005", "t2")});
    std::vector<bool> reports;
    pushTo(400, reports);  // settle on the middle card
    wallet->deleteViewCard(removeButtonOf(1));
    ASSERT_EQ(delegate->senders.size(), 1u);
    EXPECT_EQ(wallet->cards.size(), 2u);
    EXPECT_EQ(wallet->cards[1].token, "t2");
    EXPECT_EQ(pageTags(),
              (std::vector<int>{kSliderWalletPageTag, kSliderWalletPageTag + 1, kSliderWalletPageTag + 2}));
    EXPECT_EQ(pageXs(), (std::vector<double>{125, 450, 775}));  // the later pages moved one slot left
    EXPECT_EQ(scroll->contentSize(), (ui::Size{1200, 180}));
    EXPECT_EQ(wallet->currentPageCards, 1);
    EXPECT_EQ(delegate->applied, 1);
    // The lookup goes by page tag, so finding the third card's digits on page 1 proves that its
    // page was renumbered along with the list.
    EXPECT_EQ(wallet->getCardLabel(scroll, 1, kFaceCardNumber)->text(), "***0005");
}

// With its last saved card gone, the carousel must end as if built without cards, including the
// bound fields, which would otherwise still point into the removed page.
TEST_F(SliderWalletCarouselTest, RemovingTheOnlyCardLeavesTheNewCardPageBound) {
    build({savedCard("411111", "1111", "t0")});
    wallet->deleteViewCard(removeButtonOf(0));
    EXPECT_TRUE(wallet->cards.empty());
    EXPECT_EQ(pageTags(), (std::vector<int>{kSliderWalletPageTag}));
    EXPECT_EQ(pageXs(), (std::vector<double>{50}));  // 375 - 300 - 25
    EXPECT_EQ(scroll->contentSize(), (ui::Size{400, 180}));
    EXPECT_EQ(wallet->uilabelCardNumber->text(), "Número de tarjeta");
    EXPECT_EQ(delegate->applied, 1);
}

TEST_F(SliderWalletCarouselTest, AFailedOrUnplacedRemovalChangesNothing) {
    build({savedCard("411111", "1111", "t0"), savedCard("555555", "4444", "t1")});
    delegate->removes = false;
    // The delegate answers false, so neither the list nor the pages may change, and
    // applyAfterDelete must not be called.
    wallet->deleteViewCard(removeButtonOf(0));
    EXPECT_EQ(wallet->cards.size(), 2u);
    EXPECT_EQ(pageTags().size(), 3u);
    EXPECT_EQ(delegate->applied, 0);

    // A button on no page, and no button at all: the delegate is asked, the carousel keeps its pages.
    delegate->removes = true;
    // Here the delegate answers true, yet no page holds the button, so there is no index to
    // remove. The carousel must not fall back to some page such as the first.
    wallet->deleteViewCard(ui::make<ui::Button>());
    wallet->deleteViewCard(nullptr);
    EXPECT_EQ(wallet->cards.size(), 2u);
    EXPECT_EQ(delegate->applied, 0);
}

// The page must be looked up from the button when the answer arrives, not when the request is
// made. The third card was asked for at index 2, which is the new-card page by the time its answer
// comes.
TEST_F(SliderWalletCarouselTest, ALateAnswerRemovesThePageItWasAskedFor) {
    build({savedCard("411111", "1111", "t0"), savedCard("555555", "4444", "t1"),
           savedCard("378282", "0005", "t2")});
    delegate->answerAtOnce = false;
    // Both buttons are fetched before any removal, while the indexes still match the cards they
    // were built for.
    auto second = removeButtonOf(1);
    auto third = removeButtonOf(2);
    wallet->deleteViewCard(third);
    wallet->deleteViewCard(second);
    ASSERT_EQ(delegate->pending.size(), 2u);
    delegate->pending[1](true);  // the second card goes first: the third's page moves to index 1
    EXPECT_EQ(wallet->cards.size(), 2u);
    EXPECT_EQ(wallet->cards[1].token, "t2");
    delegate->pending[0](true);  // then the third card, wherever its page stands now
    ASSERT_EQ(wallet->cards.size(), 1u);
    EXPECT_EQ(wallet->cards[0].token, "t0");
    EXPECT_EQ(pageTags(), (std::vector<int>{kSliderWalletPageTag, kSliderWalletPageTag + 1}));
    // The stored function is called in place, so it can run again. Its button no longer stands on
    // a page, and the remaining card t0 must survive.
    delegate->pending[0](true);  // an answer twice removes nothing more
    EXPECT_EQ(wallet->cards.size(), 1u);
}

TEST_F(SliderWalletCarouselTest, RemovalAsksForConfirmationOnTheDelegatesScreen) {
    build({savedCard("411111", "1111", "t0"), savedCard("555555", "4444", "t1")});
    // The alert needs a controller that is on screen, so the presenter is set and shown in a
    // window before the confirmation is asked for.
    delegate->presenter = ui::make<CardsController>();
    auto window = testing::presentInWindow(delegate->presenter);
    wallet->deleteViewCardConfirm(removeButtonOf(0));
    auto alert = testing::presentedAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Confirmar");
    EXPECT_EQ(alert->message, "¿Está seguro de eliminar la tarjeta?");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title, "Aceptar");
    EXPECT_EQ(alert->actions()[1]->style, ui::AlertActionStyle::cancel);
    // Cancelling must stop before the delegate is asked, as a request there could already delete
    // the card at its source.
    ASSERT_TRUE(testing::triggerAlertAction("Cancelar"));
    EXPECT_TRUE(delegate->senders.empty());
    EXPECT_EQ(wallet->cards.size(), 2u);

    wallet->deleteViewCardConfirm(removeButtonOf(0));
    // Accepting runs the same removal as deleteViewCard. The delegate answers at once, so the list
    // is already shorter on the next line.
    ASSERT_TRUE(testing::triggerAlertAction("Aceptar"));
    EXPECT_EQ(delegate->senders.size(), 1u);
    EXPECT_EQ(wallet->cards.size(), 1u);
    EXPECT_EQ(wallet->cards[0].token, "t1");

    // Without a delegate nothing is shown.
    wallet->delegate.reset();
    // The delegate supplies the screen for the alert, so without one the call has to return
    // quietly. The check also relies on the accepted alert being gone by now.
    wallet->deleteViewCardConfirm(removeButtonOf(0));
    EXPECT_FALSE(testing::presentedAlert());
}

TEST_F(SliderWalletCarouselTest, TheCameraButtonReachesTheDelegateAndTheHintOpensOverTheFace) {
    // Building without cards binds the new-card face, so its camera button and viewCard can be
    // used without mapping a page first.
    build({});
    auto window = testing::showInWindow(scroll);
    wallet->uiBtnCardScan->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_EQ(delegate->scans.size(), 1u);
    EXPECT_EQ(delegate->scans[0], wallet->uiBtnCardScan);
    // A null sender is dropped before it reaches the delegate, so the count stays at 1.
    wallet->scanCard(nullptr);
    EXPECT_EQ(delegate->scans.size(), 1u);

    // Sets up the bubble's look and its ways of closing; the getter below then returns that same
    // bubble for the rest of the test.
    wallet->setToolTip();
    auto tip = wallet->toolTip();
    EXPECT_EQ(tip->font().pointSize(), 10);
    EXPECT_TRUE(tip->shouldDismissOnTap() && tip->shouldDismissOnTapOutside() &&
                tip->shouldDismissOnSwipeOutside());
    EXPECT_EQ(tip->edgeMargin(), 5);
    EXPECT_EQ(tip->offset(), 2);
    EXPECT_EQ(tip->edgeInsets().left, 10);
    EXPECT_EQ(tip->actionAnimation().kind, BubbleTipActionAnimation::Kind::bounce);
    EXPECT_EQ(tip->actionAnimation().offset, 8);
    EXPECT_EQ(tip->bubbleColor(), ui::Color::rgba(0.95, 0.65, 0.21, 1));

    // The bubble opens inside the superview of the button it points at. A loose button has none,
    // so the call must leave the bubble closed.
    wallet->showToolTip(ui::make<ui::Button>());  // no superview: nothing
    EXPECT_FALSE(tip->isVisible());
    std::shared_ptr<ui::Button> help;
    for (const auto& subview : wallet->viewCard->subviews()) {
        auto button = std::dynamic_pointer_cast<ui::Button>(subview);
        if (button && button->tag() == 0) help = button;
    }
    ASSERT_TRUE(help);
    // Goes through the button's own action, so this also checks that the badge was wired up when
    // the face was built.
    help->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(tip->isVisible());
    // The container is the face and not the scroll view, so the bubble belongs to the card and
    // moves with it when the pages slide.
    EXPECT_EQ(tip->containerView(), wallet->viewCard);
    EXPECT_EQ(tip->direction(), BubbleTipDirection::up);
    EXPECT_EQ(tip->text(), "El código de seguridad de 3 o 4 dígitos se encuentra detrás de su tarjeta");
}

}  // namespace
}  // namespace tarvo
