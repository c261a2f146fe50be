// One card face of the carousel, its sizes per device group, and the binding of a page's face to the
// carousel's face properties.

#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/ColorHex.h"
#include "tarvo/util/DeviceType.h"

namespace tarvo {

namespace {

// Devices that share one set of face sizes. A model that faceGroup does not list lands in `other`,
// so a new device still gets a complete set.
enum class FaceGroup { small, middle, other };

// Plus models and iPhoneX share `middle` with the regular ones, because the sizes are fixed per
// group and not scaled by screen width.
FaceGroup faceGroup(Model model) {
    switch (model) {
        case Model::iPhone5:
        case Model::iPhone5S:
        case Model::iPhoneSE:
            return FaceGroup::small;
        case Model::iPhone6:
        case Model::iPhone6S:
        case Model::iPhone7:
        case Model::iPhone8:
        case Model::iPhone6plus:
        case Model::iPhone6Splus:
        case Model::iPhone7plus:
        case Model::iPhone8plus:
        case Model::iPhoneX:
            return FaceGroup::middle;
        default:
            return FaceGroup::other;
    }
}

// The page view itself, among the scroll view's own subviews (a face element carries a tag of its own).
std::shared_ptr<ui::View> directPage(const std::shared_ptr<ui::ScrollView>& scroll, int page) {
    // Page 2 is the direct subview tagged kSliderWalletPageTag + 2. The result is null when the
    // scroll view or that page is absent, and callers have to allow for it.
    if (!scroll) return nullptr;
    for (const auto& subview : scroll->subviews()) {
        if (subview->tag() == kSliderWalletPageTag + page) return subview;
    }
    return nullptr;
}

// Finds an element of a page's face by type and tag. The page's first subview is taken as the
// face, so nothing may be inserted before it. The result is never null: when nothing matches, a
// new detached element comes back, and setting its properties changes nothing on screen.
template <class T>
std::shared_ptr<T> faceElement(const std::shared_ptr<ui::View>& page, int tag) {
    // The empty check must come before front(), which is undefined on an empty list.
    if (!page || page->subviews().empty()) return ui::make<T>();
    const auto& face = page->subviews().front();
    for (const auto& subview : face->subviews()) {
        auto typed = std::dynamic_pointer_cast<T>(subview);
        // What is returned is the face's own child that passed the cast, not the view that
        // viewWithTag found.
        if (typed && subview->viewWithTag(tag)) return typed;
    }
    return ui::make<T>();
}

// ---- Elements of a face, each made with its frame, look, action and tag.

// The accepted-brand logos side by side on the new-card face's row.
void addBrandLogos(ui::View& row, const std::vector<std::shared_ptr<ui::Image>>& images) {
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Logos start 30 points apart but are 35 wide, so neighbouring frames overlap by 5: the
        // third runs from x 60 to 95.
        auto logo = ui::make<ui::ImageView>(ui::Rect{30.0 * static_cast<double>(i), 0, 35, 25});
        logo->setContentMode(ui::ContentMode::scaleAspectFit);
        logo->setBackgroundColor(ui::Color::clearColor());
        logo->setImage(images[i]);
        row.addSubview(logo);
    }
    // The tag goes on the row and not on the logos, since mappingCardFields looks the row up as a
    // whole.
    row.setTag(kFaceBrandLogos);
    row.setHidden(false);
}

std::shared_ptr<ui::ImageView> brandImage(const ui::Rect& frame, const std::string& cardType, bool isNew) {
    auto brand = ui::make<ui::ImageView>(frame);
    brand->setBackgroundColor(ui::Color::clearColor());
    brand->setContentMode(ui::ContentMode::scaleAspectFit);
    // The card type doubles as the image name. With an empty type the view is still made and
    // tagged, just without a picture.
    if (!cardType.empty()) brand->setImage(ui::Image::named(cardType));
    brand->setTag(kFaceBrandImage);
    // Hidden instead of left out, so a lookup by tag finds the real view on both kinds of face.
    brand->setHidden(isNew);
    return brand;
}

std::shared_ptr<ui::Button> removeButton(const std::shared_ptr<SliderWallet>& wallet, const ui::Rect& frame,
                                         const std::string& tint, bool isNew) {
    auto close = ui::make<ui::Button>(frame);
    // Template mode makes the icon take the tint colour set below; without it the picture would
    // keep its own colours.
    if (auto image = ui::Image::named("icon-close"))
        close->setImage(image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate),
                        ui::ControlState::normal);
    close->setTintColor(colorFromHexString(tint));
    close->addTarget(wallet, &SliderWallet::deleteViewCardConfirm, ui::ControlEvent::touchUpInside);
    close->setTag(kFaceRemoveButton);
    close->setHidden(isNew);
    return close;
}

