#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/checkout/TarvoProtocol.h"
#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/pager/ButtonBarTabPagerViewController.h"
#include "tarvo/platform/ui/ActivityIndicator.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/service/ServiceReply.h"

namespace tarvo {

class CardsController;

// The checkout screen the host shows: a header (back arrow, logo, purchase-detail button) above the tab
// strip and two pages, the card tab and an empty second tab. Building the pages creates the order at the
// payment engine; the reply styles the screen and starts the card tab.
//
// Make it with `checkoutStoryboard()->instantiate<PayController>("PayController")` or
// `ui::make<PayController>()` (then the library's storyboard supplies the pages), set `setTarvoProtocol`, and
// push or present it.
class PayController : public ButtonBarTabPagerViewController {
  public:
    PayController();
    PayController(std::optional<std::string> nibName, const foundation::Bundle* bundle);
    ~PayController() override;

    // ---- Outlets (weak), connected by the scene.
    std::shared_ptr<ui::Button> tabBarHistory() const { return tabBarHistory_.lock(); }
    void setTabBarHistory(std::weak_ptr<ui::Button> v) { tabBarHistory_ = std::move(v); }
    std::shared_ptr<ui::Button> tabBarArrowLeft() const { return tabBarArrowLeft_.lock(); }
    void setTabBarArrowLeft(std::weak_ptr<ui::Button> v) { tabBarArrowLeft_ = std::move(v); }
    std::shared_ptr<ui::View> viewBody() const { return viewBody_.lock(); }
    void setViewBody(std::weak_ptr<ui::View> v) { viewBody_ = std::move(v); }
    std::shared_ptr<ui::View> viewHeader() const { return viewHeader_.lock(); }
    void setViewHeader(std::weak_ptr<ui::View> v) { viewHeader_ = std::move(v); }
    std::shared_ptr<ui::View> tabBarLine() const { return tabBarLine_.lock(); }
    void setTabBarLine(std::weak_ptr<ui::View> v) { tabBarLine_ = std::move(v); }
    std::shared_ptr<ui::ImageView> tabBarLogo() const { return tabBarLogo_.lock(); }
    void setTabBarLogo(std::weak_ptr<ui::ImageView> v) { tabBarLogo_ = std::move(v); }

    // ---- The host delegate (weak), the order and the host's purchase description.
    virtual std::shared_ptr<TarvoProtocol> tarvoProtocol() const { return tarvoProtocol_.lock(); }
    virtual void setTarvoProtocol(std::weak_ptr<TarvoProtocol> delegate) {
        tarvoProtocol_ = std::move(delegate);
    }
    virtual const std::optional<ModelOrder>& modelOrder() const { return modelOrder_; }
    virtual void setModelOrder(std::optional<ModelOrder> order) { modelOrder_ = std::move(order); }
    virtual const std::optional<ModelMerchant>& modelMerchant() const { return modelMerchant_; }
    virtual void setModelMerchant(std::optional<ModelMerchant> merchant) {
        modelMerchant_ = std::move(merchant);
    }

    virtual void setDefaultLookAndFeel();
    virtual void createLoadingPay();
    virtual void hideViewBsckgroundHistory();
    virtual void setDefaultBarView();
    virtual void makeBarButtonsToChangeColor(const std::string& color);
    virtual void setChangeBarView(const std::string& colorText, const std::string& colorLine,
                                  const std::string& colorBack);
    virtual void loadHeaderImage(const std::string& urlHeader);
    virtual void createBoxHistory(const std::string& titleTextColor, const std::string& description);
    virtual void setConstrains();
    // The order reply, on the main queue. Holds the card tab it starts.
    virtual void orderCompletion(const std::shared_ptr<CardsController>& cards, bool success,
                                 const ErrorModelPtr& error, const std::optional<ModelOrder>& order);

    // Interface actions of the scene.
    virtual void btnGoBack();
    virtual void btnShowHistory();

    // ---- Pager and platform
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController& pager) override;
    void loadView() override;
    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return false; }
    ui::StatusBarStyle preferredStatusBarStyle() const override {
        return statusBarIsBlack_ ? ui::StatusBarStyle::defaultStyle : ui::StatusBarStyle::lightContent;
    }

    // ---- Read-only views of the private state (tests, the demo).
    const std::shared_ptr<ui::View>& uiViewHistory() const { return uiViewHistory_; }
    const std::shared_ptr<ui::View>& uiViewHistoryBack() const { return uiViewHistoryBack_; }
    const std::shared_ptr<ui::View>& uiViewLoadingOperation() const { return uiViewLoadingOperation_; }
    const std::shared_ptr<ui::ActivityIndicator>& uiViewLoadingOperationIndicator() const {
        return uiViewLoadingOperationIndicator_;
    }
    bool statusBarIsBlack() const { return statusBarIsBlack_; }

  private:
    std::weak_ptr<ui::Button> tabBarHistory_;
    std::weak_ptr<ui::Button> tabBarArrowLeft_;
    std::weak_ptr<ui::View> viewBody_;
    std::weak_ptr<ui::View> viewHeader_;
    std::weak_ptr<ui::View> tabBarLine_;
    std::weak_ptr<ui::ImageView> tabBarLogo_;
    std::shared_ptr<ui::View> uiViewHistory_;
    std::shared_ptr<ui::View> uiViewHistoryBack_;
    std::shared_ptr<ui::View> uiViewLoadingOperation_;
    std::shared_ptr<ui::ActivityIndicator> uiViewLoadingOperationIndicator_;
    bool statusBarIsBlack_ = false;
    std::weak_ptr<TarvoProtocol> tarvoProtocol_;
    std::optional<ModelOrder> modelOrder_;
    std::optional<ModelMerchant> modelMerchant_;
};

}  // namespace tarvo
