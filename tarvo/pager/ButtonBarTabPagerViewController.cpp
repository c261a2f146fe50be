/*
 * Keeps a strip of tab buttons and the pager's pages in step, handing the shared steps to the
 * common pager helpers along with this controller's own state and hooks. Loading the view sets the
 * item spec, installs the strip and registers its cell, and the strip then asks back for tab
 * counts, sizes and cells. A tap moves the strip first and the pages after it, while page
 * scrolling comes in through the two indicator updates and moves the strip. Both directions share
 * one flag, cleared by a tap and set again when the pages' scroll animation ends, so a tap's own
 * page movement does not drive the strip a second time.
 */
#include "tarvo/pager/ButtonBarTabPagerViewController.h"

#include "tarvo/pager/ButtonBarPagerCommon.h"
#include "tarvo/platform/foundation/FatalError.h"

namespace tarvo {

namespace {

using Common = ButtonBarPagerCommon;
constexpr const char* kCellIdentifier = Common::cellIdentifier;

[[noreturn]] void unwrappedNil() {
    Common::unwrappedNil();
}

}  // namespace

ButtonBarTabPagerViewController::ButtonBarTabPagerViewController() = default;

ButtonBarTabPagerViewController::ButtonBarTabPagerViewController(std::optional<std::string> nibName,
                                                                 const foundation::Bundle* bundle)
    : TabPagerViewController(std::move(nibName), bundle) {}

ButtonBarTabPagerViewController::~ButtonBarTabPagerViewController() = default;

// The self-registration waits for this step because shared_from_this does not work inside a
// constructor.
void ButtonBarTabPagerViewController::didConstruct() {
    TabPagerViewController::didConstruct();
    auto self = std::static_pointer_cast<ButtonBarTabPagerViewController>(shared_from_this());
    setDelegate(std::static_pointer_cast<TabPagerDelegate>(self));
    setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
}

// ---- Stored state

ButtonBarTabPagerSettings& ButtonBarTabPagerViewController::settings() {
    return state_.settings;
}

const ButtonBarTabPagerSettings& ButtonBarTabPagerViewController::settings() const {
    return state_.settings;
}

// This only stores the look. Cached tab widths stay as they are until a layout while appearing or
// rotating, or a reload, takes them again.
void ButtonBarTabPagerViewController::setSettings(const ButtonBarTabPagerSettings& settings) {
    state_.settings = settings;
}

const std::optional<ButtonBarItemSpec<ButtonBarViewCell>>&
ButtonBarTabPagerViewController::buttonBarItemSpec() const {
    return state_.buttonBarItemSpec;
}

// viewDidLoad stores its own spec, so one set before the view loads is replaced. One set later
// changes how tabs are measured, but the cell registered with the strip stays the one chosen at
// load.
void ButtonBarTabPagerViewController::setButtonBarItemSpec(std::optional<ButtonBarItemSpec<Cell>> spec) {
    state_.buttonBarItemSpec = std::move(spec);
}

const ButtonBarTabPagerViewController::ChangeCurrentIndex&
ButtonBarTabPagerViewController::changeCurrentIndex() const {
    return state_.changeCurrentIndex;
}

void ButtonBarTabPagerViewController::setChangeCurrentIndex(ChangeCurrentIndex callback) {
    state_.changeCurrentIndex = std::move(callback);
}

const ButtonBarTabPagerViewController::ChangeCurrentIndexProgressive&
ButtonBarTabPagerViewController::changeCurrentIndexProgressive() const {
    return state_.changeCurrentIndexProgressive;
}

void ButtonBarTabPagerViewController::setChangeCurrentIndexProgressive(
    ChangeCurrentIndexProgressive callback) {
    state_.changeCurrentIndexProgressive = std::move(callback);
}

std::shared_ptr<ButtonBarView> ButtonBarTabPagerViewController::buttonBarView() const {
    return state_.buttonBarView.lock();
}

// A strip set before the view loads is the one viewDidLoad sets up; with none, it builds one.
// Something else must own the strip, since this weak reference does not keep it alive.
void ButtonBarTabPagerViewController::setButtonBarView(std::weak_ptr<ButtonBarView> buttonBarView) {
    state_.buttonBarView = std::move(buttonBarView);
}

// Stops the process when the strip is unset or already destroyed, so callers need a loaded view.
ButtonBarView& ButtonBarTabPagerViewController::strip() const {
    return Common::strip(buttonBarView());
}

// The closure holds a bare this and must not outlive the pager; the callers here make a fresh one
// for each call. It goes through the virtual calculateWidths, so an override also serves sizing,
// layout and reload.
Common::Widths ButtonBarTabPagerViewController::widthCalculation() {
    return [this] { return calculateWidths(); };
}

// ---- Widths

double ButtonBarTabPagerViewController::calculateStretchedCellWidths(
    const std::vector<double>& minimumCellWidths, double suggestedStretchedCellWidth,
    int previousNumberOfLargeCells) {
    // The helper runs one round and, unless the width is final, calls this virtual method again
    // with the new width and large-cell count. An override therefore takes part in every round.
    return Common::stretchedCellWidth(*this, minimumCellWidths, suggestedStretchedCellWidth,
                                      previousNumberOfLargeCells);
}

std::vector<double> ButtonBarTabPagerViewController::calculateWidths() {
    return Common::specWidths(*this);
}

// ---- Strip data source and delegate

std::optional<ui::Size> ButtonBarTabPagerViewController::sizeForItemAt(ui::CollectionView& collectionView,
                                                                       ui::CollectionViewLayout&,
                                                                       const ui::IndexPath& indexPath) {
    // The cache is passed by reference, so widths calculated for the first item asked about serve
    // the later ones too.
    return Common::itemSize(state_.cachedCellWidths, widthCalculation(), indexPath, collectionView);
}

// Count, cells and widths all read the same child list, which keeps tab i matched to child i.
std::ptrdiff_t ButtonBarTabPagerViewController::numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) {
    return static_cast<std::ptrdiff_t>(viewControllers().size());
}

