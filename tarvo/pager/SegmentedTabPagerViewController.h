#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/pager/SegmentedTabPagerSettings.h"
#include "tarvo/pager/TabPagerViewController.h"
#include "tarvo/platform/ui/SegmentedControl.h"

namespace tarvo {

// A pager whose tab selector is a segmented control in its navigation item: a segment per child (its
// image, else its title), the current page's segment selected. A tap moves the pages there animated;
// swiping moves the selection. Subclasses supply the children by overriding `viewControllers(pager)`.
// Build instances with `ui::make<Subclass>()`.
class SegmentedTabPagerViewController : public TabPagerViewController,
                                        public TabPagerDataSource,
                                        public TabPagerDelegate {
  public:
    SegmentedTabPagerViewController();
    SegmentedTabPagerViewController(std::optional<std::string> nibName, const foundation::Bundle* bundle);
    ~SegmentedTabPagerViewController() override;
    // Plain indicator, skipping intermediate pages; its own delegate and data source.
    void didConstruct() override;

    // Held weakly: a connected control lives in its view tree, a made one in the navigation item.
    virtual std::shared_ptr<ui::SegmentedControl> segmentedControl() const;
    virtual void setSegmentedControl(std::weak_ptr<ui::SegmentedControl> control);
    virtual SegmentedTabPagerSettings& settings();
    virtual const SegmentedTabPagerSettings& settings() const;
    virtual void setSettings(const SegmentedTabPagerSettings& settings);
    // Whether page changes may move the selection; off from a tap until the pages' scroll animation ends.
    virtual bool shouldUpdateSegmentedControl() const;
    virtual void setShouldUpdateSegmentedControl(bool update);

    // Rebuilds the segments from the children and selects the current page's.
    virtual void reloadSegmentedControl();
    // The control's value-changed action.
    virtual void segmentedControlChanged(ui::SegmentedControl& sender);
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex) override;

    // ---- Pager data source: the container's hook, which subclasses override.
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController& pager) override;

    void viewDidLoad() override;
    void reloadTabPagerView() override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

  private:
    ui::SegmentedControl& control() const;

    std::weak_ptr<ui::SegmentedControl> segmentedControl_;
    SegmentedTabPagerSettings settings_;
    bool shouldUpdateSegmentedControl_ = true;
};

}  // namespace tarvo
