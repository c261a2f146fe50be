/*
 * Sets up a blade that ignores touches; each turn replaces its whole transform, so angles are
 * absolute and do not add up.
 */
#include "tarvo/cardcapture/ShutterLayer.h"

#include "tarvo/platform/ui/Layer.h"

namespace tarvo {

ShutterLayer::ShutterLayer(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::darkGrayColor());
    layer().setHasImplicitActions(true);
    setUserInteractionEnabled(false);
}

void ShutterLayer::rotateToAngle(double angle) {
    layer().setTransform(ui::AffineTransform::makeRotation(angle));
}

}  // namespace tarvo
