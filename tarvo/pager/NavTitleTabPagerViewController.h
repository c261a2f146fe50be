#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/pager/DotPageControl.h"
#include "tarvo/pager/NavTitleTabPagerSettings.h"
#include "tarvo/pager/TabPagerViewController.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/ScrollView.h"

namespace tarvo {

// A pager that shows its page titles in the navigation bar instead of a strip: a title view in its
// navigation item holds a row of titles, one bar-width apart, that slide and cross-fade with the swipe,
// and a dot page control under them. It must sit in a navigation controller. Subclasses supply the
// children by overriding `viewControllers(pager)`. Build instances with `ui::make<Subclass>()`.
class NavTitleTabPagerViewController : public TabPagerViewController,
                                       public TabPagerDataSource,
                                       public TabPagerIsProgressiveDelegate {
  public:
    NavTitleTabPagerViewController();
    NavTitleTabPagerViewController(std::optional<std::string> nibName, const foundation::Bundle* bundle);
    ~NavTitleTabPagerViewController() override;
    // Progressive, skipping intermediate pages; its own delegate and data source.
    void didConstruct() override;

    virtual NavTitleTabPagerSettings& settings();
    virtual const NavTitleTabPagerSettings& settings() const;
    virtual void setSettings(const NavTitleTabPagerSettings& settings);

    // ---- Pager delegate: titles follow every scroll step. The plain report is not for this pager.
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex, double progressPercentage,
                         bool indexWasChanged) override;
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex) override;

    // ---- Pager data source: the container's hook, which subclasses override.
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController& pager) override;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void reloadTabPagerView() override;

  protected:
    // The views in the navigation bar (made on first use), for subclasses and tests to look at.
    virtual const std::shared_ptr<ui::View>& titleView();
    virtual const std::shared_ptr<ui::ScrollView>& titleScrollView();
    virtual const std::shared_ptr<DotPageControl>& pageControl();
    virtual const std::vector<std::shared_ptr<ui::Label>>& childTitleLabels() const;

  private:
    // The x of the bar's centre in the title view: the distance between two titles and the place of the
    // centred one. None outside a navigation controller.
    std::optional<double> distanceValue();
    virtual void reloadNavigationViewItems();
    virtual void setNavigationViewItemsPosition(bool updateAlpha);
    virtual void setAlphaWith(double offset, double distance);
    // The title view's frame was assigned.
    virtual void titleViewFrameDidChange(ui::Rect oldFrame);
    const ui::Font& titleFont() const;

    NavTitleTabPagerSettings settings_;
    std::shared_ptr<ui::View> titleView_;
    std::shared_ptr<ui::ScrollView> titleScrollView_;
    std::shared_ptr<DotPageControl> pageControl_;
    std::vector<std::shared_ptr<ui::Label>> childTitleLabels_;
    std::optional<std::uint64_t> frameObservation_;
};

}  // namespace tarvo
