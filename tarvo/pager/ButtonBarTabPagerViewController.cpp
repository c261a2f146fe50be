#include "tarvo/pager/ButtonBarTabPagerViewController.h"

#include <numeric>
#include <string>

#include "tarvo/pager/ButtonBarArithmetic.h"
#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/Nib.h"

namespace tarvo {

namespace {

constexpr const char* kCellIdentifier = "Cell";
constexpr double kDefaultButtonBarHeight = 44;
constexpr double kDefaultMargin = 8;
constexpr ui::Color kOrange{1, 0.5, 0, 1};

[[noreturn]] void unwrappedNil() {
    foundation::fatalError("Unexpectedly found nil while implicitly unwrapping an Optional value");
}

}  // namespace

ButtonBarTabPagerViewController::ButtonBarTabPagerViewController() = default;

ButtonBarTabPagerViewController::ButtonBarTabPagerViewController(std::optional<std::string> nibName,
                                                                 const foundation::Bundle* bundle)
    : TabPagerViewController(std::move(nibName), bundle) {}

ButtonBarTabPagerViewController::~ButtonBarTabPagerViewController() = default;

void ButtonBarTabPagerViewController::didConstruct() {
    TabPagerViewController::didConstruct();
    auto self = std::static_pointer_cast<ButtonBarTabPagerViewController>(shared_from_this());
    setDelegate(std::static_pointer_cast<TabPagerDelegate>(self));
    setDatasource(std::static_pointer_cast<TabPagerDataSource>(self));
}

// ---- Stored state

ButtonBarTabPagerSettings& ButtonBarTabPagerViewController::settings() {
    return settings_;
}

const ButtonBarTabPagerSettings& ButtonBarTabPagerViewController::settings() const {
    return settings_;
}

void ButtonBarTabPagerViewController::setSettings(const ButtonBarTabPagerSettings& settings) {
    settings_ = settings;
}

const std::optional<ButtonBarItemSpec<ButtonBarViewCell>>&
ButtonBarTabPagerViewController::buttonBarItemSpec() const {
    return buttonBarItemSpec_;
}

void ButtonBarTabPagerViewController::setButtonBarItemSpec(std::optional<ButtonBarItemSpec<Cell>> spec) {
    buttonBarItemSpec_ = std::move(spec);
}

const ButtonBarTabPagerViewController::ChangeCurrentIndex&
ButtonBarTabPagerViewController::changeCurrentIndex() const {
    return changeCurrentIndex_;
}

void ButtonBarTabPagerViewController::setChangeCurrentIndex(ChangeCurrentIndex callback) {
    changeCurrentIndex_ = std::move(callback);
}

const ButtonBarTabPagerViewController::ChangeCurrentIndexProgressive&
ButtonBarTabPagerViewController::changeCurrentIndexProgressive() const {
    return changeCurrentIndexProgressive_;
}

void ButtonBarTabPagerViewController::setChangeCurrentIndexProgressive(
    ChangeCurrentIndexProgressive callback) {
    changeCurrentIndexProgressive_ = std::move(callback);
}

std::shared_ptr<ButtonBarView> ButtonBarTabPagerViewController::buttonBarView() const {
    return buttonBarView_.lock();
}

void ButtonBarTabPagerViewController::setButtonBarView(std::weak_ptr<ButtonBarView> buttonBarView) {
    buttonBarView_ = std::move(buttonBarView);
}

ButtonBarView& ButtonBarTabPagerViewController::strip() const {
    auto bar = buttonBarView();
    if (!bar) unwrappedNil();
    return *bar;  // kept alive by the view tree
}

ui::CollectionViewFlowLayout& ButtonBarTabPagerViewController::stripLayout() const {
    auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(strip().collectionViewLayout());
    if (!flow) foundation::fatalError("ButtonBarView's layout must be a UICollectionViewFlowLayout");
    return *flow;  // owned by the strip
}

IndicatorInfo ButtonBarTabPagerViewController::indicatorInfo(
    const std::shared_ptr<ui::ViewController>& child) {
    auto* provider = dynamic_cast<IndicatorInfoProvider*>(child.get());
    if (!provider) unwrappedNil();
    return provider->indicatorInfo(*this);
}

// ---- Widths

double ButtonBarTabPagerViewController::calculateStretchedCellWidths(
    const std::vector<double>& minimumCellWidths, double suggestedStretchedCellWidth,
    int previousNumberOfLargeCells) {
    auto& bar = strip();
    auto& flow = stripLayout();
    const ui::EdgeInsets inset = flow.sectionInset();
    const double available = bar.frame().size.width - inset.left - inset.right;
    const auto step = ButtonBarArithmetic::nextStretchStep(minimumCellWidths, suggestedStretchedCellWidth,
                                                           previousNumberOfLargeCells, available,
                                                           flow.minimumLineSpacing());
    if (!step) return suggestedStretchedCellWidth;
    return calculateStretchedCellWidths(minimumCellWidths, step->suggestedWidth, step->largeCells);
}

std::vector<double> ButtonBarTabPagerViewController::calculateWidths() {
    auto& bar = strip();
    auto& flow = stripLayout();
    const auto& spec = buttonBarItemSpec();
    if (!spec) unwrappedNil();
    const auto pages = viewControllers();
    const auto count = static_cast<double>(pages.size());
    std::vector<double> minimumWidths;
    minimumWidths.reserve(pages.size());
    for (const auto& child : pages) minimumWidths.push_back(spec->weight()(indicatorInfo(child)));
    if (minimumWidths.empty()) return minimumWidths;

    const double spacing = (count - 1) * flow.minimumLineSpacing();
    const double contentWidth = std::accumulate(minimumWidths.begin(), minimumWidths.end(), 0.0) + spacing;
    const ui::EdgeInsets inset = flow.sectionInset();
    const double available = bar.frame().size.width - inset.left - inset.right;
    if (!settings().style.buttonBarItemsShouldFillAvailableWidth || available < contentWidth)
        return minimumWidths;

    const double suggested = (available - spacing) / count;
    const double stretched = calculateStretchedCellWidths(minimumWidths, suggested, 0);
    std::vector<double> widths;
    widths.reserve(minimumWidths.size());
    for (double width : minimumWidths) widths.push_back(std::max(width, stretched));
    return widths;
}

// ---- Strip data source and delegate

std::optional<ui::Size> ButtonBarTabPagerViewController::sizeForItemAt(ui::CollectionView& collectionView,
                                                                       ui::CollectionViewLayout&,
                                                                       const ui::IndexPath& indexPath) {
    if (!cachedCellWidths_) cachedCellWidths_ = calculateWidths();
    const auto row = indexPath.item;
    auto inCache = [&] { return row >= 0 && row < static_cast<std::ptrdiff_t>(cachedCellWidths_->size()); };
    if (!inCache()) {
        // The children may have changed since the widths were taken: take them once more.
        cachedCellWidths_ = calculateWidths();
        if (!inCache())
            foundation::fatalError("cachedCellWidths for " + std::to_string(row) + " must not be nil");
    }
    return ui::Size{(*cachedCellWidths_)[static_cast<std::size_t>(row)], collectionView.frame().size.height};
}

std::ptrdiff_t ButtonBarTabPagerViewController::numberOfItemsInSection(ui::CollectionView&, std::ptrdiff_t) {
    return static_cast<std::ptrdiff_t>(viewControllers().size());
}

std::shared_ptr<ui::CollectionViewCell> ButtonBarTabPagerViewController::cellForItemAt(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(
        collectionView.dequeueReusableCell(kCellIdentifier, indexPath));
    if (!cell) foundation::fatalError("UICollectionViewCell should be or extend from ButtonBarViewCell");
    collectionViewDidLoad_ = true;

    const auto item = static_cast<int>(indexPath.item);
    const auto child = viewControllers().at(static_cast<std::size_t>(item));
    const IndicatorInfo info = indicatorInfo(child);
    const auto& style = settings().style;

    auto label = cell->label();
    if (!label) unwrappedNil();
    label->setText(info.title);
    label->setFont(style.buttonBarItemFont);
    label->setTextColor(style.buttonBarItemTitleColor.value_or(label->textColor()));
    auto content = cell->contentView();
    content->setBackgroundColor(style.buttonBarItemBackgroundColor ? style.buttonBarItemBackgroundColor
                                                                   : content->backgroundColor());
    cell->setBackgroundColor(style.buttonBarItemBackgroundColor ? style.buttonBarItemBackgroundColor
                                                                : cell->backgroundColor());
    if (info.image || info.highlightedImage) {
        auto imageView = cell->imageView();
        if (!imageView) unwrappedNil();
        if (info.image) imageView->setImage(info.image);
        if (info.highlightedImage) imageView->setHighlightedImage(info.highlightedImage);
    }

    configureCell(*cell, info);

    const bool isCurrent = item == currentIndex();
    const auto oldCell = isCurrent ? nullptr : cell;
    const auto newCell = isCurrent ? cell : nullptr;
    if (pagerBehaviour().isProgressiveIndicator()) {
        if (const auto& callback = changeCurrentIndexProgressive())
            callback(oldCell, newCell, 1, true, false);
    } else if (const auto& callback = changeCurrentIndex()) {
        callback(oldCell, newCell, false);
    }
    return cell;
}

void ButtonBarTabPagerViewController::configureCell(ButtonBarViewCell&, const IndicatorInfo&) {}

void ButtonBarTabPagerViewController::didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto item = static_cast<int>(indexPath.item);
    if (item == currentIndex()) return;
    auto keepAlive = shared_from_this();
    strip().moveTo(item, true, SwipeDirection::none, PagerScroll::yes);
    shouldUpdateButtonBarView_ = false;
    const auto cells = cellForItems({ui::IndexPath::forItem(currentIndex()), ui::IndexPath::forItem(item)},
                                    collectionViewDidLoad_);
    if (pagerBehaviour().isProgressiveIndicator()) {
        if (const auto& callback = changeCurrentIndexProgressive()) {
            callback(cells.front(), cells.back(), 1, true, true);
        }
    } else if (const auto& callback = changeCurrentIndex()) {
        callback(cells.front(), cells.back(), true);
    }
    moveToViewController(item, true);
}

