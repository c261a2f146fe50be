/*
 * Keeps a row of child pages in step with one horizontal paging scroll view. Scroll steps, size
 * changes and reloads meet in updateContent, which attaches the pages near the offset, detaches
 * the others, derives the current index and reports it. A move only sets the offset and lets the
 * scroll callbacks do the rest; an animated one also blocks touches until its end callback or
 * finishMoveInFlight. The pages come from the data source in viewDidLoad, so both it and any
 * custom container view must be set before then. The pager must be owned by a shared_ptr, since it
 * calls shared_from_this.
 */
#include "tarvo/pager/TabPagerViewController.h"

#include <algorithm>
#include <cstdlib>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/NavigationController.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo {

namespace {

constexpr auto kFlexibleSize = ui::AutoresizingMask::flexibleWidth | ui::AutoresizingMask::flexibleHeight;

}  // namespace

TabPagerViewController::TabPagerViewController() = default;

TabPagerViewController::TabPagerViewController(std::optional<std::string> /*nibName*/,
                                               const foundation::Bundle* /*bundle*/) {}

TabPagerViewController::~TabPagerViewController() = default;

// ---- Stored state

std::shared_ptr<ui::ScrollView> TabPagerViewController::containerView() const {
    return containerView_.lock();
}

void TabPagerViewController::setContainerView(std::weak_ptr<ui::ScrollView> containerView) {
    containerView_ = std::move(containerView);
}

std::shared_ptr<TabPagerDelegate> TabPagerViewController::delegate() const {
    return delegate_.lock();
}

