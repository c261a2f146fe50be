#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Nib.h"
#include "tarvo/platform/ui/ReusableCellPool.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/TableViewCell.h"

namespace tarvo::ui {

class GestureRecognizer;
class TableView;

// Supplies the rows of a table view.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual std::ptrdiff_t numberOfSections(TableView& /*tableView*/) { return 1; }
    virtual std::ptrdiff_t numberOfRowsInSection(TableView& tableView, std::ptrdiff_t section) = 0;
    // A cell from `tableView.dequeueReusableCell(...)`, configured for the row.
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, const IndexPath& indexPath) = 0;
    // Titles shown above and below a section (as a plain label) when the delegate gives no view.
    virtual std::optional<std::string> titleForHeaderInSection(TableView& /*tableView*/,
                                                               std::ptrdiff_t /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView& /*tableView*/,
                                                               std::ptrdiff_t /*section*/) {
        return std::nullopt;
    }
};

// Told of row heights, cells coming and going, highlights and selections; every method is optional. An
// object that is also a ScrollViewDelegate hears the table's scrolling too, as on the mobile framework.
class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    // None keeps the table's `rowHeight`.
    virtual std::optional<double> heightForRowAt(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return std::nullopt;
    }
    // None keeps the table's `sectionHeaderHeight` / `sectionFooterHeight`.
    virtual std::optional<double> heightForHeaderInSection(TableView& /*tableView*/,
                                                           std::ptrdiff_t /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForFooterInSection(TableView& /*tableView*/,
                                                           std::ptrdiff_t /*section*/) {
        return std::nullopt;
    }
    // A view above (below) the section, in place of the data source's title.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*tableView*/,
                                                         std::ptrdiff_t /*section*/) {
        return nullptr;
    }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& /*tableView*/,
                                                         std::ptrdiff_t /*section*/) {
        return nullptr;
    }
    virtual void willDisplayCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                 const IndexPath& /*indexPath*/) {}
    virtual void didEndDisplayingCell(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                      const IndexPath& /*indexPath*/) {}
    virtual bool shouldHighlightRowAt(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
    virtual void didHighlightRowAt(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void didUnhighlightRowAt(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    // The row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> willSelectRowAt(TableView& /*tableView*/, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAt(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual std::optional<IndexPath> willDeselectRowAt(TableView& /*tableView*/, const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void didDeselectRowAt(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
};

enum class TableViewStyle { plain, grouped };
enum class TableViewScrollPosition { none, top, middle, bottom };
enum class TableViewCellSeparatorStyle { none, singleLine };

// A vertical list of rows in sections, in a scroll view. Cells are made lazily: `reloadData()` only
// marks (and clears the selection), and the next layout pass asks the data source for the cells of the
// rows in view, reusing cells that left the view. Counts, row frames and the content size can be asked
// for at any time. One row at most is selected; selecting in code never calls the delegate, a simulated
// tap (`tapRow`, or a tap at a window point) goes through highlight, select, then did-select.
class TableView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    static constexpr double defaultRowHeight = 44;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::plain);
    ~TableView() override;
    static std::shared_ptr<TableView> create(const Rect& frame = {},
                                             TableViewStyle style = TableViewStyle::plain) {
        return make<TableView>(frame, style);
    }
    void didConstruct() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll delegate when the object is one.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // The height of rows the delegate does not size.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);

    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    // The platform's light grey by default.
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<Color> color);
    EdgeInsets separatorInset{0, 15, 0, 0};

    bool allowsSelection = true;

    // ---- Sections: the room above and below each section's rows that the delegate does not size. A
    // grouped table leaves a gap around each section, as on the platform; a plain one none.
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);
    // The section's header, rows and footer (content coordinates); zero for a section outside the table.
    Rect rectForSection(std::ptrdiff_t section);
    Rect rectForHeaderInSection(std::ptrdiff_t section);
    Rect rectForFooterInSection(std::ptrdiff_t section);
    // The header (footer) view in view, made from the delegate's view or the data source's title.
    std::shared_ptr<View> headerViewForSection(std::ptrdiff_t section) const;
    std::shared_ptr<View> footerViewForSection(std::ptrdiff_t section) const;

    // Lies behind every row and keeps the table's visible size, whatever the scroll offset.
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // ---- Cells
    // Cells for `reuseIdentifier` are made by `factory`.
    void registerCell(CellFactory factory, const std::string& reuseIdentifier);
    // Cells for `reuseIdentifier` are made from a named cell layout, which must build one TableViewCell;
    // each is awoken (`awakeFromNib`) once made.
    void registerNib(std::shared_ptr<Nib> nib, const std::string& reuseIdentifier);
    // A cell that left the view, else a new one when the identifier is registered, else none.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // The same; an unregistered identifier stops the process.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                       const IndexPath& indexPath);

    // ---- Data
    // Forgets the counts, heights, cells and the selection; the next layout pass asks the data source.
    void reloadData();
    // Whether a reload waits for the next layout pass.
    bool hasPendingReload() const { return reloadPending_; }
    std::ptrdiff_t numberOfSections();
    std::ptrdiff_t numberOfRows(std::ptrdiff_t section);

    // ---- Geometry, on demand (content coordinates); asking also brings the content size up to date.
    Rect rectForRow(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRow(Point point);

    // ---- Cells in view
    std::shared_ptr<TableViewCell> cellForRow(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    // ---- Selection (single). Selecting in code never calls the delegate; rows outside the table are
    // ignored.
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // None deselects the selected row.
    void selectRow(const std::optional<IndexPath>& indexPath, bool animated,
                   TableViewScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);
    void scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // A simulated tap on a row: highlight, unhighlight, then (when allowed) will-select, the old row's
    // deselection, the selection and did-select. Taps at window points on the table come here through
    // its tap recogniser.
    void tapRow(const IndexPath& indexPath);

    void layoutSubviews() override;
    void setBounds(const Rect& bounds) override;
    void draw(GraphicsContext& context, const Rect& rect) override;

  protected:
    void contentOffsetDidChange() override;

  private:
    struct Geometry {
        std::vector<std::vector<double>> rowTops;  // per section, per row; one extra entry for the end
        std::vector<double> headerHeights;         // per section
        std::vector<double> footerHeights;         // per section
        double height = 0;
    };
    struct SectionViews {
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;
    };
    std::shared_ptr<View> makeSupplementaryView(std::ptrdiff_t section, bool header);
    void layoutSupplementaryViews();
    void dropSupplementaryViews();
    bool isValid(const IndexPath& indexPath);
    const Geometry& geometry();
    void invalidateGeometry();
    void recycle(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell);
    std::shared_ptr<TableViewCell> makeCell(const IndexPath& indexPath, const Rect& frame);
    void handleTap(GestureRecognizer& recognizer);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = defaultRowHeight;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::singleLine;
    Color separatorColor_;
    ReusableCellPool<TableViewCell> cells_{
        [](TableViewCell& cell, const std::string& identifier) { cell.reuseIdentifier_ = identifier; }};
    std::optional<IndexPath> selected_;
    std::optional<Geometry> geometry_;
    bool reloadPending_ = true;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    std::vector<SectionViews> sectionViews_;
    bool sectionViewsBuilt_ = false;
    std::shared_ptr<View> backgroundView_;
};

}  // namespace tarvo::ui
