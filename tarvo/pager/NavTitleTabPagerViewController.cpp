/*
 * Keeps a row of page titles and a dot control in the navigation bar in step with the pages.
 * Loading the view installs the title view, observes its frame and makes one label per child;
 * layout passes, frame changes and reloads then place the labels. During a swipe the pager's
 * progress reports move the row's content offset and fade the labels. All placement rests on one
 * distance, the x of the bar's centre seen from the title view, which is measured anew each time.
 * Labels have to be made before they can be placed, and both steps read the current index.
 */
#include "tarvo/pager/NavTitleTabPagerViewController.h"

#include <cmath>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/NavigationItem.h"

namespace tarvo {

namespace {

constexpr auto kFlexibleSize = ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight;
constexpr double kTitleScrollHeight = 44;
constexpr double kDotSize = 3.8;
constexpr double kDotSpacing = 4;
// The titles sit this much above the middle of the bar, the dots this far above its bottom.
constexpr double kTitleLift = 2;
constexpr double kDotsFromBottom = 10;

bool isPortrait(ui::InterfaceOrientation orientation) {
    return orientation == ui::InterfaceOrientation::portrait ||
           orientation == ui::InterfaceOrientation::portraitUpsideDown;
}

// A distance the titles can be spaced and faded by.
bool usable(double distance) {
    // Zero, negative, infinite and NaN distances all fail, which keeps them out of the division in
    // `setAlphaWith` and out of the scroll offsets.
    return std::isfinite(distance) && distance > 0;
}

}  // namespace

NavTitleTabPagerViewController::NavTitleTabPagerViewController() = default;

NavTitleTabPagerViewController::NavTitleTabPagerViewController(std::optional<std::string> nibName,
                                                               const foundation::Bundle* bundle)
    : TabPagerViewController(std::move(nibName), bundle) {}

NavTitleTabPagerViewController::~NavTitleTabPagerViewController() {
    // The navigation item may hold the title view longer than this controller lives, so the
    // observer is taken off here.
    if (isViewLoaded() && titleView_ && frameObservation_)
        titleView_->removeFrameObserver(*frameObservation_);
}

void NavTitleTabPagerViewController::didConstruct() {
    TabPagerViewController::didConstruct();
    setPagerBehaviour(TabPagerBehaviour::progressive(true, true));
    // The delegate and data source interfaces are separate bases, so the pointer goes down to this
    // class first and then up to each of them. `shared_from_this()` needs an owner, which a
    // constructor would not have yet.
    auto self = std::static_pointer_cast<NavTitleTabPagerViewController>(shared_from_this());
    setDelegate(std::static_pointer_cast<TabPagerDelegate>(self));
    setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
}

NavTitleTabPagerSettings& NavTitleTabPagerViewController::settings() {
    return settings_;
}

const NavTitleTabPagerSettings& NavTitleTabPagerViewController::settings() const {
    return settings_;
}

void NavTitleTabPagerViewController::setSettings(const NavTitleTabPagerSettings& settings) {
    settings_ = settings;
}

// ---- The views in the bar

const std::shared_ptr<ui::View>& NavTitleTabPagerViewController::titleView() {
    if (!titleView_) {
        titleView_ = ui::View::create();
        titleView_->setAutoresizingMask(kFlexibleSize);
    }
    return titleView_;
}

const std::shared_ptr<ui::ScrollView>& NavTitleTabPagerViewController::titleScrollView() {
    if (!titleScrollView_) {
        auto scroll = ui::ScrollView::create({0, 0, view()->bounds().size.width, kTitleScrollHeight});
        scroll->setAutoresizingMask(kFlexibleSize);
        scroll->bounces = true;
        scroll->scrollsToTop = false;
        scroll->setDelegate(std::static_pointer_cast<TabPagerViewController>(shared_from_this()));
        scroll->showsVerticalScrollIndicator = false;
        scroll->showsHorizontalScrollIndicator = false;
        scroll->isPagingEnabled = true;
        // Touches do not scroll the row; it moves through the content offsets set from the pager's
        // progress and from placement.
        scroll->setUserInteractionEnabled(false);
        scroll->alwaysBounceHorizontal = true;
        scroll->alwaysBounceVertical = false;
        titleScrollView_ = std::move(scroll);
    }
    return titleScrollView_;
}

const std::shared_ptr<DotPageControl>& NavTitleTabPagerViewController::pageControl() {
    if (!pageControl_) {
        auto control = ui::make<DotPageControl>();
        control->setBackgroundColor(ui::Color::clearColor());
        control->setDotSize(kDotSize);
        control->setDotSpacing(kDotSpacing);
        control->setDotColor(settings().style.dotColor);
        control->setSelectedDotColor(settings().style.selectedDotColor);
        control->setUserInteractionEnabled(false);
        pageControl_ = std::move(control);
    }
    return pageControl_;
}

const std::vector<std::shared_ptr<ui::Label>>& NavTitleTabPagerViewController::childTitleLabels() const {
    return childTitleLabels_;
}

// For a bar at x 0 that is 320 wide, a title view starting at its left edge gives 160, and one
// starting 40 further right gives 120. Titles are therefore spaced by the centre's x and not by
// the bar's full width. Callers do nothing when there is no navigation controller.
std::optional<double> NavTitleTabPagerViewController::distanceValue() {
    auto navigation = navigationController();
    if (!navigation) return std::nullopt;
    auto& bar = navigation->navigationBar();
    return bar.convert(bar.center(), titleView().get()).x;
}

const ui::Font& NavTitleTabPagerViewController::titleFont() const {
    const auto& style = settings().style;
    // An orientation that is neither of the two portrait ones, an unknown one included, takes the
    // landscape font.
    return isPortrait(ui::Application::shared().statusBarOrientation()) ? style.portraitTitleFont
                                                                        : style.landscapeTitleFont;
}

// ---- Titles

void NavTitleTabPagerViewController::reloadNavigationViewItems() {
    for (const auto& label : childTitleLabels_) label->removeFromSuperview();
    childTitleLabels_.clear();
    const auto pages = viewControllers();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto* provider = dynamic_cast<IndicatorInfoProvider*>(pages[i].get());
        // A child that does not implement `IndicatorInfoProvider` ends the program.
        if (!provider) foundation::fatalError("Unexpectedly found nil while unwrapping an Optional value");
        const IndicatorInfo info = provider->indicatorInfo(*this);
        auto label = ui::Label::create();
        label->setText(info.title);
        label->setFont(titleFont());
        label->setTextColor(settings().style.titleColor);
        label->setAlpha(0);
        label->setAlpha(static_cast<int>(i) == currentIndex() ? 1 : 0);
        label->setTextColor(settings().style.titleColor);
        titleScrollView()->addSubview(label);
        childTitleLabels_.push_back(std::move(label));
    }
}

