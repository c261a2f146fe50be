#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tarvo/platform/ui/Font.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/platform/ui/Nib.h"
#include "tarvo/platform/ui/TableView.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/widgets/DropDownAnchorView.h"
#include "tarvo/widgets/DropDownCell.h"
#include "tarvo/widgets/DropDownConstant.h"

namespace tarvo {

// A list picker. Shown, it covers the visible window with a backdrop and shows a table of text rows
// next to its anchor (below it, or above when there is more room there), clear of the keyboard and the
// window edges. The owner picks up the choice through `selectionAction` (one row; the list then hides)
// or `multiSelectionAction` (its presence turns on multiple selection; rows toggle and the list stays).
// At most one drop-down is on screen: showing one dismisses the other.
//
// Build with `DropDown::create(...)` (or `ui::make<DropDown>`): it registers itself with its table,
// its backdrop's tap recogniser and the notification centre once owned. Properties apply at once when
// assigned; the callbacks are held strongly, so owners capture themselves weakly.
class DropDown : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    // How a touch outside the list dismisses it.
    enum class DismissMode { onTap = 0, automatic = 1, manual = 2 };
    // Which side of the anchor the list may use.
    enum class Direction { any = 0, top = 1, bottom = 2 };

    using Index = std::ptrdiff_t;
    using Closure = std::function<void()>;
    using SelectionClosure = std::function<void(Index, const std::string&)>;
    using MultiSelectionClosure =
        std::function<void(const std::vector<Index>&, const std::vector<std::string>&)>;
    using ConfigurationClosure = std::function<std::string(Index, const std::string&)>;
    using CellConfigurationClosure = std::function<void(Index, const std::string&, DropDownCell&)>;

    // What `show` reports: whether at least one whole row fits, and how much of the list does not.
    struct ShowResult {
        bool canBeDisplayed = false;
        std::optional<double> offscreenHeight;
    };

    // Values the class gives every drop-down created afterwards: the setter calls recorded here are
    // replayed, in order, on each new drop-down before its set-up reads them.
    class Appearance {
      public:
        void setCellHeight(double value);
        void setTableViewBackgroundColor(ui::Color value);
        void setBackgroundColor(std::optional<ui::Color> value);
        void setSelectionBackgroundColor(ui::Color value);
        void setSeparatorColor(ui::Color value);
        void setCornerRadius(double value);
        void setShadowColor(ui::Color value);
        void setShadowOffset(ui::Size value);
        void setShadowOpacity(float value);
        void setShadowRadius(double value);
        void setAnimationduration(double value);
        void setTextColor(ui::Color value);
        void setTextFont(ui::Font value);

        // How many calls are recorded; `reset` forgets them (tests).
        std::size_t recordedCount() const { return calls_.size(); }
        void reset() { calls_.clear(); }

      private:
        friend class DropDown;
        void record(std::function<void(DropDown&)> call) { calls_.push_back(std::move(call)); }
        void apply(DropDown& dropDown) const;
        std::vector<std::function<void(DropDown&)>> calls_;
    };

    // ---- Construction
    explicit DropDown(const ui::Rect& frame = {});
    ~DropDown() override;
    static std::shared_ptr<DropDown> create(const ui::Rect& frame = {}) { return ui::make<DropDown>(frame); }
    // Stores the arguments directly: no reload and no constraint update come of it.
    static std::shared_ptr<DropDown> create(AnchorView anchorView, SelectionClosure selectionAction = {},
                                            std::vector<std::string> dataSource = {},
                                            std::optional<ui::Point> topOffset = std::nullopt,
                                            std::optional<ui::Point> bottomOffset = std::nullopt,
                                            ConfigurationClosure cellConfiguration = {},
                                            Closure cancelAction = {});
    void didConstruct() override;

    // ---- Class-wide state
    // The drop-down on screen, if any.
    static std::shared_ptr<DropDown> VisibleDropDown();
    // Copied into each new drop-down's options of the same name.
    static inline ui::AnimationOptions animationEntranceOptionsDefault =
        DropDownConstant::Animation::EntranceOptions;
    static inline ui::AnimationOptions animationExitOptionsDefault = DropDownConstant::Animation::ExitOptions;
    static Appearance& appearance();
    // Records the constant look through `appearance()`.
    static void setupDefaultAppearance();
    // Starts the shared keyboard listener.
    static void startListeningToKeyboard();
    // Turns the keys of `localizationKeysDataSource` into texts (the key itself by default).
    static void setLocalizedStringLookup(std::function<std::string(const std::string&)> lookup);

