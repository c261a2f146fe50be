#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/pager/ButtonBarItemSpec.h"
#include "tarvo/pager/ButtonBarPagerCommon.h"
#include "tarvo/pager/ButtonBarTabPagerSettings.h"
#include "tarvo/pager/ButtonBarView.h"
#include "tarvo/pager/ButtonBarViewCell.h"
#include "tarvo/pager/TabPagerViewController.h"
#include "tarvo/platform/ui/CollectionView.h"

namespace tarvo {

// The pager with a strip of tab buttons above its pages. It is its own pager delegate and data source
// and the strip's data source and delegate: one tab per child, titled from the child's indicator info,
// sized from the title (stretched to fill the strip when asked), following the pages as they scroll, and
// moving the pages when tapped. Subclasses supply the children by overriding `viewControllers(pager)`.
// Build instances with `ui::make<Subclass>()`.
class ButtonBarTabPagerViewController : public TabPagerViewController,
                                        public TabPagerDataSource,
                                        public TabPagerIsProgressiveDelegate,
                                        public ui::CollectionViewDataSource,
                                        public ui::CollectionViewDelegateFlowLayout {
  public:
    using Cell = ButtonBarViewCell;
    // (old cell, new cell, animated)
    using ChangeCurrentIndex = ButtonBarPagerCommon::Change<Cell>;
    // (old cell, new cell, progress percentage, whether the index changed, animated)
    using ChangeCurrentIndexProgressive = ButtonBarPagerCommon::ChangeProgressive<Cell>;

    ButtonBarTabPagerViewController();
    ButtonBarTabPagerViewController(std::optional<std::string> nibName, const foundation::Bundle* bundle);
    ~ButtonBarTabPagerViewController() override;
    // Makes the controller its own pager delegate and data source.
    void didConstruct() override;

    // ---- Stored state
    virtual ButtonBarTabPagerSettings& settings();
    virtual const ButtonBarTabPagerSettings& settings() const;
    virtual void setSettings(const ButtonBarTabPagerSettings& settings);
    virtual const std::optional<ButtonBarItemSpec<Cell>>& buttonBarItemSpec() const;
    virtual void setButtonBarItemSpec(std::optional<ButtonBarItemSpec<Cell>> spec);
    virtual const ChangeCurrentIndex& changeCurrentIndex() const;
    virtual void setChangeCurrentIndex(ChangeCurrentIndex callback);
    virtual const ChangeCurrentIndexProgressive& changeCurrentIndexProgressive() const;
    virtual void setChangeCurrentIndexProgressive(ChangeCurrentIndexProgressive callback);
    // Held weakly; the view tree keeps the strip.
    virtual std::shared_ptr<ButtonBarView> buttonBarView() const;
    virtual void setButtonBarView(std::weak_ptr<ButtonBarView> buttonBarView);

    // The common width of the tabs narrower than their fair share (cells wider keep their own).
    virtual double calculateStretchedCellWidths(const std::vector<double>& minimumCellWidths,
                                                double suggestedStretchedCellWidth,
                                                int previousNumberOfLargeCells);

    // ---- Pager delegate
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex) override;
    void updateIndicator(TabPagerViewController& pager, int fromIndex, int toIndex, double progressPercentage,
                         bool indexWasChanged) override;

    // ---- Strip data source and delegate
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView& collectionView,
                                          ui::CollectionViewLayout& layout,
                                          const ui::IndexPath& indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::ptrdiff_t numberOfItemsInSection(ui::CollectionView& collectionView,
                                          std::ptrdiff_t section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView& collectionView,
                                                          const ui::IndexPath& indexPath) override;
    // Called for every configured tab after the standard configuration; does nothing here.
    virtual void configureCell(Cell& cell, const IndicatorInfo& indicatorInfo);

    // ---- Pager data source: the container's hook, which subclasses override.
    using TabPagerViewController::viewControllers;
    ViewControllers viewControllers(TabPagerViewController& pager) override;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void reloadTabPagerView() override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

  private:
    // One minimum width per child from the item spec, stretched to fill the strip when asked.
    virtual std::vector<double> calculateWidths();
    std::vector<std::shared_ptr<Cell>> cellForItems(const std::vector<ui::IndexPath>& indexPaths,
                                                    bool reloadIfNotVisible);
    // The tabs at some index paths for the callbacks: reloads hidden ones once the strip has shown cells.
    ButtonBarPagerCommon::CellsAt<Cell> cellsAt();
    ButtonBarView& strip() const;
    // `calculateWidths` as the shared steps take it.
    ButtonBarPagerCommon::Widths widthCalculation();

    ButtonBarPagerCommon::State<Cell> state_;
    bool collectionViewDidLoad_ = false;
};

}  // namespace tarvo
