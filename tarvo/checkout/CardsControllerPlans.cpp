/*
 * Shows, places and removes the plan and instalment block on the pay step, and fills its two
 * drop-downs. The step is a vertical stack of tagged rows, so putting the block in or taking it
 * out means working out the y of the pay button and the error row again. Choosing a plan stores
 * its index and rebuilds the instalment list, which drops the earlier instalment choice. The
 * methods that look up the pay step do nothing when it is not there.
 */
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/ui/Make.h"

namespace tarvo {

namespace {

// The first direct subview of `step` with `tag`.
std::shared_ptr<ui::View> row(const std::shared_ptr<ui::View>& step, int tag) {
    for (const auto& view : step->subviews()) {
        if (view->tag() == tag) return view;
    }
    return nullptr;
}

// A missing view counts as 0, so without a remember row the stack starts at the top of the step.
double bottom(const std::shared_ptr<ui::View>& view) {
    return view ? view->frame().origin.y + view->frame().size.height : 0;
}

void moveTo(const std::shared_ptr<ui::View>& view, double y) {
    ui::Rect frame = view->frame();
    frame.origin.y = y;
    view->setFrame(frame);
}

}  // namespace

std::shared_ptr<ui::View> CardsController::addFieldPayPlanesCuotas(
    const std::shared_ptr<ui::View>& contentView, double positionY, const ModelQuotaPlan& app) {
    auto block = layoutPlanBlock(contentView, positionY);
    std::vector<std::string> items;
    for (const auto& plan : app.getPlanes()) items.push_back(plan.value);
    dropDownPayType->setDataSource(std::move(items));
    // The controller holds the drop-down and the drop-down holds this closure, so a strong pointer
    // would keep both alive for good. The plan is captured by copy because `app` is only a
    // reference to the caller's object.
    std::weak_ptr<CardsController> weak = std::static_pointer_cast<CardsController>(shared_from_this());
    dropDownPayType->selectionAction = [weak, app](DropDown::Index index, const std::string& item) {
        if (auto tab = weak.lock()) tab->selectPayType(app, int(index), item);
    };
    return block;
}

void CardsController::addFieldPayPlansCuotas(const ModelQuotaPlan& app) {
    auto scroll = scrollViewSteps();
    auto step = scroll ? scroll->viewWithTag(kStepPay) : nullptr;
    if (!step) return;
    // At most one block: a reply arriving over an earlier block replaces it.
    while (auto old = row(step, kPayRowPlanBlock)) old->removeFromSuperview();
    double y = bottom(row(step, kPayRowRemember));
    auto block = addFieldPayPlanesCuotas(step, y, app);
    step->addSubview(block);
    auto pay = row(step, kPayRowButton);
    if (!pay) return;
    // With the remember row ending at 140 and a block 120 high, the button goes to 260; a button
    // 50 high then puts the error row at 310.
    y += block->frame().size.height;
    moveTo(pay, y);
    if (auto error = row(step, kPayRowError)) {
        y += pay->frame().size.height;
        moveTo(error, y);
    }
}

void CardsController::removeFieldPayPlansCuotas() {
    auto scroll = scrollViewSteps();
    auto step = scroll ? scroll->viewWithTag(kStepPay) : nullptr;
    if (!step) return;
    double y = bottom(row(step, kPayRowRemember));
    auto block = row(step, kPayRowPlanBlock);
    // Without a block the rows already stand where they belong, so they are left alone.
    if (!block) return;
    block->removeFromSuperview();
    if (auto pay = row(step, kPayRowButton)) {
        // The reverse of the insertion: with the remember row ending at 140 and a button 50 high,
        // the button returns to 140 and the error row to 190.
        moveTo(pay, y);
        y += pay->frame().size.height;
    }
    if (auto error = row(step, kPayRowError)) moveTo(error, y);
}

// Only visibility changes: the block keeps its frame, so the button and error row below it do not
// move up.
void CardsController::hiddenPlanes(bool hidden) {
    auto scroll = scrollViewSteps();
    auto step = scroll ? scroll->viewWithTag(kStepPay) : nullptr;
    if (!step) return;
    for (const auto& view : step->subviews()) {
        if (view->tag() == kPayRowPlanBlock) view->setHidden(hidden);
    }
}

void CardsController::selectPayType(const ModelQuotaPlan& app, int index, const std::string& item) {
    btnPayType->setTitle(item, ui::ControlState::normal);
    dropDownPayTypeIndex = index;
    // A new plan asks for its instalment again: the list changes, so an old row would mean another quota.
    dropDownDueTypeIndex.reset();
    // The placeholder is known by its key, wherever the text sort put it.
    const std::string key = app.getKey(index);
    std::vector<std::string> quotas;
    if (key != "0") {
        for (const auto& quota : app.getCuotas(key)) quotas.push_back(quota.value);
    }
    // The first quota is only shown as a title: dropDownDueTypeIndex stays unset until a row is
    // picked. The title has to be read before the list is moved away on the next line.
    btnDueType->setTitle(quotas.empty() ? std::string("Cuotas") : quotas.front(), ui::ControlState::normal);
    dropDownDueType->setDataSource(std::move(quotas));
}

std::shared_ptr<ui::AlertController> CardsController::alertPlanesInfo() {
    auto alert = ui::AlertController::create("Completar Información", "Debe seleccionar su plan o cuota",
                                             ui::AlertControllerStyle::alert);
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::defaultStyle));
    return alert;
}

}  // namespace tarvo
