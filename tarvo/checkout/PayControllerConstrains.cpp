/*
 * Lays out the checkout screen with Auto Layout constraints in place of autoresizing masks. Small
 * helpers build the constraints and attach them to the view given as `on`, which has to be an
 * ancestor of the views involved or one of them. setConstrains stacks the screen from the top
 * down: header, then body, and inside the body the tab strip, a thin line and the page container.
 * The outlets must be connected before it runs.
 */
#include "tarvo/checkout/PayController.h"
#include "tarvo/platform/ui/LayoutConstraint.h"
#include "tarvo/util/DeviceType.h"

namespace tarvo {

namespace {

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using ui::LayoutRelation;

void addFormat(const std::shared_ptr<ui::View>& on, std::string_view format, const ui::LayoutMetrics& metrics,
               const std::shared_ptr<ui::View>& v0) {
    for (auto& constraint : LayoutConstraint::constraints(format, metrics, {{"v0", v0}}))
        on->addConstraint(constraint);
}

// Ties the item's attribute to `to`'s attribute times multiplier plus constant, so a negative
// constant on a vertical edge moves the item up.
void add(const std::shared_ptr<ui::View>& on, const std::shared_ptr<ui::View>& item,
         LayoutAttribute attribute, const std::shared_ptr<ui::View>& to, LayoutAttribute toAttribute,
         double multiplier, double constant) {
    on->addConstraint(LayoutConstraint::create(item, attribute, LayoutRelation::equal, to, toAttribute,
                                               multiplier, constant));
}

// A fixed size has no second view, so the constant alone gives the size in points.
void addSize(const std::shared_ptr<ui::View>& on, const std::shared_ptr<ui::View>& item,
             LayoutAttribute attribute, double constant) {
    on->addConstraint(LayoutConstraint::create(item, attribute, LayoutRelation::equal, nullptr,
                                               LayoutAttribute::notAnAttribute, 0, constant));
}

}  // namespace

void PayController::setConstrains() {
    auto root = view();
    auto body = viewBody();
    auto header = viewHeader();
    auto logo = tabBarLogo();
    auto line = tabBarLine();
    auto bar = buttonBarView();
    auto container = containerView();
    auto history = tabBarHistory();
    auto arrow = tabBarArrowLeft();
    // One missing outlet ends the method before anything is changed, so the screen is not left
    // half constrained.
    if (!body || !header || !logo || !line || !bar || !container || !history || !arrow) return;
    for (const std::shared_ptr<ui::View>& v :
         {body, header, std::shared_ptr<ui::View>(logo), line, std::shared_ptr<ui::View>(bar),
          std::shared_ptr<ui::View>(container), std::shared_ptr<ui::View>(history),
          std::shared_ptr<ui::View>(arrow)}) {
        // Without this the platform derives constraints from the frames, and those would conflict
        // with the ones added below.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    const ui::LayoutMetrics metrics{{"m0", DeviceType::isIphoneX() ? 80 : 64}};

    addFormat(root, "H:|[v0]|", metrics, header);
    addFormat(root, "V:|[v0(m0)]", metrics, header);

    addSize(header, logo, LayoutAttribute::width, 70);
    addSize(header, logo, LayoutAttribute::height, 28);
    add(header, logo, LayoutAttribute::centerX, header, LayoutAttribute::centerX, 1, 0);
    // Placed from the header's bottom, so a taller header only adds room above: the logo spans 26
    // to 54 in a 64-point header and 42 to 70 in an 80-point one.
    add(header, logo, LayoutAttribute::bottom, header, LayoutAttribute::bottom, 1, -10);

    addFormat(header, "H:|-8-[v0(38)]", metrics, arrow);
    addFormat(header, "V:[v0(36)]-5-|", metrics, arrow);
    addFormat(header, "H:[v0(49)]-0-|", metrics, history);
    addFormat(header, "V:[v0(43)]-5-|", metrics, history);

    addFormat(root, "H:|[v0]|", metrics, body);
    add(root, body, LayoutAttribute::top, header, LayoutAttribute::bottom, 1, 0);
    add(root, body, LayoutAttribute::bottom, root, LayoutAttribute::bottom, 1, 0);

    add(body, bar, LayoutAttribute::top, body, LayoutAttribute::top, 1, 0);
    add(body, bar, LayoutAttribute::left, body, LayoutAttribute::left, 1, 0);
    add(body, bar, LayoutAttribute::right, body, LayoutAttribute::right, 1, 0);
    addSize(body, bar, LayoutAttribute::height, 45);

    add(body, line, LayoutAttribute::left, body, LayoutAttribute::left, 1, 0);
    add(body, line, LayoutAttribute::right, body, LayoutAttribute::right, 1, 0);
    // The line covers the strip's last point, 44 to 45 from the body's top, so the container
    // starts at 45 with no gap.
    add(body, line, LayoutAttribute::top, bar, LayoutAttribute::bottom, 1, -1);
    addSize(body, line, LayoutAttribute::height, 1);

    add(body, container, LayoutAttribute::left, body, LayoutAttribute::left, 1, 0);
    add(body, container, LayoutAttribute::right, body, LayoutAttribute::right, 1, 0);
    add(body, container, LayoutAttribute::top, line, LayoutAttribute::bottom, 1, 0);
    add(body, container, LayoutAttribute::bottom, body, LayoutAttribute::bottom, 1, 0);
}

}  // namespace tarvo
