/*
 * Builds the checkout form as a horizontal row of steps inside scrollViewSteps and moves between
 * them. The addField methods get a step from makeStepView, fill it and pass it to appendStepView,
 * which widens the row. setScrollView has to run before any paging, since it stores the page width
 * that nextPage, prevPage and getCurrentContentView rely on. The order in the row is the page
 * number, while tags serve to find and remove steps. Text fields and drop-down lists are members
 * that outlive the steps, so a rebuilt step takes the same objects in again.
 */
#include <cmath>

#include "tarvo/checkout/BtnNav.h"
#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/ui/Make.h"
#include "tarvo/util/ColorHex.h"

namespace tarvo {

namespace {

// The platform's system red, the colour of the form's error text.
constexpr ui::Color kSystemRed = ui::Color::rgba(1.0, 59.0 / 255, 48.0 / 255);

constexpr double kRowHeight = 45;
constexpr double kPlanBlockHeight = 100.1;
constexpr double kArrowSize = 60;

ui::Color color(const std::string& hex) {
    return colorFromHexString(hex);
}

// "arrow-down-box" drawn as a template in `tint`; empty when the image is missing.
std::shared_ptr<ui::ImageView> dropDownArrow(const ui::Rect& frame, const std::string& tint) {
    auto arrow = ui::make<ui::ImageView>(frame);
    if (auto image = ui::Image::named("arrow-down-box"))
        arrow->setImage(image->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate));
    arrow->setTintColor(color(tint));
    return arrow;
}

// A rule of the plan block: "#ccc" at alpha 0.3.
std::shared_ptr<ui::View> rule(const ui::Rect& frame) {
    auto view = ui::make<ui::View>(frame);
    view->setBackgroundColor(color("#ccc").withAlphaComponent(0.3));
    return view;
}

// The face the document and plan buttons want, when the platform has it.
void setHelveticaIfKnown(ui::Button& button, double size) {
    if (ui::Font::isKnownName("Helvetica")) button.titleLabel()->setFont(ui::Font::named("Helvetica", size));
}

}  // namespace

// ---- The row of steps

double CardsController::getWidthAllSubViews() {
    // Each direct subview counts as a step, here and in the paging methods. The sum is the x of
    // the next free place: two steps of 300 give 600. A helper view added straight to the scroll
    // view would shift later steps and change the page count.
    auto scroll = scrollViewSteps();
    if (!scroll) return 0;
    double width = 0;
    for (const auto& view : scroll->subviews()) width += view->bounds().size.width;
    return width;
}

// Looks at direct children and returns the first match. Null means that the step is not in the
// row, and removeStep then leaves everything as it is.
std::shared_ptr<ui::View> CardsController::getViewByTag(int tag) {
    auto scroll = scrollViewSteps();
    if (!scroll) return nullptr;
    for (const auto& view : scroll->subviews()) {
        if (view->tag() == tag) return view;
    }
    return nullptr;
}

void CardsController::removeStep(int tag) {
    auto scroll = scrollViewSteps();
    auto step = getViewByTag(tag);
    if (!scroll || !step) return;
    step->removeFromSuperview();
    // Steps are taken to be as wide as the scroll view, so one width closes the gap. With steps of
    // 300 at 0, 300 and 600, removing the middle one cuts the content from 900 to 600 and moves
    // the last step from 600 to 300.
    const double w = scroll->frame().size.width;
    const double h = scroll->bounds().size.height;
    scroll->setContentSize({scroll->contentSize().width - w, h});
    for (const auto& view : scroll->subviews()) {
        // The steps to move are picked by a higher tag, not by position, so tags must rise from
        // left to right. The page number and the scroll offset are left alone.
        if (view->tag() > tag) view->setFrame({view->frame().origin.x - w, 0, w, h});
    }
}

std::shared_ptr<ui::View> CardsController::getCurrentContentView() {
    auto scroll = scrollViewSteps();
    if (scroll) {
        const double quotient = scroll->contentOffset().x / widthscrollViewSteps;
        const auto& steps = scroll->subviews();
        // A zero page width or a non-finite offset has no page; neither has one past the last step.
        if (widthscrollViewSteps != 0 && std::isfinite(quotient)) {
            // An offset of 650 with pages of 300 gives about 2.17, cut to 2, which is the third
            // step.
            const double page = std::trunc(quotient);
            // The range is checked while page is still a double, because converting a negative or
            // too large value to std::size_t is undefined behaviour.
            if (page >= 0 && page < double(steps.size())) return steps[std::size_t(page)];
        }
    }
    // Callers get an empty view that belongs to no parent instead of null, so they can use the
    // result unchecked, but what they change in it appears nowhere.
    return ui::make<ui::View>();
}

