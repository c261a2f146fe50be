// Where a drop-down puts its list, and how it comes and goes.
#include <algorithm>
#include <cmath>

#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/ImageContext.h"
#include "tarvo/platform/ui/Window.h"
#include "tarvo/widgets/DropDown.h"
#include "tarvo/widgets/DropDownKeyboardListener.h"
#include "tarvo/widgets/DropDownViewExtension.h"

namespace tarvo {

namespace {

// Vertical clearance only: the check against the window's right edge in computeLayout uses the
// bare edge.
constexpr double kPadding = DropDownConstant::UI::HeightPadding;

}  // namespace

// ---- Views and constraints

void DropDown::setupConstraints() {
    // Runs once, from the first updateConstraints. Each subview is added before the constraints
    // that tie it to its parent, because both ends must be in one view tree.
    setTranslatesAutoresizingMaskIntoConstraints(false);

    addSubview(dismissableView_);
    dismissableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addUniversalConstraints(*this, "|[dismissableView]|", {}, {{"dismissableView", dismissableView_}});

    // Added after the backdrop so that the list lies above it and is hit first.
    addSubview(tableViewContainer_);
    tableViewContainer_->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto me = self();
    using A = ui::LayoutAttribute;
    using R = ui::LayoutRelation;
    // The four constraints start at 0 and get their real constants in updateConstraints. Position
    // is held by this view, size by the container itself.
    xConstraint_ =
        ui::LayoutConstraint::create(tableViewContainer_, A::leading, R::equal, me, A::leading, 1, 0);
    yConstraint_ = ui::LayoutConstraint::create(tableViewContainer_, A::top, R::equal, me, A::top, 1, 0);
    addConstraint(xConstraint_);
    addConstraint(yConstraint_);
    widthConstraint_ = ui::LayoutConstraint::create(tableViewContainer_, A::width, R::equal, nullptr,
                                                    A::notAnAttribute, 1, 0);
    heightConstraint_ = ui::LayoutConstraint::create(tableViewContainer_, A::height, R::equal, nullptr,
                                                     A::notAnAttribute, 1, 0);
    tableViewContainer_->addConstraint(widthConstraint_);
    tableViewContainer_->addConstraint(heightConstraint_);

    tableViewContainer_->addSubview(tableView_);
    tableView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    addUniversalConstraints(*tableViewContainer_, "|[tableView]|", {}, {{"tableView", tableView_}});
}

void DropDown::setupUI() {
    // Called on the base class because this class's own setBackgroundColor colours the list, not
    // the backdrop.
    ui::View::setBackgroundColor(dimmedBackgroundColor_);
    auto& layer = tableViewContainer_->layer();
    // The container must not clip, or its shadow would be cut off at its bounds. The table inside
    // clips instead, so rows do not stick out of the rounded corners.
    layer.setMasksToBounds(false);
    layer.setCornerRadius(cornerRadius_);
    layer.setShadowColor(shadowColor_);
    layer.setShadowOffset(shadowOffset_);
    layer.setShadowOpacity(shadowOpacity_);
    layer.setShadowRadius(shadowRadius_);
    tableView_->setBackgroundColor(tableViewBackgroundColor_);
    tableView_->setSeparatorColor(separatorColor_);
    tableView_->layer().setCornerRadius(cornerRadius_);
    tableView_->layer().setMasksToBounds(true);
}

void DropDown::layoutSubviews() {
    ui::View::layoutSubviews();
    // Has the list placed again after a layout pass, so a resized window gets fresh constants.
    setNeedsUpdateConstraints();
    const ui::Rect bounds = tableViewContainer_->bounds();
    // The path is fixed geometry and does not follow the container, so it is rebuilt from the
    // current bounds.
    tableViewContainer_->layer().setShadowPath(
        std::make_shared<ui::BezierPath>(ui::BezierPath::roundedRect(bounds, cornerRadius_)));
}

void DropDown::updateConstraints() {
    if (!didSetupConstraints_) {
        setupConstraints();
        didSetupConstraints_ = true;
    }
    const Layout layout = computeLayout();
    // Without room for one row the constants keep their previous values and the list goes away.
    // The base class is still called on this path, as an override must.
    if (!layout.canBeDisplayed) {
        ui::View::updateConstraints();
        hide();
        return;
    }
    xConstraint_->setConstant(layout.x);
    yConstraint_->setConstant(layout.y);
    widthConstraint_->setConstant(layout.width);
    heightConstraint_->setConstant(layout.visibleHeight);
    tableView_->isScrollEnabled = layout.offscreenHeight > 0;
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Put off to a later turn of the main queue, when the new constants can have taken effect; the
    // list may be gone by then.
    foundation::DispatchQueue::main().async([weak] {
        if (auto view = weak.lock()) static_cast<DropDown&>(*view).tableView_->flashScrollIndicators();
    });
    ui::View::updateConstraints();
}

// ---- Placement

double DropDown::tableHeight() const {
    // An empty list has height 0, which with a positive row height can never pass the one-row test
    // in computeLayout, so it is not shown.
    return tableView_->rowHeight() * double(dataSource_.size());
}

std::optional<ui::Rect> DropDown::anchorFrameInWindow() const {
    auto anchor = anchorView_.plainView();
    auto superview = anchor ? anchor->superview() : nullptr;
    if (!superview) return std::nullopt;
    // The frame is expressed in the superview's coordinates, so the superview has to do the
    // conversion.
    return superview->convert(anchor->frame(), static_cast<const ui::View*>(nullptr));
}

double DropDown::sideWidth(double offsetX) {
    // A set width is not reduced by the offset.
    if (width_) return *width_;
    auto anchor = anchorView_.plainView();
    // Taking the offset off keeps the right edges aligned: an anchor 200 wide with an offset of 10
    // gives a list 190 wide that starts 10 further in.
    return (anchor ? anchor->bounds().width() : fittingWidth()) - offsetX;
}

DropDown::SideLayout DropDown::computeLayoutBottomDisplay(const ui::Window& window) {
    SideLayout layout;
    layout.width = sideWidth(bottomOffset_.x);
    const double height = tableHeight();
    double anchorX = 0;
    double anchorY = 0;
    if (const auto frame = anchorFrameInWindow()) {
        anchorX = frame->minX();
        // Measured from the anchor's top edge, so a zero bottomOffset lays the list over the
        // anchor. To start right below an anchor 40 high, the offset's y must be 40.
        anchorY = frame->minY();
    } else {
        // No anchor in a view tree: the list is centred in the window.
        const ui::Rect windowFrame = window.frame();
        anchorX = windowFrame.midX() - layout.width / 2;
        anchorY = windowFrame.midY() - height / 2;
    }
    layout.x = anchorX + bottomOffset_.x;
    layout.y = anchorY + bottomOffset_.y;
    const double maxY = layout.y + height;

    const auto& keyboard = KeyboardListener::sharedInstance();
    // With the keyboard's top at 500 the limit is 480, so a list ending at 520 has 40 offscreen.
    // offsetFromWindowBottom_ plays no part here; a list that ends above this limit is still
    // checked against the window below.
    if (keyboard.isVisible && maxY > keyboard.keyboardFrame.minY() - kPadding) {
        layout.offscreenHeight = std::abs(maxY - (keyboard.keyboardFrame.minY() - kPadding));
        return layout;
    }
    const double windowLimit = window.bounds().maxY() - kPadding - offsetFromWindowBottom_;
    layout.offscreenHeight = maxY > windowLimit ? std::abs(maxY - windowLimit) : 0;
    return layout;
}

DropDown::SideLayout DropDown::computeLayoutForTopDisplay(const ui::Window& window) {
    const auto frame = anchorFrameInWindow();
    const double anchorX = frame ? frame->minX() : 0;
    const double anchorMaxY = frame ? frame->maxY() : 0;
    SideLayout layout;
    layout.x = anchorX + topOffset_.x;
    // The list's bottom edge sits on the anchor's bottom edge plus the offset, so a negative y
    // lifts it clear. Five rows of 44 above an edge at 300 start at 80.
    layout.y = anchorMaxY + topOffset_.y - tableHeight();
    const double windowTop = window.bounds().minY() + kPadding;
    // Measured before y is clamped, since afterwards the overflow would be lost: a y of -30
    // against a limit of 20 gives 50 offscreen, then y becomes 20.
    layout.offscreenHeight = layout.y < windowTop ? std::abs(layout.y - windowTop) : 0;
    layout.y = std::max(windowTop, layout.y);
    layout.width = sideWidth(topOffset_.x);
    return layout;
}

DropDown::Layout DropDown::computeLayout() {
    auto window = visibleWindow();
    // No window gives an all-zero layout with canBeDisplayed false, which callers treat as no
    // room.
    if (!window) return {};

    if (auto item = anchorView_.barButtonItem()) {
        auto view = anchorView_.plainView();
        if (view && view->frame().minX() > window->frame().midX()) {
            // An item in the right half: the list's right edge lines up with the item's. Asked again
            // only on a change: this runs inside the constraint pass it would otherwise ask for forever.
            const double w = width_ ? *width_ : fittingWidth();
            // An item 40 wide and a list 150 wide give x = -110, so the list ends where the item
            // does. This overwrites the owner's bottomOffset, its y included.
            const ui::Point aligned{view->frame().width() - w, 0};
            if (aligned != bottomOffset_) {
                bottomOffset_ = aligned;
                setNeedsUpdateConstraints();
            }
        }
    }

    SideLayout side;
    // An anchor that has died counts as none: direction is ignored and the list is centred.
    if (!anchorView_.isPresent()) {
        side = computeLayoutBottomDisplay(*window);
    } else {
        switch (direction) {
            case Direction::top:
                side = computeLayoutForTopDisplay(*window);
                break;
            case Direction::bottom:
                side = computeLayoutBottomDisplay(*window);
                break;
            case Direction::any: {
                side = computeLayoutBottomDisplay(*window);
                // The top side is tried only when the bottom one cuts rows off, and wins only if
                // it cuts off strictly less: 60 below against 20 above goes above, equal amounts
                // stay below.
                if (side.offscreenHeight > 0) {
                    const SideLayout top = computeLayoutForTopDisplay(*window);
                    if (side.offscreenHeight > top.offscreenHeight) side = top;
                }
                break;
            }
        }
    }

    Layout layout{side.x, side.y, side.width, side.offscreenHeight, 0, false};
    if (!width_) layout.width = std::max(layout.width, fittingWidth());

    const double windowMaxX = window->bounds().maxX();
    // Shift left first, shrink only if that is not enough. In a window 320 wide, x 200 and width
    // 150 become x 170; x 10 and width 400 would move to -80, so the width drops to 320 and x to
    // 0.
    if (layout.x + layout.width > windowMaxX) {
        layout.x -= layout.x + layout.width - windowMaxX;
        if (layout.x <= 0) {
            layout.width += layout.x;
            layout.x = 0;
        }
    }

    layout.visibleHeight = tableHeight() - layout.offscreenHeight;
    // At least one whole row must remain: five rows of 44 with 180 offscreen leave 40, which is
    // too little.
    layout.canBeDisplayed = layout.visibleHeight >= tableView_->rowHeight();
    return layout;
}

double DropDown::fittingWidth() {
    // This cell is only measured, never shown, and is kept for later calls. It goes through the
    // same configureCell for every row, so custom texts count towards the width.
    if (!templateCell_) {
        auto cell = cellNib_ ? ui::TableViewCell::instantiate(*cellNib_) : nullptr;
        templateCell_ = std::dynamic_pointer_cast<DropDownCell>(cell);
        if (!templateCell_) foundation::fatalError("DropDown: the cell layout must make a DropDownCell");
    }
    double widest = 0;
    for (Index index = 0; index < Index(dataSource_.size()); ++index) {
        configureCell(*templateCell_, index);
        ui::Rect bounds = templateCell_->bounds();
        bounds.size.height = cellHeight();
        templateCell_->setBounds(bounds);
        // A target of zero asks for the smallest size the cell's constraints allow. With the
        // built-in layout's margins of 15, a text 100 wide needs 130.
        widest = std::max(widest, templateCell_->systemLayoutSizeFitting({0, 0}).width);
    }
    return widest;
}

// ---- Showing and hiding

DropDown::ShowResult DropDown::show(std::optional<ui::AffineTransform> beforeTransform,
                                    std::optional<ui::Point> anchorPoint) {
    auto me = self();
    auto& visible = visibleRecord();
    // Already on screen: nothing is placed again, no callback runs, and the reported 0 is not a
    // fresh measurement.
    if (visible.lock() == me && !isHidden()) return {true, 0};
    if (auto shown = visible.lock()) {
        // The local pointer keeps the other list alive through its callback, even though hide has
        // already cleared the shared record.
        shown->hide();
        if (shown->cancelAction) shown->cancelAction();
    }

    if (willShowAction) willShowAction();
    visible = me;
    // Raised before anything else is set up, so a fade-out still running from an earlier hide
    // finds a different number when it ends.
    ++showGeneration_;
    setNeedsUpdateConstraints();

    if (auto window = visibleWindow()) {
        window->addSubview(me);
        window->bringSubviewToFront(me);
        setTranslatesAutoresizingMaskIntoConstraints(false);
        // Shown again while still in the window: the old pins go first.
        for (auto& constraint : windowConstraints_) constraint->setActive(false);
        windowConstraints_ = addUniversalConstraints(*window, "|[dropDown]|", {}, {{"dropDown", me}});
    } else {
        setTranslatesAutoresizingMaskIntoConstraints(false);
    }

    const Layout layout = computeLayout();
    if (!layout.canBeDisplayed) {
        // Clears the record set above. For a list that is still hidden, hide returns before its
        // animation, whose completion would otherwise take it out of the window.
        hide();
        // Not left behind, hidden, in the window.
        leaveWindow();
        return {false, layout.offscreenHeight};
    }

    setHidden(false);
    // Set before the transform, because scaling happens about this point.
    if (anchorPoint) tableViewContainer_->layer().setAnchorPoint(*anchorPoint);
    tableViewContainer_->setTransform(beforeTransform.value_or(downScaleTransform_));

    // Settles position and size now, so that only the opacity and the scale are animated below.
    layoutIfNeeded();
    std::weak_ptr<ui::View> weak = weak_from_this();
    ui::View::animate(animationduration_, 0, animationEntranceOptions, [weak] {
        auto view = weak.lock();
        if (!view) return;
        auto& dropDown = static_cast<DropDown&>(*view);
        dropDown.setAlpha(1);
        dropDown.tableViewContainer_->setTransform(ui::AffineTransform::identity());
    });

    // Marks the remembered rows in the table again. The conversion to an optional copies the set,
    // so the callee can change selectedRowIndices_ while reading its argument.
    selectRowsAt(selectedRowIndices_);
    return {true, layout.offscreenHeight};
}

std::map<std::string, std::variant<bool, double>> DropDown::objc_show() {
    const ShowResult result = show();
    return {{"canBeDisplayed", result.canBeDisplayed},
            {"offScreenHeight", result.offscreenHeight.value_or(0)}};
}

void DropDown::hide() {
    auto& visible = visibleRecord();
    // Cleared at once rather than after the fade, so another list can take the place and hitTest
    // does not dismiss this one twice.
    if (visible.lock().get() == this) visible.reset();
    if (isHidden()) return;
    std::weak_ptr<ui::View> weak = weak_from_this();
    // If this is 3 and a show follows during the fade, the counter reads 4 at completion and the
    // list stays in the window.
    const std::uint64_t generation = showGeneration_;
    ui::View::animate(
        animationduration_, 0, animationExitOptions,
        [weak] {
            if (auto view = weak.lock()) view->setAlpha(0);
        },
        [weak, generation](bool) {
            auto view = weak.lock();
            if (!view) return;
            auto& dropDown = static_cast<DropDown&>(*view);
            // A show that came after this hide owns the list now.
            if (dropDown.showGeneration_ != generation) return;
            dropDown.setHidden(true);
            dropDown.leaveWindow();
        });
}

void DropDown::leaveWindow() {
    // These constraints tie the list to the window, so they are released before it is removed.
    for (auto& constraint : windowConstraints_) constraint->setActive(false);
    windowConstraints_.clear();
    removeFromSuperview();
}

// ---- Dismissal

void DropDown::dismissableViewTapped() {
    // Holds the list through both calls, since the owner may drop its last reference inside
    // cancelAction.
    auto keep = self();
    hide();
    if (cancelAction) cancelAction();
}

std::shared_ptr<ui::View> DropDown::hitTest(ui::Point point) {
    auto view = ui::View::hitTest(point);
    // Only the list on screen dismisses itself, and only once.
    if (dismissMode_ == DismissMode::automatic && view == dismissableView_ &&
        visibleRecord().lock().get() == this) {
        auto keep = self();
        hide();
        if (cancelAction) cancelAction();
        // Claiming no view lets the same touch go on to whatever lies behind the backdrop.
        return nullptr;
    }
    return view;
}

// ---- Arrow

std::shared_ptr<ui::ImageView> DropDown::arrowIndication() {
    if (!arrowIndication_) {
        ui::ImageContext context({20, 10}, false, 0);
        ui::BezierPath triangle;
        triangle.move({0, 10});
        triangle.addLine({20, 10});
        triangle.addLine({10, 0});
        triangle.close();
        context.context().setFillColor(ui::Color::blackColor());
        context.context().fill(triangle);
        // As a template only the shape counts; the view's tint gives the colour, not the black
        // fill.
        auto image = context.image()->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
        arrowIndication_ = ui::ImageView::create(std::move(image));
        // A y of -10 with height 10 puts the arrow's base on the top edge of the view that holds
        // it.
        arrowIndication_->setFrame({0, -10, 15, 10});
    }
    return arrowIndication_;
}

}  // namespace tarvo
