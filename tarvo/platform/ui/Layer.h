#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/Color.h"
#include "tarvo/platform/ui/Geometry.h"

namespace tarvo::ui {

class BezierPath;
class View;

// The model of what a view shows: geometry (bounds, position, anchor point, transform, z-position),
// appearance (opacity, background, corner radius, border, shadow) and running animations by key.
// A view owns its layer and reads its geometry from it. Like the view, it belongs to the main thread:
// every setter is checked where the library checks (see MainThread.h).
class Layer : public std::enable_shared_from_this<Layer> {
  public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    static std::shared_ptr<Layer> create() { return std::make_shared<Layer>(); }

    // The view this layer backs (none for a free-standing layer).
    std::shared_ptr<View> view() const;

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    // Unit coordinates inside the bounds; (0.5, 0.5) by default. Changing it keeps the position, so the
    // frame moves, as on the platform.
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Derived from bounds, position, anchor point and transform (the transformed bounding box).
    Rect frame() const;
    // Sets bounds size and position so that `frame()` reads `frame`; under a rotation only the
    // position follows.
    void setFrame(const Rect& frame);

    // Maps a point of this layer's bounds space to its superlayer's space, and back.
    Point convertToParent(Point local) const;
    Point convertFromParent(Point parent) const;

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);

    // A free-standing layer of the platform animates its changes inside a transaction; a view's own
    // layer does not. Off by default, since every layer here backs a view.
    bool hasImplicitActions() const { return hasImplicitActions_; }
    void setHasImplicitActions(bool on);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    Color borderColor() const { return borderColor_; }
    void setBorderColor(Color color);
    Color shadowColor() const { return shadowColor_; }
    void setShadowColor(Color color);
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double opacity);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    // The outline the shadow follows (the bounds when none). Read-only through the layer: set a new path to
    // change it.
    const std::shared_ptr<const BezierPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::shared_ptr<const BezierPath> path);

    // Adds `animation` under `key`, replacing (and stopping with finished == false) one already there.
    void addAnimation(std::shared_ptr<Animation> animation, const std::string& key);
    // Read-only: an animation's settings are made before it is added.
    std::shared_ptr<const Animation> animation(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimation(const std::string& key);
    void removeAllAnimations();

  private:
    friend class View;
    friend class Animation;
    friend struct AnimationEngine;
    void changed(const char* key, const AnimationValue& from, const AnimationValue& to);
    void geometryChanged(const Rect& oldBounds);
    std::shared_ptr<Animation> runningAnimation(const std::string& key) const;

    View* view_ = nullptr;  // the owning view, cleared when it goes
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    AffineTransform transform_;
    double opacity_ = 1;
    bool hidden_ = false;
    std::optional<Color> backgroundColor_;
    bool hasImplicitActions_ = false;
    double cornerRadius_ = 0;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    Color borderColor_ = Color::blackColor();
    Color shadowColor_ = Color::blackColor();
    double shadowOpacity_ = 0;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3;
    std::shared_ptr<const BezierPath> shadowPath_;
    std::vector<std::pair<std::string, std::shared_ptr<Animation>>> animations_;
};

}  // namespace tarvo::ui