std::shared_ptr<ui::View> CardsController::makeStepView(int tag) {
    auto scroll = scrollViewSteps();
    // The position is the total width of the steps already in the row, so a step must be appended
    // before the next one is made; otherwise both would get the same x.
    const double x = getWidthAllSubViews();
    const ui::Size size = scroll ? scroll->bounds().size : ui::Size{};
    auto step = ui::make<ui::View>(ui::Rect{x, 0, size.width, size.height});
    step->setTag(tag);
    return step;
}

void CardsController::appendStepView(const std::shared_ptr<ui::View>& step) {
    auto scroll = scrollViewSteps();
    if (!scroll) return;
    const ui::Rect frame = step->frame();
    // The right edge of the new step becomes the content width, which is correct because the step
    // is the rightmost one: at x 600 with a width of 300, the content is 900 wide.
    scroll->setContentSize({frame.origin.x + frame.size.width, frame.size.height});
    scroll->addSubview(step);
}

// ---- Step builders

void CardsController::addSingleFieldStep(int tag, const std::string& title,
                                         const std::shared_ptr<ui::TextField>& field,
                                         const std::optional<std::string>& textValue,
                                         std::optional<bool> editable) {
    // Leaving before the field is touched keeps its text and its current parent when there is no
    // row to build in.
    if (!scrollViewSteps()) return;
    auto step = makeStepView(tag);
    const double w = step->frame().size.width;

    auto label = ui::make<ui::Label>(ui::Rect{0, 0, w, 20});
    label->setFont(fieldsKeysBold ? ui::Font::boldSystemFont(fieldsKeysSize)
                                  : label->font().withSize(fieldsKeysSize));
    label->setTextColor(color(fieldsKeysColor));
    label->setTextAlignment(ui::TextAlignment::center);
    label->setNumberOfLines(0);
    label->setText(title);
    step->addSubview(label);

    field->setFrame({0, 30, w, 20});
    // The value font is derived from the title's font, so the title must be styled first, and
    // fieldsKeysBold makes the value bold as well.
    field->setFont(label->font().withSize(fieldsValuesSize));
    field->setTextColor(color(fieldsValuesColor));
    field->setTextAlignment(ui::TextAlignment::center);
    field->setBackgroundColor(ui::Color::clearColor());
    // The field object is reused between builds. Without a text value it is emptied, so card data
    // typed earlier does not come back when the step is built again.
    field->setText(textValue.value_or(""));
    // An unset editable keeps the field's current enabled state instead of forcing it on.
    if (editable) field->setEnabled(*editable);
    step->addSubview(field);

    appendStepView(step);
}

void CardsController::addFieldCardNumber() {
    addSingleFieldStep(kStepCardNumber, "NÚMERO DE TARJETA", txtCardNumber, std::nullopt, std::nullopt);
}

void CardsController::addFieldExpired() {
    addSingleFieldStep(kStepExpiry, "FECHA DE CADUCIDAD", txtMonthYear, std::nullopt, std::nullopt);
}

void CardsController::addFieldCvv2() {
    addSingleFieldStep(kStepSecurityCode, "CÓDIGO DE SEGURIDAD", txtCvv, std::nullopt, std::nullopt);
}

// The name and email steps take a known value and can lock it: with editable false, the text is
// shown but the field is disabled. The card steps above pass neither.
void CardsController::addFieldName(const std::string& textValue, bool editable) {
    addSingleFieldStep(kStepNames, "NOMBRES", txtName, textValue, editable);
}

void CardsController::addFieldLastname(const std::string& textValue, bool editable) {
    addSingleFieldStep(kStepLastNames, "APELLIDOS", txtLastname, textValue, editable);
}

void CardsController::addFieldEmail(const std::string& textValue, bool editable) {
    addSingleFieldStep(kStepEmail, "CORREO ELECTRÓNICO", txtEmail, textValue, editable);
}

