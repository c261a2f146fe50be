/*
 * Lays out the card area of the checkout with constraints: the cards on top, the row of steps
 * below them and the logo centred at the bottom. setConstrains takes one set of sizes per phone
 * model from getSizesByDevice, then ties the views to the root view and to each other. It does
 * nothing unless both scroll views exist.
 */
#include "tarvo/checkout/CardsController.h"
#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/util/DeviceType.h"

namespace tarvo {

// Models without a case of their own fall to the default {180, 10, 10}, so a new phone gets usable
// numbers before it gets a case.
CardsController::DeviceSizes CardsController::getSizesByDevice() {
    switch (DeviceType::type()) {
        case Model::iPhone5:
        case Model::iPhone5S:
        case Model::iPhoneSE:
            return {150, 10, 10};
        case Model::iPhone6:
        case Model::iPhone6S:
        case Model::iPhone7:
        case Model::iPhone8:
            return {180, 25, 15};
        case Model::iPhone6plus:
        case Model::iPhone6Splus:
        case Model::iPhone7plus:
        case Model::iPhone8plus:
            return {200, 25, 15};
        case Model::iPhoneX:
            return {185, 25, 15};
        default:
            return {180, 10, 10};
    }
}

void CardsController::setConstrains() {
    auto root = view();
    auto cardsView = scrollViewCards();
    auto stepsView = scrollViewSteps();
    if (!cardsView || !stepsView) return;
    // With this flag on, the platform would turn each view's frame into constraints of its own,
    // which would conflict with the ones added below.
    cardsView->setTranslatesAutoresizingMaskIntoConstraints(false);
    stepsView->setTranslatesAutoresizingMaskIntoConstraints(false);
    logoPoweredBy->setTranslatesAutoresizingMaskIntoConstraints(false);
    const DeviceSizes sizes = getSizesByDevice();

    using A = ui::LayoutAttribute;
    auto add = [&root](const std::shared_ptr<ui::View>& item, A attribute,
                       const std::shared_ptr<ui::View>& to, A toAttribute, double multiplier,
                       double constant) {
        root->addConstraint(ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::equal, to,
                                                         toAttribute, multiplier, constant));
    };
    std::shared_ptr<ui::View> cards = cardsView;
    std::shared_ptr<ui::View> steps = stepsView;
    std::shared_ptr<ui::View> logo = logoPoweredBy;
    // A size is a constant of its own: the second item of a "× 0" row plays no part.
    auto addSize = [&root](const std::shared_ptr<ui::View>& item, A attribute, double constant) {
        root->addConstraint(ui::LayoutConstraint::create(item, attribute, ui::LayoutRelation::equal, nullptr,
                                                         A::notAnAttribute, 0, constant));
    };
    add(cards, A::left, root, A::left, 1, 1);
    add(cards, A::right, root, A::right, 1, 1);
    add(cards, A::top, root, A::top, 1, sizes.SpaceBetwwenTabAndCards);
    addSize(cards, A::height, sizes.HeightCard);
    // The row of steps gets no height of its own: it follows from this top edge and the bottom
    // edge tied to the logo. The logo ends 20 points above the root's bottom, so the row ends 19
    // above it.
    add(steps, A::top, cards, A::bottom, 1, sizes.SpaceBetwwenCardsAndSteps);
    add(steps, A::left, root, A::left, 1, 40);
    add(steps, A::right, root, A::right, 1, -40);
    add(steps, A::bottom, logo, A::bottom, 1, 1);
    addSize(logo, A::width, 150);
    addSize(logo, A::height, 40);
    add(logo, A::centerX, root, A::centerX, 1, 0);
    add(logo, A::bottom, root, A::bottom, 1, -20);
}

}  // namespace tarvo
