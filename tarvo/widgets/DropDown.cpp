/*
 * Keeps a drop-down list's look, rows and selection and answers its table's callbacks. Appearance
 * calls are recorded on a shared proxy and replayed onto a new list from setup(), which runs once
 * a shared pointer owns the object. Setters store a value, pass it to the view or layer that shows
 * it, and ask for a reload or a new constraint pass where one is needed. Cells are painted from
 * selectedRowIndices_, so code that changes the selection has to keep that set and the table's own
 * highlight in step.
 */
#include "tarvo/widgets/DropDown.h"

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/widgets/DropDownKeyboardListener.h"

namespace tarvo {

namespace {

std::function<std::string(const std::string&)>& localizedStringLookup() {
    static std::function<std::string(const std::string&)> lookup;
    return lookup;
}

}  // namespace

// ---- Appearance

void DropDown::Appearance::apply(DropDown& dropDown) const {
    // Copied first: a replayed setter may not record again, but nothing stops a subclass from trying.
    const auto calls = calls_;
    // Replayed in the order of recording, so the last value recorded for a property wins.
    for (const auto& call : calls) call(dropDown);
}

// The setters from here on change no list themselves: each records a call holding its own copy of
// the value, to be replayed when a list is set up.
void DropDown::Appearance::setCellHeight(double v) {
    record([v](DropDown& d) { d.setCellHeight(v); });
}
void DropDown::Appearance::setTableViewBackgroundColor(ui::Color v) {
    record([v](DropDown& d) { d.setTableViewBackgroundColor(v); });
}
// An absent colour is recorded as absent; the fallback is chosen at replay, by the list's own
// setBackgroundColor().
void DropDown::Appearance::setBackgroundColor(std::optional<ui::Color> v) {
    record([v](DropDown& d) { d.setBackgroundColor(v); });
}
void DropDown::Appearance::setSelectionBackgroundColor(ui::Color v) {
    record([v](DropDown& d) { d.setSelectionBackgroundColor(v); });
}
void DropDown::Appearance::setSeparatorColor(ui::Color v) {
    record([v](DropDown& d) { d.setSeparatorColor(v); });
}
void DropDown::Appearance::setCornerRadius(double v) {
    record([v](DropDown& d) { d.setCornerRadius(v); });
}
void DropDown::Appearance::setShadowColor(ui::Color v) {
    record([v](DropDown& d) { d.setShadowColor(v); });
}
void DropDown::Appearance::setShadowOffset(ui::Size v) {
    record([v](DropDown& d) { d.setShadowOffset(v); });
}
void DropDown::Appearance::setShadowOpacity(float v) {
    record([v](DropDown& d) { d.setShadowOpacity(v); });
}
void DropDown::Appearance::setShadowRadius(double v) {
    record([v](DropDown& d) { d.setShadowRadius(v); });
}
void DropDown::Appearance::setAnimationduration(double v) {
    record([v](DropDown& d) { d.setAnimationduration(v); });
}
void DropDown::Appearance::setTextColor(ui::Color v) {
    record([v](DropDown& d) { d.setTextColor(v); });
}
void DropDown::Appearance::setTextFont(ui::Font v) {
    record([v](DropDown& d) { d.setTextFont(v); });
}

DropDown::Appearance& DropDown::appearance() {
    static Appearance proxy;  // main thread only: read when a list is made
    return proxy;
}

// Records the stock look. Replay keeps the order, so an app's own values must be recorded after
// this call, or these override them.
void DropDown::setupDefaultAppearance() {
    auto& proxy = appearance();
    proxy.setCellHeight(DropDownConstant::UI::RowHeight);
    proxy.setTableViewBackgroundColor(DropDownConstant::UI::BackgroundColor);
    proxy.setSelectionBackgroundColor(DropDownConstant::UI::SelectionBackgroundColor);
    proxy.setSeparatorColor(DropDownConstant::UI::SeparatorColor);
    proxy.setCornerRadius(DropDownConstant::UI::CornerRadius);
    proxy.setShadowColor(DropDownConstant::UI::Shadow::Color);
    proxy.setShadowOffset(DropDownConstant::UI::Shadow::Offset);
    proxy.setShadowOpacity(0.4f);
    proxy.setShadowRadius(DropDownConstant::UI::Shadow::Radius);
    proxy.setAnimationduration(0.15);
    proxy.setTextColor(DropDownConstant::UI::TextColor);
    proxy.setTextFont(DropDownConstant::UI::TextFont());
}

// Affects only later calls of setLocalizationKeysDataSource(); texts already looked up stay as
// they are.
void DropDown::setLocalizedStringLookup(std::function<std::string(const std::string&)> lookup) {
    localizedStringLookup() = std::move(lookup);
}

// ---- Construction

DropDown::DropDown(const ui::Rect& frame)
    : ui::View(frame),
      animationEntranceOptions(animationEntranceOptionsDefault),
      animationExitOptions(animationExitOptionsDefault),
      dismissableView_(ui::View::create()),
      tableViewContainer_(ui::View::create()),
      tableView_(ui::TableView::create()) {
    DropDownCell::registerLayout();
    cellNib_ = ui::Nib::named(DropDownConstant::ReusableIdentifier::DropDownCell);
    // The first constraint pass builds the view hierarchy.
    setNeedsUpdateConstraints();
}

// Builds a bare list, then fills its fields directly instead of through the setters, so nothing is
// reloaded per field. On the main thread these values are in place before the block queued by
// setup() runs updateConstraintsIfNeeded().
std::shared_ptr<DropDown> DropDown::create(AnchorView anchorView, SelectionClosure selectionAction,
                                           std::vector<std::string> dataSource,
                                           std::optional<ui::Point> topOffset,
                                           std::optional<ui::Point> bottomOffset,
                                           ConfigurationClosure cellConfiguration, Closure cancelAction) {
    auto dropDown = create(ui::Rect::zero());
    dropDown->anchorView_ = std::move(anchorView);
    dropDown->selectionAction = std::move(selectionAction);
    dropDown->dataSource_ = std::move(dataSource);
    dropDown->topOffset_ = topOffset.value_or(ui::Point{});
    dropDown->bottomOffset_ = bottomOffset.value_or(ui::Point{});
    dropDown->cellConfiguration_ = std::move(cellConfiguration);
    dropDown->cancelAction = std::move(cancelAction);
    return dropDown;
}

// Passes the raw address because shared_from_this() no longer works during destruction.
DropDown::~DropDown() {
    foundation::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// setup() relies on shared_from_this(), which throws inside a constructor, so the work waits for
// this hook.
void DropDown::didConstruct() {
    ui::View::didConstruct();
    setup();
}

std::shared_ptr<DropDown> DropDown::self() {
    return std::static_pointer_cast<DropDown>(shared_from_this());
}

std::weak_ptr<DropDown>& DropDown::visibleRecord() {
    static std::weak_ptr<DropDown> visible;  // main thread only
    return visible;
}

std::shared_ptr<DropDown> DropDown::VisibleDropDown() {
    return visibleRecord().lock();
}

void DropDown::setup() {
    auto me = self();
    appearance().apply(*this);
    tableView_->registerNib(cellNib_, DropDownConstant::ReusableIdentifier::DropDownCell);
    // Held strongly: a drop-down let go of at once still gets its look applied once.
    foundation::DispatchQueue::main().async([me] {
        me->updateConstraintsIfNeeded();
        me->setupUI();
    });
    tableView_->setRowHeight(cellHeight());
    setAlpha(0);
    setHidden(true);
    setDismissMode(DismissMode::onTap);
    tableView_->setDelegate(me);
    tableView_->setDataSource(me);
    listenToKeyboard();
    setAccessibilityIdentifier("drop_down");
}

// ---- Properties

void DropDown::setAnchorView(AnchorView anchor) {
    anchorView_ = std::move(anchor);
    setNeedsUpdateConstraints();
}

void DropDown::setTopOffset(ui::Point offset) {
    topOffset_ = offset;
    setNeedsUpdateConstraints();
}

void DropDown::setBottomOffset(ui::Point offset) {
    bottomOffset_ = offset;
    setNeedsUpdateConstraints();
}

void DropDown::setOffsetFromWindowBottom(double offset) {
    offsetFromWindowBottom_ = offset;
    setNeedsUpdateConstraints();
}

void DropDown::setWidth(std::optional<double> width) {
    width_ = width;
    setNeedsUpdateConstraints();
}

// Shows the arrow at the given x, or takes it away for an absent one. Only the x origin changes: a
// frame at (0, -10) with x = 15 moves to (15, -10) at the same size.
void DropDown::setArrowIndicationX(std::optional<double> x) {
    arrowIndicationX_ = x;
    auto arrow = arrowIndication();
    if (!x) {
        arrow->removeFromSuperview();
        return;
    }
    tableViewContainer_->addSubview(arrow);
    arrow->setTintColor(tableViewBackgroundColor_);
    ui::Rect frame = arrow->frame();
    frame.origin.x = *x;
    arrow->setFrame(frame);
}

void DropDown::setCellHeight(double height) {
    tableView_->setRowHeight(height);
    cellHeight_ = height;
    reloadAllComponents();
}

void DropDown::setTableViewBackgroundColor(ui::Color color) {
    tableView_->setBackgroundColor(color);
    // The arrow has to match the list's colour; while none is showing, the tint can wait for
    // setArrowIndicationX().
    if (arrowIndicationX_) arrowIndication()->setTintColor(color);
    tableViewBackgroundColor_ = color;
}

// Colours the list, not this view's own background, which setDimmedBackgroundColor() sets.
void DropDown::setBackgroundColor(std::optional<ui::Color> color) {
    setTableViewBackgroundColor(color.value_or(DropDownConstant::UI::BackgroundColor));
}

void DropDown::setDimmedBackgroundColor(ui::Color color) {
    // The qualifier matters: a plain setBackgroundColor() would colour the list instead.
    ui::View::setBackgroundColor(color);
    dimmedBackgroundColor_ = color;
}

void DropDown::setSeparatorColor(ui::Color color) {
    tableView_->setSeparatorColor(color);
    separatorColor_ = color;
    reloadAllComponents();
}

void DropDown::setCornerRadius(double radius) {
    tableViewContainer_->layer().setCornerRadius(radius);
    tableView_->layer().setCornerRadius(radius);
    cornerRadius_ = radius;
    reloadAllComponents();
}

void DropDown::setShadowColor(ui::Color color) {
    tableViewContainer_->layer().setShadowColor(color);
    shadowColor_ = color;
    reloadAllComponents();
}

void DropDown::setShadowOffset(ui::Size offset) {
    tableViewContainer_->layer().setShadowOffset(offset);
    shadowOffset_ = offset;
    reloadAllComponents();
}

void DropDown::setShadowOpacity(float opacity) {
    tableViewContainer_->layer().setShadowOpacity(opacity);
    shadowOpacity_ = opacity;
    reloadAllComponents();
}

void DropDown::setShadowRadius(double radius) {
    tableViewContainer_->layer().setShadowRadius(radius);
    shadowRadius_ = radius;
    reloadAllComponents();
}

void DropDown::setDownScaleTransform(const ui::AffineTransform& transform) {
    tableViewContainer_->setTransform(transform);
    downScaleTransform_ = transform;
}

void DropDown::setTextColor(ui::Color color) {
    textColor_ = color;
    reloadAllComponents();
}

void DropDown::setTextFont(const ui::Font& font) {
    textFont_ = font;
    reloadAllComponents();
}

// The nib must make a DropDownCell with its optionLabel connected, or the first row asked for ends
// in fatalError(). The template cell is dropped so that one from the old nib is not used again.
void DropDown::setCellNib(std::shared_ptr<ui::Nib> nib) {
    cellNib_ = std::move(nib);
    tableView_->registerNib(cellNib_, DropDownConstant::ReusableIdentifier::DropDownCell);
    templateCell_.reset();
    reloadAllComponents();
}

void DropDown::setDataSource(std::vector<std::string> items) {
    dataSource_ = std::move(items);
    // The old choice means nothing in a new list. With rows 1 and 5 chosen and a new list of 3
    // items, both leave selectedRowIndices_, but only row 1 is passed on to the table.
    deselectRowsAt(selectedRowIndices_);
    reloadAllComponents();
}

// Looks the texts up once, now, showing the keys themselves if no lookup is set. Going through
// setDataSource() clears the selection too. The keys are kept because configureCell() uses them as
// accessibility identifiers.
void DropDown::setLocalizationKeysDataSource(std::vector<std::string> keys) {
    localizationKeysDataSource_ = std::move(keys);
    const auto& lookup = localizedStringLookup();
    std::vector<std::string> texts;
    texts.reserve(localizationKeysDataSource_.size());
    for (const auto& key : localizationKeysDataSource_) texts.push_back(lookup ? lookup(key) : key);
    setDataSource(std::move(texts));
}

void DropDown::setCellConfiguration(ConfigurationClosure configuration) {
    cellConfiguration_ = std::move(configuration);
    reloadAllComponents();
}

void DropDown::setCustomCellConfiguration(CellConfigurationClosure configuration) {
    customCellConfiguration_ = std::move(configuration);
    reloadAllComponents();
}

// Only `onTap` puts a recogniser on the dismissable view; another mode takes the first one off, if
// there is one.
void DropDown::setDismissMode(DismissMode mode) {
    if (mode == DismissMode::onTap) {
        dismissableView_->addGestureRecognizer(
            ui::TapGestureRecognizer::create(self(), &DropDown::dismissableViewTapped));
    } else if (!dismissableView_->gestureRecognizers().empty()) {
        dismissableView_->removeGestureRecognizer(dismissableView_->gestureRecognizers().front());
    }
    dismissMode_ = mode;
}

// ---- Selection

void DropDown::selectRowAt(std::optional<Index> index) {
    if (index) {
        // A row outside the list would put a phantom into the selection.
        if (!isInList(*index)) return;
        tableView_->selectRow(ui::IndexPath::forRow(*index), true, ui::TableViewScrollPosition::none);
        selectedRowIndices_.insert(*index);
        return;
    }
    deselectRowsAt(selectedRowIndices_);
    selectedRowIndices_.clear();
}

// Adds to the present selection; an absent set leaves it alone. In multi-selection the reload has
// willDisplayCell() repaint the visible rows from selectedRowIndices_.
void DropDown::selectRowsAt(const std::optional<std::set<Index>>& indices) {
    if (indices) {
        const auto copy = *indices;
        for (Index index : copy) selectRowAt(index);
    }
    if (multiSelectionAction) tableView_->reloadData();
}

void DropDown::deselectRowAt(std::optional<Index> index) {
    if (!index || *index < 0) return;
    // Erased before the range check, so a row that a shorter list no longer has is still
    // forgotten.
    selectedRowIndices_.erase(*index);
    // The table has no such row to deselect.
    if (!isInList(*index)) return;
    tableView_->deselectRow(ui::IndexPath::forRow(*index), true);
}

// Takes away the table's highlight only; the row stays in selectedRowIndices_, unlike with
// deselectRowAt().
void DropDown::deselectRow(Index index) {
    if (!isInList(index)) return;
    tableView_->deselectRow(ui::IndexPath::forRow(index), true);
}

// A caller may pass selectedRowIndices_ itself: it is copied into the optional, so the loop does
// not walk the set that deselectRowAt() erases from.
void DropDown::deselectRowsAt(const std::optional<std::set<Index>>& indices) {
    if (!indices) return;
    const auto copy = *indices;
    for (Index index : copy) deselectRowAt(index);
}

// Asks the table, not selectedRowIndices_, so with several rows chosen it gives the one the table
// reports.
std::optional<DropDown::Index> DropDown::indexForSelectedRow() const {
    auto path = tableView_->indexPathForSelectedRow();
    if (!path) return std::nullopt;
    return path->row();
}

std::optional<std::string> DropDown::selectedItem() const {
    auto row = indexForSelectedRow();
    if (!row || !isInList(*row)) return std::nullopt;
    return dataSource_[std::size_t(*row)];
}

std::optional<ui::IndexPath> DropDown::indexPathForSelectedRow() const {
    return tableView_->indexPathForSelectedRow();
}

void DropDown::reloadAllComponents() {
    tableView_->reloadData();
    setNeedsUpdateConstraints();
}

// ---- Table

std::ptrdiff_t DropDown::numberOfRowsInSection(ui::TableView&, std::ptrdiff_t) {
    return std::ptrdiff_t(dataSource_.size());
}

std::shared_ptr<ui::TableViewCell> DropDown::cellForRowAt(ui::TableView& tableView,
                                                          const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<DropDownCell>(
        tableView.dequeueReusableCell(DropDownConstant::ReusableIdentifier::DropDownCell, indexPath));
    if (!cell) foundation::fatalError("DropDown: the cell layout \"DropDownCell\" must make a DropDownCell");
    configureCell(*cell, indexPath.row());
    return cell;
}

void DropDown::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    // Set for unchosen rows too, since a reused cell may arrive still marked.
    cell.setSelected(selectedRowIndices_.contains(indexPath.row()));
}

// Fills a cell for one row. The index must lie inside dataSource_, which is read without a check;
// the keys may be fewer, and rows beyond them get an empty identifier.
void DropDown::configureCell(DropDownCell& cell, Index index) {
    if (index >= 0 && index < Index(localizationKeysDataSource_.size())) {
        cell.setAccessibilityIdentifier(localizationKeysDataSource_[std::size_t(index)]);
    } else {
        // A reused cell must not keep the name of the row it showed before.
        cell.setAccessibilityIdentifier({});
    }
    auto label = cell.optionLabel();
    if (!label) foundation::fatalError("DropDown: the optionLabel outlet of DropDownCell is not connected");
    label->setTextColor(textColor());
    label->setFont(textFont());
    cell.setSelectedBackgroundColor(selectionBackgroundColor());
    const std::string& item = dataSource_[std::size_t(index)];
    // The closure's result replaces the text on screen only; the actions still receive the item as
    // stored.
    label->setText(cellConfiguration_ ? cellConfiguration_(index, item) : item);
    // Runs last so that it can override what was set above.
    if (customCellConfiguration_) customCellConfiguration_(index, item, cell);
}

void DropDown::didSelectRowAt(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Keeps the list alive if an action lets go of the last reference to it.
    auto keep = self();
    const Index row = indexPath.row();
    if (!isInList(row)) return;
    // Builds parallel lists in ascending row order, whatever the order of the taps: rows 2 and 0
    // of A, B, C give {0, 2} and {A, C}.
    auto chosen = [this] {
        std::pair<std::vector<Index>, std::vector<std::string>> lists;
        for (Index index : selectedRowIndices_) {
            if (!isInList(index)) continue;
            lists.first.push_back(index);
            lists.second.push_back(dataSource_[std::size_t(index)]);
        }
        return lists;
    };

    // Multi-selection toggles: a tap on a chosen row drops it and reports the rest, without
    // selectionAction, and the list stays open.
    if (multiSelectionAction) {
        if (selectedRowIndices_.contains(row)) {
            deselectRowAt(row);
            const auto [indices, items] = chosen();
            if (multiSelectionAction) multiSelectionAction(indices, items);
            return;
        }
        selectedRowIndices_.insert(row);
        // Taken before selectionAction runs, so multiSelectionAction gets the choice as it stood
        // at the tap, even if the first action changes the rows.
        const auto [indices, items] = chosen();
        if (selectionAction) selectionAction(row, dataSource_[std::size_t(row)]);
        // Tested again because selectionAction may have cleared it.
        if (multiSelectionAction) multiSelectionAction(indices, items);
        tableView.reloadData();
        return;
    }

    selectedRowIndices_.clear();
    selectedRowIndices_.insert(row);
    if (selectionAction) selectionAction(row, dataSource_[std::size_t(row)]);
    // With a bar button item as the anchor the choice is not kept: the row stays in the record
    // only while selectionAction runs.
    if (anchorView_.isBarButtonItem()) deselectRowAt(row);
    hide();
}

// ---- Keyboard

void DropDown::startListeningToKeyboard() {
    KeyboardListener::sharedInstance().startListeningToKeyboard();
}

// Both notifications lead to the same handler, which only marks the constraints stale; the
// destructor ends the observing.
void DropDown::listenToKeyboard() {
    KeyboardListener::sharedInstance().startListeningToKeyboard();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(self(), &DropDown::keyboardUpdate, ui::kKeyboardWillShowNotification);
    center.addObserver(self(), &DropDown::keyboardUpdate, ui::kKeyboardWillHideNotification);
}

void DropDown::keyboardUpdate() {
    setNeedsUpdateConstraints();
}

}  // namespace tarvo
