/*
 * Builds the card entry form, keeps cardInfo in step with what is typed and reports the result to
 * the payment delegate. viewDidLoad copies the collect options and creates rows just for the
 * wanted fields, filling visibleTextFields in the order the cursor follows. viewDidAppear
 * registers the change handlers; a handler stores its field's value in cardInfo and ends with
 * validate, which switches the Done button. done validates once more before it calls the delegate.
 * A null field pointer means that the field is not on the form, and both the handlers and validate
 * rely on that.
 */
#include "tarvo/cardcapture/CardCaptureDataEntryViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "tarvo/cardcapture/CardCaptureCreditCardNumber.h"
#include "tarvo/cardcapture/CardCaptureException.h"
#include "tarvo/cardcapture/CardCaptureLocalizedString.h"
#include "tarvo/cardcapture/CardCaptureLocalizer.h"
#include "tarvo/cardcapture/CardCaptureMacros.h"
#include "tarvo/cardcapture/CardCaptureMultipleFieldTableViewCell.h"
#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/cardcapture/CardCaptureRowBasedTableViewSection.h"
#include "tarvo/cardcapture/CardCaptureTableViewCell.h"
#include "tarvo/platform/foundation/Calendar.h"
#include "tarvo/platform/foundation/DispatchQueue.h"
#include "tarvo/platform/foundation/UnicodeText.h"
#include "tarvo/platform/ui/AttributedString.h"
#include "tarvo/platform/ui/BarButtonItem.h"
#include "tarvo/platform/ui/NavigationItem.h"

namespace tarvo {

namespace {

constexpr ui::Color kScreenBackground = ui::Color::white(0.92);
constexpr ui::Color kRowBackground = ui::Color::white(249.0 / 255.0);
constexpr ui::Color kBorderColor = ui::Color::white(0.78);
// Fifteen years of 365.25 days.
constexpr double kLongestExpiryWindow = 473364000;
// The width each label must fit in for the expiry and the CVV to share a row.
constexpr double kSharedRowFieldWidth = 160;
// Length in UTF-16 units from which an invalid name turns red.
constexpr long kCardholderNameLimit = 175;

// Process-wide, as the handlers' re-entry guards are: set only around the advance a handler starts,
// since moving the cursor ends editing in the field, which reformats it and reports a change again.
bool numberHandlerAdvancing = false;
bool expiryHandlerAdvancing = false;

// Holds a flag at true for one scope and clears it on leaving, even through an exception. It
// resets to false and not to an earlier value, so two guards on one flag must not nest; the
// handlers see to that by returning early while their flag is set.
class GuardFlag {
  public:
    explicit GuardFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~GuardFlag() { flag_ = false; }
    GuardFlag(const GuardFlag&) = delete;
    GuardFlag& operator=(const GuardFlag&) = delete;