std::vector<std::shared_ptr<ButtonBarViewCell>> ButtonBarTabPagerViewController::cellForItems(
    const std::vector<ui::IndexPath>& indexPaths, bool reloadIfNotVisible) {
    auto& bar = strip();
    std::vector<std::shared_ptr<ButtonBarViewCell>> cells;
    std::vector<ui::IndexPath> reload;
    for (const auto& path : indexPaths) {
        auto cell = std::dynamic_pointer_cast<ButtonBarViewCell>(bar.cellForItem(path));
        if (!cell && reloadIfNotVisible && path.item >= 0 && path.item < bar.numberOfItems(path.section)) {
            reload.push_back(path);
        }
        cells.push_back(std::move(cell));
    }
    if (!reload.empty()) bar.reloadItems(reload);
    return cells;
}

// ---- Pager delegate

void ButtonBarTabPagerViewController::updateIndicator(TabPagerViewController&, int fromIndex, int toIndex) {
    if (!shouldUpdateButtonBarView_) return;
    strip().moveTo(toIndex, false, toIndex < fromIndex ? SwipeDirection::right : SwipeDirection::left,
                   PagerScroll::yes);
    if (const auto& callback = changeCurrentIndex()) {
        const int oldIndex = currentIndex() != fromIndex ? fromIndex : toIndex;
        const auto cells =
            cellForItems({ui::IndexPath::forItem(oldIndex), ui::IndexPath::forItem(currentIndex())},
                         collectionViewDidLoad_);
        callback(cells.front(), cells.back(), true);
    }
}

