#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tarvo/pager/ButtonBarArithmetic.h"
#include "tarvo/pager/ButtonBarItemSpec.h"
#include "tarvo/pager/ButtonBarTabPagerSettings.h"
#include "tarvo/pager/ButtonBarView.h"
#include "tarvo/pager/IndicatorInfo.h"
#include "tarvo/pager/TabPagerViewController.h"
#include "tarvo/platform/ui/CollectionView.h"
#include "tarvo/platform/ui/CollectionViewFlowLayout.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/platform/ui/Nib.h"

namespace tarvo {

// What the button-bar pagers (the title-tab one and the one generic over its cell) keep and do alike:
// their stored state; building and setting up the strip, working out the tab widths, answering item
// sizes, keeping the strip in step after a layout or a reload, following the pages and handling a tap.
// Each pager holds its own state and hands it in, with its hooks.
class ButtonBarPagerCommon {
  public:
    static constexpr const char* cellIdentifier = "Cell";
    static constexpr double defaultStripHeight = 44;

    [[noreturn]] static void unwrappedNil();
    // The pager's strip, stopping the process when there is none.
    static ButtonBarView& strip(const std::shared_ptr<ButtonBarView>& bar);

    // ---- Strip set-up
    struct StripLook {
        // A strip the pager builds gets this section inset where the style gives none.
        std::optional<double> selfBuiltSideInset;
        // Whether the style's vertical alignment replaces the strip's own.
        bool takesVerticalAlignment = true;
    };
    // Builds a strip above the pages when `strip` is none (moving the container down), puts it in the
    // pager's view, wires what is missing and applies the style's strip-level fields.
    static std::shared_ptr<ButtonBarView> installStrip(
        TabPagerViewController& pager, std::shared_ptr<ButtonBarView> strip,
        const ButtonBarTabPagerSettings::Style& style, const StripLook& look,
        const std::shared_ptr<ui::CollectionViewDelegate>& delegate,
        const std::shared_ptr<ui::CollectionViewDataSource>& dataSource);
    // Registers the tab cell `spec` names with the strip: from its layout file, or made in code.
    template <class Cell>
    static void registerCell(ButtonBarView& strip, const ButtonBarItemSpec<Cell>& spec) {
        if (const auto* nib = spec.asNibFile()) {
            strip.registerNib(ui::Nib::named(nib->nibName), cellIdentifier);
        } else {
            strip.registerCell([] { return ui::make<Cell>(); }, cellIdentifier);
        }
    }
    // Stops the process when the strip's layout is not a flow layout.
    static ui::CollectionViewFlowLayout& flowLayout(ButtonBarView& strip);

    // ---- Widths
    // The width a title tab needs: the title in the style's font plus its margin on each side (the
    // label's own font and a margin of 8 without a style, once the pager is gone).
    static double titleWidth(const IndicatorInfo& info, const ButtonBarTabPagerSettings::Style* style);
    // One round of the stretch over the strip's room, or none when `suggested` is final.
    static std::optional<ButtonBarArithmetic::StretchStep> stretchStep(
        ButtonBarView& strip, const std::vector<double>& minimumWidths, double suggested,
        int previousLargeCells);
    using Stretch = std::function<double(const std::vector<double>& minimumWidths, double suggested,
                                         int previousLargeCells)>;
    // The minimum widths, stretched through `stretch` to fill the strip when asked and when they fit.
    static std::vector<double> widths(ButtonBarView& strip, std::vector<double> minimumWidths, bool fill,
                                      const Stretch& stretch);
    // The cached width of the item by the strip's height, taking the widths first when there are none.
    static ui::Size itemSize(std::optional<std::vector<double>>& cache,
                             const std::function<std::vector<double>()>& calculate,
                             const ui::IndexPath& indexPath, ui::CollectionView& collectionView);

    static IndicatorInfo indicatorInfo(TabPagerViewController& pager,
                                       const std::shared_ptr<ui::ViewController>& child);

    // The pager's stretch: one round over its strip, then the pager's own next round, until final.
    template <class Pager>
    static double stretchedCellWidth(Pager& pager, const std::vector<double>& minimumWidths, double suggested,
                                     int previousLargeCells) {
        const auto step =
            stretchStep(strip(pager.buttonBarView()), minimumWidths, suggested, previousLargeCells);
        if (!step) return suggested;
        return pager.calculateStretchedCellWidths(minimumWidths, step->suggestedWidth, step->largeCells);
    }
    // One minimum width per child from the pager's item spec, stretched to fill the strip when asked.
    template <class Pager>
    static std::vector<double> specWidths(Pager& pager) {
        auto& bar = strip(pager.buttonBarView());
        const auto& spec = pager.buttonBarItemSpec();
        if (!spec) unwrappedNil();
        std::vector<double> minimumWidths;
        for (const auto& child : pager.viewControllers())
            minimumWidths.push_back(spec->weight()(indicatorInfo(pager, child)));
        return widths(bar, std::move(minimumWidths),
                      pager.settings().style.buttonBarItemsShouldFillAvailableWidth,
                      [&pager](const std::vector<double>& minimum, double suggested, int large) {
                          return pager.calculateStretchedCellWidths(minimum, suggested, large);
                      });
    }

    // ---- Selection
    template <class Cell>
    using Change = std::function<void(std::shared_ptr<Cell>, std::shared_ptr<Cell>, bool animated)>;
    template <class Cell>
    using ChangeProgressive = std::function<void(std::shared_ptr<Cell>, std::shared_ptr<Cell>,
                                                 double progress, bool indexWasChanged, bool animated)>;
    template <class Cell>
    using CellsAt = std::function<std::vector<std::shared_ptr<Cell>>(const std::vector<ui::IndexPath>&)>;

