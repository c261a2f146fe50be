/*
 * Holds the steps that button-bar pagers share: preparing the strip, sizing its tabs and working
 * out which tabs a page change touches. Set-up completes a supplied strip or builds one, then lays
 * the style over its flow layout. Sizing reads the strip's frame, insets and spacing afresh on
 * each call, so its results hold only for the geometry at that moment, while the item size lookup
 * keeps them in a cache owned by the caller. A missing strip, container, flow layout or indicator
 * provider ends in a fatal error.
 */
#include "tarvo/pager/ButtonBarPagerCommon.h"

#include <numeric>
#include <string>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/Label.h"

namespace tarvo {

namespace {

constexpr double kDefaultMargin = 8;
constexpr ui::Color kOrange{1, 0.5, 0, 1};

}  // namespace

void ButtonBarPagerCommon::unwrappedNil() {
    foundation::fatalError("Unexpectedly found nil while implicitly unwrapping an Optional value");
}

ButtonBarView& ButtonBarPagerCommon::strip(const std::shared_ptr<ButtonBarView>& bar) {
    if (!bar) unwrappedNil();
    return *bar;  // kept alive by the view tree
}

// ---- Strip set-up

std::shared_ptr<ButtonBarView> ButtonBarPagerCommon::installStrip(
    TabPagerViewController& pager, std::shared_ptr<ButtonBarView> strip,
    const ButtonBarTabPagerSettings::Style& style, const StripLook& look,
    const std::shared_ptr<ui::CollectionViewDelegate>& delegate,
    const std::shared_ptr<ui::CollectionViewDataSource>& dataSource) {
    auto root = pager.view();
    // Only a strip built here changes the container's frame; a supplied one leaves the page area
    // as it was laid out.
    if (!strip) {
        auto flow = ui::CollectionViewFlowLayout::create();
        flow->setScrollDirection(ui::CollectionViewScrollDirection::horizontal);
        // These insets must be in the layout before the shared styling below, which falls back on
        // whatever the layout holds when the style gives none.
        if (look.selfBuiltSideInset) {
            flow->setSectionInset({0, style.buttonBarLeftContentInset.value_or(*look.selfBuiltSideInset), 0,
                                   style.buttonBarRightContentInset.value_or(*look.selfBuiltSideInset)});
        }
        const double height = style.buttonBarHeight.value_or(defaultStripHeight);
        strip = ButtonBarView::create({0, 0, root->frame().size.width, height}, flow);
        strip->setBackgroundColor(kOrange);
        strip->selectedBar()->setBackgroundColor(ui::Color::blackColor());
        strip->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth);
        auto container = pager.containerView();
        if (!container) unwrappedNil();
        const ui::Rect old = container->frame();
        // Moves the container's top edge to the strip's bottom and keeps its own bottom edge in
        // place. With a strip 40 high, a container at y 20 and 580 high goes to y 40 and becomes
        // 580 - (40 - 20) = 560 high, still ending at 600.
        container->setFrame(
            {old.origin.x, height, old.size.width, old.size.height - (height - old.origin.y)});
    }
    // A strip that already has a parent stays there, and a delegate or data source set earlier is
    // kept.
    if (!strip->superview()) root->addSubview(strip);
    if (!strip->delegate()) strip->setDelegate(delegate);
    if (!strip->dataSource()) strip->setDataSource(dataSource);
    strip->scrollsToTop = false;

    auto& flow = flowLayout(*strip);
    flow.setScrollDirection(ui::CollectionViewScrollDirection::horizontal);
    // Where the style leaves a value unset, the layout's present value is written back, so
    // settings made on a supplied strip survive.
    flow.setMinimumInteritemSpacing(
        style.buttonBarMinimumInteritemSpacing.value_or(flow.minimumInteritemSpacing()));
    flow.setMinimumLineSpacing(style.buttonBarMinimumLineSpacing.value_or(flow.minimumLineSpacing()));
    // The inset is read first so that its top and bottom stay unchanged.
    ui::EdgeInsets inset = flow.sectionInset();
    inset.left = style.buttonBarLeftContentInset.value_or(inset.left);
    inset.right = style.buttonBarRightContentInset.value_or(inset.right);
    flow.setSectionInset(inset);

    strip->showsHorizontalScrollIndicator = false;
    strip->setBackgroundColor(style.buttonBarBackgroundColor ? style.buttonBarBackgroundColor
                                                             : strip->backgroundColor());
    strip->selectedBar()->setBackgroundColor(style.selectedBarBackgroundColor);
    // Re-places the bar at once by the strip's alignment in force.
    strip->setSelectedBarHeight(style.selectedBarHeight);
    if (look.takesVerticalAlignment) strip->selectedBarVerticalAlignment = style.selectedBarVerticalAlignment;
    return strip;
}

