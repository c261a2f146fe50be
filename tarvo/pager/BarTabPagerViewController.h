#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/pager/BarTabPagerSettings.h"
#include "tarvo/pager/BarView.h"
#include "tarvo/pager/TabPagerViewController.h"

namespace tarvo {

// The simplest pager: a thin band with one equal slot per child and a selected bar that follows the
// pages. No titles, no tap handling. It is its own pager delegate and data source; subclasses supply the
// children by overriding `viewControllers(pager)`. Build instances with `ui::make<Subclass>()`.
class BarTabPagerViewController : public TabPagerViewController,
                                  public TabPagerDataSource,
                                  public TabPagerIsProgressiveDelegate {
  public:
    BarTabPagerViewController();
    BarTabPagerViewController(std::optional<std::string> nibName, const foundation::Bundle* bundle);
    ~BarTabPagerViewController() override;
    // Makes the controller its own pager delegate and data source.
    void didConstruct() override;

    virtual BarTabPagerSettings& settings();
    virtual const BarTabPagerSettings& settings() const;
    virtual void setSettings(const BarTabPagerSettings& settings);
    // Held weakly; the view tree keeps the band once the view has appeared.
    virtual std::shared_ptr<BarView> barView() const;
    virtual void setBarView(std::weak_ptr<BarView> barView);

    // ---- Pager delegate
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex, double progressPercentage,
                         bool indexWasChanged) override;
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex) override;

    // ---- Pager data source: the container's hook, which subclasses override.
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController& pager) override;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void reloadTabPagerView() override;

  private:
    BarView& band() const;

    BarTabPagerSettings settings_;
    std::weak_ptr<BarView> barView_;
    // A band the controller built, kept until the view tree holds it.
    std::shared_ptr<BarView> ownBarView_;
};

}  // namespace tarvo