// The counterpart of removeButton: shown on the new-card face and hidden on a saved card. Its tint
// is fixed to white and does not follow the card's colours.
std::shared_ptr<ui::Button> cameraButton(const std::shared_ptr<SliderWallet>& wallet, const ui::Rect& frame,
                                         bool isNew) {
    auto scan = ui::make<ui::Button>(frame);
    scan->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
    if (auto image = ui::Image::named("ic_photo_camera"))
        scan->setImage(image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate),
                       ui::ControlState::normal);
    scan->setTintColor(colorFromHexString("#ffffff"));
    scan->addTarget(wallet, &SliderWallet::scanCard, ui::ControlEvent::touchUpInside);
    scan->setTag(kFaceCameraButton);
    scan->setHidden(!isNew);
    return scan;
}

std::shared_ptr<ui::Label> faceLabel(const ui::Rect& frame, double size, ui::TextAlignment alignment,
                                     const std::string& text, double alpha, int tag, const ui::Color& color) {
    auto out = ui::make<ui::Label>(frame);
    out->setFont(ui::Font::boldSystemFont(size));
    out->setTextAlignment(alignment);
    // Zero lifts the line limit, so long text may wrap instead of being held to one line.
    out->setNumberOfLines(0);
    out->setText(text);
    out->setTextColor(color);
    out->setAlpha(alpha);
    out->setBackgroundColor(ui::Color::clearColor());
    out->setTag(tag);
    return out;
}

// The "?" badge that shows the security-code tooltip, dark on light fields and light on dark ones.
std::shared_ptr<ui::Button> helpBadge(const std::shared_ptr<SliderWallet>& wallet, const ui::Rect& frame,
                                      const std::string& fieldsColor) {
    auto help = ui::make<ui::Button>(frame);
    help->setTitle("?", ui::ControlState::normal);
    // The colour is compared as text: exactly "#fff" gives a black sign on a white badge, any
    // other value a white sign on black.
    const bool lightFields = fieldsColor == "#fff";
    help->setTitleColor(colorFromHexString(lightFields ? "#000" : "#fff"), ui::ControlState::normal);
    help->setBackgroundColor(colorFromHexString(lightFields ? "#fff" : "#000"));
    help->titleLabel()->setFont(help->titleLabel()->font().withSize(11));
    help->addTarget(wallet, &SliderWallet::showToolTip, ui::ControlEvent::touchUpInside);
    // Half the width turns a square frame into a circle: 16 by 16 gets a radius of 8. The frame
    // passed in therefore has to be square.
    help->layer().setCornerRadius(help->frame().size.width / 2);
    return help;
}

}  // namespace