void ButtonBarTabPagerViewController::updateIndicator(TabPagerViewController&, int fromIndex, int toIndex,
                                                      double progressPercentage, bool indexWasChanged) {
    if (!shouldUpdateButtonBarView_) return;
    strip().move(fromIndex, toIndex, progressPercentage, PagerScroll::yes);
    if (const auto& callback = changeCurrentIndexProgressive()) {
        const int oldIndex = currentIndex() != fromIndex ? fromIndex : toIndex;
        const auto cells =
            cellForItems({ui::IndexPath::forItem(oldIndex), ui::IndexPath::forItem(currentIndex())},
                         collectionViewDidLoad_);
        callback(cells.front(), cells.back(), progressPercentage, indexWasChanged, true);
    }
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
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    setButtonBarItemSpec(ButtonBarItemSpec<Cell>::nibFile(
        ButtonBarViewCell::layoutName, &foundation::Bundle::library(), [weak](const IndicatorInfo& info) {
            auto self = std::static_pointer_cast<ButtonBarTabPagerViewController>(weak.lock());
            auto label = ui::Label::create();
            label->setTranslatesAutoresizingMaskIntoConstraints(false);
            if (self) label->setFont(self->settings().style.buttonBarItemFont);
            label->setText(info.title);
            const double margin = self ? self->settings().style.buttonBarItemLeftRightMargin : kDefaultMargin;
            return label->intrinsicContentSize().width + 2 * margin;
        }));

    auto root = view();
    auto bar = buttonBarView();
    if (!bar) {
        auto flow = ui::CollectionViewFlowLayout::create();
        flow->setScrollDirection(ui::CollectionViewScrollDirection::horizontal);
        const double height = settings().style.buttonBarHeight.value_or(kDefaultButtonBarHeight);
        bar = ButtonBarView::create({0, 0, root->frame().size.width, height}, flow);
        bar->setBackgroundColor(kOrange);
        bar->selectedBar()->setBackgroundColor(ui::Color::blackColor());
        bar->setAutoresizingMask(ui::AutoresizingMask::flexibleWidth);
        auto container = containerView();
        if (!container) unwrappedNil();
        const ui::Rect old = container->frame();
        container->setFrame(
            {old.origin.x, height, old.size.width, old.size.height - (height - old.origin.y)});
    }
    setButtonBarView(bar);
    if (!bar->superview()) root->addSubview(bar);
    auto self = std::static_pointer_cast<ButtonBarTabPagerViewController>(shared_from_this());
    if (!bar->delegate()) bar->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    if (!bar->dataSource()) bar->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    bar->scrollsToTop = false;

    const auto& style = settings().style;
    auto& flow = stripLayout();
    flow.setScrollDirection(ui::CollectionViewScrollDirection::horizontal);
    flow.setMinimumInteritemSpacing(
        style.buttonBarMinimumInteritemSpacing.value_or(flow.minimumInteritemSpacing()));
    flow.setMinimumLineSpacing(style.buttonBarMinimumLineSpacing.value_or(flow.minimumLineSpacing()));
    ui::EdgeInsets inset = flow.sectionInset();
    inset.left = style.buttonBarLeftContentInset.value_or(inset.left);
    inset.right = style.buttonBarRightContentInset.value_or(inset.right);
    flow.setSectionInset(inset);

    bar->showsHorizontalScrollIndicator = false;
    bar->setBackgroundColor(style.buttonBarBackgroundColor ? style.buttonBarBackgroundColor
                                                           : bar->backgroundColor());
    bar->selectedBar()->setBackgroundColor(style.selectedBarBackgroundColor);
    bar->setSelectedBarHeight(style.selectedBarHeight);
    bar->selectedBarVerticalAlignment = style.selectedBarVerticalAlignment;

    const auto& spec = *buttonBarItemSpec();
    if (const auto* nib = spec.asNibFile()) {
        bar->registerNib(ui::Nib::named(nib->nibName), kCellIdentifier);
    } else {
        bar->registerCell([] { return ui::make<ButtonBarViewCell>(); }, kCellIdentifier);
    }
}

void ButtonBarTabPagerViewController::viewWillAppear(bool animated) {
    TabPagerViewController::viewWillAppear(animated);
    strip().layoutIfNeeded();
}

void ButtonBarTabPagerViewController::viewDidLayoutSubviews() {
    TabPagerViewController::viewDidLayoutSubviews();
    if (!isViewAppearing() && !isViewRotating()) return;
    cachedCellWidths_ = calculateWidths();
    stripLayout().invalidateLayout();
    strip().moveTo(currentIndex(), false, SwipeDirection::none, PagerScroll::scrollOnlyIfOutOfScreen);
}

void ButtonBarTabPagerViewController::reloadTabPagerView() {
    TabPagerViewController::reloadTabPagerView();
    if (!isViewLoaded()) return;
    strip().reloadData();
    cachedCellWidths_ = calculateWidths();
    strip().moveTo(currentIndex(), false, SwipeDirection::none, PagerScroll::yes);
}

void ButtonBarTabPagerViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    TabPagerViewController::scrollViewDidEndScrollingAnimation(scrollView);
    if (&scrollView == containerView().get()) shouldUpdateButtonBarView_ = true;
}

}  // namespace tarvo
