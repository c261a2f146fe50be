/*
 * Runs the checks behind the right arrow of the card form and handles the replies to the two
 * look-ups that start from a card number. The arrow handler picks a check by the tag of the step
 * shown; a check that passes turns the page, one that fails leaves the form where it is and in
 * most cases reddens the field. An accepted card number also clears the state left by the previous
 * number and starts the look-ups, whose replies count only while their generation is the latest.
 * The payment-field reply is stored first and takes effect later, when the security-code step
 * applies it to the holder steps.
 */
#include <string>
#include <vector>

#include "tarvo/checkout/CardsController.h"
#include "tarvo/checkout/CheckoutTags.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/platform/foundation/MatchesPredicate.h"
#include "tarvo/platform/foundation/UnicodeText.h"
#include "tarvo/util/ValidateCard.h"
#include "tarvo/util/Validations.h"

namespace tarvo {

namespace {

// The pattern is built at the first call and shared by both holder-name steps. Blank, comma, dot,
// apostrophe and hyphen belong to the character class, so "O'Neil" fits, while an empty text fails
// because at least one character is required. The class opens in the first string literal and
// closes in the second; the hyphen stands last so that it is a plain character and not a range.
const foundation::MatchesPredicate& namePattern() {
    static const foundation::MatchesPredicate pattern(
        "^[a-zA-ZàáâäãåąčćęèéêëėįìíîïłńòóôöõøùúûüųūÿýżźñçčšžÀÁÂÄÃÅĄĆČĖĘÈÉÊËÌÍÎÏĮŁŃÒÓÔÖÕØÙÚÛÜŲŪŸÝŻŹÑßÇŒÆČŠŽ∂ð "
        ",.'-]+");
    return pattern;
}

const foundation::MatchesPredicate& emailPattern() {
    static const foundation::MatchesPredicate pattern("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}");
    return pattern;
}

// Turns the row chosen in the document list into the kind whose rule applies. The cases follow the
// order of that list, so reordering its rows means reordering these too; an index outside 0 to 4,
// negative ones included, becomes OTROS.
DocumentType documentKind(std::int64_t index) {
    switch (index) {
        case 0:
            return DocumentType::DNI;
        case 1:
            return DocumentType::CARNET_EXT;
        case 2:
            return DocumentType::PASAPORTE;
        case 3:
            return DocumentType::P_NAC;
        case 4:
            return DocumentType::RUC;
        default:
            return DocumentType::OTROS;
    }
}

// Used for log lines only. The switch has no default, so a compiler that warns about unhandled
// enumerators can point here when a kind is added; the return after it covers a value outside the
// enumeration.
const char* caseName(DocumentType kind) {
    switch (kind) {
        case DocumentType::DNI:
            return "DNI";
        case DocumentType::CARNET_EXT:
            return "CARNET_EXT";
        case DocumentType::PASAPORTE:
            return "PASAPORTE";
        case DocumentType::P_NAC:
            return "P_NAC";
        case DocumentType::RUC:
            return "RUC";
        case DocumentType::OTROS:
            return "OTROS";
    }
    return "OTROS";
}

// Length as the user sees it: characters of the text as shown, blanks included.
std::size_t length(const ui::TextField& field) {
    return foundation::characterCount(field.text());
}

// The last blank-separated group of the number ("" after a trailing blank).
std::string lastGroup(const std::string& number) {
    // For "4000 1234 5678 9010" the last blank is at position 14, so the text from 15 on, "9010",
    // is returned. A text without a blank comes back whole.
    const auto blank = number.rfind(' ');
    return blank == std::string::npos ? number : number.substr(blank + 1);
}

// The step's field passes: black again, and on to the next page.
void pass(CardsController& tab, ui::TextField& field) {
    field.setTextColor(ui::Color::blackColor());
    tab.nextPage();
}

// The step's field is refused: it turns red and the form stays where it is.
void fail(ui::TextField& field) {
    field.setTextColor(ui::Color::redColor());
}

void check(CardsController& tab, ui::TextField& field, bool ok) {
    ok ? pass(tab, field) : fail(field);
}

// A holder field the user cannot edit cannot be corrected either: its step is passed as it stands.
bool passDisabledHolder(CardsController& tab, const ui::TextField& field) {
    // A false result means that nothing was done and the caller must go on with its own check;
    // true means that the page has already been turned and the caller must return at once, or the
    // form would move twice.
    if (field.isEnabled()) return false;
    tab.nextPage();
    return true;
}

// The document number by the rule of its kind; `logDni` adds the console lines of the DNI rule.
void checkDocumentNumber(CardsController& tab, ui::TextField& field, DocumentType kind, bool logDni) {
    const std::string& text = field.text();
    // The expected length comes from the tab's selected index and not from `kind`. The two agree
    // only if the caller derived `kind` from that same index, as checkDocumentStep does.
    const bool fullLength =
        length(field) == CardsController::documentNumberLength(tab.modelDocumentType.index);
    switch (kind) {
        case DocumentType::DNI: {
            if (fullLength && isNumeric(text)) {
                field.setTextColor(ui::Color::blackColor());
                if (logDni) foundation::log("1");
                tab.nextPage();
            } else {
                if (logDni) foundation::log("2");
                fail(field);
            }
            return;
        }
        case DocumentType::CARNET_EXT:
        case DocumentType::PASAPORTE:
            check(tab, field, fullLength && isAlphanumeric(text));
            return;
        default:
            return;  // kinds without a rule are not checked
    }
}

}  // namespace

// ---- The right arrow: the check of the step shown, which moves on when it passes.

void CardsController::btnGoNavigationRight() {
    // The step is told by the tag of its view and not by its page number, because
    // triggerEditableFields can remove steps and shift the pages behind them. A view with another
    // tag leaves the arrow without effect.
    switch (getCurrentContentView()->tag()) {
        case kStepCardNumber:
            return checkCardNumberStep();
        case kStepExpiry:
            return checkExpiryStep();
        case kStepSecurityCode:
            return checkSecurityCodeStep();
        case kStepNames:
            return checkNamesStep();
        case kStepLastNames:
            return checkLastNamesStep();
        case kStepDocument:
            return checkDocumentStep();
        case kStepEmail:
            return checkEmailStep();
        default:
            return;
    }
}

void CardsController::checkCardNumberStep() {
    ui::TextField& field = *txtCardNumber;
    // Blanks count here: sixteen digits in four groups make 16 + 3 = 19 characters, exactly the
    // upper limit used below.
    const std::size_t n = length(field);
    const auto wallet = sliderWallet();
    const auto brands = wallet->setBrandsCodesToEnums(wallet->cardsBrands);
    // The tests run from cheap to costly and stop at the first that refuses, so the validator sees
    // only a number of acceptable length whose card type has been recognised.
    if (n < 12 || n > 19 || !cardTypeName ||
        !ValidateCard::validate(field.text(), true, true, true, brands)) {
        fail(field);
        return;
    }
    view()->endEditing(true);
    field.setTextColor(ui::Color::blackColor());
    if (wallet->uilabelCardNumber) wallet->uilabelCardNumber->setText("***" + lastGroup(field.text()));
    // The reset must come before the look-ups: it drops the stored plan reply and the plan block,
    // and run afterwards it could wipe out what a reply to the new number had just put there.
    resetPayStepForNewNumber();
    lookUpNumber();
    // Security code, expiry and document number are emptied each time this step passes, even when
    // the number is unchanged, so values typed for one card are not carried over to another.
    txtCvv->setText("");
    txtMonthYear->setText("");
    txtDocumentNumber->setText("");
    nextPage();
}

// Brings the pay step back to its neutral state. It undoes what planesCuotasCompleted may have
// left behind after a refusal: the disabled and dimmed pay button, the disabled remember button
// and the visible error text.
void CardsController::resetPayStepForNewNumber() {
    removeFieldPayPlansCuotas();
    // The block of the previous number is gone, and so are its reply and choices.
    modelQuotaPlan.reset();
    dropDownPayTypeIndex.reset();
    dropDownDueTypeIndex.reset();
    uibtnPay->setEnabled(true);
    if (auto colour = uibtnPay->backgroundColor())
        uibtnPay->setBackgroundColor(colour->withAlphaComponent(1.0));
    btnRememberCard->setEnabled(true);
    viewMessageError->setText("");
    viewMessageError->setHidden(true);
}

void CardsController::lookUpNumber() {
    // Blanks are taken out before the cut: "4000 1234 5678 9010" gives "400012", whereas cutting
    // first would leave only five digits and a blank.
    const std::string bin(foundation::leadingCharacters(foundation::withoutBlanks(txtCardNumber->text()), 6));
    // Both requests carry the same new generation, which makes the replies to every earlier number
    // outdated at once. The value is copied into the callbacks because the member moves on with
    // the next look-up.
    const std::uint64_t generation = ++lookupGeneration;
    // The callbacks hold a strong pointer, so the controller lives at least until they are
    // released. The controller must itself be owned by a shared_ptr for this call to work.
    auto self = std::static_pointer_cast<CardsController>(shared_from_this());
    if (enablePlanQuota) {
        serviceVADEZ->getPlanesCuotas(
            bin, [self, generation](bool success, ErrorModelPtr, std::optional<foundation::Data> data) {
                self->planesCuotasCompleted(generation, success, data);
            });
    }
    if (paymentDynamicFields) {
        serviceVADEZ->getPaymentFields(bin, [self, generation](bool success, ErrorModelPtr error,
                                                               std::optional<ModelPaymentFields> fields) {
            self->paymentFieldsCompleted(generation, success, error, fields);
        });
    } else {
        foundation::log("not paymentDynamicFields");
    }
}

void CardsController::checkExpiryStep() {
    // A whole "MM/YY": a text set in code has not been through the keystroke filter.
    const std::string& text = txtMonthYear->text();
    // The size test makes the prefix test a test of the whole value: an unfinished "12/" has three
    // characters and is refused.
    check(*this, *txtMonthYear, text.size() == 5 && isExpiryPrefix(text));
}

void CardsController::checkSecurityCodeStep() {
    ui::TextField& field = *txtCvv;
    const std::size_t n = length(field);
    if ((n != 3 && n != 4) || !isNumeric(field.text())) {
        fail(field);
        return;
    }
    field.setTextColor(ui::Color::blackColor());
    const auto wallet = sliderWallet();
    // Pages 0 to size - 1 are saved cards and the page after them is the new-card form: with three
    // saved cards the form is page 3. Only there, and only with dynamic fields switched on, do the
    // holder steps have to be arranged before the page turns.
    if (wallet->getCurrentPageCards() != int(wallet->cards.size()) || !paymentDynamicFields) {
        nextPage();
    } else if (triggerEditableFields()) {
        nextPage();
    } else {
        // Reached when the payment-field reply has not been stored. The code was accepted and the
        // field stays black, but the form waits on this step; pressing the arrow again after the
        // reply has arrived moves on.
        foundation::log("incorect");
    }
}

void CardsController::checkNamesStep() {
    ui::TextField& field = *txtName;
    if (passDisabledHolder(*this, field)) return;
    // Without dynamic fields the controller's own status decides, otherwise the one from the
    // look-up. In both cases a name that is merely shown passes without the pattern, since the
    // user did not type it.
    if (!paymentDynamicFields) {
        if (statusHolderName == StatusField::visible) {
            nextPage();
        } else {
            check(*this, field, namePattern().evaluate(field.text()));
        }
        return;
    }
    // With no stored reply the status is unknown, so the arrow neither turns the page nor marks
    // the field.
    if (!modelPaymentFields) return;
    if (modelPaymentFields->statusHolderName() == StatusField::visible) {
        nextPage();
    } else {
        check(*this, field, namePattern().evaluate(field.text()));
    }
}

void CardsController::checkLastNamesStep() {
    ui::TextField& field = *txtLastname;
    if (passDisabledHolder(*this, field)) return;
    if (statusHolderName == StatusField::visible) {
        // One page on, as it stands: no clamping and no change of the arrows.
        currentPageSteps += 1;
        // The offset is the page number times the page width: with a width of 300, going from page
        // 2 to page 3 scrolls to 900. The vertical offset is kept.
        if (auto scroll = scrollViewSteps())
            scroll->setContentOffset({currentPageSteps * widthscrollViewSteps, scroll->contentOffset().y});
        return;
    }
    check(*this, field, namePattern().evaluate(field.text()));
}

void CardsController::checkDocumentStep() {
    foundation::log("trigger document");
    ui::TextField& field = *txtDocumentNumber;
    const DocumentType kind = documentKind(modelDocumentType.index);
    if (passDisabledHolder(*this, field)) return;
    if (!paymentDynamicFields) {
        // In this mode every status other than visible has the number checked; with dynamic
        // fields, further down, only editable does.
        if (statusDocument == StatusField::visible) {
            nextPage();
        } else {
            checkDocumentNumber(*this, field, kind, false);
        }
        return;
    }
    if (!modelPaymentFields) {
        foundation::log("error");
        return;
    }
    const StatusField status = modelPaymentFields->statusDocument();
    if (status == StatusField::visible) nextPage();
    foundation::log("app.statusDocument(): ", caseName(status));
    if (status == StatusField::editable) {
        foundation::log("dropDownDocType: ", caseName(kind));
        checkDocumentNumber(*this, field, kind, true);
    }
}

void CardsController::checkEmailStep() {
    ui::TextField& field = *txtEmail;
    if (passDisabledHolder(*this, field)) return;
    // Starts with the controller's own status, which the stored reply replaces when dynamic fields
    // are on. The fallback from undefined to editable applies only to the controller's own status;
    // an undefined one from the reply leaves the step without effect.
    StatusField status = statusEmail;
    if (paymentDynamicFields) {
        if (!modelPaymentFields) {
            foundation::log("error");
            return;
        }
        status = modelPaymentFields->statusEmail();
    } else if (status == StatusField::undefined) {
        // An e-mail step without a stated status is shown editable; it must be passable.
        status = StatusField::editable;
    }
    if (status == StatusField::visible) {
        nextPage();
    } else if (status == StatusField::editable) {
        check(*this, field, emailPattern().evaluate(field.text()));
    }
}

// ---- Payment-field look-up reply

void CardsController::paymentFieldsCompleted(std::uint64_t generation, bool success,
                                             const ErrorModelPtr& error,
                                             const std::optional<ModelPaymentFields>& fields) {
    // A reply to an earlier number is dropped before anything is stored, as replies may arrive in
    // another order than their requests. Moving to a saved card raises the counter too.
    if (generation != lookupGeneration) {
        foundation::log("paymentDynamicFields.Outdated");
        return;
    }
    if (success && fields) {
        foundation::log("paymentDynamicFields.Success.0");
        modelPaymentFields = fields;
    } else if (success) {
        foundation::log("paymentDynamicFields.Fail.1");
    } else {
        foundation::log("paymentDynamicFields.Fail.2: ", error ? error->localizedDescription() : "");
    }
}

// ---- Holder presets

bool CardsController::triggerEditableFields() {
    // False means that no reply is stored and nothing was changed. The caller turns the page only
    // on true, so the steps are already removed or filled in when the form moves on.
    if (!modelPaymentFields) return false;
    const StatusField names = modelPaymentFields->statusHolderName();
    const StatusField document = modelPaymentFields->statusDocument();
    const StatusField email = modelPaymentFields->statusEmail();
    const std::string banner(49, '=');
    foundation::log(banner);
    foundation::log("app.statusHolderName(): ", caseName(names));
    foundation::log("app.statusDocument(): ", caseName(document));
    foundation::log("app.statusEmail(): ", caseName(email));
    foundation::log(banner);

    // Both statuses keep the step and differ only in whether its field can be edited; any other
    // status removes the step. A field disabled here is later let through by passDisabledHolder.
    auto shown = [](StatusField status) {
        return status == StatusField::visible || status == StatusField::editable;
    };

    if (shown(names)) {
        txtName->setText(statusHolderNameValueName);
        txtLastname->setText(statusHolderNameValueLastname);
        const bool editable = names == StatusField::editable;
        txtName->setEnabled(editable);
        txtLastname->setEnabled(editable);
        if (auto caption = sliderWallet()->uilabelCardNumber) {
            // A fixed name goes straight onto the card face; an editable one gets a general
            // caption, as the user may still change it.
            caption->setText(editable ? std::string("Datos del titular")
                                      : statusHolderNameValueName + " " + statusHolderNameValueLastname);
        }
    } else {
        removeStep(kStepNames);
        removeStep(kStepLastNames);
    }

    if (shown(document)) {
        // Unlike the names and the e-mail, the document has no preset value, so the field starts
        // empty even when it cannot be edited.
        txtDocumentNumber->setText("");
        txtDocumentNumber->setEnabled(document == StatusField::editable);
    } else {
        removeStep(kStepDocument);
    }

    if (shown(email)) {
        txtEmail->setText(statusHolderNameValueEmail);
        txtEmail->setEnabled(email == StatusField::editable);
    } else {
        removeStep(kStepEmail);
    }
    return true;
}

// ---- Plan look-up reply

void CardsController::planesCuotasCompleted(std::uint64_t generation, bool success,
                                            const std::optional<foundation::Data>& data) {
    if (generation != lookupGeneration) {
        foundation::log("getPlanesCuotas.Outdated");
        return;
    }
    auto showError = [this](const std::string& text) {
        viewMessageError->setText(text);
        viewMessageError->setHidden(false);
    };
    if (!success) {
        foundation::log("getPlanesCuotas.Add.Fail: ");
        showError("Ocurrio un error");
        return;
    }
    std::optional<ModelQuotaPlan> reply;
    try {
        // Missing data reaches the decoder as an empty buffer, so it needs no branch of its own.
        // If decoding throws, modelQuotaPlan is left untouched, because the result is stored only
        // after the try block.
        reply = foundation::decodeJson<ModelQuotaPlan>(data.value_or(foundation::Data{}));
    } catch (const std::exception& e) {
        foundation::log("e: ", e.what());
        foundation::log("getPlanesCuotas.Add.Fail: ", "ocurrio un error");
        showError("Ocurrio un error");
        return;
    }
    modelQuotaPlan = reply;
    // "00" is the one code treated as success. Success without plans is no error for the user:
    // nothing is added and no message appears.
    if (reply->errorCode == "00") {
        if (!reply->planes || reply->planes->empty()) {
            foundation::log("getPlanesCuotas.Add.Fail.NotPlans");
            return;
        }
        foundation::log("getPlanesCuotas.Add.Success.0");
        addFieldPayPlansCuotas(*reply);
        return;
    }
    foundation::log("getPlanesCuotas.Add.Fail: ", reply->errorMessage);
    // Only a decoded refusal blocks payment. A failed request or an unreadable reply shows a
    // message but leaves the buttons alone. The block lasts until resetPayStepForNewNumber lifts
    // it for the next accepted number.
    uibtnPay->setEnabled(false);
    if (auto colour = uibtnPay->backgroundColor())
        uibtnPay->setBackgroundColor(colour->withAlphaComponent(0.8));
    btnRememberCard->setEnabled(false);
    showError(reply->errorMessage);
}

}  // namespace tarvo