// Sizes in points for one face. The two startY...Fields and startYCardNumber values are distances
// from the row above, not absolute positions; addViewCard adds them up.
SliderWallet::FaceSizes sizeForDevice() {
    switch (faceGroup(DeviceType::type())) {
        case FaceGroup::small:
            return {.startY = 0,
                    .iconCardWidth = 40,
                    .iconScanWidth = 20,
                    .iconCloseWidth = 20,
                    .ofSizeCardNumber = 15.5,
                    .ofSizeOtherFields = 13,
                    .startYCardNumber = 25,
                    .startYOtherFields = 38};
        case FaceGroup::middle:
            return {.startY = 8,
                    .iconCardWidth = 50,
                    .iconScanWidth = 25,
                    .iconCloseWidth = 30,
                    .ofSizeCardNumber = 21.5,
                    .ofSizeOtherFields = 15,
                    .startYCardNumber = 35,
                    .startYOtherFields = 45};
        case FaceGroup::other:
            // Leaves the switch for the return below, which serves as the default set.
            break;
    }
    return {.startY = 0,
            .iconCardWidth = 24,
            .iconScanWidth = 24,
            .iconCloseWidth = 24,
            .ofSizeCardNumber = 15.5,
            .ofSizeOtherFields = 13.5,
            .startYCardNumber = 25,
            .startYOtherFields = 38};
}

// Builds a complete face and returns it without attaching it. `parent` is read for its size alone,
// and the caller must add the face as the page's first subview for the tag lookups to reach it.
std::shared_ptr<ui::View> SliderWallet::addViewCard(
    const std::shared_ptr<ui::View>& parent, const std::string& cardType, const std::string& cardNumber,
    const std::string& cardExpiration, const std::string& cardCvv, const std::string& cardHolderName,
    const std::string& cardColor, const std::string& cardColorFields, const std::string& cardColorClose,
    bool is_new) {
    const ui::Rect parentFrame = parent ? parent->frame() : ui::Rect{};
    // The face is 20 wider than its parent and starts at x -10, so it overhangs by 10 on each
    // side: a parent of 320 gives a face of 340.
    const double width = parentFrame.size.width + 20;
    const FaceSizes sizes = sizeForDevice();
    // Rows stack downwards from here. In the middle group base is 8 + 16 = 24, the number sits at
    // 24 + 35 = 59, the expiry and security code at 59 + 45 = 104, and the holder name at 129.
    const double base = sizes.startY + 16;
    const double numberY = base + sizes.startYCardNumber;
    const double otherY = numberY + sizes.startYOtherFields;
    const ui::Color fieldsColor = colorFromHexString(cardColorFields);
    // The buttons need a shared pointer to this wallet as their target. shared_from_this requires
    // that a shared_ptr already owns the wallet, so this method cannot be called from its
    // constructor.
    auto self = std::static_pointer_cast<SliderWallet>(shared_from_this());

    auto face = ui::make<ui::View>(ui::Rect{-10, 0, width, parentFrame.size.height});
    face->layer().setCornerRadius(22);
    face->layer().setBorderWidth(0);
    face->setBackgroundColor(colorFromHexString(cardColor));

    // Only a new-card face has the logo row. The member is pointed at it straight away, until
    // mappingCardFields binds it again for some page.
    if (is_new) {
        auto row = ui::make<ui::View>(ui::Rect{18, base, width, 25});
        viewAvailableBrands = row;
        addBrandLogos(*row, createImagesListBrands(cardsBrands));
        face->addSubview(row);
    }
    face->addSubview(brandImage({18, base - 12, sizes.iconCardWidth, sizes.iconCardWidth}, cardType, is_new));
    const double closeSide = sizes.iconCloseWidth;
    // This button and the camera button share the top right corner, and is_new decides which one
    // shows. On a face 340 wide in the middle group they span x 292 to 322 and 295 to 320.
    face->addSubview(
        removeButton(self, {width - closeSide - 18, base - 5, closeSide, closeSide}, cardColorClose, is_new));
    const double scanSide = sizes.iconScanWidth;
    face->addSubview(cameraButton(self, {width - scanSide - 20, base - 3, scanSide, 28}, is_new));

    const double other = sizes.ofSizeOtherFields;
    face->addSubview(faceLabel({20, numberY, width - 20, 30}, sizes.ofSizeCardNumber, ui::TextAlignment::left,
                               cardNumber, 1, kFaceCardNumber, fieldsColor));
    face->addSubview(faceLabel({20, otherY, 100, 20}, other, ui::TextAlignment::left, cardExpiration, 0.5,
                               kFaceExpiry, fieldsColor));
    // Right-aligned so the code ends beside the help badge: at width 340 the label spans 249 to
    // 299 and the badge begins at 301. Moving one means moving the other.
    face->addSubview(faceLabel({width - 91, otherY, 50, 20}, other - 2, ui::TextAlignment::right, cardCvv,
                               0.5, kFaceSecurityCode, fieldsColor));
    face->addSubview(helpBadge(self, {width - 39, otherY + 2, 16, 16}, cardColorFields));
    face->addSubview(faceLabel({20, otherY + 25, width - 20, 20}, other, ui::TextAlignment::left,
                               cardHolderName, 0.5, kFaceHolderName, fieldsColor));
    return face;
}

