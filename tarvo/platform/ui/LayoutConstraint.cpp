/*
 * Builds constraints, from explicit arguments or a visual format, and ties them to the view that
 * holds them. Construction rejects unusable combinations and installs the solver. setActive()
 * picks the holder and calls addConstraint() on it; the view answers through didInstall() and
 * didUninstall(), which keep installedOn_ and thereby isActive() current. Later changes to
 * constant or priority only mark that holder as needing layout, and the solving happens in its
 * next pass.
 */
#include "tarvo/platform/ui/LayoutConstraint.h"

#include <ostream>
#include <sstream>

#include "tarvo/platform/foundation/FatalError.h"
#include "tarvo/platform/ui/LayoutEngine.h"
#include "tarvo/platform/ui/View.h"

namespace tarvo::ui {

namespace {

bool isSize(LayoutAttribute a) {
    return a == LayoutAttribute::width || a == LayoutAttribute::height;
}
bool isVertical(LayoutAttribute a) {
    return a == LayoutAttribute::top || a == LayoutAttribute::bottom || a == LayoutAttribute::centerY ||
           a == LayoutAttribute::height;
}

// Climbs from `a` and returns the first view that is `b` or contains it, so the result is the
// deepest one that fits. Without `b` it is `a` itself. For two siblings the first step fails and
// the second returns their superview; views in separate trees give null.
std::shared_ptr<View> closestCommonAncestor(const std::shared_ptr<View>& a, const std::shared_ptr<View>& b) {
    if (!b) return a;
    for (auto v = a; v; v = v->superview()) {
        if (v == b || b->isDescendant(*v)) return v;
    }
    return nullptr;
}

}  // namespace

LayoutConstraint::LayoutConstraint(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                   LayoutRelation relation, const std::shared_ptr<View>& toItem,
                                   LayoutAttribute toAttribute, double multiplier, double constant)
    : first_(item),
      second_(toItem),
      firstAttribute_(attribute),
      secondAttribute_(toItem ? toAttribute : LayoutAttribute::notAnAttribute),
      relation_(relation),
      multiplier_(multiplier),
      constant_(constant),
      hasSecond_(toItem && toAttribute != LayoutAttribute::notAnAttribute) {
    // Every constructor calls this, but it takes effect once; the solver is thus in place before
    // the first constraint can be laid out.
    LayoutEngine::install();
    if (!item || attribute == LayoutAttribute::notAnAttribute) {
        foundation::fatalError("LayoutConstraint: a constraint needs a first item and attribute");
    }
    // A second item passed with notAnAttribute also counts as none, so only a size gets past this
    // branch.
    if (!hasSecond_) {
        if (!isSize(attribute)) {
            foundation::fatalError(
                std::string("LayoutConstraint: a constraint cannot make the location attribute ") +
                toString(attribute) + " equal to a constant");
        }
        return;
    }
    if (isSize(attribute) != isSize(toAttribute) || isVertical(attribute) != isVertical(toAttribute)) {
        foundation::fatalError(std::string("LayoutConstraint: invalid pairing of layout attributes ") +
                               toString(attribute) + " and " + toString(toAttribute));
    }
    // A multiplier of 0 would cancel the second item's term and leave a location equal to a
    // constant, which the branch above refuses when it is written directly.
    if (!isSize(attribute) && multiplier == 0) {
        foundation::fatalError(
            std::string("LayoutConstraint: a multiplier of 0 makes the location attribute ") +
            toString(attribute) + " equal to a constant");
    }
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::create(const std::shared_ptr<View>& item,
                                                           LayoutAttribute attribute, LayoutRelation relation,
                                                           const std::shared_ptr<View>& toItem,
                                                           LayoutAttribute toAttribute, double multiplier,
                                                           double constant) {
    return std::make_shared<LayoutConstraint>(item, attribute, relation, toItem, toAttribute, multiplier,
                                              constant);
}

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::constraints(std::string_view visualFormat,
                                                                             const LayoutMetrics& metrics,
                                                                             const Views& views) {
    std::vector<VisualFormatConstraint> parsed;
    // A malformed format ends the process here, so the parser's exception does not reach callers.
    try {
        parsed = parseVisualFormat(visualFormat, metrics);
    } catch (const VisualFormatError& error) {
        foundation::fatalError(error.what());
    }
    auto lookUp = [&](const std::string& name) {
        auto it = views.find(name);
        if (it == views.end() || !it->second) {
            foundation::fatalError("Unable to parse constraint format: " + name +
                                   " is not a key in the views dictionary.\n" + std::string(visualFormat));
        }
        return it->second;
    };
    // "|" is the superview of the view on the other side of the relation.
    auto superviewOf = [&](const std::shared_ptr<View>& view) {
        auto superview = view->superview();
        if (!superview) {
            foundation::fatalError(
                "Unable to parse constraint format: unable to interpret '|' character, because the related "
                "view doesn't have a superview\n" +
                std::string(visualFormat));
        }
        return superview;
    };
    std::vector<std::shared_ptr<LayoutConstraint>> out;
    out.reserve(parsed.size());
    for (const auto& c : parsed) {
        const bool firstIsSuper = c.firstItem == VisualFormatConstraint::superviewName;
        const bool secondIsSuper = c.secondItem == VisualFormatConstraint::superviewName;
        // Named views are looked up first, because "|" can only be resolved through the view on
        // the other side. In "H:|-8-[v0(38)]" it becomes the superview of v0, so v0 must already
        // be in the tree when this is called.
        std::shared_ptr<View> first = firstIsSuper ? nullptr : lookUp(c.firstItem);
        std::shared_ptr<View> second =
            (c.secondItem.empty() || secondIsSuper) ? nullptr : lookUp(c.secondItem);
        if (firstIsSuper) first = superviewOf(second);
        if (secondIsSuper) second = superviewOf(first);
        auto constraint =
            create(first, c.firstAttribute, c.relation, second, c.secondAttribute, 1, c.constant);
        // Written directly instead of through setPriority(): the constraint is not installed yet,
        // so there is no layout to invalidate.
        constraint->priority_ = c.priority;
        out.push_back(std::move(constraint));
    }
    return out;
}

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) c->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) c->setActive(false);
}