    // ---- Placement
    const AnchorView& anchorView() const { return anchorView_; }
    void setAnchorView(AnchorView anchor);
    Direction direction = Direction::any;
    ui::Point topOffset() const { return topOffset_; }
    void setTopOffset(ui::Point offset);
    ui::Point bottomOffset() const { return bottomOffset_; }
    void setBottomOffset(ui::Point offset);
    double offsetFromWindowBottom() const { return offsetFromWindowBottom_; }
    void setOffsetFromWindowBottom(double offset);
    // None: the anchor's width, or the widest row when wider.
    std::optional<double> width() const { return width_; }
    void setWidth(std::optional<double> width);
    // Where the little arrow above the list points; none hides it.
    std::optional<double> arrowIndicationX() const { return arrowIndicationX_; }
    void setArrowIndicationX(std::optional<double> x);

    // ---- Appearance
    double cellHeight() const { return cellHeight_; }
    void setCellHeight(double height);
    ui::Color tableViewBackgroundColor() const { return tableViewBackgroundColor_; }
    void setTableViewBackgroundColor(ui::Color color);
    // The list's background (not the backdrop's).
    std::optional<ui::Color> backgroundColor() const { return tableViewBackgroundColor_; }
    // Sets the list's background; none gives back the default.
    void setBackgroundColor(std::optional<ui::Color> color) override;
    // The backdrop over the window.
    ui::Color dimmedBackgroundColor() const { return dimmedBackgroundColor_; }
    void setDimmedBackgroundColor(ui::Color color);
    ui::Color selectionBackgroundColor() const { return selectionBackgroundColor_; }
    void setSelectionBackgroundColor(ui::Color color) { selectionBackgroundColor_ = color; }
    ui::Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(ui::Color color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    ui::Color shadowColor() const { return shadowColor_; }
    void setShadowColor(ui::Color color);
    ui::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(ui::Size offset);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    // Seconds, for showing and hiding.
    double animationduration() const { return animationduration_; }
    void setAnimationduration(double duration) { animationduration_ = duration; }
    ui::AnimationOptions animationEntranceOptions;
    ui::AnimationOptions animationExitOptions;
    ui::AffineTransform downScaleTransform() const { return downScaleTransform_; }
    void setDownScaleTransform(const ui::AffineTransform& transform);
    ui::Color textColor() const { return textColor_; }
    void setTextColor(ui::Color color);
    const ui::Font& textFont() const { return textFont_; }
    void setTextFont(const ui::Font& font);

    // ---- Contents
    // The row layout; its one cell must be a DropDownCell.
    const std::shared_ptr<ui::Nib>& cellNib() const { return cellNib_; }
    void setCellNib(std::shared_ptr<ui::Nib> nib);
    // Replacing the list drops the selection.
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    void setDataSource(std::vector<std::string> items);
    // Keys whose translations become `dataSource`; the keys also name the rows for accessibility.
    const std::vector<std::string>& localizationKeysDataSource() const { return localizationKeysDataSource_; }
    void setLocalizationKeysDataSource(std::vector<std::string> keys);
    const ConfigurationClosure& cellConfiguration() const { return cellConfiguration_; }
    void setCellConfiguration(ConfigurationClosure configuration);
    const CellConfigurationClosure& customCellConfiguration() const { return customCellConfiguration_; }
    void setCustomCellConfiguration(CellConfigurationClosure configuration);

    // ---- Callbacks
    SelectionClosure selectionAction;
    MultiSelectionClosure multiSelectionAction;
    Closure willShowAction;
    // After a dismissal without a choice.
    Closure cancelAction;

    DismissMode dismissMode() const { return dismissMode_; }
    void setDismissMode(DismissMode mode);

    // ---- Selection (rows of section 0; indices outside the list are ignored)
    // Selects `index`; none clears the selection.
    void selectRowAt(std::optional<Index> index);
    void selectRow(Index index) { selectRowAt(index); }
    void selectRowsAt(const std::optional<std::set<Index>>& indices);
    // Takes `index` out of the selection (and the table's); none or negative does nothing.
    void deselectRowAt(std::optional<Index> index);
    // Only the table's look: the index stays selected for the next display.
    void deselectRow(Index index);
    void deselectRowsAt(const std::optional<std::set<Index>>& indices);
    void clearSelection() { selectRowAt(std::nullopt); }
    std::optional<Index> indexForSelectedRow() const;
    std::optional<std::string> selectedItem() const;
    std::optional<ui::IndexPath> indexPathForSelectedRow() const;
    // The rows the widget holds as chosen.
    const std::set<Index>& selectedRowIndices() const { return selectedRowIndices_; }
    void reloadAllComponents();

    // ---- Presentation
    ShowResult show(std::optional<ui::AffineTransform> beforeTransform = std::nullopt,
                    std::optional<ui::Point> anchorPoint = std::nullopt);
    // `show()` for runtime callers: {"canBeDisplayed": bool, "offScreenHeight": double}.
    std::map<std::string, std::variant<bool, double>> objc_show();
    // Fades out, then leaves the window; never calls `cancelAction`.
    void hide();

    // ---- View
    void updateConstraints() override;
    void layoutSubviews() override;
    std::shared_ptr<ui::View> hitTest(ui::Point point) override;

    // ---- Table
    std::ptrdiff_t numberOfRowsInSection(ui::TableView& tableView, std::ptrdiff_t section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView,
                                                    const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell,
                         const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    struct Layout {
        double x = 0;
        double y = 0;
        double width = 0;
        double offscreenHeight = 0;
        double visibleHeight = 0;
        bool canBeDisplayed = false;
    };
    struct SideLayout {
        double x = 0;
        double y = 0;
        double width = 0;
        double offscreenHeight = 0;
    };

    static std::weak_ptr<DropDown>& visibleRecord();
    std::shared_ptr<DropDown> self();
    void setup();
    void setupUI();
    void setupConstraints();
    void listenToKeyboard();
    void keyboardUpdate();
    void dismissableViewTapped();
    Layout computeLayout();
    SideLayout computeLayoutBottomDisplay(const ui::Window& window);
    SideLayout computeLayoutForTopDisplay(const ui::Window& window);
    double tableHeight() const;
    // The anchor's frame in window coordinates; none without an anchor in a view tree.
    std::optional<ui::Rect> anchorFrameInWindow() const;
    // A side's list width: `width`, else the anchor's (or the widest row's without an anchor) less `offsetX`.
    double sideWidth(double offsetX);
    double fittingWidth();
    void configureCell(DropDownCell& cell, Index index);
    std::shared_ptr<ui::ImageView> arrowIndication();
    bool isInList(Index index) const { return index >= 0 && index < Index(dataSource_.size()); }
    // Leaves the window with the constraints that held it there.
    void leaveWindow();

    std::shared_ptr<ui::View> dismissableView_;
    std::shared_ptr<ui::View> tableViewContainer_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<DropDownCell> templateCell_;
    std::shared_ptr<ui::ImageView> arrowIndication_;

    AnchorView anchorView_;
    ui::Point topOffset_;
    ui::Point bottomOffset_;
    double offsetFromWindowBottom_ = 0;
    std::optional<double> width_;
    std::optional<double> arrowIndicationX_;
    std::shared_ptr<ui::LayoutConstraint> heightConstraint_;
    std::shared_ptr<ui::LayoutConstraint> widthConstraint_;
    std::shared_ptr<ui::LayoutConstraint> xConstraint_;
    std::shared_ptr<ui::LayoutConstraint> yConstraint_;
    std::vector<std::shared_ptr<ui::LayoutConstraint>> windowConstraints_;

    double cellHeight_ = DropDownConstant::UI::RowHeight;
    ui::Color tableViewBackgroundColor_ = DropDownConstant::UI::BackgroundColor;
    ui::Color dimmedBackgroundColor_ = ui::Color::clearColor();
    ui::Color selectionBackgroundColor_ = DropDownConstant::UI::SelectionBackgroundColor;
    ui::Color separatorColor_ = DropDownConstant::UI::SeparatorColor;
    double cornerRadius_ = DropDownConstant::UI::CornerRadius;
    ui::Color shadowColor_ = DropDownConstant::UI::Shadow::Color;
    ui::Size shadowOffset_ = DropDownConstant::UI::Shadow::Offset;
    float shadowOpacity_ = 0.4f;
    double shadowRadius_ = DropDownConstant::UI::Shadow::Radius;
    double animationduration_ = 0.15;
    ui::AffineTransform downScaleTransform_ = DropDownConstant::Animation::DownScaleTransform;
    ui::Color textColor_ = DropDownConstant::UI::TextColor;
    ui::Font textFont_ = DropDownConstant::UI::TextFont();
    std::shared_ptr<ui::Nib> cellNib_;
    std::vector<std::string> dataSource_;
    std::vector<std::string> localizationKeysDataSource_;
    std::set<Index> selectedRowIndices_;
    ConfigurationClosure cellConfiguration_;
    CellConfigurationClosure customCellConfiguration_;
    DismissMode dismissMode_ = DismissMode::onTap;
    bool didSetupConstraints_ = false;
    // Counts shows, so that a hide finishing after a later show leaves the list alone.
    std::uint64_t showGeneration_ = 0;
};

}  // namespace tarvo
