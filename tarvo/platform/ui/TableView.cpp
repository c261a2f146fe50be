/*
 * Shows the rows of a data source by keeping cells only for those that touch the visible bounds.
 * Counts and heights are gathered once into a cached geometry, from which row lookup, scrolling
 * and layout all take their positions. Changes to data or heights drop that cache and request a
 * layout; scrolling requests only the layout. The layout pass works out the wanted rows, lets the
 * cell pool recycle, move or make cells to match, then places section views and the background. A
 * tap is mapped to a row through the same geometry and runs the highlight and selection calls of
 * the delegate in order.
 */
#include "tarvo/platform/ui/TableView.h"

#include <algorithm>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/GraphicsContext.h"
#include "tarvo/platform/ui/Label.h"

namespace tarvo::ui {

namespace {
// The platform's default separator grey.
constexpr Color kDefaultSeparatorColor = Color::rgba(0.78, 0.78, 0.8, 1);
// The gaps a grouped table leaves above and below a section that does not size its own.
constexpr double kGroupedSectionHeaderHeight = 35;
constexpr double kGroupedSectionFooterHeight = 17.5;
// How a section title is shown.
constexpr Color kSectionTitleColor = Color::rgba(0.43, 0.43, 0.45, 1);
constexpr double kSectionTitleFontSize = 13;
constexpr double kSectionTitleInset = 15;
}  // namespace

// Only the grouped style starts with gaps around its sections. These heights are fallbacks: a
// height given by the delegate wins over them.
TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame),
      style_(style),
      separatorColor_(kDefaultSeparatorColor),
      sectionHeaderHeight_(style == TableViewStyle::grouped ? kGroupedSectionHeaderHeight : 0),
      sectionFooterHeight_(style == TableViewStyle::grouped ? kGroupedSectionFooterHeight : 0) {
    alwaysBounceVertical = true;
}

TableView::~TableView() = default;

void TableView::didConstruct() {
    ScrollView::didConstruct();
    auto tap = TapGestureRecognizer::create();
    // A weak pointer to the view cannot be taken in the constructor, before a shared pointer owns
    // it, so the tap is wired here. The action holds the table weakly: it does not keep it alive
    // and does nothing once it is gone.
    std::weak_ptr<View> weak = weak_from_this();
    tap->addAction(this, [weak](GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) static_cast<TableView&>(*self).handleTap(recognizer);
    });
    addGestureRecognizer(tap);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    requireMainThread("TableView::setDataSource");
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    requireMainThread("TableView::setDelegate");
    delegate_ = std::move(delegate);
    // The base class reports scrolling to the same object, provided that it is also a
    // ScrollViewDelegate; otherwise the cast gives null and the base has no delegate.
    ScrollView::setDelegate(std::dynamic_pointer_cast<ScrollViewDelegate>(delegate_.lock()));
    // Section views and heights may come from the delegate, so both are asked for again. Cells and
    // the selection stay.
    dropSupplementaryViews();
    invalidateGeometry();
}

void TableView::setSectionHeaderHeight(double height) {
    requireMainThread("TableView::setSectionHeaderHeight");
    if (height == sectionHeaderHeight_) return;
    sectionHeaderHeight_ = height;
    invalidateGeometry();
}

void TableView::setSectionFooterHeight(double height) {
    requireMainThread("TableView::setSectionFooterHeight");
    if (height == sectionFooterHeight_) return;
    sectionFooterHeight_ = height;
    invalidateGeometry();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    requireMainThread("TableView::setBackgroundView");
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts the background behind the cells and section views.
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    requireMainThread("TableView::setRowHeight");
    if (height == rowHeight_) return;
    rowHeight_ = height;
    invalidateGeometry();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    requireMainThread("TableView::setSeparatorStyle");
    if (style == separatorStyle_) return;
    separatorStyle_ = style;
    // The line is drawn inside the row and takes no height, so the geometry stays valid.
    setNeedsDisplay();
}

void TableView::setSeparatorColor(std::optional<Color> color) {
    requireMainThread("TableView::setSeparatorColor");
    // No colour means going back to the default grey.
    separatorColor_ = color.value_or(kDefaultSeparatorColor);
    setNeedsDisplay();
}