void CardsController::addFieldDoc(const std::string& textValue, bool editable) {
    if (!scrollViewSteps()) return;
    auto step = makeStepView(kStepDocument);
    const double w = step->frame().size.width;
    const double h = step->frame().size.height;
    // The container leaves 14 points on each side: for a w of 300, c is 272, the container starts
    // at 14 and its two columns are 136 wide each.
    const double c = w - 28;

    auto styleTitle = [this](ui::Label& label, const std::string& text) {
        label.setFont(fieldsKeysBold ? ui::Font::boldSystemFont(fieldsKeysSize)
                                     : label.font().withSize(fieldsKeysSize));
        label.setTextColor(color(fieldsKeysColor));
        label.setTextAlignment(ui::TextAlignment::center);
        label.setNumberOfLines(0);
        label.setText(text);
    };

    auto container = ui::make<ui::View>(ui::Rect{w / 2 - c / 2, 0, c, h});

    auto documentLabel = ui::make<ui::Label>(ui::Rect{0, 0, c / 2, 20});
    styleTitle(*documentLabel, "DOCUMENTO");
    documentLabel->addSubview(dropDownArrow({c / 2 - 17, 2, 10, 15}, colorPayBackButton));
    container->addSubview(documentLabel);

    btnDocType = ui::make<ui::Button>(ui::Rect{6, 20, c / 2 - 6, 20});
    btnDocType->titleLabel()->setTextAlignment(ui::TextAlignment::left);
    btnDocType->setTitle("DNI", ui::ControlState::normal);
    btnDocType->layer().setBorderWidth(0.3);
    btnDocType->layer().setBorderColor(color("#ccc"));
    btnDocType->setTitleColor(color(fieldsValuesColor), ui::ControlState::normal);
    btnDocType->setBackgroundColor(ui::Color::whiteColor());
    setHelveticaIfKnown(*btnDocType, fieldsValuesSize);
    // shared_from_this needs a controller that a shared_ptr already owns, so the step can't be
    // built from the constructor.
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    btnDocType->addTarget(self, &CardsController::tapBtnDropDownDocShow, ui::ControlEvent::touchUpInside);

    // The list is kept between builds while the button is new each time, so the anchor has to be
    // set again or the list would open at the old button.
    dropDownDocType->setAnchorView(btnDocType);
    dropDownDocType->setCellHeight(30);
    dropDownDocType->setDataSource({"DNI", "Carné de extranjeria"});
    std::weak_ptr<CardsController> weak = self;
    // The controller holds the list and the list holds this closure, so a strong pointer here
    // would form a cycle and keep both alive. A choice that arrives after the controller is gone
    // is ignored.
    dropDownDocType->selectionAction = [weak](DropDown::Index index, const std::string& item) {
        auto tab = weak.lock();
        if (!tab) return;
        tab->btnDocType->setTitle(item, ui::ControlState::normal);
        // The model stores the index and not the text, so the order of the data source above is
        // part of its meaning.
        tab->modelDocumentType.index = index;
    };
    container->addSubview(btnDocType);

    auto numberLabel = ui::make<ui::Label>(ui::Rect{c / 2, 0, c / 2, 20});
    styleTitle(*numberLabel, "NÚMERO");
    container->addSubview(numberLabel);

    txtDocumentNumber->setFrame({c / 2, 20, c / 2, 20});
    txtDocumentNumber->setTextColor(color(fieldsValuesColor));
    txtDocumentNumber->setTextAlignment(ui::TextAlignment::center);
    // The size is applied to the field's own font, so fieldsKeysBold does not reach the number,
    // unlike the values in addSingleFieldStep.
    txtDocumentNumber->setFont(txtDocumentNumber->font().withSize(fieldsValuesSize));
    txtDocumentNumber->setText(textValue);
    txtDocumentNumber->setEnabled(editable);
    container->addSubview(txtDocumentNumber);

    step->addSubview(container);
    appendStepView(step);
}

// ---- Pay step

void CardsController::addFieldPay(bool isCardNew) {
    if (!scrollViewSteps()) return;
    auto step = makeStepView(kStepPay);
    step->setBackgroundColor(ui::Color::clearColor());
    // y is the top of the next row. With the remember row at 10, the plan block starts at 55, the
    // pay button at 175.1 and the error text at 220.1; without that row the three start at 10,
    // 130.1 and 175.1.
    double y = 10;
    if (enabledWallet && isCardNew) {
        auto remember = addFieldPayRemember(step, y);
        step->addSubview(remember);
        y += remember->frame().size.height;
    }
    auto block = addFieldPayPlanesCuotasStatic(step, y);
    step->addSubview(block);
    // The hidden block still counts in y, so the button and the error text keep their places when
    // the block is shown later.
    block->setHidden(true);
    y += block->frame().size.height + 20;
    auto pay = addFieldPayButton(step, y);
    step->addSubview(pay);
    y += pay->frame().size.height;
    step->addSubview(addErrorMessage(step, y));
    appendStepView(step);
}

