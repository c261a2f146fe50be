#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarvo/platform/ui/LayoutAttribute.h"
#include "tarvo/platform/ui/VisualFormat.h"

namespace tarvo::ui {

class View;

// One linear relation between two views' attributes:
//   firstItem.firstAttribute  relation  secondItem.secondAttribute * multiplier + constant
// A size may stand alone (no second item: `width == constant`). Items are held weakly; the view a
// constraint is installed on holds the constraint. Active constraints are solved during layout.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
  public:
    using Views = std::map<std::string, std::shared_ptr<View>, std::less<>>;

    // Stops the process on the pairings the platform refuses (a location with a size, two axes, a
    // location equal to a constant).
    LayoutConstraint(const std::shared_ptr<View>& item, LayoutAttribute attribute, LayoutRelation relation,
                     const std::shared_ptr<View>& toItem, LayoutAttribute toAttribute, double multiplier,
                     double constant);

    static std::shared_ptr<LayoutConstraint> create(const std::shared_ptr<View>& item,
                                                    LayoutAttribute attribute, LayoutRelation relation,
                                                    const std::shared_ptr<View>& toItem,
                                                    LayoutAttribute toAttribute, double multiplier = 1,
                                                    double constant = 0);

    // The constraints of a visual-format string ("H:|-8-[v0(38)]", "V:[v0(36)]-5-|", ...), inactive.
    // "|" is the superview of the view it touches. A malformed format or an unknown view stops the
    // process with the parser's message.
    static std::vector<std::shared_ptr<LayoutConstraint>> constraints(std::string_view visualFormat,
                                                                      const LayoutMetrics& metrics,
                                                                      const Views& views);

    // Installs each on the closest common ancestor of its items (the item itself when alone).
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    bool hasSecondItem() const { return hasSecond_; }

    double constant() const { return constant_; }
    // Takes effect at the next layout pass.
    void setConstant(double constant);
    LayoutPriority priority() const { return priority_; }
    void setPriority(LayoutPriority priority);

    bool isActive() const { return !installedOn_.expired(); }
    void setActive(bool active);
    // The view holding it while active.
    std::shared_ptr<View> installedOn() const { return installedOn_.lock(); }

    std::string identifier;

    // Bookkeeping called by View::addConstraint / removeConstraint.
    void didInstall(const std::shared_ptr<View>& view);
    void didUninstall();

    // Whether the solver had to break it last time (so it is reported once, not at every pass).
    bool reportedUnsatisfiable = false;

  private:
    void invalidate();

    std::weak_ptr<View> first_;
    std::weak_ptr<View> second_;
    std::weak_ptr<View> installedOn_;
    LayoutAttribute firstAttribute_;
    LayoutAttribute secondAttribute_;
    LayoutRelation relation_;
    double multiplier_;
    double constant_;
    LayoutPriority priority_ = layoutPriority::required;
    bool hasSecond_;
};

std::ostream& operator<<(std::ostream& out, const LayoutConstraint& constraint);

}  // namespace tarvo::ui