void TableView::registerCell(CellFactory factory, const std::string& reuseIdentifier) {
    requireMainThread("TableView::registerCell");
    cells_.registerFactory(std::move(factory), reuseIdentifier);
}

// The nib is instantiated when the factory runs, not at registration, so an unusable or null nib
// stops the program only once a cell is needed from it.
void TableView::registerNib(std::shared_ptr<Nib> nib, const std::string& reuseIdentifier) {
    requireMainThread("TableView::registerNib");
    registerCell(
        [nib, reuseIdentifier]() -> std::shared_ptr<TableViewCell> {
            auto cell = nib ? TableViewCell::instantiate(*nib) : nullptr;
            if (!cell) {
                foundation::fatalError("invalid nib registered for identifier (" + reuseIdentifier +
                                       ") - nib must contain exactly one top level object which must be a "
                                       "UITableViewCell instance");
            }
            return cell;
        },
        reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    requireMainThread("TableView::dequeueReusableCell");
    return cells_.dequeue(reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                              const IndexPath&) {
    requireMainThread("TableView::dequeueReusableCell");
    auto cell = dequeueReusableCell(reuseIdentifier);
    // The index path plays no part in the lookup; this overload differs from the one above by
    // treating a missing cell as fatal, so its callers never get null.
    if (!cell) {
        foundation::fatalError("unable to dequeue a cell with identifier " + reuseIdentifier +
                               " - must register a nib or a class for the identifier or connect a "
                               "prototype cell in a storyboard");
    }
    return cell;
}

void TableView::reloadData() {
    requireMainThread("TableView::reloadData");
    // The cells now on screen are not touched here; the next layout pass sees this flag and
    // recycles them all. Several reloads before that pass therefore cost one rebuild.
    reloadPending_ = true;
    // The platform forgets the selection with the data.
    selected_.reset();
    dropSupplementaryViews();
    invalidateGeometry();
}

void TableView::invalidateGeometry() {
    // A reference obtained from geometry() dies here and must not be used after this call.
    geometry_.reset();
    setNeedsLayout();
}

// Counts and measures on first need. Each section stores one top per row plus the bottom of its
// last row, so a row's height is the difference of two neighbours. With a header of 35, two rows
// of 44 and a footer of 17.5 the tops are 35, 79 and 123, and the next section begins at 140.5.
const TableView::Geometry& TableView::geometry() {
    if (geometry_) return *geometry_;
    // The callbacks below run outside code that may release the table.
    auto self = shared_from_this();
    Geometry g;
    auto source = dataSource();
    auto d = delegate();
    double y = 0;
    const std::ptrdiff_t sections = source ? std::max<std::ptrdiff_t>(source->numberOfSections(*this), 0) : 0;
    for (std::ptrdiff_t section = 0; section < sections; ++section) {
        const std::ptrdiff_t rows =
            std::max<std::ptrdiff_t>(source->numberOfRowsInSection(*this, section), 0);
        std::optional<double> header;
        std::optional<double> footer;
        if (d) {
            header = d->heightForHeaderInSection(*this, section);
            footer = d->heightForFooterInSection(*this, section);
        }
        // Negative heights count as 0, so positions never decrease; the binary search in
        // indexPathForRow depends on that order.
        g.headerHeights.push_back(std::max(0.0, header.value_or(sectionHeaderHeight_)));
        g.footerHeights.push_back(std::max(0.0, footer.value_or(sectionFooterHeight_)));
        y += g.headerHeights.back();
        std::vector<double> tops;
        tops.reserve(static_cast<std::size_t>(rows) + 1);
        for (std::ptrdiff_t row = 0; row < rows; ++row) {
            tops.push_back(y);
            std::optional<double> height;
            if (d) height = d->heightForRowAt(*this, IndexPath::forRow(row, section));
            y += std::max(0.0, height.value_or(rowHeight_));
        }
        // The closing entry is present even without rows, so front() and back() are valid for an
        // empty section and its footer directly follows its header.
        tops.push_back(y);
        g.rowTops.push_back(std::move(tops));
        y += g.footerHeights.back();
    }
    g.height = y;
    // The cache is filled before the content size is set, so a geometry() call made from there
    // returns at once instead of measuring again.
    geometry_ = std::move(g);
    // Known as soon as the rows are counted, before any layout pass.
    setContentSize({bounds().width(), y});
    return *geometry_;
}

std::ptrdiff_t TableView::numberOfSections() {
    return static_cast<std::ptrdiff_t>(geometry().rowTops.size());
}

std::ptrdiff_t TableView::numberOfRows(std::ptrdiff_t section) {
    const auto& g = geometry();
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(g.rowTops.size())) return 0;
    // One less than the stored tops, because the last entry is a bottom edge.
    return static_cast<std::ptrdiff_t>(g.rowTops[static_cast<std::size_t>(section)].size()) - 1;
}

bool TableView::isValid(const IndexPath& indexPath) {
    // A section out of range has 0 rows, so this one comparison rejects it too.
    return indexPath.row() >= 0 && indexPath.row() < numberOfRows(indexPath.section);
}

Rect TableView::rectForRow(const IndexPath& indexPath) {
    if (!isValid(indexPath)) return Rect::zero();
    const auto& tops = geometry().rowTops[static_cast<std::size_t>(indexPath.section)];
    const auto row = static_cast<std::size_t>(indexPath.row());
    // With tops 35, 79 and 123, row 1 starts at 79 and is 44 high.
    return {0, tops[row], bounds().width(), tops[row + 1] - tops[row]};
}

Rect TableView::rectForSection(std::ptrdiff_t section) {
    const auto& g = geometry();
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(g.rowTops.size())) return Rect::zero();
    const auto i = static_cast<std::size_t>(section);
    // The first top lies just after the header, so going back by the header height gives the start
    // of the section.
    const double top = g.rowTops[i].front() - g.headerHeights[i];
    const double bottom = g.rowTops[i].back() + g.footerHeights[i];
    return {0, top, bounds().width(), bottom - top};
}