  private:
    bool& flag_;
};

// The postal code keeps white space outside ASCII at its ends: a code of no-break spaces alone is still
// one the Done button takes, as it always was.
std::string trimmedOfWhitespace(const std::string& text) {
    return std::string(foundation::trimmedWhitespaceAndNewlines(text, foundation::WhitespaceSet::ascii));
}

// The search resumes after the inserted text, so a replacement that contains `from`, as " / "
// contains "/", is not found again. `from` must not be empty, since it would then match for ever.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// A cell of the form: labels hidden, the row background, the language's alignment.
std::shared_ptr<CardCaptureMultipleFieldTableViewCell> makeRowCell(ui::TextAlignment alignment) {
    auto cell = CardCaptureMultipleFieldTableViewCell::create(ui::TableViewCellStyle::defaultStyle);
    cell->setBackgroundColor(kRowBackground);
    cell->setTextAlignment(alignment);
    cell->setHiddenLabels(true);
    return cell;
}

// What every plain field of the form shares.
void dressField(ui::TextField& field, ui::TextAlignment alignment) {
    field.setBackgroundColor(kRowBackground);
    field.setTextAlignment(alignment);
    field.autocorrectionType = ui::TextAutocorrectionType::no;
    field.clearButtonMode = ui::TextFieldViewMode::never;
}

// One of the thin lines beside the table in wide-screen mode, hidden until the table shows.
std::shared_ptr<ui::View> makeBorder() {
    auto border = ui::View::create();
    border->setBackgroundColor(kBorderColor);
    border->setHidden(true);
    return border;
}

}  // namespace

// ---- Creation

std::shared_ptr<CardCaptureDataEntryViewController> CardCaptureDataEntryViewController::create() {
    throw CardCaptureException(
        "Wrong initializer",
        "CardCaptureDataEntryViewController's designated initializer is initWithContext:");
}

std::shared_ptr<CardCaptureDataEntryViewController> CardCaptureDataEntryViewController::create(
    std::shared_ptr<CardCaptureContext> context, bool statusBarHidden) {
    return ui::make<CardCaptureDataEntryViewController>(std::move(context), statusBarHidden);
}

// The parameter hides the member of the same name here, so the test and the move both act on the
// argument. A null context is replaced by a default one, which is why later code uses context
// unchecked.
CardCaptureDataEntryViewController::CardCaptureDataEntryViewController(
    std::shared_ptr<CardCaptureContext> context, bool statusBarHidden)
    : context(context ? std::move(context) : std::make_shared<CardCaptureContext>()),
      statusBarHidden(statusBarHidden) {}

CardCaptureDataEntryViewController::~CardCaptureDataEntryViewController() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

ui::Color CardCaptureDataEntryViewController::normalTextColor() {
    return CardCaptureTableViewCell::defaultDetailTextLabelColorForCellStyle(
        CardCaptureTableViewCell::defaultCellStyle);
}

ui::Color CardCaptureDataEntryViewController::wrongTextColor() {
    return ui::Color::redColor();
}

std::string CardCaptureDataEntryViewController::localized(const std::string& key) const {
    return CardCaptureLocalizedString(key, context->languageOrLocale().value_or(""));
}

// Null when the form is in no navigation controller or in one of another class, so callers test
// the result.
std::shared_ptr<CardCapturePaymentViewController> CardCaptureDataEntryViewController::paymentViewController()
    const {
    return std::dynamic_pointer_cast<CardCapturePaymentViewController>(navigationController());
}

// ---- Building the form

void CardCaptureDataEntryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const ui::TextAlignment alignment =
        CardCaptureLocalizer::textAlignmentForLanguageOrLocale(context->languageOrLocale().value_or(""));
    // The order of these steps matters: the scroll view takes its frame from relevantViewFrame,
    // the table takes its bounds from the scroll view, and the rows depend on the copied options.
    setUpBarsAndFrame();
    setUpTitleAndButtons();
    copyCollectOptions();
    setUpScrollViewAndCardView();
    setUpTable();
    // Rows are added in the order in which they appear and the cursor visits them. Outside manual
    // entry there is no number row, so the number cannot be edited here.
    Rows rows;
    if (manualEntry) addNumberRow(rows, alignment);
    if (collectExpiry || collectCVV) addExpiryAndCvvRows(rows, alignment);
    if (collectPostalCode) addPostalCodeRow(rows, alignment);
    if (collectCardholderName) addCardholderNameRow(rows, alignment);
    installTable(std::move(rows));
}

// 1. Bars and the usable frame.
void CardCaptureDataEntryViewController::setUpBarsAndFrame() {
    if (CardCaptureMacros::modernSystem()) {
        automaticallyAdjustsScrollViewInsets = true;
        edgesForExtendedLayout = ui::RectEdge::none;
    }
    calculateRelevantViewFrame();
}

// 2. Title and buttons.
void CardCaptureDataEntryViewController::setUpTitleAndButtons() {
    // The button actions hold the form weakly: the form owns its navigation item and so the
    // buttons, and a strong pointer would close a cycle that keeps it alive.
    std::weak_ptr<CardCaptureDataEntryViewController> weak =
        std::static_pointer_cast<CardCaptureDataEntryViewController>(shared_from_this());
    setTitle(localized("entry_title"));
    auto nav = navigationController();
    std::shared_ptr<ui::BarButtonItem> left;
    // The camera button needs a screen to return to and no picture set beforehand; otherwise the
    // button cancels. cardImage is tested before setUpScrollViewAndCardView may fill it from
    // cardInfo, so swapping those steps could change the button.
    if (nav && nav->viewControllers().size() > 1 && !cardImage) {
        left = ui::BarButtonItem::withTitle(localized("camera"), ui::BarButtonItemStyle::plain);
        left->setAction([weak](ui::BarButtonItem&) {
            if (auto s = weak.lock()) s->popToTop();
        });
    } else {
        left = ui::BarButtonItem::withTitle(localized("cancel"), ui::BarButtonItemStyle::plain);
        left->setAction([weak](ui::BarButtonItem&) {
            if (auto s = weak.lock()) s->cancel();
        });
    }
    navigationItem().setLeftBarButtonItem(left);
    navigationItem().backBarButtonItem = ui::BarButtonItem::withTitle(localized("card_info"));
    auto doneItem = ui::BarButtonItem::withTitle(localized("done"), ui::BarButtonItemStyle::done);
    doneItem->setAction([weak](ui::BarButtonItem&) {
        if (auto s = weak.lock()) s->done();
    });
    doneItem->isEnabled = false;
    navigationItem().setRightBarButtonItem(doneItem);
}

