#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tarvo/pager/ButtonBarTabPagerViewController.h"
#include "tarvo/pager/TabPagerViewController.h"
#include "tarvo/platform/ui/ViewController.h"

namespace tarvo::testing {

// A child page with a title that records its appearance callbacks.
class Page : public ui::ViewController, public IndicatorInfoProvider {
  public:
    explicit Page(std::string title = {}) : title(std::move(title)) {}
    IndicatorInfo indicatorInfo(TabPagerViewController&) override { return IndicatorInfo(title); }
    void viewWillAppear(bool) override { events.push_back("willAppear"); }
    void viewDidAppear(bool) override { events.push_back("didAppear"); }
    void viewWillDisappear(bool) override { events.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { events.push_back("didDisappear"); }

    std::string title;
    std::vector<std::string> events;
};

// A colour from 0xRRGGBB.
ui::Color rgb(unsigned value);

// A page filled with a colour and a centred caption, for renderings.
class ColourPage : public Page {
  public:
    ColourPage(std::string title, ui::Color colour) : Page(std::move(title)), colour_(colour) {}
    void viewDidLoad() override;

  private:
    ui::Color colour_;
};

// A child that does not say what its tab shows.
class PlainPage : public ui::ViewController {};

std::vector<std::shared_ptr<ui::ViewController>> makePages(int count);

struct Report {
    int from;
    int to;
    double progress;
    bool changed;
    friend bool operator==(const Report&, const Report&) = default;
};

std::vector<int> attachedIndices(TabPagerViewController& pager);

// The container on its own, as its own data source and progressive indicator.
class RecordingPager : public TabPagerViewController,
                       public TabPagerDataSource,
                       public TabPagerIsProgressiveDelegate {
  public:
    void didConstruct() override {
        TabPagerViewController::didConstruct();
        auto self = std::static_pointer_cast<RecordingPager>(shared_from_this());
        setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
    }
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    void updateIndicator(TabPagerViewController&, int from, int to) override {
        plain.push_back({from, to, 0, false});
    }
    void updateIndicator(TabPagerViewController&, int from, int to, double progress, bool changed) override {
        reports.push_back({from, to, progress, changed});
        offsets.push_back(containerView()->contentOffset().x);
        attached.push_back(attachedIndices(*this));
    }

    ViewControllers pages;
    std::vector<Report> reports;
    std::vector<Report> plain;
    // Per progressive report: the offset and the attached pages at that moment.
    std::vector<double> offsets;
    std::vector<std::vector<int>> attached;
};

// The button-bar pager as the checkout uses it: only the children are supplied.
class TabsPager : public ButtonBarTabPagerViewController {
  public:
    using ButtonBarTabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController&) override { return pages; }
    ViewControllers pages;
};

}  // namespace tarvo::testing