Rect TableView::rectForHeaderInSection(std::ptrdiff_t section) {
    const auto& g = geometry();
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(g.rowTops.size())) return Rect::zero();
    const auto i = static_cast<std::size_t>(section);
    return {0, g.rowTops[i].front() - g.headerHeights[i], bounds().width(), g.headerHeights[i]};
}

Rect TableView::rectForFooterInSection(std::ptrdiff_t section) {
    const auto& g = geometry();
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(g.rowTops.size())) return Rect::zero();
    const auto i = static_cast<std::size_t>(section);
    return {0, g.rowTops[i].back(), bounds().width(), g.footerHeights[i]};
}

std::shared_ptr<View> TableView::headerViewForSection(std::ptrdiff_t section) const {
    // The list is filled by a layout pass, so the answer is null before the first one and between
    // a reload and the next.
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(sectionViews_.size())) return nullptr;
    return sectionViews_[static_cast<std::size_t>(section)].header;
}

std::shared_ptr<View> TableView::footerViewForSection(std::ptrdiff_t section) const {
    if (section < 0 || section >= static_cast<std::ptrdiff_t>(sectionViews_.size())) return nullptr;
    return sectionViews_[static_cast<std::size_t>(section)].footer;
}

// A view from the delegate comes first, then a label for the data source's title. When neither
// exists the section has no view, but the geometry still reserves its height.
std::shared_ptr<View> TableView::makeSupplementaryView(std::ptrdiff_t section, bool header) {
    if (auto d = delegate()) {
        auto view =
            header ? d->viewForHeaderInSection(*this, section) : d->viewForFooterInSection(*this, section);
        if (view) return view;
    }
    auto source = dataSource();
    if (!source) return nullptr;
    auto title = header ? source->titleForHeaderInSection(*this, section)
                        : source->titleForFooterInSection(*this, section);
    if (!title) return nullptr;
    auto label = Label::create();
    label->setText(*title);
    label->setFont(Font::systemFont(kSectionTitleFontSize));
    label->setTextColor(kSectionTitleColor);
    label->setNumberOfLines(0);
    return label;
}