// 3. The options, from the capture controller (or the context when there is none).
void CardCaptureDataEntryViewController::copyCollectOptions() {
    // The payment controller's options win over the context's. Since they are copied, a later
    // change to either does not alter a form already built.
    if (auto capture = paymentViewController()) {
        collectExpiry = capture->collectExpiry();
        collectCVV = capture->collectCVV();
        collectPostalCode = capture->collectPostalCode();
        restrictPostalCodeToNumericOnly = capture->restrictPostalCodeToNumericOnly();
        collectCardholderName = capture->collectCardholderName();
    } else {
        collectExpiry = context->collectExpiry;
        collectCVV = context->collectCVV;
        collectPostalCode = context->collectPostalCode;
        restrictPostalCodeToNumericOnly = context->restrictPostalCodeToNumericOnly;
        collectCardholderName = context->collectCardholderName;
    }
}

// 4. The scroll view, and the scanned card's picture outside manual entry.
void CardCaptureDataEntryViewController::setUpScrollViewAndCardView() {
    scrollView = ui::ScrollView::create(relevantViewFrame);
    if (manualEntry) return;
    // A picture set on the form wins over the one in cardInfo. With neither, cardView is not
    // created, and later code tests it for null.
    if (!cardImage) cardImage = cardInfo.cardImage();
    if (!cardImage) return;
    const double width = relevantViewFrame.width();
    cardView = ui::ImageView::create(cardImage);
    cardView->setContentMode(ui::ContentMode::scaleAspectFit);
    cardView->setBackgroundColor(kScreenBackground);
    // Scales the rounding with the width: 300 points give a radius of 9, and 320 give 9.6.
    cardView->layer().setCornerRadius(width / 300 * 9);
    cardView->layer().setMasksToBounds(true);
    cardView->layer().setBorderColor(ui::Color::grayColor());
    cardView->layer().setBorderWidth(2);
    cardView->setHidden(true);
    scrollView->addSubview(cardView);
}

// 5. The table.
void CardCaptureDataEntryViewController::setUpTable() {
    tableView = ui::TableView::create(scrollView->bounds(), ui::TableViewStyle::grouped);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::singleLine);
    tableView->isScrollEnabled = false;
    tableView->setHidden(true);
    if (CardCaptureMacros::modernSystem()) tableView->separatorInset = ui::EdgeInsets::zero();
    // The row builders append to this list, so fields of an earlier load must go first, or the
    // cursor could land on one no longer shown.
    visibleTextFields.clear();
    visibleTextFields.reserve(4);
}

// A row of one field, with its label, placeholder, delegate, keyboard and text, dressed as every field.
std::shared_ptr<ui::TextField> CardCaptureDataEntryViewController::addSingleFieldRow(
    Rows& rows, ui::TextAlignment alignment, const std::string& labelKey, const std::string& placeholderKey,
    const std::shared_ptr<ui::TextFieldDelegate>& delegate, ui::KeyboardType keyboard,
    const std::string& text) {
    auto cell = makeRowCell(alignment);
    // The count has to be set before textFields is read, since front needs a field to exist.
    cell->setNumberOfFields(1);
    cell->setLabels({localized(labelKey)});
    auto field = cell->textFields().front();
    visibleTextFields.push_back(field);
    field->setDelegate(delegate);
    field->setPlaceholder(localized(placeholderKey));
    field->keyboardType = keyboard;
    field->setText(text);
    dressField(*field, alignment);
    rows.push_back(CardCaptureTableRow::of(cell));
    return field;
}

// 6. The number.
void CardCaptureDataEntryViewController::addNumberRow(Rows& rows, ui::TextAlignment alignment) {
    numberRowTextFieldDelegate = std::make_shared<CardCaptureNumbersTextFieldDelegate>();
    numberTextField =
        addSingleFieldRow(rows, alignment, "entry_number", "entry_card_number", numberRowTextFieldDelegate,
                          ui::KeyboardType::numberPad, cardInfo.cardNumber());
    numberTextField->setSecureTextEntry(context->maskManualEntryDigits);
    // The number was set before the change handlers are registered, so nothing else would show the
    // logo of a number already in cardInfo.
    updateCardLogo();
}

