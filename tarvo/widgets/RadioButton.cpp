/*
 * Draws the two icons from sizes and colours, keeps a group's lists and shared settings in step,
 * and moves the selection between members. A value set on one button is copied to the others while
 * a process-wide flag is up, which makes their own setters store and go no further. Selecting a
 * button passes `false` to the others, and that call does not spread again. Each draw replaces the
 * generated icons, so a changed size or colour shows at the next draw.
 */
#include "tarvo/widgets/RadioButton.h"

#include <algorithm>

#include "tarvo/platform/ui/ImageContext.h"

namespace tarvo {

namespace {

bool& groupFlag() {
    static bool modifying = false;  // main thread only: set while a group is being updated
    return modifying;
}

constexpr ui::ControlState kSelectedHighlighted = ui::ControlState::selected | ui::ControlState::highlighted;

}  // namespace

RadioButton::RadioButton(const ui::Rect& frame) : ui::Button(frame) {}

// `shared_from_this()` in the setup needs an owning pointer, which does not exist while the
// constructor runs, so the setup waits for this call.
void RadioButton::didConstruct() {
    ui::Button::didConstruct();
    initRadioButton();
}

void RadioButton::initRadioButton() {
    iconSize_ = 15;
    marginWidth_ = 5;
    animationDuration_ = 0.3;
    addTarget(std::static_pointer_cast<RadioButton>(shared_from_this()), &RadioButton::touchUpInside,
              ui::ControlEvent::touchUpInside);
}

void RadioButton::groupModifing(bool modifying) {
    groupFlag() = modifying;
}

bool RadioButton::isGroupModifing() {
    return groupFlag();
}

// ---- Group

std::vector<std::shared_ptr<RadioButton>> RadioButton::otherButtons() const {
    std::vector<std::shared_ptr<RadioButton>> live;
    for (const auto& weak : otherButtons_) {
        if (auto button = weak.lock()) live.push_back(std::move(button));
    }
    return live;
}

// With A given B and C, B stores C and A, C stores B and A, and A stores B and C last. The nested
// calls pass through the same filter but see the flag up, so they store at once instead of
// starting another round.
void RadioButton::setOtherButtons(const std::vector<std::shared_ptr<RadioButton>>& buttons) {
    // A button is never its own other member, and each member counts once.
    std::vector<std::shared_ptr<RadioButton>> group;
    for (const auto& button : buttons) {
        if (!button || button.get() == this || std::find(group.begin(), group.end(), button) != group.end())
            continue;
        group.push_back(button);
    }
    auto store = [this, &group] { otherButtons_.assign(group.begin(), group.end()); };
    if (isGroupModifing()) {
        store();
        return;
    }
    groupModifing(true);
    auto me = std::static_pointer_cast<RadioButton>(shared_from_this());
    for (const auto& member : group) {
        std::vector<std::shared_ptr<RadioButton>> theirs;
        for (const auto& other : group)
            if (other != member) theirs.push_back(other);
        theirs.push_back(me);
        member->setOtherButtons(theirs);
    }
    groupModifing(false);
    store();
}

// The caller stores its own value after this returns. Without the flag each member's setter would
// copy back to this one, and the calls would never end.
void RadioButton::copyToGroup(const std::function<void(RadioButton&)>& set) {
    // The members' own setters only store while the flag is up.
    if (isGroupModifing()) return;
    groupModifing(true);
    for (const auto& member : otherButtons()) set(*member);
    groupModifing(false);
}

void RadioButton::setMultipleSelectionEnabled(bool enabled) {
    copyToGroup([enabled](RadioButton& member) { member.setMultipleSelectionEnabled(enabled); });
    multipleSelectionEnabled_ = enabled;
}

void RadioButton::setAnimationDuration(double duration) {
    copyToGroup([duration](RadioButton& member) { member.setAnimationDuration(duration); });
    animationDuration_ = duration;
}

// ---- Images

bool RadioButton::isGenerated(const std::shared_ptr<ui::Image>& image) {
    return image && image->accessibilityIdentifier() == generatedIconIdentifier;
}

void RadioButton::setIcon(std::shared_ptr<ui::Image> image) {
    icon_ = image;
    setImage(std::move(image), ui::ControlState::normal);
}

void RadioButton::setIconSelected(std::shared_ptr<ui::Image> image) {
    iconSelected_ = image;
    setImage(image, ui::ControlState::selected);
    // The same image for the pressed state keeps the selected icon in place while a selected
    // button is held down.
    setImage(std::move(image), kSelectedHighlighted);
}

// ---- Selection

void RadioButton::touchUpInside() {
    setSelected(true);
}

void RadioButton::setSelected(bool selected) {
    // A radio button fades only on a real change and only between two icons it drew itself. A
    // check box changes on every call, so it needs just a duration above zero.
    bool animate = false;
    if (multipleSelectionEnabled_) {
        animate = animationDuration_ > 0;
    } else {
        animate = selected != isSelected() && isGenerated(icon_) && isGenerated(iconSelected_) &&
                  animationDuration_ > 0;
    }
    if (animate) {
        auto fade = std::make_shared<IconAnimation>();
        fade->keyPath = "contents";
        fade->duration = animationDuration_;
        // The base class still holds the old state here, so a selected button fades from the
        // selected icon to the plain one. Setting the state first would reverse the fade.
        fade->fromContents = isSelected() ? iconSelected_ : icon_;
        fade->toContents = isSelected() ? icon_ : iconSelected_;
        imageView()->layer().addAnimation(fade, "icon");
    }
    if (multipleSelectionEnabled_) {
        // A check box: every call toggles, whatever was asked.
        ui::Button::setSelected(!isSelected());
        return;
    }
    ui::Button::setSelected(selected);
    // Only a selection spreads; were `false` passed on as well, two members would call each other
    // without end.
    if (selected) deselectOtherButtons();
}

void RadioButton::deselectOtherButtons() {
    for (const auto& member : otherButtons()) member->setSelected(false);
}

std::shared_ptr<RadioButton> RadioButton::selectedButton() {
    if (multipleSelectionEnabled_) return nullptr;
    if (isSelected()) return std::static_pointer_cast<RadioButton>(shared_from_this());
    for (const auto& member : otherButtons())
        if (member->isSelected()) return member;
    return nullptr;
}

std::vector<std::shared_ptr<RadioButton>> RadioButton::selectedButtons() {
    std::vector<std::shared_ptr<RadioButton>> selected;
    if (isSelected()) selected.push_back(std::static_pointer_cast<RadioButton>(shared_from_this()));
    for (const auto& member : otherButtons())
        if (member->isSelected()) selected.push_back(member);
    return selected;
}

ui::Color RadioButton::titleColor(ui::ControlState state) {
    if (state == kSelectedHighlighted) {
        const ui::Color normal = ui::Button::titleColor(ui::ControlState::normal);
        // A colour equal to the normal title colour counts as unset. With normal black, nothing
        // stored for the pressed-and-selected state and blue for selected, blue is picked and
        // stored; with selected black too, the highlighted colour is taken.
        auto usable = [&normal](const std::optional<ui::Color>& color) { return color && *color != normal; };
        std::optional<ui::Color> color = titleColorIfSet(kSelectedHighlighted);
        if (!usable(color)) color = titleColorIfSet(ui::ControlState::selected);
        if (!usable(color)) color = ui::Button::titleColor(ui::ControlState::highlighted);
        if (titleColorIfSet(kSelectedHighlighted) != color) setTitleColor(color, kSelectedHighlighted);
    }
    return ui::Button::titleColor(state);
}

void RadioButton::stateDidChange() {
    // Settles the pressed-while-selected colour before the title takes its colour.
    if (state() == kSelectedHighlighted) titleColor(kSelectedHighlighted);
    ui::Button::stateDidChange();
}

// ---- Drawing

RadioButton::IconPaths RadioButton::iconPaths(bool selected) {
    const ui::Color fallback = titleColor(selected ? kSelectedHighlighted : ui::ControlState::normal);
    IconPaths paths;
    paths.outlineColor = iconColor_.value_or(fallback);
    paths.markColor = indicatorColor_.value_or(fallback);
    const double size = iconSize_;
    const double stroke = iconStrokeWidth_ != 0 ? iconStrokeWidth_ : size / 9;
    const double mark = indicatorSize_ != 0 ? indicatorSize_ : size * 0.5;
    auto shape = [this](const ui::Rect& rect) {
        return iconSquare_ ? ui::BezierPath::rect(rect) : ui::BezierPath::oval(rect);
    };
    // A stroke lies half inside and half outside its path, so the shape is inset by half the
    // stroke to stay within the image. At size 15 the stroke is 15 / 9, about 1.67, the outline
    // starts at 0.83 with a side of 13.33, and the 7.5 mark starts at 3.75.
    paths.outline = shape({stroke / 2, stroke / 2, size - stroke, size - stroke});
    paths.outline.lineWidth = stroke;
    if (selected) paths.mark = shape({(size - mark) / 2, (size - mark) / 2, mark, mark});
    return paths;
}

std::shared_ptr<ui::Image> RadioButton::drawIconWithSelection(bool selected) {
    const IconPaths paths = iconPaths(selected);
    ui::ImageContext image({iconSize_, iconSize_}, false, 0);
    auto& context = image.context();
    context.setStrokeColor(paths.outlineColor);
    context.stroke(paths.outline);
    if (paths.mark) {
        context.setFillColor(paths.markColor);
        context.fill(*paths.mark);
    }
    auto icon = image.image();
    // The tag marks the image as replaceable: `drawButton` redraws icons that carry it, and
    // `setSelected` fades only these in radio mode.
    icon->setAccessibilityIdentifier(generatedIconIdentifier);
    return icon;
}

void RadioButton::drawButton() {
    if (!icon_ || isGenerated(icon_)) setIcon(drawIconWithSelection(false));
    if (!iconSelected_ || isGenerated(iconSelected_)) setIconSelected(drawIconWithSelection(true));

    // The library lays out left to right only.
    const bool rightToLeft = false;
    const double m = marginWidth_;
    const double w = frame().width();
    const double i = icon_ ? icon_->size().width : 0;
    if (!iconOnRight_) {
        if (rightToLeft) {
            setImageEdgeInsets({0, m, 0, 0});
        } else {
            setTitleEdgeInsets({0, m, 0, 0});
        }
    } else if (!rightToLeft) {
        // With width 100, a 15-wide icon and margin 5, the icon is pushed 85 from the left, while
        // the title moves back over the 15 the icon gave up and keeps 20 free on its right.
        setImageEdgeInsets({0, w - i, 0, 0});
        setTitleEdgeInsets({0, -i, 0, m + i});
    } else {
        setImageEdgeInsets({0, 0, 0, w - i});
        setTitleEdgeInsets({0, m + i, 0, -i});
    }
}

void RadioButton::draw(ui::GraphicsContext& context, const ui::Rect& rect) {
    ui::Button::draw(context, rect);
    drawButton();
    // New icons change the image view's frame; place it before the subviews are drawn.
    if (needsLayout()) layoutIfNeeded();
}

void RadioButton::prepareForInterfaceBuilder() {
    initRadioButton();
    drawButton();
}

}  // namespace tarvo