void TableView::dropSupplementaryViews() {
    for (auto& views : sectionViews_) {
        if (views.header) views.header->removeFromSuperview();
        if (views.footer) views.footer->removeFromSuperview();
    }
    sectionViews_.clear();
    // Clearing the flag makes the next layout pass ask for the views again.
    sectionViewsBuilt_ = false;
}

void TableView::layoutSupplementaryViews() {
    const auto sections = numberOfSections();
    if (!sectionViewsBuilt_) {
        // Set before the callbacks, so that a nested layout would not start building a second
        // time. Later passes reuse the views and only place them.
        sectionViewsBuilt_ = true;
        for (std::ptrdiff_t section = 0; section < sections; ++section)
            sectionViews_.push_back(
                {makeSupplementaryView(section, true), makeSupplementaryView(section, false)});
    }
    auto place = [this](const std::shared_ptr<View>& view, Rect rect) {
        if (!view) return;
        // A title label keeps the platform's side inset; a view of the delegate fills the rectangle.
        if (std::dynamic_pointer_cast<Label>(view)) {
            // In a table 320 wide the title starts at 15 and is 290 wide; below a width of 30 it
            // stops at 0.
            rect.origin.x += kSectionTitleInset;
            rect.size.width = std::max(0.0, rect.width() - 2 * kSectionTitleInset);
        }
        if (view->frame() != rect) view->setFrame(rect);
        if (view->superview().get() != this) addSubview(view);
    };
    for (std::ptrdiff_t section = 0; section < static_cast<std::ptrdiff_t>(sectionViews_.size()); ++section) {
        const auto& views = sectionViews_[static_cast<std::size_t>(section)];
        place(views.header, rectForHeaderInSection(section));
        place(views.footer, rectForFooterInSection(section));
    }
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) {
    if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
    const auto& g = geometry();
    for (std::size_t section = 0; section < g.rowTops.size(); ++section) {
        const auto& tops = g.rowTops[section];
        // The first row whose bottom lies below the point.
        auto it = std::upper_bound(tops.begin() + 1, tops.end(), point.y);
        // The point lies below the rows of this section, in its footer or further down. The search
        // starts at the second entry, the bottom of row 0.
        if (it == tops.end()) continue;
        const auto row = static_cast<std::ptrdiff_t>(it - tops.begin()) - 1;
        // With tops 35, 79 and 123, a y of 80 finds 123 and so row 1. A y of 20 finds 79 and row
        // 0, but lies above 35, in the header, and is refused. A y on a shared edge belongs to the
        // lower row, and rows without height are never found.
        if (point.y >= tops[static_cast<std::size_t>(row)])
            return IndexPath::forRow(row, static_cast<std::ptrdiff_t>(section));
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& indexPath) const {
    return cells_.cellAt(indexPath);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    return cells_.indexPathOf(cell);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    return cells_.cells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    return cells_.indexPaths();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    // Only one row can be selected at a time, on screen or not.
    if (!selected_) return {};
    return {*selected_};
}

void TableView::recycle(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    // The delegate hears of the cell before it enters the pool, so it still sees the old content
    // and not that of a later row.
    if (auto d = delegate()) d->didEndDisplayingCell(*this, *cell, indexPath);
    cells_.enqueue(cell);
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& indexPath, const Rect& frame) {
    auto source = dataSource();
    if (!source) return nullptr;
    auto cell = source->cellForRowAt(*this, indexPath);
    if (!cell) foundation::fatalError("the cell returned from cellForRowAt must not be nil");
    cell->setFrame(frame);
    // A reused cell may carry the state of its former row, so both states are set anew. This is
    // also how a row selected while off screen gets its look when it scrolls in.
    cell->setHighlighted(false, false);
    cell->setSelected(selected_ == indexPath, false);
    if (cell->superview().get() != this) addSubview(cell);
    // Called last, so changes the delegate makes to the cell are not overwritten by the steps
    // above.
    if (auto d = delegate()) d->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    auto self = shared_from_this();
    if (reloadPending_) {
        // Cleared before recycling, because the delegate may call reloadData from there; the flag
        // it sets then survives for the next pass.
        reloadPending_ = false;
        for (const auto& [path, cell] : cells_.takeAll()) recycle(path, cell);
    }
    const auto& g = geometry();
    // The cached geometry does not follow the width of the bounds, so the content width is
    // refreshed here.
    setContentSize({bounds().width(), g.height});

    // The rows that touch the visible part of the content.
    const Rect visibleRect = bounds();
    std::map<IndexPath, Rect> wanted;
    for (std::size_t section = 0; section < g.rowTops.size(); ++section) {
        const auto& tops = g.rowTops[section];
        for (std::size_t row = 0; row + 1 < tops.size(); ++row) {
            const double top = tops[row], bottom = tops[row + 1];
            // Rows that only meet an edge of the visible part are left out, as are rows without
            // height. With 100 to 300 visible, a row from 79 to 123 is wanted and one from 35 to
            // 79 is not.
            if (bottom <= top || bottom <= visibleRect.minY() || top >= visibleRect.maxY()) continue;
            wanted.emplace(IndexPath::forRow(std::ptrdiff_t(row), std::ptrdiff_t(section)),
                           Rect{0, top, visibleRect.width(), bottom - top});
        }
    }
    // The pool gets the wanted rows and three callbacks: one hands back a cell that is no longer
    // needed, one moves a kept cell, and one makes a cell for a row that has none.
    cells_.update(
        wanted, [this](const IndexPath& path, const auto& cell) { recycle(path, cell); },
        [](TableViewCell& cell, const Rect& frame) { cell.setFrame(frame); },
        [this](const IndexPath& path, const Rect& frame) { return makeCell(path, frame); });
    layoutSupplementaryViews();
    if (backgroundView_) {
        // The bounds origin is the content offset, so taking the bounds as frame holds the
        // background still while the rows scroll.
        if (backgroundView_->frame() != bounds()) backgroundView_->setFrame(bounds());
        if (subviews().empty() || subviews().front() != backgroundView_) insertSubview(backgroundView_, 0);
    }
}

void TableView::setBounds(const Rect& bounds) {
    requireMainThread("TableView::setBounds");
    // Compared before the base call replaces the old size. A change of the origin alone is
    // scrolling and requests its layout through contentOffsetDidChange.
    const bool resized = bounds.size != this->bounds().size;
    ScrollView::setBounds(bounds);
    if (resized) setNeedsLayout();
}

void TableView::contentOffsetDidChange() {
    ScrollView::contentOffsetDidChange();
    // The geometry is kept, so scrolling does not ask for counts or heights again.
    setNeedsLayout();
}

void TableView::draw(GraphicsContext& context, const Rect& rect) {
    ScrollView::draw(context, rect);
    if (separatorStyle_ == TableViewCellSeparatorStyle::none || separatorColor_.alpha <= 0) return;
    // A hairline under every row in view; the cells are drawn over the rows, not over the lines' ends.
    const double width = bounds().width();
    context.save();
    context.setFillColor(separatorColor_);
    for (const auto& [path, cell] : cells_.visible()) {
        const Rect frame = cell->frame();
        const double x = separatorInset.left;
        // The line takes the lowest half point of the row: for a row ending at 123 it runs from
        // 122.5 to 123. With a width of 320 and a left inset of 15 it is 305 long.
        context.fillRect({x, frame.maxY() - 0.5, std::max(0.0, width - x - separatorInset.right), 0.5});
    }
    context.restore();
}

void TableView::selectRow(const std::optional<IndexPath>& indexPath, bool animated,
                          TableViewScrollPosition position) {
    requireMainThread("TableView::selectRow");
    // The old row is deselected before the new path is checked, so an invalid path also clears a
    // different selection. No selection callbacks are sent from here, unlike in tapRow.
    if (selected_ && (!indexPath || *selected_ != *indexPath)) deselectRow(*selected_, animated);
    if (!indexPath || !isValid(*indexPath)) return;
    selected_ = *indexPath;
    // A row off screen has no cell; makeCell marks it when it comes into view.
    if (auto cell = cellForRow(*indexPath)) cell->setSelected(true, animated);
    if (position != TableViewScrollPosition::none) scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    requireMainThread("TableView::deselectRow");
    // The stored selection goes only if it is this row, while a visible cell is unmarked in either
    // case.
    if (selected_ == indexPath) selected_.reset();
    if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

void TableView::scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    requireMainThread("TableView::scrollToRow");
    if (!isValid(indexPath)) return;
    const Rect frame = rectForRow(indexPath);
    const double height = bounds().height();
    Point offset = contentOffset();
    // For a view 200 high and a row from 300 to 344, top gives 300, middle 322 - 100 = 222 and
    // bottom 344 - 200 = 144.
    switch (position) {
        case TableViewScrollPosition::top:
            offset.y = frame.minY();
            break;
        case TableViewScrollPosition::middle:
            offset.y = frame.midY() - height / 2;
            break;
        case TableViewScrollPosition::bottom:
            offset.y = frame.maxY() - height;
            break;
        case TableViewScrollPosition::none:
            // Just enough to bring the row into view.
            if (frame.minY() < offset.y) {
                offset.y = frame.minY();
            } else if (frame.maxY() > offset.y + height) {
                offset.y = frame.maxY() - height;
            }
            break;
    }
    const EdgeInsets inset = contentInset();
    const double content = geometry().height;
    // Keeps the target within the content and its insets. The inner max matters for content
    // shorter than the view: 100 in a view of 200 would put the upper limit at -100, below the
    // lower one, which std::clamp does not allow; without insets the offset becomes 0.
    offset.y = std::clamp(offset.y, -inset.top, std::max(-inset.top, content + inset.bottom - height));
    setContentOffset(offset, animated);
}

// Runs a tap as a fixed sequence: highlight, unhighlight, then selection. The table and its
// delegate are held until the end, and the cell is looked up again at each step because a callback
// may have changed what is on screen.
void TableView::tapRow(const IndexPath& indexPath) {
    requireMainThread("TableView::tapRow");
    if (!isValid(indexPath)) return;
    auto self = shared_from_this();
    auto d = delegate();
    // Refusing the highlight ends the whole tap, selection included.
    if (d && !d->shouldHighlightRowAt(*this, indexPath)) return;
    if (auto cell = cellForRow(indexPath)) cell->setHighlighted(true, false);
    if (d) d->didHighlightRowAt(*this, indexPath);
    if (auto cell = cellForRow(indexPath)) cell->setHighlighted(false, false);
    if (d) d->didUnhighlightRowAt(*this, indexPath);
    // With selection off, the highlight calls have still been made.
    if (!allowsSelection) return;
    std::optional<IndexPath> target = indexPath;
    if (d) target = d->willSelectRowAt(*this, indexPath);
    // The delegate may refuse or name another row, and the data may have changed meanwhile, so the
    // answer is checked again.
    if (!target || !isValid(*target)) return;
    // Tapping the row that is already selected skips the deselection but still reports
    // didSelectRowAt.
    if (selected_ && *selected_ != *target) {
        const IndexPath old = *selected_;
        std::optional<IndexPath> toDeselect = old;
        if (d) toDeselect = d->willDeselectRowAt(*this, old);
        if (toDeselect) {
            deselectRow(*toDeselect, false);
            if (d) d->didDeselectRowAt(*this, *toDeselect);
        }
    }
    // Stored before didSelectRowAt, so the delegate finds the new row when it asks for the
    // selection.
    selected_ = *target;
    if (auto cell = cellForRow(*target)) cell->setSelected(true, false);
    if (d) d->didSelectRowAt(*this, *target);
}

void TableView::handleTap(GestureRecognizer& recognizer) {
    // The location is taken in the table's own space, which includes the scroll offset and so
    // matches the geometry. Taps on headers, footers or empty space find no row and do nothing.
    if (auto path = indexPathForRow(recognizer.location(this))) tapRow(*path);
}

}  // namespace tarvo::ui