std::shared_ptr<ui::View> CardsController::addFieldPayRemember(const std::shared_ptr<ui::View>& contentView,
                                                               double positionY) {
    // contentView is read for its width alone. The row is returned unattached, and addFieldPay
    // adds it and uses its height to place what follows.
    const double w = contentView->frame().size.width;
    auto row = ui::make<ui::View>(ui::Rect{0, positionY, w, kRowHeight});
    row->setTag(kPayRowRemember);
    row->setBackgroundColor(ui::Color::clearColor());

    // The radio adds its own toggle first, so the action below reads the new state.
    btnRememberCard = RadioButton::create(ui::Rect{0, 0, w, kRowHeight});
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    btnRememberCard->addTarget(self, &CardsController::tapRememberCard, ui::ControlEvent::touchUpInside);
    btnRememberCard->setBackgroundColor(ui::Color::clearColor());
    btnRememberCard->setIconSquare(true);
    btnRememberCard->titleLabel()->setFont(btnRememberCard->titleLabel()->font().withSize(12));
    btnRememberCard->setMultipleSelectionEnabled(true);
    btnRememberCard->setIconColor(color(fieldsKeysColor));
    btnRememberCard->setIndicatorColor(color(fieldsKeysColor));
    btnRememberCard->setTitleColor(color(fieldsKeysColor), ui::ControlState::normal);
    btnRememberCard->setTitle("Recordar Tarjeta", ui::ControlState::normal);
    btnRememberCard->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::center);
    // A new radio starts unticked: consent given to an earlier one must not carry over unseen.
    rememberCard = false;
    row->addSubview(btnRememberCard);
    return row;
}

std::shared_ptr<ui::View> CardsController::addFieldPayButton(const std::shared_ptr<ui::View>& contentView,
                                                             double positionY) {
    const double w = contentView->frame().size.width;
    auto row = ui::make<ui::View>(ui::Rect{0, positionY, w, kRowHeight});
    row->setTag(kPayRowButton);
    row->setBackgroundColor(ui::Color::clearColor());

    // The button is centred by half its width: for a w of 300 it runs from 45 to 255.
    uibtnPay = ui::make<ui::Button>(ui::Rect{w / 2 - 105, 0, 210, kRowHeight});
    uibtnPay->layer().setCornerRadius(10);
    uibtnPay->layer().setBorderWidth(0);
    // The amount is copied into the title at this moment, so a later change of amount needs a new
    // title or a rebuilt step.
    uibtnPay->setTitle("PAGAR S./ " + amount, ui::ControlState::normal);
    uibtnPay->setBackgroundColor(color(colorPayBackButton));
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    uibtnPay->addTarget(self, &CardsController::save, ui::ControlEvent::touchUpInside);
    row->addSubview(uibtnPay);
    return row;
}

std::shared_ptr<ui::TextView> CardsController::addErrorMessage(const std::shared_ptr<ui::View>& contentView,
                                                               double positionY) {
    viewMessageError = ui::make<ui::TextView>(ui::Rect{0, positionY, contentView->frame().size.width, 50});
    viewMessageError->setTag(kPayRowError);
    viewMessageError->setTextAlignment(ui::TextAlignment::center);
    viewMessageError->setText("");
    viewMessageError->setTextColor(kSystemRed);
    // The box is visible from the start but has no text and a clear background, so setting its
    // text is enough to show an error.
    viewMessageError->setHidden(false);
    viewMessageError->isEditable = false;
    viewMessageError->setBackgroundColor(ui::Color::clearColor());
    return viewMessageError;
}

void CardsController::tapRememberCard(const std::shared_ptr<RadioButton>& radioButton) {
    // The state is copied from the radio instead of being flipped here, so the flag can't drift
    // from the tick on screen.
    rememberCard = radioButton->isSelected();
}

// ---- Plan block

