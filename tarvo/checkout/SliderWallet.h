#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// Per-device sizes of a card face, by key ("startY", "iconCardWidth", ...).
std::map<std::string, double> sizeForDevice();

// The saved-card carousel: one face per saved card and a last "new card" face, drawn into the card
// tab's card scroll view. Never presented; its own root view only hosts the slide transitions.
class SliderWallet : public ui::ViewController {
  public:
    SliderWallet();
    ~SliderWallet() override;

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
    virtual void createViewCarrousel();
    virtual int getCurrentPageCards();
    virtual void pushScroll(ui::ScrollView& scrollView, const std::function<void(bool)>& completion);
    virtual void mappingCardFields(int cp);
    virtual void setToolTip();
    virtual void showToolTip(const std::shared_ptr<ui::Button>& sender);
    virtual void deleteViewCardConfirm(const std::shared_ptr<ui::Button>& sender);
    virtual void deleteViewCard(const std::shared_ptr<ui::Button>& sender);
    virtual void scanCard(const std::shared_ptr<ui::Button>& sender);

    // ---- Brand table
    virtual SliderWalletBrand buildBrand(const std::string& bin);
    virtual std::string createFormat(const std::string& format, const std::string& cardNumber);
    virtual std::vector<CreditCardType> setBrandsCodesToEnums(const std::vector<std::string>& brands);
    virtual std::vector<std::shared_ptr<ui::Image>> createImagesListBrands(
        const std::vector<std::string>& brands);

  protected:
    std::shared_ptr<BubbleTip> bubbleTip;
    double widthScroll = 0;
    double widthContent = 0;
    double half_right_space = 0;
};

}  // namespace tarvo