// Places titles and dots for the current page at rest. The centre of title i lies at d + i * d in
// the row, and the row is scrolled by d * currentIndex, so the current title ends up centred at d.
// With d = 160, title 1 has its centre at 320 and the offset 160 brings it back to 160.
void NavTitleTabPagerViewController::setNavigationViewItemsPosition(bool updateAlpha) {
    const auto distance = distanceValue();
    if (!distance) return;
    // A distance that cannot space the titles puts them all at the start.
    const double d = std::isfinite(*distance) ? *distance : 0;
    const double barHeight = navigationController()->navigationBar().frame().size.height;
    const ui::Font& font = titleFont();
    for (std::size_t i = 0; i < childTitleLabels_.size(); ++i) {
        auto& label = childTitleLabels_[i];
        const int index = static_cast<int>(i);
        // Skipped on layout passes, which would otherwise undo a half-finished cross-fade.
        if (updateAlpha) label->setAlpha(index == currentIndex() ? 1 : 0);
        label->setFont(font);
        // Measured after the font is set, because the size depends on it.
        const ui::Size size = label->intrinsicContentSize();
        // With d = 160, a 60 by 20 label at index 1 in a 44 high bar gets x = 160 - 30 + 160 = 290
        // and y = 12 - 2 = 10.
        label->setFrame({d - size.width / 2 + index * d, (barHeight - size.height) / 2 - kTitleLift,
                         size.width, size.height});
        label->setTag(index);
    }
    titleScrollView()->setContentOffset({usable(d) ? d * currentIndex() : 0, 0});

    auto& dots = *pageControl();
    const int count = static_cast<int>(childTitleLabels_.size());
    dots.setNumberOfPages(count);
    dots.setCurrentPage(currentIndex());
    // The page count is set first and the row is measured for the same count, so the dots stay
    // centred under the title when pages come or go.
    const ui::Size row = dots.sizeForNumberOfPages(count);
    dots.setFrame({d - row.width / 2, barHeight - kDotsFromBottom, row.width, row.height});
}