std::shared_ptr<ui::View> CardsController::layoutPlanBlock(const std::shared_ptr<ui::View>& contentView,
                                                           double positionY) {
    const double w = contentView->frame().size.width;
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());

    auto container = ui::make<ui::View>(ui::Rect{0, positionY, w, kPlanBlockHeight});
    container->setBackgroundColor(ui::Color::clearColor());
    container->setTag(kPayRowPlanBlock);
    const double cw = container->frame().size.width;

    // For a w of 300, a list button runs from 70 to 230 and its arrow sits at 130 inside it. The
    // captures are references to locals, which is fine because the lambda is called only within
    // this method.
    auto makeListButton = [&](double y, const std::string& title) {
        auto button = ui::make<ui::Button>(ui::Rect{w * 0.5 - 80, y, 160, 35});
        button->setTitle(title, ui::ControlState::normal);
        button->titleLabel()->setTextAlignment(ui::TextAlignment::left);
        setHelveticaIfKnown(*button, 12);
        button->setTitleColor(color(fieldsValuesColor), ui::ControlState::normal);
        button->setBackgroundColor(ui::Color::whiteColor());
        button->layer().setBorderWidth(0.4);
        button->layer().setBorderColor(color("#ccc"));
        button->addSubview(dropDownArrow({button->frame().size.width - 30, 5, 15, 20}, colorPayBackButton));
        return button;
    };

    btnPayType = makeListButton(10, "Forma de Pago");
    btnPayType->addTarget(self, &CardsController::tapBtnDropDownPayShow, ui::ControlEvent::touchUpInside);
    dropDownPayType->setAnchorView(btnPayType);

    // The first button covers 10 to 45 and this one 55 to 90, which leaves ten points between them
    // and ten more before the lower rule at 100.
    btnDueType = makeListButton(55, "Cuotas");
    btnDueType->addTarget(self, &CardsController::tapBtnDropDownDueShow, ui::ControlEvent::touchUpInside);
    dropDownDueType->setAnchorView(btnDueType);
    // The list object survives a rebuild, so options left from an earlier plan block are dropped
    // here.
    dropDownDueType->setDataSource({});
    std::weak_ptr<CardsController> weak = self;
    // The pointer is weak for the same reason as in addFieldDoc: the list belongs to the
    // controller that the closure refers to.
    dropDownDueType->selectionAction = [weak](DropDown::Index index, const std::string& item) {
        if (auto tab = weak.lock()) tab->selectDueType(int(index), item);
    };

    container->addSubview(rule({40, 0, cw - 80, 1}));
    container->addSubview(btnPayType);
    container->addSubview(btnDueType);
    container->addSubview(rule({40, 100, cw - 80, 1}));
    return container;
}

std::shared_ptr<ui::View> CardsController::addFieldPayPlanesCuotasStatic(
    const std::shared_ptr<ui::View>& contentView, double positionY) {
    auto block = layoutPlanBlock(contentView, positionY);
    // layoutPlanBlock has already emptied the due list; emptying this one too makes the new block
    // start with no choices in either.
    dropDownPayType->setDataSource({});
    return block;
}

void CardsController::selectDueType(int index, const std::string& item) {
    // Title and index change together, so the option on the button is the one recorded in
    // dropDownDueTypeIndex.
    btnDueType->setTitle(item, ui::ControlState::normal);
    dropDownDueTypeIndex = index;
}

// ---- Scroll view, arrows and paging

void CardsController::setScrollView() {
    auto scroll = scrollViewSteps();
    if (!scroll) return;
    // The width is stored once, so layout must have sized the scroll view by now. Steps take their
    // width from the live bounds; if the two differ, page offsets no longer meet the left edges of
    // the steps.
    widthscrollViewSteps = scroll->bounds().size.width;
    scroll->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
        std::static_pointer_cast<CardsController>(shared_from_this())));
    scroll->isPagingEnabled = true;
    // Dragging is off, so the user moves through the page methods, which keep currentPageSteps,
    // the arrows and the offset in agreement.
    scroll->isScrollEnabled = false;
    scroll->setContentSize(scroll->bounds().size);
    scroll->showsHorizontalScrollIndicator = false;
}

void CardsController::setScrollClear() {
    auto scroll = scrollViewSteps();
    if (!scroll) return;
    // The loop needs its own copy of the list, because removing a view changes the subviews of the
    // scroll view while they are being walked.
    const auto steps = scroll->subviews();
    for (const auto& view : steps) view->removeFromSuperview();
    // The scroll offset and the arrows are not reset here; firstPage does that once the row has
    // been filled again.
    currentPageSteps = 0;
    scroll->setContentSize({0, scroll->bounds().size.height});
}

