/*
 * Shows a title, title colour and image chosen by control state, using a label and an image view
 * that the button owns. The content setters store or erase a value under its state, then
 * updateContent copies what applies to the current state into the two parts and asks for a new
 * layout. layoutSubviews takes the content insets off the bounds and places the parts through
 * imageRect and titleRect. The parts exist from construction but become subviews only through
 * ensureParts, once a shared pointer owns the button.
 */
#include "tarvo/platform/ui/Button.h"

#include <algorithm>

namespace tarvo::ui {

namespace {

// Matches the whole state value, so a combination of states does not find an entry made for just
// one of them. The result points into the map and holds only until that entry is erased; null
// means that neither the state nor normal has a value.
template <class T>
const T* lookUp(const std::map<std::uint32_t, T>& values, ControlState state) {
    if (auto it = values.find(std::uint32_t(state)); it != values.end()) return &it->second;
    if (auto it = values.find(std::uint32_t(ControlState::normal)); it != values.end()) return &it->second;
    return nullptr;
}

}  // namespace

Button::Button(const Rect& frame)
    : Control(frame), titleLabel_(Label::create()), imageView_(ImageView::create()) {
    setOpaque(false);
    titleLabel_->setFont(Font::systemFont(defaultFontSize));
    titleLabel_->setLineBreakMode(LineBreakMode::byTruncatingMiddle);
    // Within the constructor this virtual call reaches Button's own version, and type_ is still
    // custom. A subclass's colours show from the first updateContent after construction.
    titleLabel_->setTextColor(titleColor(ControlState::normal));
}

Button::Button(ButtonType type, const Rect& frame) : Button(frame) {
    type_ = type;
    // The delegated constructor coloured the label for a custom button, so the content is
    // refreshed now that the type is known.
    updateContent();
}

// Can be called any number of times. While no shared pointer owns the button it does nothing, and
// a later call tries again.
void Button::ensureParts() {
    // The parts exist from the start; they join the tree once the button is owned (a subview needs
    // its superview's weak self), which a constructor cannot offer.
    if (partsAttached_ || weak_from_this().expired()) return;
    // Set before the parts are added, so that a call that leads back here cannot attach them
    // twice.
    partsAttached_ = true;
    addSubview(imageView_);  // image below the title, as on the mobile framework
    addSubview(titleLabel_);
}

// Hands out the live label. Its font is left alone after construction, but text or colour set
// directly on it lasts only until the next updateContent.
std::shared_ptr<Label> Button::titleLabel() {
    ensureParts();
    return titleLabel_;
}

std::shared_ptr<ImageView> Button::imageView() {
    ensureParts();
    return imageView_;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    requireMainThread("Button::setTitle");
    // No value removes the entry, so the state falls back to normal's title. An empty string is
    // stored as a title of its own and hides normal's.
    if (title) {
        titles_[std::uint32_t(state)] = std::move(*title);
    } else {
        titles_.erase(std::uint32_t(state));
    }
    ensureParts();
    updateContent();
}

std::optional<std::string> Button::title(ControlState state) const {
    const auto* t = lookUp(titles_, state);
    return t ? std::optional<std::string>(*t) : std::nullopt;
}

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    requireMainThread("Button::setTitleColor");
    if (color) {
        titleColors_[std::uint32_t(state)] = *color;
    } else {
        titleColors_.erase(std::uint32_t(state));
    }
    updateContent();
}

Color Button::titleColor(ControlState state) const {
    // A colour set for normal wins over the tint colour even on a system button; the type's
    // default applies only when neither entry exists.
    if (const auto* c = lookUp(titleColors_, state)) return *c;
    return type_ == ButtonType::system ? tintColor() : Color::whiteColor();
}

std::optional<Color> Button::titleColorIfSet(ControlState state) const {
    auto it = titleColors_.find(std::uint32_t(state));
    return it == titleColors_.end() ? std::nullopt : std::optional<Color>(it->second);
}

void Button::setImage(std::shared_ptr<Image> image, ControlState state) {
    requireMainThread("Button::setImage");
    // Null erases the entry instead of being stored, so a null from imageIfSet means that nothing
    // was set for that state.
    if (image) {
        images_[std::uint32_t(state)] = std::move(image);
    } else {
        images_.erase(std::uint32_t(state));
    }
    ensureParts();
    updateContent();
}

std::shared_ptr<Image> Button::image(ControlState state) const {
    const auto* i = lookUp(images_, state);
    return i ? *i : nullptr;
}

std::shared_ptr<Image> Button::imageIfSet(ControlState state) const {
    auto it = images_.find(std::uint32_t(state));
    return it == images_.end() ? nullptr : it->second;
}