std::shared_ptr<ui::CollectionViewCell> ButtonBarTabPagerViewController::cellForItemAt(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(
        collectionView.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell) foundation::fatalError("UICollectionViewCell should be or extend from ButtonBarViewCell");
    // From here on, cellsAt may reload hidden tabs; the flag is not cleared again in this class.
    collectionViewDidLoad_ = true;

    const auto item = static_cast<int>(indexPath.item);
    const auto child = viewControllers().at(static_cast<std::size_t>(item));
    const IndicatorInfo info = Common::indicatorInfo(*this, child);
    const auto& style = settings().style;

    auto label = cell->label();
    if (!label) unwrappedNil();
    label->setText(info.title);
    label->setFont(style.buttonBarItemFont);
    // Without a style colour the label is given its own colour back, so the cell layout's choice
    // stands. The two backgrounds below work the same way.
    label->setTextColor(style.buttonBarItemTitleColor.value_or(label->textColor()));
    auto content = cell->contentView();
    content->setBackgroundColor(style.buttonBarItemBackgroundColor ? style.buttonBarItemBackgroundColor
                                                                   : content->backgroundColor());
    cell->setBackgroundColor(style.buttonBarItemBackgroundColor ? style.buttonBarItemBackgroundColor
                                                                : cell->backgroundColor());
    // The image view is required only when there is an image to show, so title-only tabs work with
    // a cell that has none.
    if (info.image || info.highlightedImage) {
        auto imageView = cell->imageView();
        if (!imageView) unwrappedNil();
        if (info.image) imageView->setImage(info.image);
        if (info.highlightedImage) imageView->setHighlightedImage(info.highlightedImage);
    }

    // Runs after the styling and before the callback, so an override can replace the styling and
    // the callback has the last word.
    configureCell(*cell, info);

    // The new cell is reported as the current or the left one, with the other argument null. With
    // current index 2, tab 2 gives (null, cell) and tab 0 gives (cell, null), so callbacks must
    // accept null on either side.
    const bool isCurrent = item == currentIndex();
    Common::tell<Cell>(*this, changeCurrentIndexProgressive(), changeCurrentIndex(),
                       isCurrent ? nullptr : cell, isCurrent ? cell : nullptr, false);
    return cell;
}

void ButtonBarTabPagerViewController::configureCell(ButtonBarViewCell&, const IndicatorInfo&) {}

void ButtonBarTabPagerViewController::didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // The flag goes in by reference because selectTab clears it. A tap on the current tab returns
    // before that and changes nothing.
    Common::selectTab<Cell>(*this, strip(), static_cast<int>(indexPath.item),
                            state_.shouldUpdateButtonBarView, cellsAt(), changeCurrentIndexProgressive(),
                            changeCurrentIndex());
}

Common::CellsAt<ButtonBarViewCell> ButtonBarTabPagerViewController::cellsAt() {
    return [this](const std::vector<ui::IndexPath>& paths) {
        // The flag is read when the closure runs, not when it is made.
        return cellForItems(paths, collectionViewDidLoad_);
    };
}

