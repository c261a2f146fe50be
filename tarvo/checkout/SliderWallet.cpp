/*
 * Builds and drives the saved-card carousel inside a scroll view owned elsewhere. Views nest as
 * scroll view, page, face, control, and a page's tag minus kSliderWalletPageTag is its index in
 * `cards`; the new-card page comes last, at index cards.size(). createViewCarrousel must run
 * before pushScroll, because it sets the width and gap that pushScroll computes with. Removal goes
 * from the optional alert to the delegate's request, and the list and pages change only once that
 * reports success.
 */
#include "tarvo/checkout/SliderWallet.h"

#include <algorithm>
#include <cmath>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/widgets/BubbleTip.h"

namespace tarvo {

namespace {

// Shared by the slide after a page change and the slide after a removal.
constexpr double kSlideSeconds = 0.2;
// Gap the removal closes up to, besides the page's own width.
constexpr double kRemovedGap = 25;

}  // namespace

// The face views start as detached placeholders, so these pointers are not null before
// mappingCardFields binds real ones.
SliderWallet::SliderWallet()
    : viewCard(ui::make<ui::View>()),
      viewNewCard(ui::make<ui::View>()),
      uiBtnCardScan(ui::make<ui::Button>()),
      uiBtnCardClose(ui::make<ui::Button>()),
      uilabelCardCvv(ui::make<ui::Label>()),
      uilabelCardNumber(ui::make<ui::Label>()),
      uilabelCardExpired(ui::make<ui::Label>()),
      uilabelCardHolderName(ui::make<ui::Label>()),
      uiViewCardCvvHelp(ui::make<ui::View>()),
      uiimageCardType(ui::make<ui::ImageView>()),
      viewAvailableBrands(ui::make<ui::View>()),
      bubbleTip(ui::make<BubbleTip>()) {}

SliderWallet::~SliderWallet() = default;

void SliderWallet::createViewCarrousel() {
    auto scroll = scrollViewCards.lock();
    if (!scroll) return;
    const double w = scroll->bounds().size.width;
    const double h = scroll->bounds().size.height;
    widthscrollViewCards = w;
    widthScroll = w;
    const auto n = cards.size();

    scroll->isPagingEnabled = true;
    scroll->isScrollEnabled = true;
    scroll->showsHorizontalScrollIndicator = false;
    scroll->setContentSize({w * static_cast<double>(n + 1), h});
    // The 100 points left over put 50 on either side of a centred page. The gap and kRemovedGap
    // both depend on this number.
    widthContent = w - 100;

    // addViewCard only returns the face, so it is added to the page here. The sender look-ups
    // climb exactly this nesting.
    auto addNewCardPage = [&](double x, int tag) {
        auto page = ui::make<ui::View>(ui::Rect{x, 0, widthContent, h});
        page->setTag(tag);
        page->addSubview(
            addViewCard(page, "", "Número de tarjeta", "MM/AA", "CVC2", "", "#000000", "#fff", "#fff", true));
        scroll->addSubview(page);
    };

    if (n == 0) {
        addNewCardPage(widthScroll / 2 - widthContent / 2, kSliderWalletPageTag);
        // The lone page is the new-card page and no scroll will bring it in, so its fields are
        // bound here rather than in pushScroll.
        mappingCardFields(currentPageCards);
        return;
    }

    half_right_space = (widthScroll - widthContent) * 0.25;
    std::shared_ptr<ui::View> previous;
    for (std::size_t i = 0; i < n; ++i) {
        // For a width of 375, pages are 275 wide with a gap of 25, so they start at 50, 350, 650:
        // a step of 300, not 375. pushScroll makes up the missing 75.
        const double x = previous ? previous->frame().origin.x + widthContent + half_right_space
                                  : widthScroll / 2 - widthContent / 2;
        auto page = ui::make<ui::View>(ui::Rect{x, 0, widthContent, h});
        page->setTag(kSliderWalletPageTag + static_cast<int>(i));
        // A card without a bin or last digits still gets a page, which keeps tags and list indexes
        // in step.
        const std::string bin = cards[i].bin.value_or("");
        const std::string lastDigits = cards[i].lastPan.value_or("");
        const SliderWalletBrand brand = buildBrand(bin);
        page->addSubview(addViewCard(page, brand.image, "***" + lastDigits, "", "CVC2", "", brand.color,
                                     brand.colorFields, brand.colorFields, false));
        scroll->addSubview(page);
        previous = page;
    }
    half_right_space = (widthScroll - widthContent) * 0.25;
    addNewCardPage(previous->frame().origin.x + widthContent + half_right_space,
                   kSliderWalletPageTag + static_cast<int>(n));
}

int SliderWallet::getCurrentPageCards() {
    auto scroll = scrollViewCards.lock();
    if (!scroll) return currentPageCards;
    const double width = scroll->frame().size.width;
    const double page = std::round(scroll->contentOffset().x / width);
    // A zero width gives NaN or infinity, which must not reach the conversion to int.
    if (!std::isfinite(page)) return currentPageCards;
    // Kept one step outside the pages at most, so a caller still sees "no such page" without overflow.
    const double last = static_cast<double>(cards.size());
    return static_cast<int>(std::clamp(page, -1.0, last + 1));
}

void SliderWallet::slide(const std::shared_ptr<ui::View>& page, double x) {
    ui::View::transition(view(), kSlideSeconds, ui::AnimationOptions{}, [page, x] {
        const ui::Rect bounds = page->bounds();
        page->setFrame({x, 0, bounds.size.width, bounds.size.height});
    });
}

// The completion runs only when the page really changes, after currentPageCards has been updated.
void SliderWallet::pushScroll(ui::ScrollView& scrollView, const std::function<void(bool)>& completion) {
    const double width = widthscrollViewCards;
    if (!std::isfinite(width) || width <= 0) return;
    // Truncation makes the two directions differ: at width 375, page 1 is reached only at offset
    // 375, but scrolling back to 374 already gives page 0. A small overscroll to the left, such as
    // -100, still counts as page 0.
    const double position = std::trunc(scrollView.contentOffset().x / width);
    if (!std::isfinite(position) || position < 0 || position > static_cast<double>(cards.size())) return;
    const int page = static_cast<int>(position);
    if (page == currentPageCards) return;

    auto scroll = scrollViewCards.lock();
    const auto pages = scroll ? scroll->subviews() : scrollView.subviews();
    // Three gaps are 3 * 25 = 75 points, the difference between paging width and page step. At
    // offset 375, page 1 moves from 350 to 425 and so sits 50 points in, centred; going back
    // undoes this.
    const double shift = currentPageCards < page ? 3 * half_right_space : -3 * half_right_space;
    for (const auto& subview : pages) slide(subview, subview->frame().origin.x + shift);
    currentPageCards = page;

    const bool newCardPage = page == static_cast<int>(cards.size());
    if (newCardPage) mappingCardFields(page);
    if (completion) completion(newCardPage);
}

// Styles the bubble made in the constructor; showToolTip supplies its text and position.
void SliderWallet::setToolTip() {
    bubbleTip->setFont(ui::Font::named("Avenir-Medium", 10));
    bubbleTip->setShouldDismissOnTap(true);
    bubbleTip->setShouldDismissOnTapOutside(true);
    bubbleTip->setShouldDismissOnSwipeOutside(true);
    bubbleTip->setEdgeMargin(5);
    bubbleTip->setOffset(2);
    bubbleTip->setBubbleOffset(0);
    bubbleTip->setEdgeInsets({0, 10, 0, 10});
    bubbleTip->setActionAnimation(BubbleTipActionAnimation::bounce(8));
    bubbleTip->setBubbleColor(ui::Color::rgba(0.95, 0.65, 0.21, 1));
}

void SliderWallet::showToolTip(const std::shared_ptr<ui::Button>& sender) {
    auto face = sender ? sender->superview() : nullptr;
    if (!face) return;
    // The button's frame is in the face's coordinates, so the bubble has to be shown in the face.
    bubbleTip->show("El código de seguridad de 3 o 4 dígitos se encuentra detrás de su tarjeta",
                    BubbleTipDirection::up, 220, face, sender->frame());
}

std::optional<int> SliderWallet::savedCardPageOf(const std::shared_ptr<ui::View>& sender) const {
    auto face = sender ? sender->superview() : nullptr;
    auto page = face ? face->superview() : nullptr;
    auto scroll = scrollViewCards.lock();
    if (!page || !scroll || page->superview() != scroll) return std::nullopt;
    const int index = page->tag() - kSliderWalletPageTag;
    // The new-card page has index cards.size() and is turned away here.
    if (index < 0 || index >= static_cast<int>(cards.size())) return std::nullopt;
    return index;
}

void SliderWallet::deleteViewCardConfirm(const std::shared_ptr<ui::Button>& sender) {
    auto owner = delegate.lock();
    auto presenter = owner ? owner->getSelf() : nullptr;
    if (!presenter) return;
    auto alert = ui::AlertController::create("Confirmar", "¿Está seguro de eliminar la tarjeta?",
                                             ui::AlertControllerStyle::alert);
    // Weak references, so an open alert keeps neither the carousel nor the button alive.
    std::weak_ptr<SliderWallet> weakSelf = std::static_pointer_cast<SliderWallet>(shared_from_this());
    std::weak_ptr<ui::Button> weakSender = sender;
    alert->addAction(ui::AlertAction::create("Aceptar", ui::AlertActionStyle::defaultStyle,
                                             [weakSelf, weakSender](ui::AlertAction&) {
                                                 auto self = weakSelf.lock();
                                                 if (self) self->deleteViewCard(weakSender.lock());
                                             }));
    alert->addAction(ui::AlertAction::create("Cancelar", ui::AlertActionStyle::cancel, nullptr));
    presenter->present(alert, true);
}

// The page stays in place until the delegate reports success; a failed removal changes nothing
// here.
void SliderWallet::deleteViewCard(const std::shared_ptr<ui::Button>& sender) {
    auto owner = delegate.lock();
    if (!owner) return;
    // The page is taken now, when the removal is asked for: the request, the list and the pages all
    // follow this one page, even if the carousel moves before the engine answers.
    auto face = sender ? sender->superview() : nullptr;
    std::weak_ptr<ui::View> page = face ? face->superview() : nullptr;
    std::weak_ptr<SliderWallet> weakSelf = std::static_pointer_cast<SliderWallet>(shared_from_this());
    owner->deleteApiCard(sender, [weakSelf, page](bool removed) {
        auto self = weakSelf.lock();
        if (self && removed) self->removePage(page);
    });
}

void SliderWallet::removePage(const std::weak_ptr<ui::View>& weakPage) {
    auto page = weakPage.lock();
    auto scroll = scrollViewCards.lock();
    // A second answer for the same page stops here, since the page has already left the scroll
    // view. This keeps `cards` from losing another entry.
    if (!page || !scroll || page->superview() != scroll) return;
    const int removedTag = page->tag();
    const int index = removedTag - kSliderWalletPageTag;
    if (index < 0 || index >= static_cast<int>(cards.size())) return;

    page->removeFromSuperview();
    cards.erase(cards.begin() + index);
    for (const auto& subview : scroll->subviews()) {
        // Pages before the removed one keep their place and tag.
        if (subview->tag() <= removedTag) continue;
        // Width plus gap is one page step: with 275-point pages the follower moves 300 to the
        // left, exactly into the removed page's place, so the scroll offset can stay.
        slide(subview, subview->frame().origin.x - subview->frame().size.width - kRemovedGap);
        // Restores tag minus base as the index into the shortened `cards`.
        subview->setTag(subview->tag() - 1);
    }
    widthscrollViewCards = scroll->bounds().size.width;
    scroll->setContentSize(
        {widthscrollViewCards * static_cast<double>(cards.size() + 1), scroll->bounds().size.height});
    // The new-card page has just become page 0, and its fields need binding without a scroll.
    if (cards.empty()) mappingCardFields(0);
    // Told last, when list, tags and content size already agree.
    if (auto owner = delegate.lock()) owner->applyAfterDelete();
}

void SliderWallet::scanCard(const std::shared_ptr<ui::Button>& sender) {
    if (!sender) return;
    if (auto owner = delegate.lock()) owner->scanCard(sender);
}

}  // namespace tarvo