void TabPagerViewController::setDelegate(std::weak_ptr<TabPagerDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::shared_ptr<TabPagerDataSource> TabPagerViewController::datasource() const {
    return datasource_.lock();
}

void TabPagerViewController::setDatasource(std::weak_ptr<TabPagerDataSource> datasource) {
    datasource_ = std::move(datasource);
}

TabPagerBehaviour TabPagerViewController::pagerBehaviour() const {
    return pagerBehaviour_;
}

void TabPagerViewController::setPagerBehaviour(TabPagerBehaviour behaviour) {
    pagerBehaviour_ = behaviour;
}

const TabPagerViewController::ViewControllers& TabPagerViewController::viewControllers() const {
    return viewControllers_;
}

int TabPagerViewController::currentIndex() const {
    return currentIndex_;
}

int TabPagerViewController::preCurrentIndex() const {
    return preCurrentIndex_;
}

ui::ScrollView& TabPagerViewController::container() const {
    auto view = containerView();
    if (!view) foundation::fatalError("Unexpectedly found nil while implicitly unwrapping an Optional value");
    return *view;  // kept alive by the view tree
}

ui::View& TabPagerViewController::rootView() {
    return *view();
}

// ---- Arithmetic

double TabPagerViewController::pageWidth() {
    return container().bounds().size.width;
}

double TabPagerViewController::scrollPercentage() {
    // Direction comes from lastContentOffset_, so this describes the running scroll step only
    // until scrollViewDidScroll stores the new offset.
    return PagingArithmetic::scrollPercentage(container().contentOffset().x, pageWidth(), swipeDirection());
}

SwipeDirection TabPagerViewController::swipeDirection() {
    return PagingArithmetic::swipeDirection(container().contentOffset().x, lastContentOffset_);
}

bool TabPagerViewController::canMoveTo(int index) {
    return PagingArithmetic::canMoveTo(index, currentIndex(), static_cast<int>(viewControllers().size()));
}

// Page places follow the container's own width, not an overridden `pageWidth`.
double TabPagerViewController::pageOffsetForChild(int index) {
    return index * container().bounds().size.width;
}

double TabPagerViewController::offsetForChild(int index) {
    const double width = container().bounds().size.width;
    // Centres a page as wide as the root view in a slot as wide as the container. With a container
    // of 400 and a root of 320, page 2 starts at 800 + 40 = 840; with equal widths the second term
    // is 0.
    return index * width + (width - rootView().bounds().size.width) * 0.5;
}

double TabPagerViewController::offsetForChild(const std::shared_ptr<ui::ViewController>& viewController) {
    const auto& pages = viewControllers();
    // Pages are matched by pointer identity, and the first match gives the index.
    const auto found = std::find(pages.begin(), pages.end(), viewController);
    if (found == pages.end() || !viewController) throw TabPagerError::viewControllerOutOfBounds();
    return offsetForChild(static_cast<int>(found - pages.begin()));
}

int TabPagerViewController::virtualPageForContentOffset(double contentOffset) {
    return PagingArithmetic::virtualPage(contentOffset, pageWidth(), currentIndex());
}

int TabPagerViewController::pageForVirtualPage(int virtualPage) {
    return PagingArithmetic::page(virtualPage, static_cast<int>(viewControllers().size()));
}

int TabPagerViewController::pageForContentOffset(double contentOffset) {
    return pageForVirtualPage(virtualPageForContentOffset(contentOffset));
}

IndicatorProgress TabPagerViewController::progressiveIndicatorData(int virtualPage) {
    return PagingArithmetic::progressiveIndicatorData(
        virtualPage, currentIndex(), static_cast<int>(viewControllers().size()), swipeDirection(),
        scrollPercentage(), pagerBehaviour().isElasticIndicatorLimit());
}

// ---- Children

TabPagerViewController::ViewControllers TabPagerViewController::viewControllers(TabPagerViewController&) {
    // An empty list stops the process in reloadViewControllers, so a subclass acting as its own
    // data source has to override this.
    return {};
}

void TabPagerViewController::reloadViewControllers() {
    // The data source is held weakly and must still be alive at every reload, not just the first.
    auto source = datasource();
    if (!source) foundation::fatalError("dataSource must not be nil");
    viewControllers_ = source->viewControllers(*this);
    if (viewControllers_.empty()) {
        foundation::fatalError("viewControllers(for:) should provide at least one child view controller");
    }
    for (const auto& child : viewControllers_) {
        // The cast gives null for a null page too, so null entries are refused along with pages of
        // the wrong type.
        if (!dynamic_cast<IndicatorInfoProvider*>(child.get())) {
            foundation::fatalError(
                "Every view controller provided by TabPagerDataSource's viewControllers(for:) method must "
                "conform to  InfoProvider");
        }
    }
}

void TabPagerViewController::attach(const std::shared_ptr<ui::ViewController>& child, int index) {
    auto& container = this->container();
    const ui::Rect frame{offsetForChild(index), 0, rootView().bounds().size.width,
                         container.bounds().size.height};
    // A page that already has a parent only gets its frame again. This places the first page,
    // which viewDidLoad adds without a frame, and shifts a page whose slot changed in the working
    // list of a skipping move.
    if (child->parent()) {
        auto view = child->view();
        view->setFrame(frame);
        view->setAutoresizingMask(kFlexibleSize);
        return;
    }
    // Automatic appearance forwarding is off, so the pager has to bracket the insertion itself;
    // without the begin and end calls the page would not learn that it appears.
    child->beginAppearanceTransition(true, false);
    addChild(child);
    auto view = child->view();
    view->setFrame(frame);
    view->setAutoresizingMask(kFlexibleSize);
    container.addSubview(view);
    child->didMove(shared_from_this());
    child->endAppearanceTransition();
}

void TabPagerViewController::detach(const std::shared_ptr<ui::ViewController>& child) {
    child->beginAppearanceTransition(false, false);
    // Mirrors attach: the page is told it is leaving while it still has its parent and view, and
    // the parent link goes last. Using viewIfLoaded avoids loading a view just to remove it.
    child->willMove(nullptr);
    if (auto view = child->viewIfLoaded()) view->removeFromSuperview();
    child->removeFromParent();
    child->endAppearanceTransition();
}

// ---- Content update

void TabPagerViewController::updateIfNeeded() {
    // The loaded check comes first because container() stops the process while there is no
    // container view. A change of height alone also counts.
    if (isViewLoaded() && lastSize_ != container().bounds().size) updateContent();
}

void TabPagerViewController::updateContent() {
    // The callbacks run below could release the last outside reference to the pager; this one
    // keeps it valid until the update returns.
    auto keepAlive = shared_from_this();
    auto& container = this->container();
    const double width = container.bounds().size.width;
    // After a width change the old offset no longer matches the page: on page 2, going from 320 to
    // 480, the offset 640 has to become 960. The new size is stored first, so a nested update
    // caused by setting the offset does not enter this branch again.
    if (lastSize_.width != width) {
        lastSize_ = container.bounds().size;
        finishMoveInFlight();
        container.setContentOffset({pageOffsetForChild(currentIndex()), 0});
    }
    lastSize_ = container.bounds().size;

    // A copy: attaching a child runs its appearance callbacks, which may reach back into the pager.
    const ViewControllers pages = tabPagerChildViewControllersForScrolling_.value_or(viewControllers());
    const int count = static_cast<int>(pages.size());
    container.setContentSize({width * count, container.contentSize().height});
    for (int index = 0; index < count; ++index) {
        const auto& child = pages[static_cast<std::size_t>(index)];
        const double pageOffset = pageOffsetForChild(index);
        // The comparison is strict, so at most two pages qualify. With width 320, offset 320 keeps
        // only page 1, while offset 400 keeps pages 1 and 2 (distances 80 and 240). With zero
        // width no page qualifies and parented ones are detached.
        if (std::abs(pageOffset - container.contentOffset().x) < width) {
            attach(child, index);
        } else if (child->parent()) {
            detach(child);
        }
    }

    // Read after the attach loop, whose callbacks may have moved the index, and before
    // currentIndex_ is overwritten, since both the report and the changed flag need the old value.
    const int oldIndex = currentIndex();
    const int virtualPage = virtualPageForContentOffset(container.contentOffset().x);
    const int newIndex = pageForVirtualPage(virtualPage);
    currentIndex_ = newIndex;
    // A move asked for before the view was in a window waits for viewDidAppear; the layout passes of the
    // presentation must not drop it.
    if (!pendingMove_) preCurrentIndex_ = currentIndex();
    const bool changed = newIndex != oldIndex;

    // The detailed report goes to the pager itself, not to delegate(), and only if the subclass
    // adopts the progressive interface. Otherwise the delegate, if still alive, gets the plain
    // report, even under progressive behaviour.
    auto* progressive = dynamic_cast<TabPagerIsProgressiveDelegate*>(this);
    if (progressive && pagerBehaviour().isProgressiveIndicator()) {
        const auto data = progressiveIndicatorData(virtualPage);
        progressive->updateIndicator(*this, data.fromIndex, data.toIndex, data.progress, changed);
    } else if (auto receiver = delegate()) {
        receiver->updateIndicator(*this, std::min(oldIndex, count - 1), newIndex);
    }
}

// ---- Moves

void TabPagerViewController::setInteractionEnabled(bool enabled) {
    // Inside a navigation controller its whole view stops responding, not just the pager, so each
    // disabling must be matched by an enabling when the move ends or is dropped.
    if (auto navigation = navigationController()) {
        navigation->view()->setUserInteractionEnabled(enabled);
    } else {
        rootView().setUserInteractionEnabled(enabled);
    }
}

void TabPagerViewController::finishMoveInFlight() {
    // With no move running the interaction flag is left as it is.
    if (!moveInFlight_ && !tabPagerChildViewControllersForScrolling_) return;
    moveInFlight_ = false;
    tabPagerChildViewControllersForScrolling_.reset();
    setInteractionEnabled(true);
}

void TabPagerViewController::moveToViewController(int index, bool animated) {
    // Before the pages are loaded their count is unknown; the pending index is checked when it is used.
    if (isViewLoaded() && (index < 0 || index >= static_cast<int>(viewControllers().size()))) return;
    auto root = viewIfLoaded();
    // Without a window the index is only stored, and pendingMove_ protects it until viewDidAppear
    // carries it out. Asking for the current page while in a window clears an earlier pending
    // request instead.
    if (!root || !root->window() || currentIndex() == index) {
        preCurrentIndex_ = index;
        pendingMove_ = !root || !root->window();
        return;
    }
    auto keepAlive = shared_from_this();
    auto& container = this->container();
    const int current = currentIndex();
    if (animated && pagerBehaviour().skipIntermediateViewControllers() && std::abs(current - index) > 1) {
        const auto& pages = viewControllers();
        ViewControllers working = pages;
        // The neighbour of the target on the side the move comes from. From 0 to 4 it is 3, so the
        // working list becomes pages 3, 1, 2, 0, 4: the offset jumps to slot 3, still showing page
        // 0, and only the step to slot 4 is animated. From 4 to 1 it is 2.
        const int fromIndex = current < index ? index - 1 : index + 1;
        working[static_cast<std::size_t>(current)] = pages[static_cast<std::size_t>(fromIndex)];
        working[static_cast<std::size_t>(fromIndex)] = pages[static_cast<std::size_t>(current)];
        // Must be in place before the jump, because the content update the jump triggers lays out
        // this list.
        tabPagerChildViewControllersForScrolling_ = std::move(working);
        // The jump: page `fromIndex` now shows the child that was visible, so nothing seems to move.
        container.setContentOffset({pageOffsetForChild(fromIndex), 0}, false);
        setInteractionEnabled(false);
        moveInFlight_ = true;
        const ui::Point target{pageOffsetForChild(index), 0};
        if (container.contentOffset() == target) {
            // No animation starts, so none will end: put things back now.
            finishMoveInFlight();
            updateContent();
            return;
        }
        container.setContentOffset(target, true);
        return;
    }
    const ui::Point target{pageOffsetForChild(index), 0};
    if (!animated) {
        // Drops a skipping move's swapped list before the offset changes, so the landing lays out
        // the real order. The explicit enabling below is needed because finishMoveInFlight returns
        // early when no move is running.
        finishMoveInFlight();
        setInteractionEnabled(true);
        container.setContentOffset(target, false);
        return;
    }
    setInteractionEnabled(false);
    moveInFlight_ = true;
    if (container.contentOffset() == target) {
        finishMoveInFlight();
        return;
    }
    container.setContentOffset(target, true);
}

void TabPagerViewController::moveTo(const std::shared_ptr<ui::ViewController>& viewController,
                                    bool animated) {
    const auto& pages = viewControllers();
    const auto found = std::find(pages.begin(), pages.end(), viewController);
    if (found == pages.end() || !viewController) {
        foundation::fatalError("Unexpectedly found nil while unwrapping an Optional value");
    }
    moveToViewController(static_cast<int>(found - pages.begin()), animated);
}

// ---- Reload

void TabPagerViewController::reloadTabPagerView() {
    // Nothing to rebuild yet; viewDidLoad will ask the data source itself.
    if (!isViewLoaded()) return;
    auto keepAlive = shared_from_this();
    // Old pages are detached before the list is replaced, since updateContent only detaches pages
    // it finds in its list. The loop runs over a copy because appearance callbacks may reach the
    // pager.
    for (const auto& child : ViewControllers(viewControllers())) {
        if (child && child->parent()) detach(child);
    }
    reloadViewControllers();
    auto& container = this->container();
    const int count = static_cast<int>(viewControllers().size());
    container.setContentSize({container.bounds().size.width * count, container.contentSize().height});
    // Going from page 4 to a list of three pages lands on page 2. The result is not negative,
    // because reloadViewControllers refuses an empty list.
    if (currentIndex() >= count) currentIndex_ = count - 1;
    preCurrentIndex_ = currentIndex();
    pendingMove_ = false;
    finishMoveInFlight();
    container.setContentOffset({pageOffsetForChild(currentIndex()), 0}, false);
    // Called directly because the offset may be unchanged, in which case no scroll step would
    // bring in the new pages.
    updateContent();
}

// ---- Scroll view delegate

void TabPagerViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != containerView().get()) return;
    // The update must come before the offset is stored, as it compares the two to get the swipe
    // direction; the other way round they would be equal.
    updateContent();
    lastContentOffset_ = scrollView.contentOffset().x;
}

