#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tarvo/platform/ui/LayoutAttribute.h"

namespace tarvo::ui {

// Named numbers a visual format may use in place of literals ("V:|[v0(m0)]" with m0 = 64).
using LayoutMetrics = std::map<std::string, double, std::less<>>;

// A malformed visual format: what went wrong and where.
class VisualFormatError : public std::runtime_error {
  public:
    VisualFormatError(const std::string& reason, std::string_view format, std::size_t position);
    std::size_t position() const { return position_; }

  private:
    std::size_t position_;
};

// One constraint of a parsed visual format, its items still named as in the format. The superview is
// named `superviewName`; an item-less size ("[v(38)]") has an empty second item.
struct VisualFormatConstraint {
    static constexpr std::string_view superviewName = "|";

    std::string firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::notAnAttribute;
    LayoutRelation relation = LayoutRelation::equal;
    std::string secondItem;
    LayoutAttribute secondAttribute = LayoutAttribute::notAnAttribute;
    double constant = 0;
    LayoutPriority priority = layoutPriority::required;

    friend bool operator==(const VisualFormatConstraint&, const VisualFormatConstraint&) = default;
};

// Parses the platform's visual format language: an optional "H:"/"V:" (horizontal when absent), an
// optional superview edge "|", views "[name(predicates)]" joined by connections ("", "-", "-8-",
// "-(>=8@750)-"), an optional trailing "|". Standard spacing is 8 between views and 20 to the superview.
// A name in a predicate is a metric when `metrics` has it, else a view. Throws VisualFormatError.
std::vector<VisualFormatConstraint> parseVisualFormat(std::string_view format, const LayoutMetrics& metrics);

std::ostream& operator<<(std::ostream& out, const VisualFormatConstraint& c);

}  // namespace tarvo::ui