void NavTitleTabPagerViewController::setAlphaWith(double offset, double distance) {
    if (!usable(distance)) {
        // Nothing to fade over: only the current title shows.
        for (std::size_t i = 0; i < childTitleLabels_.size(); ++i)
            childTitleLabels_[i]->setAlpha(static_cast<int>(i) == currentIndex() ? 1 : 0);
        return;
    }
    for (std::size_t i = 0; i < childTitleLabels_.size(); ++i) {
        const double position = static_cast<double>(i) * distance;
        // Stored as computed: the titles further away get alphas below 0.
        const double alpha = position > offset ? (offset - (static_cast<double>(i) - 1) * distance) / distance
                                               : 1 - (offset - position) / distance;
        childTitleLabels_[i]->setAlpha(alpha);
    }
}

// ---- Pager delegate

void NavTitleTabPagerViewController::updateIndicator(TabPagerViewController&, int fromIndex, int toIndex,
                                                     double progressPercentage, bool /*indexWasChanged*/) {
    const auto distance = distanceValue();
    if (!distance) return;
    const double d = *distance;
    double x = fromIndex * d;
    if (fromIndex < toIndex) {
        x = fromIndex * d + progressPercentage * d;
    } else if (fromIndex > toIndex) {
        x = fromIndex * d - progressPercentage * d;
    }
    // An unusable distance would carry NaN or infinity into the offset.
    if (!usable(d)) x = 0;
    titleScrollView()->setContentOffset({x, 0});
    setAlphaWith(x, d);
    pageControl()->setCurrentPage(currentIndex());
}

void NavTitleTabPagerViewController::updateIndicator(TabPagerViewController&, int, int) {
    // Ends the program: this report carries no progress, without which the titles cannot be slid
    // or faded.
    foundation::fatalError("");
}

TabPagerViewController::ViewControllers NavTitleTabPagerViewController::viewControllers(
    TabPagerViewController& pager) {
    // The qualified call runs the container's own version; an unqualified one would dispatch back
    // here and recurse.
    return TabPagerViewController::viewControllers(pager);
}

// ---- Life cycle

void NavTitleTabPagerViewController::viewDidLoad() {
    TabPagerViewController::viewDidLoad();
    const auto& title = titleView();
    // A title view that already sits in some view tree is left where it is.
    if (!title->superview()) navigationItem().setTitleView(title);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Registered before the frame is assigned below. The label list is still empty at that point,
    // so a report of that assignment has no titles to place. The callback holds the controller
    // weakly and does nothing once it is gone.
    frameObservation_ = title->addFrameObserver(weak, [weak](ui::Rect oldFrame, ui::Rect) {
        if (auto self = std::static_pointer_cast<NavTitleTabPagerViewController>(weak.lock()))
            self->titleViewFrameDidChange(oldFrame);
    });
    auto navigation = navigationController();
    if (!navigation) {
        foundation::fatalError(
            "NavTitleTabPagerViewController should be embedded in a UINavigationController");
    }
    const ui::Size barSize = navigation->navigationBar().frame().size;
    title->setFrame({0, 0, barSize.width, barSize.height});
    title->addSubview(titleScrollView());
    title->addSubview(pageControl());
    // Sets each label's alpha but no frame; the following layout pass places them without touching
    // the alpha.
    reloadNavigationViewItems();
}

void NavTitleTabPagerViewController::titleViewFrameDidChange(ui::Rect /*oldFrame*/) {
    auto& scroll = *titleScrollView();
    // Only the width follows the title view; the row keeps its own height.
    scroll.setFrame({0, 0, titleView()->frame().size.width, scroll.frame().size.height});
    setNavigationViewItemsPosition(true);
}

void NavTitleTabPagerViewController::viewDidLayoutSubviews() {
    TabPagerViewController::viewDidLayoutSubviews();
    setNavigationViewItemsPosition(false);
}

void NavTitleTabPagerViewController::reloadTabPagerView() {
    TabPagerViewController::reloadTabPagerView();
    // Before the view is loaded there is nothing to rebuild, as `viewDidLoad` makes the labels
    // itself.
    if (!isViewLoaded()) return;
    reloadNavigationViewItems();
    setNavigationViewItemsPosition(true);
}

}  // namespace tarvo
