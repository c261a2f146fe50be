#pragma once

#include <string>

#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

class View;

// Solves the active constraints of a view tree into the bounds and centres of its views. Registered as
// the view tree's constraint solver the first time a constraint is made.
//
// Each view taking part gets four unknowns (left, top, width, height in the root's space). The root and
// views that translate their autoresizing mask keep their current geometry; the others follow their
// constraints: required ones first, in the order they were installed, then the optional ones by
// priority, then intrinsic content sizes (as priority 250), then, for anything still free, the current
// value (an ambiguous layout, logged). A required constraint that contradicts the ones before it is
// broken and logged once. Inequalities hold where they already do and are otherwise solved as
// equalities.
class LayoutEngine {
  public:
    // Makes this the solver of the layout cycle (idempotent).
    static void install();

    // Lays out `root`'s subtree. The system solved is that of the topmost ancestor of `root` (as one
    // window's constraints are one system), but only the views strictly inside `root` move.
    static void solve(View& root);

    // The smallest size that satisfies the constraints inside `view` (its own constraints and those of
    // its subviews), with `target` as a weak wish (0 for the compressed size). Moves nothing.
    static Size fittingSize(View& view, Size target = {});

    // How a view is named in log lines: its accessibility identifier, else its address.
    static std::string describe(const View* view);
};

}  // namespace tarvo::ui