void LayoutConstraint::setActive(bool active) {
    // Repeating the current state does nothing, so a constraint is not added to its holder twice
    // by this route.
    if (active == isActive()) return;
    if (!active) {
        if (auto view = installedOn()) view->removeConstraint(shared_from_this());
        installedOn_.reset();
        return;
    }
    auto first = firstItem();
    auto second = hasSecond_ ? secondItem() : nullptr;
    // Items are held weakly. If one has gone, the constraint quietly stays inactive, while two
    // living items without a common ancestor end the process below.
    if (!first || (hasSecond_ && !second)) return;
    auto ancestor = closestCommonAncestor(first, second);
    if (!ancestor) {
        foundation::fatalError(
            "LayoutConstraint: unable to activate a constraint whose items have no common "
            "ancestor; they must be in the same view hierarchy");
    }
    // The constraint must be owned by a shared_ptr, as create() arranges, because the view takes a
    // share in it.
    ancestor->addConstraint(shared_from_this());
}

void LayoutConstraint::didInstall(const std::shared_ptr<View>& view) {
    installedOn_ = view;
    // In a new place the constraint may conflict with others, so the solver may report it once
    // more.
    reportedUnsatisfiable = false;
    invalidate();
}

void LayoutConstraint::didUninstall() {
    // Must come before the reset, since invalidate() finds the view to lay out again through
    // installedOn_.
    invalidate();
    installedOn_.reset();
}

void LayoutConstraint::setConstant(double constant) {
    if (constant == constant_) return;
    constant_ = constant;
    // With another constant it may conflict anew, and that is worth its own report.
    reportedUnsatisfiable = false;
    invalidate();
}

void LayoutConstraint::setPriority(LayoutPriority priority) {
    if (priority == priority_) return;
    priority_ = priority;
    reportedUnsatisfiable = false;
    invalidate();
}

void LayoutConstraint::invalidate() {
    // The solver runs when the tree holding the constraint lays out.
    if (auto view = installedOn()) view->setNeedsLayout();
}

// Prints the relation as it is read, for example "<LayoutConstraint badge.left == title.right + 8
// @750>". A multiplier of 1 and the required priority are left out. Views without an accessibility
// identifier show their address, and items already destroyed show as "(gone)".
std::ostream& operator<<(std::ostream& out, const LayoutConstraint& c) {
    auto name = [](const std::shared_ptr<View>& v) -> std::string {
        if (!v) return "(gone)";
        if (!v->accessibilityIdentifier().empty()) return v->accessibilityIdentifier();
        std::ostringstream s;
        s << "View@" << static_cast<const void*>(v.get());
        return s.str();
    };
    out << "<LayoutConstraint";
    if (!c.identifier.empty()) out << " '" << c.identifier << "'";
    out << " " << name(c.firstItem()) << "." << c.firstAttribute() << " " << c.relation() << " ";
    if (c.hasSecondItem()) {
        out << name(c.secondItem()) << "." << c.secondAttribute();
        if (c.multiplier() != 1) out << " * " << c.multiplier();
        out << " + ";
    }
    out << c.constant();
    if (c.priority() != layoutPriority::required) out << " @" << c.priority();
    return out << ">";
}

}  // namespace tarvo::ui