void Button::updateContent() {
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    imageView_->setImage(currentImage());
    // Another title or image can change the natural size, so both the size and the layout are
    // renewed, whichever state was edited.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void Button::setContentEdgeInsets(EdgeInsets insets) {
    requireMainThread("Button::setContentEdgeInsets");
    if (insets == contentInsets_) return;
    contentInsets_ = insets;
    // Content insets are part of intrinsicContentSize. The title and image insets only shift the
    // parts within the content, so their setters ask for layout alone.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(EdgeInsets insets) {
    requireMainThread("Button::setTitleEdgeInsets");
    if (insets == titleInsets_) return;
    titleInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(EdgeInsets insets) {
    requireMainThread("Button::setImageEdgeInsets");
    if (insets == imageInsets_) return;
    imageInsets_ = insets;
    setNeedsLayout();
}

Size Button::titleSize() const {
    // Without this, a label with no text could still add its own measurements to the button's
    // size.
    if (!titleLabel_->text() || titleLabel_->text()->empty()) return {};
    return titleLabel_->intrinsicContentSize();
}

Size Button::imageSize() const {
    auto image = currentImage();
    return image ? image->size() : Size{};
}

// Image and title sit side by side (image first) as one block, placed by the content alignment inside
// the content rectangle less each one's own insets.
Rect Button::imageRect(const Rect& contentRect) {
    const Rect r = insetRect(contentRect, imageInsets_);
    const Size image = imageSize();
    // In a 100 wide rectangle, a 20 wide image and a 40 wide title make a block of 60. Centred,
    // the image starts at 20 and the title at 40; aligned right, they start at 40 and 60.
    const double block = image.width + titleSize().width;
    double x = r.origin.x;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::center:
            x = r.midX() - block / 2;
            break;
        case ContentHorizontalAlignment::right:
        case ContentHorizontalAlignment::trailing:
            x = r.origin.x + r.size.width - block;
            break;
        default:
            break;
    }
    // Centring also covers the fill alignment: the image keeps its own size and is not stretched
    // in either direction.
    double y = r.midY() - image.height / 2;
    if (contentVerticalAlignment() == ContentVerticalAlignment::top) y = r.origin.y;
    if (contentVerticalAlignment() == ContentVerticalAlignment::bottom)
        y = r.origin.y + r.size.height - image.height;
    return {x, y, image.width, image.height};
}

Rect Button::titleRect(const Rect& contentRect) {
    const Rect r = insetRect(contentRect, titleInsets_);
    const double imageWidth = imageSize().width;
    Size title = titleSize();
    // The title gets at most what the image leaves, and never a negative width: beside a 20 wide
    // image in 100, a 200 wide title is cut to 80 and the label truncates it in the middle.
    title.width = std::max(0.0, std::min(title.width, r.size.width - imageWidth));
    double x = r.origin.x + imageWidth;
    switch (contentHorizontalAlignment()) {
        case ContentHorizontalAlignment::center:
            x = r.midX() - (imageWidth + title.width) / 2 + imageWidth;
            break;
        case ContentHorizontalAlignment::right:
        case ContentHorizontalAlignment::trailing:
            x = r.origin.x + r.size.width - title.width;
            break;
        case ContentHorizontalAlignment::fill:
            // The label takes all the width after the image, and its left edge stays right beside
            // the image.
            title.width = std::max(0.0, r.size.width - imageWidth);
            break;
        default:
            break;
    }
    double y = r.midY() - title.height / 2;
    switch (contentVerticalAlignment()) {
        case ContentVerticalAlignment::top:
            y = r.origin.y;
            break;
        case ContentVerticalAlignment::bottom:
            y = r.origin.y + r.size.height - title.height;
            break;
        case ContentVerticalAlignment::fill:
            y = r.origin.y;
            title.height = r.size.height;
            break;
        default:
            break;
    }
    return {x, y, title.width, title.height};
}

void Button::layoutSubviews() {
    Control::layoutSubviews();
    // A button that was not attached at construction gets its subviews here at the latest, before
    // their frames are set.
    ensureParts();
    // The content insets are taken off once, here; overrides of imageRect and titleRect receive a
    // rectangle that is already reduced.
    const Rect content = insetRect(bounds(), contentInsets_);
    imageView_->setFrame(imageRect(content));
    titleLabel_->setFrame(titleRect(content));
}

Size Button::intrinsicContentSize() const {
    // Widths add up while the taller part decides the height: a 40 by 18 title, a 20 by 24 image
    // and content insets of 10 all round give 80 by 44. Title and image insets do not count, so a
    // gap made with them needs room from the content insets.
    const Size title = titleSize(), image = imageSize();
    return {title.width + image.width + contentInsets_.left + contentInsets_.right,
            std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom};
}

// The offered size is ignored, so a narrow offer does not shrink the answer; truncation happens
// only at layout.
Size Button::sizeThatFits(Size /*size*/) const {
    return intrinsicContentSize();
}

}  // namespace tarvo::ui