// 7. The expiry and the CVV, sharing a row when both labels fit.
void CardCaptureDataEntryViewController::addExpiryAndCvvRows(Rows& rows, ui::TextAlignment alignment) {
    auto expiryCvvCell = makeRowCell(alignment);
    // Both labels must fit in their half of the row. The localised texts are measured, so the form
    // may use one row in one language and two in another.
    const bool share =
        collectExpiry && collectCVV &&
        expiryCvvCell->textFitsInMultiFieldForLabel(localized("entry_expires"), "", kSharedRowFieldWidth) &&
        expiryCvvCell->textFitsInMultiFieldForLabel(localized("entry_cvv"), "", kSharedRowFieldWidth);
    if (collectExpiry) addExpiryField(*expiryCvvCell, alignment);
    if (!collectCVV) {
        rows.push_back(CardCaptureTableRow::of(expiryCvvCell));
        return;
    }
    // The CVV goes into the first cell when the two share it, or when there is no expiry and the
    // cell is still empty. Otherwise the expiry cell is finished and a second one is made.
    auto cvvCell = expiryCvvCell;
    if (collectExpiry && !share) {
        rows.push_back(CardCaptureTableRow::of(expiryCvvCell));
        cvvCell = makeRowCell(alignment);
    }
    addCvvField(*cvvCell, share, alignment);
    rows.push_back(CardCaptureTableRow::of(cvvCell));
}

void CardCaptureDataEntryViewController::addExpiryField(CardCaptureMultipleFieldTableViewCell& cell,
                                                        ui::TextAlignment alignment) {
    // Raising the count comes first, because the field taken with back is the one this adds.
    // addCvvField does the same, so on a shared row it gets the next field without knowing its
    // index.
    cell.setNumberOfFields(cell.numberOfFields() + 1);
    cell.labels().push_back(localized("entry_expires"));
    expiryTextField = cell.textFields().back();
    visibleTextFields.push_back(expiryTextField);
    expiryTextFieldDelegate = std::make_shared<CardCaptureExpiryTextFieldDelegate>();
    expiryTextField->setDelegate(expiryTextFieldDelegate);
    // Both spellings of a translation end up alike: "MM/YY" becomes "MM / YY", while "MM / YY"
    // first gets double spaces, which the second pass makes single again.
    expiryTextField->setPlaceholder(
        replaceAll(replaceAll(localized("expires_placeholder"), "/", " / "), "  ", " "));
    expiryTextField->keyboardType = ui::KeyboardType::numberPad;
    expiryTextField->setTextAlignment(alignment);
    expiryTextField->autocorrectionType = ui::TextAutocorrectionType::no;
    // A zero month or year means that it is not known; the field then stays blank and shows its
    // placeholder.
    if (cardInfo.expiryMonth() > 0 && cardInfo.expiryYear() > 0) {
        expiryTextField->setText(
            expiryTextFieldDelegate->formatter.stringForObjectValue(CardCaptureFormatterObject{cardInfo})
                .value_or(""));
        // No change handler runs for text set here, so an expired card is coloured at once;
        // otherwise it would look accepted while Done stays off.
        if (!cardExpiryIsValid(cardInfo)) expiryTextField->setTextColor(wrongTextColor());
    }
}

void CardCaptureDataEntryViewController::addCvvField(CardCaptureMultipleFieldTableViewCell& cell,
                                                     bool sharesRow, ui::TextAlignment alignment) {
    cell.setNumberOfFields(cell.numberOfFields() + 1);
    if (sharesRow) cell.setLabelWidth(0);
    cell.labels().push_back(localized("entry_cvv"));
    cvvTextField = cell.textFields().back();
    visibleTextFields.push_back(cvvTextField);
    cvvRowTextFieldDelegate = std::make_shared<CardCaptureCVVTextFieldDelegate>();
    // A number already in cardInfo sets the limit, 4 for American Express and 3 for the other
    // recognised types. While the type is open it is 4, and cardNumberDidChange adjusts it later.
    cvvRowTextFieldDelegate->setMaxLength(cvvLength());
    cvvTextField->setDelegate(cvvRowTextFieldDelegate);
    cvvTextField->setPlaceholder(localized("entry_cvv"));
    cvvTextField->keyboardType = ui::KeyboardType::numberPad;
    cvvTextField->setText("");
    dressField(*cvvTextField, alignment);
}

// 8. The postal code.
void CardCaptureDataEntryViewController::addPostalCodeRow(Rows& rows, ui::TextAlignment alignment) {
    postalCodeRowTextFieldDelegate = std::make_shared<CardCapturePostalCodeTextFieldDelegate>();
    // The delegate gets the same restriction as the keyboard, because a number pad does not stop
    // other characters from being pasted in.
    postalCodeRowTextFieldDelegate->numbersOnly = restrictPostalCodeToNumericOnly;
    postalCodeTextField = addSingleFieldRow(
        rows, alignment, "entry_postal_code", "entry_postal_code", postalCodeRowTextFieldDelegate,
        restrictPostalCodeToNumericOnly ? ui::KeyboardType::numberPad
                                        : ui::KeyboardType::numbersAndPunctuation,
        "");
}