// The reference stays valid only while the strip keeps this layout. A strip with no layout fails
// the cast as well.
ui::CollectionViewFlowLayout& ButtonBarPagerCommon::flowLayout(ButtonBarView& strip) {
    auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(strip.collectionViewLayout());
    if (!flow) foundation::fatalError("ButtonBarView's layout must be a UICollectionViewFlowLayout");
    return *flow;  // owned by the strip
}

// ---- Widths

double ButtonBarPagerCommon::titleWidth(const IndicatorInfo& info,
                                        const ButtonBarTabPagerSettings::Style* style) {
    // A throwaway label does the measuring and is never added to a view.
    auto label = ui::Label::create();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (style) label->setFont(style->buttonBarItemFont);
    label->setText(info.title);
    const double margin = style ? style->buttonBarItemLeftRightMargin : kDefaultMargin;
    // The margin counts on both sides: without a style, a title 60 wide gives 60 + 2 * 8 = 76.
    return label->intrinsicContentSize().width + 2 * margin;
}

std::optional<ButtonBarArithmetic::StretchStep> ButtonBarPagerCommon::stretchStep(
    ButtonBarView& strip, const std::vector<double>& minimumWidths, double suggested,
    int previousLargeCells) {
    auto& flow = flowLayout(strip);
    const ui::EdgeInsets inset = flow.sectionInset();
    // The section insets come off first because tabs cannot use that space. In a horizontally
    // scrolling flow layout, the gap between successive columns is the line spacing, hence its use
    // here rather than the inter-item spacing.
    const double available = strip.frame().size.width - inset.left - inset.right;
    return ButtonBarArithmetic::nextStretchStep(minimumWidths, suggested, previousLargeCells, available,
                                                flow.minimumLineSpacing());
}

std::vector<double> ButtonBarPagerCommon::widths(ButtonBarView& strip, std::vector<double> minimumWidths,
                                                 bool fill, const Stretch& stretch) {
    // Without this exit the share below would divide by a count of zero.
    if (minimumWidths.empty()) return minimumWidths;
    auto& flow = flowLayout(strip);
    const auto count = static_cast<double>(minimumWidths.size());
    const double spacing = (count - 1) * flow.minimumLineSpacing();
    const double contentWidth = std::accumulate(minimumWidths.begin(), minimumWidths.end(), 0.0) + spacing;
    const ui::EdgeInsets inset = flow.sectionInset();
    const double available = strip.frame().size.width - inset.left - inset.right;
    // Tabs that do not fit keep their minimum widths and the strip scrolls; an exact fit still
    // goes on to the stretch.
    if (!fill || available < contentWidth) return minimumWidths;

    // The stretch starts from an even share with no large cells counted yet. In 300 without
    // spacing, minimums 60 and 180 start at 150; if the stretch then returns 120, the result is
    // 120 and 180.
    const double stretched = stretch(minimumWidths, (available - spacing) / count, 0);
    // Taking the larger value never narrows a tab below its minimum.
    for (double& width : minimumWidths) width = std::max(width, stretched);
    return minimumWidths;
}

ui::Size ButtonBarPagerCommon::itemSize(std::optional<std::vector<double>>& cache,
                                        const std::function<std::vector<double>()>& calculate,
                                        const ui::IndexPath& indexPath, ui::CollectionView& collectionView) {
    // Widths are calculated on first demand and then reused for every row the cache covers.
    if (!cache) cache = calculate();
    const auto row = indexPath.item;
    auto inCache = [&] { return row >= 0 && row < static_cast<std::ptrdiff_t>(cache->size()); };
    // With 3 cached widths, asking for row 3 recalculates them all; if the new list still lacks
    // that row, the call fails. A row within the cache is answered from it without a
    // recalculation.
    if (!inCache()) {
        // The children may have changed since the widths were taken: take them once more.
        cache = calculate();
        if (!inCache())
            foundation::fatalError("cachedCellWidths for " + std::to_string(row) + " must not be nil");
    }
    return ui::Size{(*cache)[static_cast<std::size_t>(row)], collectionView.frame().size.height};
}

IndicatorInfo ButtonBarPagerCommon::indicatorInfo(TabPagerViewController& pager,
                                                  const std::shared_ptr<ui::ViewController>& child) {
    // The cast also yields null for a null child, so both cases end in the same failure.
    auto* provider = dynamic_cast<IndicatorInfoProvider*>(child.get());
    if (!provider) unwrappedNil();
    return provider->indicatorInfo(pager);
}

// ---- Selection

std::vector<ui::IndexPath> ButtonBarPagerCommon::changedPaths(TabPagerViewController& pager, int fromIndex,
                                                              int toIndex) {
    // The first path is the tab being left and the second the current one. Going from 1 to 2 gives
    // 1 and 2 once the current index is 2; while it is still 1, the pair is 2 and 1. Equal indexes
    // that match the current one give the same path twice.
    const int oldIndex = pager.currentIndex() != fromIndex ? fromIndex : toIndex;
    return {ui::IndexPath::forItem(oldIndex), ui::IndexPath::forItem(pager.currentIndex())};
}

}  // namespace tarvo
