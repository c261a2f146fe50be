#pragma once

#include <memory>

#include "tarvo/platform/ui/View.h"

namespace tarvo {

// One shutter blade: a dark grey square that turns about its anchor point. Like the platform's free
// layers, it animates its turns inside a transaction.
class ShutterLayer : public ui::View {
  public:
    explicit ShutterLayer(const ui::Rect& frame = {});
    static std::shared_ptr<ShutterLayer> create(const ui::Rect& frame = {}) {
        return ui::make<ShutterLayer>(frame);
    }

    // Radians.
    double openAngle = 0;
    double closedAngle = 0;

    // The blade's transform becomes a turn by `angle` about the z axis.
    void rotateToAngle(double angle);
};

}  // namespace tarvo