// 9. The cardholder name.
void CardCaptureDataEntryViewController::addCardholderNameRow(Rows& rows, ui::TextAlignment alignment) {
    cardholderNameRowTextFieldDelegate = std::make_shared<CardCaptureCardholderNameTextFieldDelegate>();
    cardholderNameTextField =
        addSingleFieldRow(rows, alignment, "entry_cardholder_name", "entry_cardholder_name",
                          cardholderNameRowTextFieldDelegate, ui::KeyboardType::defaultType, "");
    cardholderNameTextField->autocapitalizationType = ui::TextAutocapitalizationType::words;
}

// 10. One section, the table delegate, the backgrounds and the borders.
void CardCaptureDataEntryViewController::installTable(Rows rows) {
    auto section = std::make_shared<CardCaptureRowBasedTableViewSection>();
    section->rows = std::move(rows);
    tableViewDelegate = std::make_shared<CardCaptureSectionBasedTableViewDelegate>();
    tableViewDelegate->sections = {section};
    tableView->setDelegate(tableViewDelegate);
    tableView->setDataSource(tableViewDelegate);
    tableView->setBackgroundColor(kScreenBackground);
    auto background = ui::View::create();
    background->setBackgroundColor(kScreenBackground);
    tableView->setBackgroundView(background);
    view()->setBackgroundColor(kScreenBackground);
    tableView->setOpaque(true);
    scrollView->addSubview(tableView);
    if (CardCaptureMacros::modernSystem()) {
        leftTableBorderForIOS7 = makeBorder();
        rightTableBorderForIOS7 = makeBorder();
        scrollView->addSubview(leftTableBorderForIOS7);
        scrollView->addSubview(rightTableBorderForIOS7);
    }
    // The table was added after the card and would lie over it, so the card is brought forward
    // last.
    if (cardView) scrollView->bringSubviewToFront(cardView);
    view()->addSubview(scrollView);
}

// ---- Appearing

void CardCaptureDataEntryViewController::addObservers() {
    auto self = std::static_pointer_cast<CardCaptureDataEntryViewController>(shared_from_this());
    auto& center = foundation::NotificationCenter::defaultCenter();
    // viewDidAppear can run more than once. Dropping the old registrations first keeps a handler
    // from being called twice for one change.
    center.removeObserver(this);
    center.addObserver(self, &CardCaptureDataEntryViewController::keyboardWillMove,
                       ui::kKeyboardWillShowNotification);
    center.addObserver(self, &CardCaptureDataEntryViewController::keyboardWillMove,
                       ui::kKeyboardWillHideNotification);
    const std::string& changed = ui::TextField::textDidChangeNotification;
    // Naming the field as sender ties each handler to its own field; otherwise typing in one field
    // would run the handlers of the others too.
    if (numberTextField)
        center.addObserver(self, &CardCaptureDataEntryViewController::cardNumberDidChange, changed,
                           numberTextField.get());
    if (expiryTextField)
        center.addObserver(self, &CardCaptureDataEntryViewController::expiryDidChange, changed,
                           expiryTextField.get());
    if (cvvTextField)
        center.addObserver(self, &CardCaptureDataEntryViewController::cvvDidChange, changed,
                           cvvTextField.get());
    if (postalCodeTextField)
        center.addObserver(self, &CardCaptureDataEntryViewController::postalCodeDidChange, changed,
                           postalCodeTextField.get());
    if (cardholderNameTextField)
        center.addObserver(self, &CardCaptureDataEntryViewController::cardholderNameDidChange, changed,
                           cardholderNameTextField.get());
}

void CardCaptureDataEntryViewController::removeObservers() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

void CardCaptureDataEntryViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The handlers are registered before the cursor is placed, so changes reported while it moves
    // are not missed. The layout comes before the flight, whose target is read from the card view.
    addObservers();
    layoutForCurrentOrientation();
    if (!floatingCardView) {
        tableView->setAlpha(1);
        tableView->setHidden(false);
        showTableBorders(true);
        advanceToNextEmptyFieldFrom(nullptr);
    } else {
        // A scanned card flies from where the scan showed it into its place above the form.
        auto self = std::static_pointer_cast<CardCaptureDataEntryViewController>(shared_from_this());
        std::weak_ptr<CardCaptureDataEntryViewController> weak = self;
        tableView->setAlpha(0);
        tableView->setHidden(false);
        // The floating card lives in a window of its own, so the target is converted to that
        // window's coordinates. Without a card view it is an empty rectangle.
        const ui::Rect target =
            cardView ? cardView->convert(cardView->bounds(), floatingCardWindow.get()) : ui::Rect{};
        // Both closures hold the form weakly and check it again, because it may be gone before the
        // 0.4 seconds are over.
        ui::View::animate(
            0.4,
            [weak, target] {
                auto s = weak.lock();
                if (!s) return;
                if (s->floatingCardView) s->floatingCardView->setFrame(target);
                s->tableView->setAlpha(1);
            },
            [weak](bool) {
                auto s = weak.lock();
                if (!s) return;
                // The card in the form is shown before the floating one goes, so no gap is seen
                // between them. Then the earlier key window becomes key again, and clearing the
                // three pointers makes a later viewDidAppear take the plain branch.
                if (s->cardView) s->cardView->setHidden(false);
                if (s->floatingCardView) s->floatingCardView->removeFromSuperview();
                if (s->floatingCardWindow) s->floatingCardWindow->setHidden(true);
                if (s->priorKeyWindow) s->priorKeyWindow->makeKey();
                s->floatingCardView = nullptr;
                s->floatingCardWindow = nullptr;
                s->priorKeyWindow = nullptr;
                s->showTableBorders(true);
            });
        if (isWideScreenMode()) {
            foundation::DispatchQueue::main().asyncAfter(0.2, [weak] {
                if (auto s = weak.lock()) s->advanceToNextEmptyFieldFrom(nullptr);
            });
        } else {
            advanceToNextEmptyFieldFrom(nullptr);
        }
    }
    // Sets Done for data that was there before any typing, such as a scanned expiry.
    validate();
}

