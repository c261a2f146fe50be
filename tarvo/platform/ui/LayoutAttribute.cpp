/*
 * Gives layout attributes and relations the text that the stream operators and the constraint
 * messages print. The results are string literals, so callers neither free them nor worry about
 * their lifetime.
 */
#include "tarvo/platform/ui/LayoutAttribute.h"

namespace tarvo::ui {

const char* toString(LayoutAttribute attribute) {
    switch (attribute) {
        case LayoutAttribute::notAnAttribute:
            return "notAnAttribute";
        case LayoutAttribute::left:
            return "left";
        case LayoutAttribute::right:
            return "right";
        case LayoutAttribute::top:
            return "top";
        case LayoutAttribute::bottom:
            return "bottom";
        case LayoutAttribute::leading:
            return "leading";
        case LayoutAttribute::trailing:
            return "trailing";
        case LayoutAttribute::width:
            return "width";
        case LayoutAttribute::height:
            return "height";
        case LayoutAttribute::centerX:
            return "centerX";
        case LayoutAttribute::centerY:
            return "centerY";
    }
    // Reached only by a value outside the enumerators. Without a default label, a compiler that
    // checks switches can warn when a new enumerator has no name here.
    return "?";
}

const char* toString(LayoutRelation relation) {
    switch (relation) {
        case LayoutRelation::lessThanOrEqual:
            return "<=";
        case LayoutRelation::equal:
            return "==";
        case LayoutRelation::greaterThanOrEqual:
            return ">=";
    }
    return "?";
}

}  // namespace tarvo::ui
