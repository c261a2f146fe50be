#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "tarvo/pager/ButtonBarItemSpec.h"
#include "tarvo/pager/ButtonBarPagerCommon.h"
#include "tarvo/pager/ButtonBarTabPagerSettings.h"
#include "tarvo/pager/ButtonBarView.h"
#include "tarvo/pager/TabPagerViewController.h"
#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/CollectionView.h"
#include "tarvo/platform/ui/CollectionViewCell.h"

namespace tarvo {

// The button-bar pager made generic over its tab cell. A subclass sets `buttonBarItemSpec` before the
// view loads and fills the cells in `configure(cell, info)`; the pager writes nothing into a cell
// itself. Otherwise it works as the title-tab pager: the same strip, widths, tap and page handling,
// except that a strip it builds gets side insets of 35, the strip keeps its own vertical alignment,
// plain page changes move the strip animated, and the callbacks only get cells that are on screen.
// Build instances with `ui::make<Subclass>()`.
template <class CellType>
class BaseButtonBarTabPagerViewController : public TabPagerViewController,
                                            public TabPagerDataSource,
                                            public TabPagerIsProgressiveDelegate,
                                            public ui::CollectionViewDataSource,
                                            public ui::CollectionViewDelegateFlowLayout {
    static_assert(std::is_base_of_v<ui::CollectionViewCell, CellType>);
    using Common = ButtonBarPagerCommon;

  public:
    using Cell = CellType;
    using ChangeCurrentIndex = Common::Change<Cell>;
    using ChangeCurrentIndexProgressive = Common::ChangeProgressive<Cell>;
    // Side inset of a strip the pager builds, where the style gives none.
    static constexpr double selfBuiltStripInset = 35;

    BaseButtonBarTabPagerViewController() = default;
    BaseButtonBarTabPagerViewController(std::optional<std::string> nibName, const foundation::Bundle* bundle)
        : TabPagerViewController(std::move(nibName), bundle) {}
    // Makes the controller its own pager delegate and data source.
    void didConstruct() override {
        TabPagerViewController::didConstruct();
        auto self = std::static_pointer_cast<BaseButtonBarTabPagerViewController>(shared_from_this());
        setDelegate(std::static_pointer_cast<TabPagerDelegate>(self));
        setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
    }

    // ---- Stored state
    virtual ButtonBarTabPagerSettings& settings() { return state_.settings; }
    virtual const ButtonBarTabPagerSettings& settings() const { return state_.settings; }
    virtual void setSettings(const ButtonBarTabPagerSettings& settings) { state_.settings = settings; }
    virtual const std::optional<ButtonBarItemSpec<Cell>>& buttonBarItemSpec() const {
        return state_.buttonBarItemSpec;
    }
    virtual void setButtonBarItemSpec(std::optional<ButtonBarItemSpec<Cell>> spec) {
        state_.buttonBarItemSpec = std::move(spec);
    }
    virtual const ChangeCurrentIndex& changeCurrentIndex() const { return state_.changeCurrentIndex; }
    virtual void setChangeCurrentIndex(ChangeCurrentIndex callback) {
        state_.changeCurrentIndex = std::move(callback);
    }
    virtual const ChangeCurrentIndexProgressive& changeCurrentIndexProgressive() const {
        return state_.changeCurrentIndexProgressive;
    }
    virtual void setChangeCurrentIndexProgressive(ChangeCurrentIndexProgressive callback) {
        state_.changeCurrentIndexProgressive = std::move(callback);
    }
    // Held weakly; the view tree keeps the strip.
    virtual std::shared_ptr<ButtonBarView> buttonBarView() const { return state_.buttonBarView.lock(); }
    virtual void setButtonBarView(std::weak_ptr<ButtonBarView> buttonBarView) {
        state_.buttonBarView = std::move(buttonBarView);
    }

    // The common width of the tabs narrower than their fair share (cells wider keep their own).
    virtual double calculateStretchedCellWidths(const std::vector<double>& minimumCellWidths,
                                                double suggestedStretchedCellWidth,
                                                int previousNumberOfLargeCells) {
        return Common::stretchedCellWidth(*this, minimumCellWidths, suggestedStretchedCellWidth,
                                          previousNumberOfLargeCells);
    }

    // ---- Pager delegate
    void updateIndicator(TabPagerViewController&, int fromIndex, int toIndex) override {
        if (!state_.shouldUpdateButtonBarView) return;
        Common::followPage<Cell>(*this, strip(), fromIndex, toIndex, true, cellsAt(), changeCurrentIndex());
    }
    void updateIndicator(TabPagerViewController&, int fromIndex, int toIndex, double progressPercentage,
                         bool indexWasChanged) override {
        if (!state_.shouldUpdateButtonBarView) return;
        Common::followProgress<Cell>(*this, strip(), fromIndex, toIndex, progressPercentage, indexWasChanged,
                                     cellsAt(), changeCurrentIndexProgressive());
    }

    // ---- Strip data source and delegate
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView& collectionView, ui::CollectionViewLayout&,
                                          const ui::IndexPath& indexPath) override {
        return Common::itemSize(state_.cachedCellWidths, widthCalculation(), indexPath, collectionView);
    }
    void didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override {
        Common::selectTab<Cell>(*this, strip(), static_cast<int>(indexPath.item),
                                state_.shouldUpdateButtonBarView, cellsAt(), changeCurrentIndexProgressive(),
                                changeCurrentIndex());
    }
    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) override {
        return static_cast<std::ptrdiff_t>(viewControllers().size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          const ui::IndexPath& indexPath) override {
        auto cell = std::dynamic_pointer_cast<Cell>(
            collectionView.dequeueReusableCell(Common::cellIdentifier, indexPath));
        if (!cell) foundation::fatalError("UICollectionViewCell should be or extend from ButtonBarViewCell");
        const auto item = static_cast<int>(indexPath.item);
        const IndicatorInfo info =
            Common::indicatorInfo(*this, viewControllers().at(static_cast<std::size_t>(item)));
        configure(*cell, info);
        const bool isCurrent = item == currentIndex();
        Common::tell<Cell>(*this, changeCurrentIndexProgressive(), changeCurrentIndex(),
                           isCurrent ? nullptr : cell, isCurrent ? cell : nullptr, false);
        return cell;
    }
    // Fills a tab for its child's indicator info. A subclass must override it.
    virtual void configure(Cell& /*cell*/, const IndicatorInfo& /*indicatorInfo*/) {
        foundation::fatalError("You must override this method to set up ButtonBarView cell accordingly");
    }

    // ---- Pager data source: the container's hook, which subclasses override.
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController& pager) override {
        return TabPagerViewController::viewControllers(pager);
    }

    // ---- Life cycle
    void viewDidLoad() override {
        TabPagerViewController::viewDidLoad();
        auto self = std::static_pointer_cast<BaseButtonBarTabPagerViewController>(shared_from_this());
        auto bar = Common::installStrip(*this, buttonBarView(), settings().style,
                                        Common::StripLook{selfBuiltStripInset, false},
                                        std::static_pointer_cast<ui::CollectionViewDelegate>(self),
                                        std::static_pointer_cast<ui::CollectionViewDataSource>(self));
        setButtonBarView(bar);
        const auto& spec = buttonBarItemSpec();
        if (!spec) Common::unwrappedNil();
        Common::registerCell(*bar, *spec);
    }
    void viewWillAppear(bool animated) override {
        TabPagerViewController::viewWillAppear(animated);
        strip().layoutIfNeeded();
        setViewAppearing(true);
    }
    void viewDidAppear(bool animated) override {
        TabPagerViewController::viewDidAppear(animated);
        setViewAppearing(false);
    }
    void viewDidLayoutSubviews() override {
        TabPagerViewController::viewDidLayoutSubviews();
        Common::layOutStrip(*this, state_, widthCalculation());
    }
    void reloadTabPagerView() override {
        TabPagerViewController::reloadTabPagerView();
        Common::reloadStrip(*this, state_, widthCalculation());
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override {
        TabPagerViewController::scrollViewDidEndScrollingAnimation(scrollView);
        Common::scrollingAnimationEnded(*this, state_, scrollView);
    }

  private:
    // One minimum width per child from the item spec, stretched to fill the strip when asked.
    virtual std::vector<double> calculateWidths() { return Common::specWidths(*this); }
    // `calculateWidths` as the shared steps take it.
    Common::Widths widthCalculation() {
        return [this] { return calculateWidths(); };
    }
    // Only tabs on screen are handed to the callbacks.
    Common::CellsAt<Cell> cellsAt() {
        return [this](const std::vector<ui::IndexPath>& paths) {
            return Common::visibleCells<Cell>(strip(), paths);
        };
    }
    ButtonBarView& strip() const { return Common::strip(buttonBarView()); }

    Common::State<Cell> state_;
};

}  // namespace tarvo