std::vector<std::shared_ptr<ButtonBarViewCell>> ButtonBarTabPagerViewController::cellForItems(
    const std::vector<ui::IndexPath>& indexPaths, bool reloadIfNotVisible) {
    auto& bar = strip();
    std::vector<std::shared_ptr<ButtonBarViewCell>> cells;
    std::vector<ui::IndexPath> reload;
    for (const auto& path : indexPaths) {
        auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(bar.cellForItem(path));
        // Only paths inside the strip are reloaded. With 3 tabs, item 3 or -1 just yields null.
        if (!cell && reloadIfNotVisible && path.item >= 0 && path.item < bar.numberOfItems(path.section)) {
            reload.push_back(path);
        }
        // Nulls are kept so the result lines up with the paths; callers take the front as the old
        // cell and the back as the new one.
        cells.push_back(std::move(cell));
    }
    // Reloading waits until all lookups are done. The reloaded tabs are still null in this result.
    if (!reload.empty()) bar.reloadItems(reload);
    return cells;
}

// ---- Pager delegate

void ButtonBarTabPagerViewController::updateIndicator(TabPagerViewController&, int fromIndex, int toIndex) {
    if (!state_.shouldUpdateButtonBarView) return;
    // The strip jumps without animation, yet the callback is still told the change is animated.
    Common::followPage<Cell>(*this, strip(), fromIndex, toIndex, false, cellsAt(), changeCurrentIndex());
}

void ButtonBarTabPagerViewController::updateIndicator(TabPagerViewController&, int fromIndex, int toIndex,
                                                      double progressPercentage, bool indexWasChanged) {
    // The same flag guards the progressive reports, which otherwise would pull the strip away from
    // the tapped tab at each scroll step.
    if (!state_.shouldUpdateButtonBarView) return;
    Common::followProgress<Cell>(*this, strip(), fromIndex, toIndex, progressPercentage, indexWasChanged,
                                 cellsAt(), changeCurrentIndexProgressive());
}

// ---- Pager data source

TabPagerViewController::ViewControllers ButtonBarTabPagerViewController::viewControllers(
    TabPagerViewController& pager) {
    return TabPagerViewController::viewControllers(pager);
}

// ---- Life cycle

void ButtonBarTabPagerViewController::viewDidLoad() {
    TabPagerViewController::viewDidLoad();

    ButtonBarViewCell::registerLayout();
    // The spec lives in this controller's state, so a strong reference in its closure would form a
    // cycle and keep the pager alive forever.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    setButtonBarItemSpec(ButtonBarItemSpec<Cell>::nibFile(
        ButtonBarViewCell::layoutName, &foundation::Bundle::library(), [weak](const IndicatorInfo& info) {
            auto self = std::static_pointer_cast<ButtonBarTabPagerViewController>(weak.lock());
            return Common::titleWidth(info, self ? &self->settings().style : nullptr);
        }));

    auto self = std::static_pointer_cast<ButtonBarTabPagerViewController>(shared_from_this());
    auto bar = Common::installStrip(*this, buttonBarView(), settings().style, Common::StripLook{},
                                    std::static_pointer_cast<ui::CollectionViewDelegate>(self),
                                    std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // Stored before anything calls strip(). The local pointer keeps the strip alive through the
    // registration below.
    setButtonBarView(bar);

    Common::registerCell(*bar, *buttonBarItemSpec());
}

void ButtonBarTabPagerViewController::viewWillAppear(bool animated) {
    TabPagerViewController::viewWillAppear(animated);
    strip().layoutIfNeeded();
}

void ButtonBarTabPagerViewController::viewDidLayoutSubviews() {
    TabPagerViewController::viewDidLayoutSubviews();
    Common::layOutStrip(*this, state_, widthCalculation());
}

void ButtonBarTabPagerViewController::reloadTabPagerView() {
    TabPagerViewController::reloadTabPagerView();
    // The base reload comes first so that tabs and widths are taken from the reloaded pages.
    // Before the view loads, the helper returns without needing a strip.
    Common::reloadStrip(*this, state_, widthCalculation());
}

void ButtonBarTabPagerViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    TabPagerViewController::scrollViewDidEndScrollingAnimation(scrollView);
    // The scroll view is passed on because only the page container's animation may set the flag
    // again; the end of another one leaves it alone.
    Common::scrollingAnimationEnded(*this, state_, scrollView);
}

}  // namespace tarvo