// ---- Cursor

void CardCaptureDataEntryViewController::advanceToNextEmptyFieldFrom(
    const std::shared_ptr<ui::TextField>& field) {
    if (visibleTextFields.empty()) return;
    std::size_t start = 0;
    auto it = std::find(visibleTextFields.begin(), visibleTextFields.end(), field);
    if (field && it != visibleTextFields.end()) {
        start = static_cast<std::size_t>(it - visibleTextFields.begin()) + 1;
        // Only the last field wraps to the start. With number, expiry and CVV, leaving the CVV
        // looks at the number first, while leaving the expiry looks at the CVV alone, even if the
        // number is empty.
        if (start >= visibleTextFields.size()) start = 0;
    }
    for (std::size_t i = start; i < visibleTextFields.size(); ++i) {
        // Filled fields are passed over, whether or not their text is valid. When none is empty,
        // the cursor stays where it is.
        if (visibleTextFields[i]->text().empty()) {
            visibleTextFields[i]->becomeFirstResponder();
            return;
        }
    }
}

// ---- Change handlers

void CardCaptureDataEntryViewController::cardNumberDidChange() {
    if (numberHandlerAdvancing || !numberTextField) return;
    const bool cleaned = numberRowTextFieldDelegate->cleanupTextField(*numberTextField);
    // The formatter changes just the number in a copy of the whole record, so copying it back
    // leaves expiry, CVV and the rest as they were.
    CardCaptureFormatterObject object{cardInfo};
    numberRowTextFieldDelegate->formatter.getObjectValue(object, numberTextField->text());
    if (auto* info = std::get_if<CardCaptureCreditCardInfo>(&object)) cardInfo = *info;
    // A new digit can change the type and with it the CVV length: four digits typed early fit
    // American Express but are too many once the number proves to be a Visa.
    if (cvvRowTextFieldDelegate) cvvRowTextFieldDelegate->setMaxLength(cvvLength());
    updateCvvColor();

    const std::string& number = cardInfo.cardNumber();
    if (CardCaptureCreditCardNumber::isValidNumber(number)) {
        if (cleaned) {
            GuardFlag guard(numberHandlerAdvancing);
            advanceToNextEmptyFieldFrom(numberTextField);
        }
        numberTextField->setTextColor(normalTextColor());
    } else {
        const std::string digits = CardCaptureCreditCardNumber::stringByRemovingNonNumbers(number);
        const auto type = CardCaptureCreditCardNumber::cardTypeForCardNumber(number);
        const auto count = static_cast<long>(digits.size());
        // Red means complete but wrong, not unfinished: sixteen digits for an unrecognised type,
        // the type's own length for a recognised one. Fifteen digits of a sixteen-digit type keep
        // the normal colour, and so does an ambiguous number.
        const bool complete = (type == CardCaptureCreditCardTypeUnrecognized && count == 16) ||
                              (isRecognizedCardType(type) &&
                               count == CardCaptureCreditCardNumber::numberLengthForCardNumber(number));
        numberTextField->setTextColor(!number.empty() && complete ? wrongTextColor() : normalTextColor());
    }
    updateCardLogo();
    validate();
}

