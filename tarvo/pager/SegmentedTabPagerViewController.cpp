/*
 * Ties a segmented control to the pages in both directions. Loading the view finds or makes the
 * control, and the children then supply its segments. A page change reported by the pager moves
 * the selection, while a tap moves the pages. A shared flag separates the two: a tap switches it
 * off so that reports of its own scroll are ignored, and the end of a scroll animation switches it
 * on again.
 */
#include "tarvo/pager/SegmentedTabPagerViewController.h"

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/NavigationItem.h"

namespace tarvo {

SegmentedTabPagerViewController::SegmentedTabPagerViewController() = default;

SegmentedTabPagerViewController::SegmentedTabPagerViewController(std::optional<std::string> nibName,
                                                                 const foundation::Bundle* bundle)
    : TabPagerViewController(std::move(nibName), bundle) {}

SegmentedTabPagerViewController::~SegmentedTabPagerViewController() = default;

void SegmentedTabPagerViewController::didConstruct() {
    TabPagerViewController::didConstruct();
    setPagerBehaviour(TabPagerBehaviour::common(true));
    auto self = std::static_pointer_cast<SegmentedTabPagerViewController>(shared_from_this());
    setDelegate(std::static_pointer_cast<TabPagerDelegate>(self));
    setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
}

std::shared_ptr<ui::SegmentedControl> SegmentedTabPagerViewController::segmentedControl() const {
    // Null when no control was set or when its last owner has let go of it.
    return segmentedControl_.lock();
}

void SegmentedTabPagerViewController::setSegmentedControl(std::weak_ptr<ui::SegmentedControl> control) {
    segmentedControl_ = std::move(control);
}

SegmentedTabPagerSettings& SegmentedTabPagerViewController::settings() {
    return settings_;
}

const SegmentedTabPagerSettings& SegmentedTabPagerViewController::settings() const {
    return settings_;
}

void SegmentedTabPagerViewController::setSettings(const SegmentedTabPagerSettings& settings) {
    settings_ = settings;
}

bool SegmentedTabPagerViewController::shouldUpdateSegmentedControl() const {
    return shouldUpdateSegmentedControl_;
}

void SegmentedTabPagerViewController::setShouldUpdateSegmentedControl(bool update) {
    shouldUpdateSegmentedControl_ = update;
}

// For code that cannot go on without a control: a missing one ends the program.
ui::SegmentedControl& SegmentedTabPagerViewController::control() const {
    auto control = segmentedControl();
    if (!control)
        foundation::fatalError("Unexpectedly found nil while implicitly unwrapping an Optional value");
    return *control;  // held by its view tree or the navigation item
}

// Needs the control to be set already. Segments are inserted in page order, so a segment's index
// is its page's index, which taps and selection rely on.
void SegmentedTabPagerViewController::reloadSegmentedControl() {
    auto& segments = control();
    segments.removeAllSegments();
    const auto pages = viewControllers();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        auto* provider = dynamic_cast<IndicatorInfoProvider*>(pages[i].get());
        if (!provider) foundation::fatalError("Unexpectedly found nil while unwrapping an Optional value");
        const int index = static_cast<int>(i);
        const IndicatorInfo info = provider->indicatorInfo(*this);
        if (info.image) {
            segments.insertSegment(info.image, index, false);
        } else {
            // A child without an image is asked for its info a second time here, so its title
            // comes from that second answer.
            segments.insertSegment(provider->indicatorInfo(*this).title, index, false);
        }
    }
    // Comes last, when the segment to select exists.
    segments.setSelectedSegmentIndex(currentIndex());
}

void SegmentedTabPagerViewController::segmentedControlChanged(ui::SegmentedControl& sender) {
    const int index = sender.selectedSegmentIndex();
    // Runs while the flag still has its earlier value, so overrides of `updateIndicator` hear of
    // the tap before the pages move.
    updateIndicator(*this, currentIndex(), index);
    // The reports of the scroll this starts must not move the selection back and forth.
    setShouldUpdateSegmentedControl(false);
    // Animated, because the end of the scroll animation is what lets reports move the selection
    // again.
    moveToViewController(index, true);
}

void SegmentedTabPagerViewController::updateIndicator(TabPagerViewController&, int, int toIndex) {
    // The flag is tested first, so a report that is being ignored does not require a control.
    if (shouldUpdateSegmentedControl()) control().setSelectedSegmentIndex(toIndex);
}

TabPagerViewController::ViewControllers SegmentedTabPagerViewController::viewControllers(
    TabPagerViewController& pager) {
    return TabPagerViewController::viewControllers(pager);
}

void SegmentedTabPagerViewController::viewDidLoad() {
    TabPagerViewController::viewDidLoad();
    // A made control is held here until the navigation item takes it.
    auto segments = segmentedControl();
    if (!segments) segments = ui::SegmentedControl::create();
    setSegmentedControl(segments);
    // A control that already sits in a view tree, such as one placed by a layout, stays there.
    if (!segments->superview()) navigationItem().setTitleView(segments);
    // Without a colour in the settings the control is given back its present tint.
    segments->setTintColor(settings().style.segmentedControlColor.value_or(segments->tintColor()));
    auto self = std::static_pointer_cast<SegmentedTabPagerViewController>(shared_from_this());
    segments->addTarget(self, &SegmentedTabPagerViewController::segmentedControlChanged,
                        ui::ControlEvent::valueChanged);
    // Reads the control through the weak pointer, so it has to follow both `setSegmentedControl`
    // and the step that gives a new control its owner.
    reloadSegmentedControl();
}

void SegmentedTabPagerViewController::reloadTabPagerView() {
    TabPagerViewController::reloadTabPagerView();
    // Before loading there may be no control yet, and asking for it would end the program;
    // `viewDidLoad` fills the segments later.
    if (isViewLoaded()) reloadSegmentedControl();
}

void SegmentedTabPagerViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    TabPagerViewController::scrollViewDidEndScrollingAnimation(scrollView);
    // Done after the base class has handled the end of the scroll, so whatever it reports while
    // doing so still meets the flag as the tap left it.
    setShouldUpdateSegmentedControl(true);
}

}  // namespace tarvo