    // ---- State
    // What each button-bar pager stores behind its accessors.
    template <class Cell>
    struct State {
        ButtonBarTabPagerSettings settings;
        std::optional<ButtonBarItemSpec<Cell>> buttonBarItemSpec;
        Change<Cell> changeCurrentIndex;
        ChangeProgressive<Cell> changeCurrentIndexProgressive;
        // Held weakly; the view tree keeps the strip.
        std::weak_ptr<ButtonBarView> buttonBarView;
        std::optional<std::vector<double>> cachedCellWidths;
        // False from a tap until the pages' scroll animation ends: page-change reports are ignored.
        bool shouldUpdateButtonBarView = true;
    };
    using Widths = std::function<std::vector<double>()>;

    // ---- Life cycle
    // After a layout while the pager appears or rotates: the widths taken afresh, the strip's layout
    // invalidated and the current tab brought on screen.
    template <class Pager, class Cell>
    static void layOutStrip(Pager& pager, State<Cell>& state, const Widths& calculate) {
        if (!pager.isViewAppearing() && !pager.isViewRotating()) return;
        state.cachedCellWidths = calculate();
        auto& bar = strip(pager.buttonBarView());
        flowLayout(bar).invalidateLayout();
        bar.moveTo(pager.currentIndex(), false, SwipeDirection::none, PagerScroll::scrollOnlyIfOutOfScreen);
    }
    // After the pager reloaded its pages: the strip's tabs and widths afresh, the strip on the current tab.
    template <class Pager, class Cell>
    static void reloadStrip(Pager& pager, State<Cell>& state, const Widths& calculate) {
        if (!pager.isViewLoaded()) return;
        strip(pager.buttonBarView()).reloadData();
        state.cachedCellWidths = calculate();
        strip(pager.buttonBarView())
            .moveTo(pager.currentIndex(), false, SwipeDirection::none, PagerScroll::yes);
    }
    // The pages' scroll animation ended: page changes move the strip again.
    template <class Cell>
    static void scrollingAnimationEnded(TabPagerViewController& pager, State<Cell>& state,
                                        const ui::ScrollView& scrollView) {
        if (&scrollView == pager.containerView().get()) state.shouldUpdateButtonBarView = true;
    }

    // Tells the callback the pager's behaviour calls for, if set.
    template <class Cell>
    static void tell(TabPagerViewController& pager, const ChangeProgressive<Cell>& progressive,
                     const Change<Cell>& plain, std::shared_ptr<Cell> oldCell, std::shared_ptr<Cell> newCell,
                     bool animated) {
        if (pager.pagerBehaviour().isProgressiveIndicator()) {
            if (progressive) progressive(std::move(oldCell), std::move(newCell), 1, true, animated);
        } else if (plain) {
            plain(std::move(oldCell), std::move(newCell), animated);
        }
    }

    // A tap on a tab other than the current one: the strip moves to it at once, page-change reports are
    // ignored until the pages' scroll animation ends, the callbacks hear of it and the pages follow.
    template <class Cell>
    static void selectTab(TabPagerViewController& pager, ButtonBarView& strip, int item,
                          bool& shouldUpdateButtonBarView, const CellsAt<Cell>& cellsAt,
                          const ChangeProgressive<Cell>& progressive, const Change<Cell>& plain) {
        if (item == pager.currentIndex()) return;
        auto keepAlive = pager.shared_from_this();
        strip.moveTo(item, true, SwipeDirection::none, PagerScroll::yes);
        shouldUpdateButtonBarView = false;
        const auto cells =
            cellsAt({ui::IndexPath::forItem(pager.currentIndex()), ui::IndexPath::forItem(item)});
        tell<Cell>(pager, progressive, plain, cells.front(), cells.back(), true);
        pager.moveToViewController(item, true);
    }

    // A plain page change: the strip moves to the new tab and the callback hears of it.
    template <class Cell>
    static void followPage(TabPagerViewController& pager, ButtonBarView& strip, int fromIndex, int toIndex,
                           bool animatedStrip, const CellsAt<Cell>& cellsAt, const Change<Cell>& plain) {
        strip.moveTo(toIndex, animatedStrip,
                     toIndex < fromIndex ? SwipeDirection::right : SwipeDirection::left, PagerScroll::yes);
        if (!plain) return;
        const auto cells = cellsAt(changedPaths(pager, fromIndex, toIndex));
        plain(cells.front(), cells.back(), true);
    }

    // A step of a swipe: the strip follows it and the callback hears of it.
    template <class Cell>
    static void followProgress(TabPagerViewController& pager, ButtonBarView& strip, int fromIndex,
                               int toIndex, double progress, bool indexWasChanged,
                               const CellsAt<Cell>& cellsAt, const ChangeProgressive<Cell>& progressive) {
        strip.move(fromIndex, toIndex, progress, PagerScroll::yes);
        if (!progressive) return;
        const auto cells = cellsAt(changedPaths(pager, fromIndex, toIndex));
        progressive(cells.front(), cells.back(), progress, indexWasChanged, true);
    }

    // The visible tabs at `indexPaths` that are of the cell class (none for the others).
    template <class Cell>
    static std::vector<std::shared_ptr<Cell>> visibleCells(ButtonBarView& strip,
                                                           const std::vector<ui::IndexPath>& indexPaths) {
        std::vector<std::shared_ptr<Cell>> cells;
        cells.reserve(indexPaths.size());
        for (const auto& path : indexPaths)
            cells.push_back(std::dynamic_pointer_cast<Cell>(strip.cellForItem(path)));
        return cells;
    }

  private:
    // The tab the selection left (the destination when the current page is already `fromIndex`) and the
    // current one.
    static std::vector<ui::IndexPath> changedPaths(TabPagerViewController& pager, int fromIndex, int toIndex);
};

}  // namespace tarvo