void TabPagerViewController::scrollViewWillBeginDragging(ui::ScrollView&) {}

void TabPagerViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) {
    if (&scrollView != containerView().get()) return;
    moveInFlight_ = false;
    // The real order has to be back before the update. After a skip from 0 to 4, page 0 sits in
    // slot 3; the update finds it at index 0 again, far from the offset, and detaches it.
    tabPagerChildViewControllersForScrolling_.reset();
    setInteractionEnabled(true);
    updateContent();
}

// ---- View controller

void TabPagerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto root = view();
    auto container = containerView();
    // A container set beforehand is kept. One created here is held only by this local pointer
    // until it is added to the root, because the member is weak.
    if (!container) {
        const ui::Rect bounds = root->bounds();
        container = ui::ScrollView::create({0, 0, bounds.size.width, bounds.size.height});
        container->setAutoresizingMask(kFlexibleSize);
        setContainerView(container);
    }
    if (!container->superview()) root->addSubview(container);
    container->bounces = true;
    container->alwaysBounceHorizontal = true;
    container->alwaysBounceVertical = false;
    container->scrollsToTop = false;
    container->setDelegate(std::static_pointer_cast<TabPagerViewController>(shared_from_this()));
    container->showsVerticalScrollIndicator = false;
    container->showsHorizontalScrollIndicator = false;
    container->isPagingEnabled = true;
    reloadViewControllers();

    // Only the current page is added now. It gets its frame from a later content update and its
    // appearance calls from viewWillAppear, so neither is done here.
    const auto child = viewControllers().at(static_cast<std::size_t>(currentIndex()));
    addChild(child);
    auto childView = child->view();
    childView->setAutoresizingMask(kFlexibleSize);
    container->addSubview(childView);
    child->didMove(shared_from_this());
}

void TabPagerViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    isViewAppearing_ = true;
    // Passed on by hand, as automatic forwarding is off, and ended in viewDidAppear. The list is
    // copied because the callbacks may add or remove children.
    for (const auto& child : ViewControllers(children())) child->beginAppearanceTransition(true, animated);
}

void TabPagerViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    lastSize_ = container().bounds().size;
    updateIfNeeded();
    // Lowered just before the stored index is used: once it is down, the next content update
    // overwrites preCurrentIndex_ with the current index.
    pendingMove_ = false;
    if (preCurrentIndex() != currentIndex()) moveToViewController(preCurrentIndex(), true);
    // A pending index that turned out to lie outside the pages was ignored; forget it.
    if (preCurrentIndex() < 0 || preCurrentIndex() >= static_cast<int>(viewControllers().size())) {
        preCurrentIndex_ = currentIndex();
    }
    isViewAppearing_ = false;
    for (const auto& child : ViewControllers(children())) child->endAppearanceTransition();
}

void TabPagerViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Opens the disappearance that viewDidDisappear closes for the children.
    for (const auto& child : ViewControllers(children())) child->beginAppearanceTransition(false, animated);
}

void TabPagerViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    for (const auto& child : ViewControllers(children())) child->endAppearanceTransition();
}

void TabPagerViewController::viewDidLayoutSubviews() {
    ui::ViewController::viewDidLayoutSubviews();
    updateIfNeeded();
}

void TabPagerViewController::viewWillTransition(ui::Size size, ui::TransitionCoordinator& coordinator) {
    ui::ViewController::viewWillTransition(size, coordinator);
    isViewRotating_ = true;
    // Layout passes during the transition derive the index from the offset and may change it, so
    // the page is remembered here and restored at the end.
    pageBeforeRotate_ = currentIndex();
    // A weak reference, so the coordinator's callback does not keep the pager alive; if it is gone
    // by then, nothing happens.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    coordinator.animate({}, [weak](ui::TransitionCoordinator&) {
        auto self = std::static_pointer_cast<TabPagerViewController>(weak.lock());
        if (!self) return;
        self->isViewRotating_ = false;
        // Restored before updateIfNeeded, which places the offset by the current index if the
        // width changed. A move still pending is dropped.
        self->currentIndex_ = self->pageBeforeRotate_;
        self->preCurrentIndex_ = self->currentIndex();
        self->pendingMove_ = false;
        self->updateIfNeeded();
    });
}

}  // namespace tarvo
