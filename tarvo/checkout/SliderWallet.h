#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/SliderWalletDelegate.h"
#include "tarvo/model/ModelCard.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/util/CreditCardType.h"

namespace tarvo {

class BubbleTip;

// What the brand table knows of a card number's leading digits.
struct SliderWalletBrand {
    std::string code;
    std::string name;
    std::string image;
    std::string color;
    std::string colorFields;
    std::string cardFormat;
    std::vector<int> cardLenght;

    bool operator==(const SliderWalletBrand&) const = default;
};

// The saved-card carousel: one face per saved card and a last "new card" face, drawn into the card
// tab's card scroll view. Never presented; its own root view only hosts the slide transitions.
class SliderWallet : public ui::ViewController {
  public:
    SliderWallet();
    ~SliderWallet() override;

    // The sizes of a card face for one device group, in points.
    struct FaceSizes {
        double startY = 0;
        double iconCardWidth = 0;
        double iconScanWidth = 0;
        double iconCloseWidth = 0;
        double ofSizeCardNumber = 0;
        double ofSizeOtherFields = 0;
        double startYCardNumber = 0;
        double startYOtherFields = 0;
        bool operator==(const FaceSizes&) const = default;
    };

    // ---- Stored state (the bound face's views are re-bound by mappingCardFields).
    std::shared_ptr<ui::View> viewCard;
    std::shared_ptr<ui::View> viewNewCard;
    std::shared_ptr<ui::Button> uiBtnCardScan;
    std::shared_ptr<ui::Button> uiBtnCardClose;
    std::shared_ptr<ui::Label> uilabelCardCvv;
    std::shared_ptr<ui::Label> uilabelCardNumber;
    std::shared_ptr<ui::Label> uilabelCardExpired;
    std::shared_ptr<ui::Label> uilabelCardHolderName;
    std::shared_ptr<ui::View> uiViewCardCvvHelp;
    std::shared_ptr<ui::ImageView> uiimageCardType;
    std::shared_ptr<ui::View> viewAvailableBrands;
    int currentPageCards = 0;
    std::vector<std::string> cardsBrands;
    std::vector<ModelCardResult> cards;
    std::weak_ptr<ui::ScrollView> scrollViewCards;
    double widthscrollViewCards = 0;
    std::weak_ptr<SliderWalletDelegate> delegate;

    // ---- Carousel
    // One page per saved card and a last new-card page, 75 points closer together than the paging width.
    virtual void createViewCarrousel();
    // The page under the scroll view's offset, rounded to the nearest page (may lie outside the pages).
    virtual int getCurrentPageCards();
    // Settles the page (truncated) after a scroll event; on a change slides every page and reports
    // whether the new-card page came. An unusable width or a page outside the pages is ignored.
    virtual void pushScroll(ui::ScrollView& scrollView, const std::function<void(bool)>& completion);
    // Binds the face views to page `cp` (detached views when there is no such page or face).
    virtual void mappingCardFields(int cp);
    virtual void setToolTip();
    virtual void showToolTip(const std::shared_ptr<ui::Button>& sender);
    // "Confirmar" alert, then the removal of the sender's page.
    virtual void deleteViewCardConfirm(const std::shared_ptr<ui::Button>& sender);
    // The removal of the sender's page, without alert.
    virtual void deleteViewCard(const std::shared_ptr<ui::Button>& sender);
    // The camera button: forwarded to the delegate.
    virtual void scanCard(const std::shared_ptr<ui::Button>& sender);

    // The saved-card index of the page that holds `sender` (button, face, page), when that page is one
    // of the carousel's saved-card pages.
    std::optional<int> savedCardPageOf(const std::shared_ptr<ui::View>& sender) const;

    // ---- Face look-ups: the element with `tag` on the face of page `currentPage`; a new detached
    // view when there is no such page, face or element.
    std::shared_ptr<ui::ImageView> getCardImage(const std::shared_ptr<ui::ScrollView>& scrollViewCards,
                                                int currentPage, int tag) const;
    std::shared_ptr<ui::Label> getCardLabel(const std::shared_ptr<ui::ScrollView>& scrollViewCards,
                                            int currentPage, int tag) const;
    std::shared_ptr<ui::Button> getCardButton(const std::shared_ptr<ui::ScrollView>& scrollViewCards,
                                              int currentPage, int tag) const;
    std::shared_ptr<ui::View> getView(const std::shared_ptr<ui::ScrollView>& scrollViewCards, int currentPage,
                                      int tag) const;

    const std::shared_ptr<BubbleTip>& toolTip() const { return bubbleTip; }
    double pageWidth() const { return widthContent; }
    double pageGap() const { return half_right_space; }

    // ---- Brand table
    virtual SliderWalletBrand buildBrand(const std::string& bin);
    virtual std::string createFormat(const std::string& format, const std::string& cardNumber);
    virtual std::vector<CreditCardType> setBrandsCodesToEnums(const std::vector<std::string>& brands);
    virtual std::vector<std::shared_ptr<ui::Image>> createImagesListBrands(
        const std::vector<std::string>& brands);

  protected:
    // One card face on `parent`'s frame (not added to it). A new face also replaces viewAvailableBrands.
    virtual std::shared_ptr<ui::View> addViewCard(
        const std::shared_ptr<ui::View>& parent, const std::string& cardType, const std::string& cardNumber,
        const std::string& cardExpiration, const std::string& cardCvv, const std::string& cardHolderName,
        const std::string& cardColor, const std::string& cardColorFields, const std::string& cardColorClose,
        bool is_new);
    std::shared_ptr<ui::View> pageView(int page) const;
    void slide(const std::shared_ptr<ui::View>& page, double x);
    void removePage(const std::weak_ptr<ui::View>& page);

    std::shared_ptr<BubbleTip> bubbleTip;
    double widthScroll = 0;
    double widthContent = 0;
    double half_right_space = 0;
};

// The card face's sizes for the running device model.
SliderWallet::FaceSizes sizeForDevice();

}  // namespace tarvo