// Null once the scroll view is gone or when it has no such page, unlike the element getters below.
std::shared_ptr<ui::View> SliderWallet::pageView(int page) const {
    return directPage(scrollViewCards.lock(), page);
}

// Never null: a missing scroll view, page or element yields a detached image view, so callers can
// use the result unchecked.
std::shared_ptr<ui::ImageView> SliderWallet::getCardImage(const std::shared_ptr<ui::ScrollView>& scroll,
                                                          int currentPage, int tag) const {
    return faceElement<ui::ImageView>(directPage(scroll, currentPage), tag);
}

std::shared_ptr<ui::Label> SliderWallet::getCardLabel(const std::shared_ptr<ui::ScrollView>& scroll,
                                                      int currentPage, int tag) const {
    return faceElement<ui::Label>(directPage(scroll, currentPage), tag);
}

std::shared_ptr<ui::Button> SliderWallet::getCardButton(const std::shared_ptr<ui::ScrollView>& scroll,
                                                        int currentPage, int tag) const {
    return faceElement<ui::Button>(directPage(scroll, currentPage), tag);
}

// Every subview passes the cast to ui::View, so here the tag alone decides the match.
std::shared_ptr<ui::View> SliderWallet::getView(const std::shared_ptr<ui::ScrollView>& scroll,
                                                int currentPage, int tag) const {
    return faceElement<ui::View>(directPage(scroll, currentPage), tag);
}

// Points the wallet's face members at page `cp`. Run it again whenever another page becomes
// current or its face is replaced, or later writes still go to the earlier face.
void SliderWallet::mappingCardFields(int cp) {
    auto scroll = scrollViewCards.lock();
    auto page = directPage(scroll, cp);
    // A page without a face binds detached views, as a missing page does.
    viewCard = page && !page->subviews().empty() ? page->subviews().front() : ui::make<ui::View>();
    // Each tag must be the one addViewCard's helpers set on that element, and the type must agree
    // as well; otherwise the member is bound to a detached view.
    uiimageCardType = getCardImage(scroll, cp, kFaceBrandImage);
    uilabelCardNumber = getCardLabel(scroll, cp, kFaceCardNumber);
    uilabelCardExpired = getCardLabel(scroll, cp, kFaceExpiry);
    uilabelCardCvv = getCardLabel(scroll, cp, kFaceSecurityCode);
    uilabelCardHolderName = getCardLabel(scroll, cp, kFaceHolderName);
    uiBtnCardClose = getCardButton(scroll, cp, kFaceRemoveButton);
    uiBtnCardScan = getCardButton(scroll, cp, kFaceCameraButton);
    // A saved card's face has no logo row, so this binds a detached view there and drops the row
    // bound before.
    viewAvailableBrands = getView(scroll, cp, kFaceBrandLogos);
}

}  // namespace tarvo