void CardCaptureDataEntryViewController::updateCardLogo() {
    if (!numberTextField) return;
    const auto type = CardCaptureCreditCardNumber::cardTypeForCardNumber(
        CardCaptureCreditCardNumber::stringbyRemovingSpaces(numberTextField->text()));
    // Leaving here while the type is unchanged saves loading the image and building a view at each
    // keystroke.
    if (type == cardTypeForLogo) return;
    cardTypeForLogo = type;
    if (auto logo = CardCaptureCreditCardInfo::logoForCardType(type)) {
        auto logoView = ui::ImageView::create(logo);
        logoView->setContentMode(ui::ContentMode::scaleAspectFit);
        logoView->setFrame({0, 0, logo->size().width, logo->size().height});
        logoView->setAccessibilityLabel(CardCaptureCreditCardInfo::displayStringForCardType(
            type, context->languageOrLocale().value_or("")));
        numberTextField->setRightView(logoView);
        numberTextField->setRightViewMode(ui::TextFieldViewMode::always);
    } else {
        // A type without a logo, or an unusable archive, removes the old logo so that it does not
        // stay beside another number.
        numberTextField->setRightView(nullptr);
    }
}

void CardCaptureDataEntryViewController::expiryDidChange() {
    if (expiryHandlerAdvancing || !expiryTextField) return;
    const bool cleaned = expiryTextFieldDelegate->cleanupTextField(*expiryTextField);
    CardCaptureFormatterObject object{cardInfo};
    expiryTextFieldDelegate->formatter.getObjectValue(object, expiryTextField->text());
    if (auto* info = std::get_if<CardCaptureCreditCardInfo>(&object)) cardInfo = *info;
    if (cardExpiryIsValid(cardInfo)) {
        if (cleaned) {
            GuardFlag guard(expiryHandlerAdvancing);
            advanceToNextEmptyFieldFrom(expiryTextField);
        }
        expiryTextField->setTextColor(normalTextColor());
    } else {
        // A full "MM / YY" has seven characters: "12 / 2" at six is still being typed and stays
        // normal, while a seventh that leaves the date invalid turns it red.
        expiryTextField->setTextColor(ui::text16::length(expiryTextField->text()) >= 7 ? wrongTextColor()
                                                                                       : normalTextColor());
    }
    validate();
}

void CardCaptureDataEntryViewController::cvvDidChange() {
    if (!cvvTextField) return;
    cardInfo.setCvv(cvvTextField->text());
    updateCvvColor();
    // The type has to be known before the cursor moves on, as it settles the length: while it is
    // open, three digits may still lack a fourth.
    if (isRecognizedCardType(cardInfo.cardType()) &&
        CardCaptureCVVTextFieldDelegate::isValidCVV(cardInfo.cvv().value_or(""), cardInfo.cardNumber())) {
        advanceToNextEmptyFieldFrom(cvvTextField);
    }
    validate();
}

void CardCaptureDataEntryViewController::updateCvvColor() {
    if (!cvvTextField) return;
    const std::string cvv = cardInfo.cvv().value_or("");
    if (CardCaptureCVVTextFieldDelegate::isValidCVV(cvv, cardInfo.cardNumber())) {
        cvvTextField->setTextColor(normalTextColor());
    } else {
        // Too short counts as unfinished and stays normal; too long is red. cardNumberDidChange
        // leads here as well, since a new type can make an unchanged CVV too long.
        cvvTextField->setTextColor(
            static_cast<long>(ui::text16::length(cvv)) > cvvLength() ? wrongTextColor() : normalTextColor());
    }
}

void CardCaptureDataEntryViewController::postalCodeDidChange() {
    if (!postalCodeTextField) return;
    // Trimmed in the same way as in done, so the text validated is the text sent.
    cardInfo.setPostalCode(trimmedOfWhitespace(postalCodeTextField->text()));
    validate();
}

void CardCaptureDataEntryViewController::cardholderNameDidChange() {
    if (!cardholderNameTextField) return;
    const std::string& name = cardholderNameTextField->text();
    cardInfo.setCardholderName(name);
    if (CardCaptureCardholderNameTextFieldDelegate::isValidCardholderName(name)) {
        cardholderNameTextField->setTextColor(normalTextColor());
    } else {
        cardholderNameTextField->setTextColor(
            static_cast<long>(ui::text16::length(name)) >= kCardholderNameLimit ? wrongTextColor()
                                                                                : normalTextColor());
    }
    validate();
}

// ---- Validation

long CardCaptureDataEntryViewController::cvvLength() const {
    const int length = CardCaptureCreditCardNumber::cvvLengthForCardType(cardInfo.cardType());
    // The lookup gives -1 while the type is open; 4, the longest of the lengths, then leaves room
    // for either kind of card.
    return length < 1 ? 4 : length;
}

std::string CardCaptureDataEntryViewController::cvvPlaceholder() const {
    // A length of 3 gives "123" and 4 gives "1234"; the clamp keeps the count within the ten
    // characters.
    return std::string("1234567890").substr(0, static_cast<std::size_t>(std::clamp(cvvLength(), 0L, 10L)));
}

