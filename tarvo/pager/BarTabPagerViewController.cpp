/*
 * Ties a pager to a band that marks the selected page, acting as the pager's own delegate and data
 * source. Construction wires both roles, loading the view builds a band when none was connected,
 * and appearing puts it in the view tree and places it. The pager's indicator callbacks then move
 * it. A band built here is held strongly only between loading and appearing.
 */
#include "tarvo/pager/BarTabPagerViewController.h"

#include "tarvo/platform/foundation/FatalError.h"

namespace tarvo {

BarTabPagerViewController::BarTabPagerViewController() = default;

BarTabPagerViewController::BarTabPagerViewController(std::optional<std::string> nibName,
                                                     const foundation::Bundle* bundle)
    : TabPagerViewController(std::move(nibName), bundle) {}

BarTabPagerViewController::~BarTabPagerViewController() = default;

// This step needs shared_from_this(), which throws while no shared_ptr owns the object, so it
// cannot sit in the constructor.
void BarTabPagerViewController::didConstruct() {
    TabPagerViewController::didConstruct();
    auto self = std::static_pointer_cast<BarTabPagerViewController>(shared_from_this());
    setDelegate(std::static_pointer_cast<TabPagerDelegate>(self));
    setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
}

BarTabPagerSettings& BarTabPagerViewController::settings() {
    return settings_;
}

const BarTabPagerSettings& BarTabPagerViewController::settings() const {
    return settings_;
}

// Stores the look without touching a band; viewDidLoad applies it, so set it before the view
// loads.
void BarTabPagerViewController::setSettings(const BarTabPagerSettings& settings) {
    settings_ = settings;
}

std::shared_ptr<BarView> BarTabPagerViewController::barView() const {
    if (auto bar = barView_.lock()) return bar;
    return ownBarView_;
}

void BarTabPagerViewController::setBarView(std::weak_ptr<BarView> barView) {
    barView_ = std::move(barView);
    // A band built here is released once another is connected; being handed that same band keeps
    // it, since it may not be in the view tree yet.
    if (barView_.lock() != ownBarView_) ownBarView_.reset();
}

BarView& BarTabPagerViewController::band() const {
    auto bar = barView();
    if (!bar) foundation::fatalError("Unexpectedly found nil while implicitly unwrapping an Optional value");
    return *bar;  // kept alive by the view tree or the controller
}

// ---- Pager delegate

void BarTabPagerViewController::updateIndicator(TabPagerViewController&, int fromIndex, int toIndex,
                                                double progressPercentage, bool /*indexWasChanged*/) {
    band().move(fromIndex, toIndex, progressPercentage);
}

void BarTabPagerViewController::updateIndicator(TabPagerViewController&, int /*fromIndex*/, int toIndex) {
    band().moveTo(toIndex, true);
}

TabPagerViewController::ViewControllers BarTabPagerViewController::viewControllers(
    TabPagerViewController& pager) {
    return TabPagerViewController::viewControllers(pager);
}

// ---- Life cycle

void BarTabPagerViewController::viewDidLoad() {
    TabPagerViewController::viewDidLoad();
    auto bar = barView();
    if (!bar) {
        // A 390-wide view with the default height gets a band at 0, 0 of 390 by 5; the flexible
        // width lets it follow later resizing.
        bar = ui::make<BarView>(ui::Rect{0, 0, view()->frame().size.width, settings().style.barHeight});
        bar->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth);
        bar->setBackgroundColor(ui::Color::blackColor());
        bar->selectedBar()->setBackgroundColor(ui::Color::whiteColor());
        // Not in the view tree until the view appears: the controller keeps it until then.
        ownBarView_ = bar;
        barView_ = bar;
    }
    const auto& style = settings().style;
    bar->setBackgroundColor(style.barBackgroundColor ? style.barBackgroundColor : bar->backgroundColor());
    auto selected = bar->selectedBar();
    selected->setBackgroundColor(style.selectedBarBackgroundColor ? style.selectedBarBackgroundColor
                                                                  : selected->backgroundColor());
}

void BarTabPagerViewController::viewWillAppear(bool animated) {
    TabPagerViewController::viewWillAppear(animated);
    auto& bar = band();
    // The band joins the view tree before the strong pointer goes; in the reverse order nothing
    // would own a band built in viewDidLoad, and bar would dangle.
    if (!bar.superview()) view()->addSubview(bar.shared_from_this());
    ownBarView_.reset();
    bar.setOptionsCount(static_cast<int>(viewControllers().size()));
    bar.moveTo(currentIndex(), false);
}

void BarTabPagerViewController::reloadTabPagerView() {
    TabPagerViewController::reloadTabPagerView();
    // Before the view has loaded there is no band yet (unless one was connected): nothing to place.
    auto bar = barView();
    if (!bar) return;
    bar->setOptionsCount(static_cast<int>(viewControllers().size()));
    // A connected band can take its count early, but placing it waits for the view; until then
    // viewWillAppear is left to do it.
    if (isViewLoaded()) bar->moveTo(currentIndex(), false);
}

}  // namespace tarvo