void CardsController::setScrollViewStepsNavigation() {
    auto scroll = scrollViewSteps();
    if (!scroll) return;
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    auto root = view();
    // The arrows take their height on screen from the row's frame at this moment, so layout must
    // be done, and they do not follow if the row moves later.
    const double y = scroll->frame().origin.y;

    btnNavigationLeft = ui::make<BtnNav>("arrow-left", arrowsColor);
    btnNavigationLeft->setFrame({0, y, kArrowSize, kArrowSize});
    btnNavigationLeft->addTarget(self, &CardsController::btnGoNavigationLeft,
                                 ui::ControlEvent::touchUpInside);
    btnNavigationLeft->setBackgroundColor(ui::Color::clearColor());
    btnNavigationLeft->setContentMode(ui::ContentMode::center);
    // The arrow goes into the root view and not into the scroll view: there it would slide away
    // with the pages and be counted as a step.
    root->addSubview(btnNavigationLeft);

    btnNavigationRight = ui::make<BtnNav>("arrow-right", arrowsColor);
    // The right arrow ends at the root's right edge: in a root 320 wide it starts at 260.
    btnNavigationRight->setFrame({root->frame().size.width - kArrowSize, y, kArrowSize, kArrowSize});
    btnNavigationRight->addTarget(self, &CardsController::btnGoNavigationRight,
                                  ui::ControlEvent::touchUpInside);
    btnNavigationRight->setBackgroundColor(ui::Color::clearColor());
    btnNavigationRight->setContentMode(ui::ContentMode::center);
    root->addSubview(btnNavigationRight);
}

namespace {

// An arrow is null until setScrollViewStepsNavigation has run; the checks let the page methods
// work without it.
void setArrows(const std::shared_ptr<BtnNav>& left, bool leftHidden, const std::shared_ptr<BtnNav>& right,
               bool rightHidden) {
    if (left) left->setHidden(leftHidden);
    if (right) right->setHidden(rightHidden);
}

}  // namespace

void CardsController::firstPage() {
    auto scroll = scrollViewSteps();
    if (!scroll) return;
    currentPageSteps = 0;
    setArrows(btnNavigationLeft, true, btnNavigationRight, false);
    // The jump is not animated, and the vertical offset is carried over unchanged.
    scroll->setContentOffset({0, scroll->contentOffset().y}, false);
}

void CardsController::nextPage() {
    auto scroll = scrollViewSteps();
    // An empty row has no page to go to.
    if (!scroll || scroll->subviews().empty()) return;
    currentPageSteps += 1;
    const int last = int(scroll->subviews().size()) - 1;
    // With three steps of 300, page 0 goes to 1 with both arrows and an offset of 300, then to 2
    // with the right arrow hidden and an offset of 600. One more call computes 3, takes the else
    // branch and is set back to 2.
    if (currentPageSteps < last) {
        setArrows(btnNavigationLeft, false, btnNavigationRight, false);
    } else {
        setArrows(btnNavigationLeft, false, btnNavigationRight, true);
        currentPageSteps = last;
    }
    // The offset is computed after the page has been limited to the last step, otherwise the view
    // would scroll past the end into empty space.
    scroll->setContentOffset({currentPageSteps * widthscrollViewSteps, scroll->contentOffset().y}, false);
}

void CardsController::prevPage() {
    auto scroll = scrollViewSteps();
    if (!scroll || scroll->subviews().empty()) return;
    currentPageSteps -= 1;
    // From page 2 the first call gives 1 with both arrows, the second gives 0 with the left one
    // hidden. At page 0 the count drops to -1 and is set back to 0, so the offset below can't turn
    // negative.
    if (currentPageSteps < 1) {
        setArrows(btnNavigationLeft, true, btnNavigationRight, false);
        currentPageSteps = 0;
    } else {
        setArrows(btnNavigationLeft, false, btnNavigationRight, false);
    }
    scroll->setContentOffset({currentPageSteps * widthscrollViewSteps, scroll->contentOffset().y}, false);
}

void CardsController::btnGoNavigationLeft() {
    prevPage();
}

// The sender is not needed in these tap handlers, since each list was given its button as anchor
// when the step was built.
void CardsController::tapBtnDropDownDocShow(const std::shared_ptr<ui::Button>& /*sender*/) {
    dropDownDocType->show();
}

void CardsController::tapBtnDropDownDueShow(const std::shared_ptr<ui::Button>& /*sender*/) {
    dropDownDueType->show();
}

// The list opens with what its data source holds at the time of the tap; after
// addFieldPayPlanesCuotasStatic that is nothing until the source is set again.
void CardsController::tapBtnDropDownPayShow(const std::shared_ptr<ui::Button>& /*sender*/) {
    dropDownPayType->show();
}

}  // namespace tarvo