bool CardCaptureDataEntryViewController::cardExpiryIsValid(const CardCaptureCreditCardInfo& cardInfo) {
    if (cardInfo.expiryMonth() == 0 || cardInfo.expiryYear() == 0) return false;
    const foundation::Date now = foundation::Calendar::now();
    // The window closes within the sixteenth year from now. A later year is compared in its own width
    // before it is ever narrowed for the calendar, which would wrap it into the window (or overflow).
    const int thisYear = foundation::Calendar::componentsFromDate(now).year;
    // In a year Y, years up to Y + 16 go on to the exact test and Y + 17 stops here.
    // std::cmp_greater compares the unsigned year with the signed sum by value, so neither is
    // converted.
    if (std::cmp_greater(cardInfo.expiryYear(), thisYear + 16)) return false;
    // The first day of the month after the expiry month; the calendar turns month 13 into January of the
    // next year.
    const foundation::Date end = foundation::Calendar::dateFromComponents(
        {static_cast<int>(cardInfo.expiryYear()), static_cast<int>(cardInfo.expiryMonth()) + 1, 1});
    // A card stays valid through the last day of its month. In the middle of June of year Y, May
    // of Y + 15 ends on 1 June and passes, while June of Y + 15 ends on 1 July, beyond the fifteen
    // years, and fails.
    return end >= now && end <= now.addingTimeInterval(kLongestExpiryWindow);
}

// Reads cardInfo and not the fields, so a handler has to store its value before calling this. A
// field that is not on the form is not judged, and the number is judged in manual entry alone.
bool CardCaptureDataEntryViewController::validate() {
    bool valid = true;
    if (manualEntry) valid = valid && CardCaptureCreditCardNumber::isValidNumber(cardInfo.cardNumber());
    if (expiryTextField) valid = valid && cardExpiryIsValid(cardInfo);
    if (cvvTextField)
        valid = valid && CardCaptureCVVTextFieldDelegate::isValidCVV(cardInfo.cvv().value_or(""),
                                                                     cardInfo.cardNumber());
    if (postalCodeTextField)
        valid = valid &&
                CardCapturePostalCodeTextFieldDelegate::isValidPostalCode(cardInfo.postalCode().value_or(""));
    if (cardholderNameTextField)
        valid = valid && CardCaptureCardholderNameTextFieldDelegate::isValidCardholderName(
                             cardInfo.cardholderName().value_or(""));
    if (auto item = navigationItem().rightBarButtonItem()) item->isEnabled = valid;
    return valid;
}

// ---- Actions

void CardCaptureDataEntryViewController::done() {
    // Done is only enabled for a valid form; a call that bypasses the button sends nothing either.
    if (!validate()) return;
    // The field's text carries group spaces, so it is reduced to digits again. Without a number
    // field the number in cardInfo is kept.
    if (manualEntry && numberTextField)
        cardInfo.setCardNumber(
            CardCaptureCreditCardNumber::stringByRemovingNonNumbers(numberTextField->text()));
    // A field that is not on the form is sent as none, which also clears a value cardInfo may have
    // come with. The host can thus tell a value not asked for from one typed in.
    cardInfo.setCvv(cvvTextField ? std::optional<std::string>(cvvTextField->text()) : std::nullopt);
    cardInfo.setPostalCode(postalCodeTextField
                               ? std::optional<std::string>(trimmedOfWhitespace(postalCodeTextField->text()))
                               : std::nullopt);
    cardInfo.setCardholderName(
        cardholderNameTextField ? std::optional<std::string>(cardholderNameTextField->text()) : std::nullopt);
    auto capture = paymentViewController();
    if (!capture) return;
    if (auto delegate = capture->paymentDelegate()) delegate->userDidProvideCreditCardInfo(cardInfo, capture);
}

// Takes the same route as done, but without validating or passing card data; with no payment
// controller or no delegate nothing happens.
void CardCaptureDataEntryViewController::cancel() {
    auto capture = paymentViewController();
    if (!capture) return;
    if (auto delegate = capture->paymentDelegate()) delegate->userDidCancelPaymentViewController(capture);
}

void CardCaptureDataEntryViewController::popToTop() {
    auto nav = navigationController();
    if (!nav) return;
    if (CardCaptureMacros::modernSystem()) {
        // Loops over a copy of the list, so handlers that run when a field gives up the keyboard
        // cannot disturb the loop.
        for (auto& field : std::vector(visibleTextFields)) field->resignFirstResponder();
        nav->setNavigationBarHidden(true, true);
    }
    // The payment controller is updated before the pop starts, so the flag and the current
    // orientation are already set when the first screen returns.
    if (auto capture = paymentViewController()) {
        capture->setCurrentViewControllerIsDataEntry(false);
        capture->setInitialInterfaceOrientationForViewcontroller(
            ui::Application::shared().statusBarOrientation());
    }
    nav->popToRootViewController(true);
}

}  // namespace tarvo
