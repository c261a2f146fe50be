#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tarvo/platform/ui/Control.h"
#include "tarvo/platform/ui/Image.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"

namespace tarvo::ui {

// `custom` draws a white title by default; `system` draws it in the tint colour.
enum class ButtonType { custom, system };

// A control with a title and an image per state. A state without its own value shows the normal
// state's (the lookup is by the exact state, then normal, as on the mobile framework). The title label
// and image view are subviews laid out by `layoutSubviews` from the content, title and image insets.
class Button : public Control {
  public:
    static constexpr double defaultFontSize = 15;

    explicit Button(const Rect& frame = {});
    explicit Button(ButtonType type, const Rect& frame = {});
    static std::shared_ptr<Button> create(const Rect& frame = {}) { return make<Button>(frame); }
    static std::shared_ptr<Button> create(ButtonType type, const Rect& frame = {}) {
        return make<Button>(type, frame);
    }

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    std::optional<std::string> title(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::normal);
    // Falls back to normal's, then to the type's default. Subclasses may refine it; the label shows
    // what it answers for the current state.
    virtual Color titleColor(ControlState state) const;
    // Only what was set for exactly this state.
    std::optional<Color> titleColorIfSet(ControlState state) const;
    void setImage(std::shared_ptr<Image> image, ControlState state = ControlState::normal);
    std::shared_ptr<Image> image(ControlState state) const;
    std::shared_ptr<Image> imageIfSet(ControlState state) const;

    std::optional<std::string> currentTitle() const { return title(state()); }
    Color currentTitleColor() const { return titleColor(state()); }
    std::shared_ptr<Image> currentImage() const { return image(state()); }

    // Subviews once the button is owned by a shared pointer (at `ui::make`, else on first use).
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets insets);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets insets);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets insets);

    // Where the title and image go inside a content rectangle (the bounds less the content insets).
    virtual Rect titleRect(const Rect& contentRect);
    virtual Rect imageRect(const Rect& contentRect);

    void layoutSubviews() override;
    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void tintColorDidChange() override { updateContent(); }
    // Subclasses that override it call this first.
    void didConstruct() override { ensureParts(); }

  protected:
    void stateDidChange() override { updateContent(); }
    // Copies the current title, colour and image into the label and image view.
    void updateContent();

  private:
    void ensureParts();
    Size titleSize() const;
    Size imageSize() const;

    ButtonType type_ = ButtonType::custom;
    std::map<std::uint32_t, std::string> titles_;
    std::map<std::uint32_t, Color> titleColors_;
    std::map<std::uint32_t, std::shared_ptr<Image>> images_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool partsAttached_ = false;
};

}  // namespace tarvo::ui
