#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/pager/IndicatorInfoProvider.h"
#include "tarvo/pager/PagingArithmetic.h"
#include "tarvo/pager/SwipeDirection.h"
#include "tarvo/pager/TabPagerBehaviour.h"
#include "tarvo/pager/TabPagerDataSource.h"
#include "tarvo/pager/TabPagerError.h"
#include "tarvo/pager/TabPagerIsProgressiveDelegate.h"
#include "tarvo/platform/foundation/Bundle.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo {

// A container that pages horizontally between child controllers in one paging scroll view
// (`containerView`). Only the children within a page of the visible offset are attached; the current
// index follows the scroll position, and every scroll step is reported to the indicator. Subclasses draw
// the indicator and usually act as their own data source and delegate.
//
// Every member below is virtual and they call one another virtually. Build instances with
// `ui::make<Subclass>()`.
class TabPagerViewController : public ui::ViewController, public ui::ScrollViewDelegate {
  public:
    using ViewControllers = std::vector<std::shared_ptr<ui::ViewController>>;

    TabPagerViewController();
    TabPagerViewController(std::optional<std::string> nibName, const foundation::Bundle* bundle);
    ~TabPagerViewController() override;

    // ---- Stored state. `containerView`, `delegate` and `datasource` are held weakly.
    virtual std::shared_ptr<ui::ScrollView> containerView() const;
    virtual void setContainerView(std::weak_ptr<ui::ScrollView> containerView);
    virtual std::shared_ptr<TabPagerDelegate> delegate() const;
    virtual void setDelegate(std::weak_ptr<TabPagerDelegate> delegate);
    virtual std::shared_ptr<TabPagerDataSource> datasource() const;
    virtual void setDatasource(std::weak_ptr<TabPagerDataSource> datasource);
    virtual TabPagerBehaviour pagerBehaviour() const;
    virtual void setPagerBehaviour(TabPagerBehaviour behaviour);
    virtual const ViewControllers& viewControllers() const;
    virtual int currentIndex() const;
    // The index to show once the view can move.
    virtual int preCurrentIndex() const;
    bool isViewRotating() const { return isViewRotating_; }
    bool isViewAppearing() const { return isViewAppearing_; }

    // ---- Paging arithmetic
    virtual double pageWidth();
    virtual double scrollPercentage();
    virtual SwipeDirection swipeDirection();

    // ---- Moves. An index outside the pages is ignored once the pages are loaded.
    virtual void moveToViewController(int index, bool animated = true);
    // Stops the process when `viewController` is not one of the pages.
    virtual void moveTo(const std::shared_ptr<ui::ViewController>& viewController, bool animated = true);

    // The data-source hook: a subclass that is its own data source answers here. The base has none.
    // (A subclass that overrides it hides the `viewControllers()` getter: add
    // `using TabPagerViewController::viewControllers;` to keep calling it on the subclass.)
    virtual ViewControllers viewControllers(TabPagerViewController& pager);

    virtual void updateIfNeeded();
    virtual bool canMoveTo(int index);
    virtual double pageOffsetForChild(int index);
    virtual double offsetForChild(int index);
    // Throws TabPagerError::viewControllerOutOfBounds for a controller that is not a page.
    virtual double offsetForChild(const std::shared_ptr<ui::ViewController>& viewController);
    virtual int pageForContentOffset(double contentOffset);
    virtual int virtualPageForContentOffset(double contentOffset);
    virtual int pageForVirtualPage(int virtualPage);
    // Attaches and detaches pages around the offset, follows the current index and reports it.
    virtual void updateContent();

    // Asks the data source again and rebuilds.
    virtual void reloadTabPagerView();

    // ---- Scroll view delegate (each acts only for `containerView`)
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

    // ---- View controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    void viewWillTransition(ui::Size size, ui::TransitionCoordinator& coordinator) override;

    // The page list the content update lays out: the working list of a skipping move while it runs.
    const std::optional<ViewControllers>& childViewControllersForScrolling() const {
        return tabPagerChildViewControllersForScrolling_;
    }

  protected:
    void setViewAppearing(bool appearing) { isViewAppearing_ = appearing; }
    // The content offset the pager last saw, and the size of its last layout check.
    double lastContentOffset() const { return lastContentOffset_; }
    ui::Size lastSize() const { return lastSize_; }

  private:
    IndicatorProgress progressiveIndicatorData(int virtualPage);
    void reloadViewControllers();
    // The container with the checks every paging operation relies on.
    ui::ScrollView& container() const;
    ui::View& rootView();
    void setInteractionEnabled(bool enabled);
    // A move's animation will not send its end (none started, or the pager set the offset itself).
    void finishMoveInFlight();
    void attach(const std::shared_ptr<ui::ViewController>& child, int index);
    void detach(const std::shared_ptr<ui::ViewController>& child);

    std::weak_ptr<ui::ScrollView> containerView_;
    std::weak_ptr<TabPagerDelegate> delegate_;
    std::weak_ptr<TabPagerDataSource> datasource_;
    TabPagerBehaviour pagerBehaviour_ = TabPagerBehaviour::progressive(true, true);
    ViewControllers viewControllers_;
    int currentIndex_ = 0;
    int preCurrentIndex_ = 0;
    std::optional<ViewControllers> tabPagerChildViewControllersForScrolling_;
    double lastContentOffset_ = 0;
    int pageBeforeRotate_ = 0;
    ui::Size lastSize_;
    bool isViewRotating_ = false;
    bool isViewAppearing_ = false;
    bool moveInFlight_ = false;
    bool pendingMove_ = false;
};

}  // namespace tarvo
