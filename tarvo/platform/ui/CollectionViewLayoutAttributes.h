#pragma once

#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

// Where a layout puts one item of a collection view, in the collection view's content coordinates.
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    double zIndex = 0;
    double alpha = 1;
    bool isHidden = false;

    Size size() const { return frame.size; }
    Point center() const { return {frame.midX(), frame.midY()}; }
    friend bool operator==(const CollectionViewLayoutAttributes&,
                           const CollectionViewLayoutAttributes&) = default;
};

}  // namespace tarvo::ui
