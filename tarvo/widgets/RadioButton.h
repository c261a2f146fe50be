#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tarvo/platform/ui/Animation.h"
#include "tarvo/platform/ui/BezierPath.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/Image.h"

namespace tarvo {

// A button that draws its own radio icon (a circle or square outline, with a dot or square mark when
// selected) beside its title, and groups with other radio buttons so that selecting one deselects the
// rest. With multiple selection on it is a check box: every tap, and every `setSelected`, toggles it.
//
// Build with `RadioButton::create(frame)` (or `ui::make`): the button adds itself as the first target
// of touch-up-inside, so its own toggle runs before any action its owner adds afterwards. Groups are
// held weakly: a button that goes away leaves its groups.
class RadioButton : public ui::Button {
  public:
    // The accessibility identifier of icons the button drew itself.
    static constexpr const char* generatedIconIdentifier = "Generated Icon";

    // The cross-fade of the icon on a selection change; the layer's own values cannot hold images.
    class IconAnimation : public ui::BasicAnimation {
      public:
        std::shared_ptr<ui::Image> fromContents;
        std::shared_ptr<ui::Image> toContents;
    };

    // The outline and (for the selected icon) the mark, in the icon's own points.
    struct IconPaths {
        ui::BezierPath outline;
        ui::Color outlineColor;
        std::optional<ui::BezierPath> mark;
        ui::Color markColor;
    };

    explicit RadioButton(const ui::Rect& frame = {});
    static std::shared_ptr<RadioButton> create(const ui::Rect& frame = {}) {
        return ui::make<RadioButton>(frame);
    }
    void didConstruct() override;
    void initRadioButton();

    // ---- Group: the other live members, in order. Setting it on one member gives every member the
    // whole group less itself. The receiver and repeated buttons are left out of what it is given.
    std::vector<std::shared_ptr<RadioButton>> otherButtons() const;
    void setOtherButtons(const std::vector<std::shared_ptr<RadioButton>>& buttons);

    // ---- Icon
    double iconSize() const { return iconSize_; }
    void setIconSize(double size) { iconSize_ = size; }
    // None: the title colour.
    std::optional<ui::Color> iconColor() const { return iconColor_; }
    void setIconColor(std::optional<ui::Color> color) { iconColor_ = color; }
    // 0: iconSize / 9.
    double iconStrokeWidth() const { return iconStrokeWidth_; }
    void setIconStrokeWidth(double width) { iconStrokeWidth_ = width; }
    // 0: iconSize x 0.5.
    double indicatorSize() const { return indicatorSize_; }
    void setIndicatorSize(double size) { indicatorSize_ = size; }
    std::optional<ui::Color> indicatorColor() const { return indicatorColor_; }
    void setIndicatorColor(std::optional<ui::Color> color) { indicatorColor_ = color; }
    double marginWidth() const { return marginWidth_; }
    void setMarginWidth(double width) { marginWidth_ = width; }
    bool isIconOnRight() const { return iconOnRight_; }
    void setIconOnRight(bool onRight) { iconOnRight_ = onRight; }
    bool isIconSquare() const { return iconSquare_; }
    void setIconSquare(bool square) { iconSquare_ = square; }
    // Images for the two states; drawn ones are replaced on every draw, given ones are kept.
    const std::shared_ptr<ui::Image>& icon() const { return icon_; }
    void setIcon(std::shared_ptr<ui::Image> image);
    const std::shared_ptr<ui::Image>& iconSelected() const { return iconSelected_; }
    void setIconSelected(std::shared_ptr<ui::Image> image);

    // ---- Group-wide values
    bool isMultipleSelectionEnabled() const { return multipleSelectionEnabled_; }
    void setMultipleSelectionEnabled(bool enabled);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double duration);

    // ---- Selection
    void touchUpInside();
    void setSelected(bool selected) override;
    void deselectOtherButtons();
    // None with multiple selection on; else the selected member (this one first).
    std::shared_ptr<RadioButton> selectedButton();
    std::vector<std::shared_ptr<RadioButton>> selectedButtons();

    // The title colour; asking for selected-and-highlighted first settles that state's colour from the
    // selected, then the highlighted one, when it has none of its own.
    ui::Color titleColor(ui::ControlState state);
    ui::Color titleColor(ui::ControlState state) const { return ui::Button::titleColor(state); }

    // ---- Drawing
    void draw(ui::GraphicsContext& context, const ui::Rect& rect) override;
    void prepareForInterfaceBuilder();
    // Replaces drawn (or missing) icons and places icon and title.
    void drawButton();
    std::shared_ptr<ui::Image> drawIconWithSelection(bool selected);
    IconPaths iconPaths(bool selected);

    // ---- The class-wide flag set while a setter copies a value to the rest of a group.
    static void groupModifing(bool modifying);
    static bool isGroupModifing();

  protected:
    void stateDidChange() override;

  private:
    static bool isGenerated(const std::shared_ptr<ui::Image>& image);
    // Runs `set` on every other member, unless a group-wide copy is already under way.
    void copyToGroup(const std::function<void(RadioButton&)>& set);

    std::vector<std::weak_ptr<RadioButton>> otherButtons_;
    double iconSize_ = 0;
    std::optional<ui::Color> iconColor_;
    double iconStrokeWidth_ = 0;
    double indicatorSize_ = 0;
    std::optional<ui::Color> indicatorColor_;
    double marginWidth_ = 0;
    bool iconOnRight_ = false;
    bool iconSquare_ = false;
    std::shared_ptr<ui::Image> icon_;
    std::shared_ptr<ui::Image> iconSelected_;
    bool multipleSelectionEnabled_ = false;
    double animationDuration_ = 0;
};

}  // namespace tarvo
