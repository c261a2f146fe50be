#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tarvo/cardcapture/CardCapturePaymentViewController.h"
#include "tarvo/checkout/SliderWallet.h"
#include "tarvo/checkout/SliderWalletDelegate.h"
#include "tarvo/checkout/TarvoProtocol.h"
#include "tarvo/model/ModelCard.h"
#include "tarvo/model/ModelDocumentType.h"
#include "tarvo/model/ModelMerchant.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/model/ModelPaymentFields.h"
#include "tarvo/model/ModelQuotaPlan.h"
#include "tarvo/model/StatusField.h"
#include "tarvo/model/TypeBusinessService.h"
#include "tarvo/pager/IndicatorInfoProvider.h"
#include "tarvo/platform/ui/ActivityIndicator.h"
#include "tarvo/platform/ui/AlertController.h"
#include "tarvo/platform/ui/Button.h"
#include "tarvo/platform/ui/GestureRecognizer.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/Label.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/TextView.h"
#include "tarvo/platform/ui/View.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/service/ServiceVADEZ.h"
#include "tarvo/service/ServiceVODODUV.h"
#include "tarvo/widgets/DropDown.h"
#include "tarvo/widgets/RadioButton.h"

namespace tarvo {

class BtnNav;
class CardCaptureView;
class CardEncryptor;

// The tint of the focused step field.
const std::string& INPUTS_TINT_COLOR();

// The card tab of the checkout: the saved-card carousel above a step-by-step card form, the overlays and the
// payment. One class in several source files, one per area:
//   CardsController.cpp            the focus tint, initialisers, tab info, the carousel accessor
//   CardsControllerConstrains.cpp  layout and per-device sizes
//   CardsControllerOverlays.cpp    view loading, loading overlays, payment overlay, result sheet, finish
//   CardsControllerStart.cpp       scene and appearance, settings from the order, accepted brands, start-up,
//                                  new-card and saved-card step rows, scroll synchronisation, page changes
//   CardsControllerWallet.cpp      saved-card list, removal, saved-card steps and their plan look-up,
//                                  carousel delegate
//   CardsControllerForm.cpp        the row of steps, step builders, pay-step rows, plan block layout,
//                                  arrows and paging, drop-down buttons
//   CardsControllerSteps.cpp       the right arrow's step checks, holder presets, the replies of the number's
//                                  plan and payment-field look-ups
//   CardsControllerPlans.cpp       the plan block filled from a plan reply, its removal and hiding, the plan
//                                  choice, the plans alert
//   CardsControllerInput.cpp       keystroke filter, the wall-clock month and year
//   CardsControllerFace.cpp        the live card face: number font, reset, flip, brand look
//   CardsControllerScan.cpp        card-capture hand-off
//   CardsControllerPayment.cpp     form values, pay action, storing the typed card in the wallet
//   CardsControllerAuthorize.cpp   plan gate, the authorisation request, ending an attempt that sends nothing
//   CardsControllerResult.cpp      the authorisation's result, the saved-card message, the token store
// Beside them:
//   CheckoutStoryboard.{h,cpp}     the scene's views and outlets
//   CheckoutTags.h                 the view tags: steps, pay-step rows, carousel pages, face elements, result
//   tarvo/model/CardEncryptor.h    everything encrypted with the order's key, the key parsed once per attempt
//
// The plan flow. A typed card: the number step's check, checkCardNumberStep() (Steps), clears the pay
// step of the previous number (resetPayStepForNewNumber) and asks for the plans of the first six digits
// (lookUpNumber); the reply comes to planesCuotasCompleted() (Steps), which ignores an outdated pass and
// builds the plan block with addFieldPayPlansCuotas() (Plans, over layoutPlanBlock in Form). The user's
// choices land in selectPayType() (Plans) and selectDueType() (Form). A saved card: its steps,
// addSectionsOnCardDynamic() (Wallet), ask for its plans; the reply comes to savedCardPlansCompleted() and
// the plan choice to selectSavedCardPlan() (Wallet). At pay time planGate() and applyPlanGate()
// (Authorize) turn the choices into the request's plan and quota, or refuse the payment.
//
// The payment flow. It starts at save() (Payment), the pay button's action: one attempt at a time
// (paymentInFlight), the payment overlay up, the form read (formDictionary, holderDictionary). A typed
// card the user asked to remember goes first to the wallet: saveCardToken() (Payment) makes the attempt's
// CardEncryptor (paymentEncryptor) and sends the token request; its reply comes to cardTokenCreated()
// (Payment), which goes on to processPayment() with the card stored or without. Everything else goes to
// processPayment() (Authorize) at once. processPayment() takes the encryptor the token request left, or
// makes the attempt's own, and calls authorizePayment(). That reads the form, chooses the road (new,
// stored or just-saved card), writes the body's sections, applies the plan gate and sends it with
// sendAuthorization(); an attempt that sends nothing ends in refusePayment(). The reply comes to
// paymentResult() (Result).
//
// The result sheet. paymentResult() (Result) tells the host first, takes the payment overlay away, builds
// the sheet with createViewThanks() (Overlays: icon and message, below the screen, the finishing tap
// moved onto it) and slides it up with showMessageSaveCard() (Result). A tap on it runs
// btnFinishGoToMerchant() (Overlays), which removes the sheet and pops back to the host's first screen.
class CardsController : public ui::ViewController,
                        public IndicatorInfoProvider,
                        public SliderWalletDelegate,
                        public CardCapturePaymentViewControllerDelegate,
                        public ui::TextFieldDelegate,
                        public ui::ScrollViewDelegate {
  public:
    CardsController();
    ~CardsController() override;

    // ======================================================================================
    // State, in declaration order. Fields marked "set before use" are empty until start-up.
    // ======================================================================================
    std::optional<ModelOrder> modelOrder;        // set before use
    std::optional<ModelMerchant> modelMerchant;  // set before use
    std::optional<ModelQuotaPlan> modelQuotaPlan;
    std::optional<ModelPaymentFields> modelPaymentFields;
    std::shared_ptr<ServiceVADEZ> serviceVADEZ;          // set before use
    std::shared_ptr<ServiceVODODUV> serviceUserVODODUV;  // set before use
    std::optional<std::string> cardTypeName;
    std::vector<ModelCardResult> cards;
    std::shared_ptr<ui::TextView> viewMessageError;
    bool makeInititalReverseCard = false;
    std::shared_ptr<ui::Label> viewCardCCVHelpQuestion;
    std::shared_ptr<ui::TextField> txtCvv;
    std::shared_ptr<ui::TextField> txtName;
    std::shared_ptr<ui::TextField> txtLastname;
    std::shared_ptr<ui::TextField> txtEmail;
    std::shared_ptr<ui::TextField> txtMonthYear;
    std::shared_ptr<ui::TextField> txtCardNumber;
    std::shared_ptr<ui::TextField> txtDocumentType;
    std::shared_ptr<ui::TextField> txtDocumentNumber;
    std::shared_ptr<ui::TextField> txtPaymentType;
    std::shared_ptr<ui::TextField> txtDueType;
    std::shared_ptr<ui::Button> btnDueType;
    std::optional<int> dropDownDueTypeIndex;
    const std::shared_ptr<DropDown> dropDownDueType;
    std::shared_ptr<ui::Button> btnPayType;
    std::optional<int> dropDownPayTypeIndex;
    const std::shared_ptr<DropDown> dropDownPayType;
    std::shared_ptr<ui::Button> btnDocType;
    const std::shared_ptr<DropDown> dropDownDocType;
    ModelDocumentType modelDocumentType;
    std::shared_ptr<ui::Button> uibtnPay;
    int currentPageSteps = 0;
    double widthscrollViewSteps = 0;
    std::shared_ptr<ui::View> uiViewLoadingFields;
    std::shared_ptr<ui::ActivityIndicator> idicatorViewFields;
    std::shared_ptr<ui::View> uiViewLoadingCardAdd;
    std::shared_ptr<ui::ActivityIndicator> idicatorViewCardAdd;
    std::shared_ptr<ui::View> uiViewLoadingCardList;
    std::shared_ptr<ui::ActivityIndicator> idicatorViewCardList;
    std::shared_ptr<ui::View> uiViewLoadingCardDelete;
    std::shared_ptr<ui::ActivityIndicator> idicatorViewCardDelete;
    std::shared_ptr<ui::View> uiViewLoadingPayment;
    std::shared_ptr<ui::View> uiViewBackgroundPayment;
    std::shared_ptr<ui::ActivityIndicator> idicatorViewPayment;
    std::shared_ptr<ui::View> uiViewLoadingPC;
    std::shared_ptr<ui::View> uiViewBackgroundPC;
    std::shared_ptr<ui::ActivityIndicator> idicatorViewPC;
    bool isaCardNew = false;
    bool rememberCard = false;
    std::shared_ptr<RadioButton> btnRememberCard;
    std::shared_ptr<ui::View> uiViewThanks;
    std::shared_ptr<ui::ImageView> logoPoweredBy;
    std::shared_ptr<BtnNav> btnNavigationLeft;   // set before use
    std::shared_ptr<BtnNav> btnNavigationRight;  // set before use
    std::string arrowsColor;
    std::string fieldsKeysColor;
    std::string fieldsValuesColor;
    double fieldsKeysSize = 14;
    double fieldsValuesSize = 14;
    bool fieldsKeysBold = true;
    bool fieldsValuesBold = false;
    std::string colorPayBackButton;
    std::string colorPayTextButton;
    bool enabledWallet = false;
    bool enablePlanQuota = false;
    bool paymentDynamicFields = false;
    TypeBusinessService businessService = TypeBusinessService::ecommerce;
    std::string amount;
    StatusField statusHolderName = StatusField::undefined;
    StatusField statusDocument = StatusField::undefined;
    StatusField statusEmail = StatusField::undefined;
    std::string statusHolderNameValueName;
    std::string statusHolderNameValueLastname;
    std::string statusHolderNameValueEmail;
    std::string statusHolderNameValueDoc;
    bool statusHolderNameEditable = false;
    bool statusDocumentEditable = false;
    bool statusEmailEditable = false;
    std::shared_ptr<ui::TextField> whatFieldSelected;

    // The host delegate, held weakly: none once the host lets go.
    virtual std::shared_ptr<TarvoProtocol> tarvoProtocol() const { return tarvoProtocol_.lock(); }
    virtual void setTarvoProtocol(std::weak_ptr<TarvoProtocol> delegate) {
        tarvoProtocol_ = std::move(delegate);
    }
    // The carousel, made on first read (its tooltip prepared, this tab as its weak delegate).
    virtual std::shared_ptr<SliderWallet> sliderWallet();
    // The scene's two outlets (weak).
    virtual std::shared_ptr<ui::ScrollView> scrollViewSteps() const { return scrollViewSteps_.lock(); }
    virtual void setScrollViewSteps(std::weak_ptr<ui::ScrollView> view) {
        scrollViewSteps_ = std::move(view);
    }
    virtual std::shared_ptr<ui::ScrollView> scrollViewCards() const { return scrollViewCards_.lock(); }
    virtual void setScrollViewCards(std::weak_ptr<ui::ScrollView> view) {
        scrollViewCards_ = std::move(view);
    }

    IndicatorInfo indicatorInfo(TabPagerViewController& pager) override;

    // ======================================================================================
    // Layout, overlays, result sheet (CardsControllerConstrains.cpp, CardsControllerOverlays.cpp)
    // ======================================================================================
    // Builds the scene: the two scroll views and the finishing tap (CheckoutStoryboard.cpp).
    void loadView() override;
    void viewDidLoad() override;
    virtual void setConstrains();
    // The card tab's sizes for the running device model.
    struct DeviceSizes {
        double HeightCard = 0;
        int SpaceBetwwenTabAndCards = 0;
        int SpaceBetwwenCardsAndSteps = 0;
        bool operator==(const DeviceSizes&) const = default;
    };
    virtual DeviceSizes getSizesByDevice();
    // The tap that sends btnFinishGoToMerchant: on the root view (disabled) until a result sheet takes it.
    std::shared_ptr<ui::TapGestureRecognizer> finishTapRecognizer;
    virtual void createLoadingPC(const std::shared_ptr<ui::View>& contentView);
    virtual void showLoadingPayment();
    virtual void removeLoadingPayment();
    virtual void createLoadingPayment(const std::string& message);
    virtual void createLoadingFields();
    virtual void createLoadingCardAdd();
    virtual void createLoadingCardList();
    virtual void createLoadingCardDelete();
    virtual void createViewThanks(bool onSuccess, const std::string& message);
    virtual void btnFinishGoToMerchant();

    // ======================================================================================
    // Settings, start-up, scroll synchronisation (CardsControllerStart.cpp)
    // ======================================================================================
    void viewWillAppear(bool animated) override;
    virtual void settingsGlobalsParams();
    virtual void start();
    virtual std::vector<std::string> availableBrands();
    virtual void createFieldsScrollSteps();
    virtual void addSectionsOnCardNew();
    virtual void addSectionsOnCardPublishStatic();
    virtual void activePlanesDefault();
    // The plan block of the pay step, shown or hidden; none without a pay step or plan block.
    virtual std::shared_ptr<ui::View> hiddenPlanesCuotas(bool isHidden);
    virtual void loadPoweredByImage(const std::string& urlHeader);
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // What the carousel calls once its page changed (true: the new-card page is shown).
    virtual void pageChangeCompletion(bool isNewCardPage);

    // ======================================================================================
    // Saved cards and the carousel's delegate (CardsControllerWallet.cpp)
    // ======================================================================================
    virtual void loadCards();
    // The wallet's reply to loadCards: the carousel and the first card's form, or the "Card: " alert.
    virtual void loadCardsCompleted(bool onSuccess, const ErrorModelPtr& error,
                                    const std::optional<ModelCard>& model);
    virtual void addSectionsOnCardDynamic(const ModelCardResult& card);
    // Removes the card of the sender's page at the wallet engine (completion(false) at once when the
    // sender is on no saved-card page).
    void deleteApiCard(const std::shared_ptr<ui::Button>& sender,
                       std::function<void(bool)> completion) override;
    void applyAfterDelete() override;
    std::shared_ptr<CardsController> getSelf() override;
    // A saved card's plan reply. `request` numbers the look-up: only the latest one, while its card is
    // still shown, fills the lists; any reply stops and removes the spinners its own look-up made.
    virtual void savedCardPlansCompleted(std::uint64_t request, const std::string& token,
                                         const std::vector<std::weak_ptr<ui::ActivityIndicator>>& spinners,
                                         bool onSuccess, const std::optional<foundation::Data>& data);
    // The plan list's choice on a saved card's pay step, over the reply that listed the plans.
    virtual void selectSavedCardPlan(const ModelQuotaPlan& plan, int index, const std::string& item);
    // Numbers the saved-card plan look-ups.
    std::uint64_t savedCardPlanRequest = 0;

    // ======================================================================================
    // Step form, arrows, plan block (CardsControllerForm.cpp)
    // ======================================================================================
    virtual void setScrollView();
    virtual void setScrollClear();
    virtual void setScrollViewStepsNavigation();
    virtual std::shared_ptr<ui::View> getCurrentContentView();
    virtual void addFieldCardNumber();
    virtual void addFieldExpired();
    virtual void addFieldCvv2();
    virtual void addFieldName(const std::string& textValue, bool editable);
    virtual void addFieldLastname(const std::string& textValue, bool editable);
    virtual void addFieldDoc(const std::string& textValue, bool editable);
    virtual void addFieldEmail(const std::string& textValue, bool editable);
    virtual void addFieldPay(bool isCardNew);
    virtual void firstPage();
    virtual void nextPage();
    virtual void prevPage();
    virtual void btnGoNavigationLeft();
    virtual double getWidthAllSubViews();
    virtual std::shared_ptr<ui::View> getViewByTag(int tag);
    virtual void removeStep(int tag);
    // Pay-step rows: each returns the row it made, frame set, not added.
    virtual std::shared_ptr<ui::View> addFieldPayRemember(const std::shared_ptr<ui::View>& contentView,
                                                          double positionY);
    virtual std::shared_ptr<ui::View> addFieldPayPlanesCuotasStatic(
        const std::shared_ptr<ui::View>& contentView, double positionY);
    virtual std::shared_ptr<ui::View> addFieldPayButton(const std::shared_ptr<ui::View>& contentView,
                                                        double positionY);
    virtual std::shared_ptr<ui::TextView> addErrorMessage(const std::shared_ptr<ui::View>& contentView,
                                                          double positionY);
    virtual void tapRememberCard(const std::shared_ptr<RadioButton>& radioButton);
    virtual void tapBtnDropDownDocShow(const std::shared_ptr<ui::Button>& sender);
    virtual void tapBtnDropDownDueShow(const std::shared_ptr<ui::Button>& sender);
    virtual void tapBtnDropDownPayShow(const std::shared_ptr<ui::Button>& sender);
    // The instalment list's selection handler, shared by the empty and the filled plan block.
    virtual void selectDueType(int index, const std::string& item);

  protected:
    // The plan block's layout, shared by the empty and the filled variant: new plan and instalment
    // buttons, the two lists re-anchored to them, the instalment list emptied.
    std::shared_ptr<ui::View> layoutPlanBlock(const std::shared_ptr<ui::View>& contentView, double positionY);
    // One title and one input field: the steps of the number, expiry, security code, names and e-mail.
    void addSingleFieldStep(int tag, const std::string& title, const std::shared_ptr<ui::TextField>& field,
                            const std::optional<std::string>& textValue, std::optional<bool> editable);
    // A new step view one page wide, after the ones already in the row.
    std::shared_ptr<ui::View> makeStepView(int tag);
    // Appends a built step view and widens the content by its page.
    void appendStepView(const std::shared_ptr<ui::View>& step);

  public:
    // ======================================================================================
    // The right arrow, holder presets, look-up replies (CardsControllerSteps.cpp)
    // ======================================================================================
    // The check of the step shown (by its tag); a step that passes moves the form on.
    virtual void btnGoNavigationRight();
    // False when no payment-field reply is stored (nothing changes then).
    virtual bool triggerEditableFields();
    // Replies of the plan and payment-field look-ups; `generation` is the number pass that asked.
    virtual void planesCuotasCompleted(std::uint64_t generation, bool success,
                                       const std::optional<foundation::Data>& data);
    virtual void paymentFieldsCompleted(std::uint64_t generation, bool success, const ErrorModelPtr& error,
                                        const std::optional<ModelPaymentFields>& fields);
    // Counts the passes of the number step: a look-up reply of an older pass is ignored.
    std::uint64_t lookupGeneration = 0;

    // ======================================================================================
    // Instalment plans of the pay step (CardsControllerPlans.cpp)
    // ======================================================================================
    virtual void removeFieldPayPlansCuotas();
    virtual void hiddenPlanes(bool hidden);
    virtual std::shared_ptr<ui::View> addFieldPayPlanesCuotas(const std::shared_ptr<ui::View>& contentView,
                                                              double positionY, const ModelQuotaPlan& app);
    virtual void addFieldPayPlansCuotas(const ModelQuotaPlan& app);
    virtual std::shared_ptr<ui::AlertController> alertPlanesInfo();
    // The plan list's selection handler, reading the lists of the reply its block was built from.
    virtual void selectPayType(const ModelQuotaPlan& app, int index, const std::string& item);

  protected:
    // ======================================================================================
    // The right arrow's check of each step (CardsControllerSteps.cpp, continued)
    // ======================================================================================
    // One a step. The number step, once it passes, resets the pay step for the new number and starts the
    // number's look-ups.
    void checkCardNumberStep();
    void checkExpiryStep();
    void checkSecurityCodeStep();
    void checkNamesStep();
    void checkLastNamesStep();
    void checkDocumentStep();
    void checkEmailStep();
    // The plan block, its reply and choices of the previous number go; the pay button and the remember
    // radio are enabled again and the error text is emptied.
    void resetPayStepForNewNumber();
    // The plan and payment-field look-ups of the number's first six digits, as a new pass.
    void lookUpNumber();

  public:
    // ======================================================================================
    // Keystroke filter (CardsControllerInput.cpp), live card face (CardsControllerFace.cpp),
    // card-capture hand-off (CardsControllerScan.cpp)
    // ======================================================================================
    // Every edit of the form's fields: accepts it, refuses it, or writes the formatted text itself and
    // answers false. Keeps the card face in step.
    bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                const std::string& replacement) override;
    // The two-digit year (2026 gives 26) and the month (1-12) of the wall clock, read once per process.
    static int CURRENT_YEAR();
    static int CURRENT_MONTH();
    // "MM/YY" or the start of it: a month 01 to 12, a "/", the year's digits. What every edit of the expiry
    // leaves; the step check asks for all five characters.
    static bool isExpiryPrefix(std::string_view text);
    // The characters of a document number of the kind at `documentTypeIndex` of the document list: the
    // most that typing and pasting reach, and what the step check asks for.
    static std::size_t documentNumberLength(std::int64_t documentTypeIndex);

  protected:
    // The filter's rules for an edit as a keyboard of the field could make it.
    bool filterEdit(ui::TextField& field, ui::TextRange range, const std::string& replacement);
    // A paste on a number pad: only its digits (on the document, what its kind holds), through the rules
    // typed characters go through.
    bool pasteOnNumberPad(ui::TextField& field, ui::TextRange range, const std::string& pasted);
    bool pasteExpiryDigits(ui::TextRange range, const std::string& digits);
    // One field's rules each: the filter's answer, the field and the face kept in step.
    bool changeCardNumber(const std::string& currentText, const std::string& newText,
                          const std::string& replacement);
    bool changeExpiry(const std::string& currentText, ui::TextRange range, const std::string& replacement);
    bool changeSecurityCode(const std::string& currentText, const std::string& newText);
    bool changeHolderName(const std::string& currentText, const std::string& newText);

  public:
    // Point sizes of the face's number: below 17 digits, and from 17 digits on.
    struct NumberFontSizes {
        double withSizeCardNumber = 0;
        double withSizeCardNumberLess = 0;
    };
    virtual NumberFontSizes getSizesNumberByDevice();
    // Back to the empty new-card face: placeholders, black card, accepted-brand logos, no brand. Also
    // what a carousel page change does to the face.
    virtual void resetCardFace();
    // The face's number at the size for `digitCount` digits; only the size changes.
    virtual void applyCardNumberFont(std::size_t digitCount, const NumberFontSizes& sizes);
    // The greeting flip of the face for a first accepted digit; once per number.
    virtual void flipCardFace();
    // Logo, card colour, text colours and camera tint of a brand; the face's texts stay.
    virtual void applyBrandAppearance(const SliderWalletBrand& brand);

    // The carousel's camera button and the form's own capture action share this presenter: a new
    // capture screen per tap, asking for the number only, presented over this tab; no reference kept.
    void scanCard(const std::shared_ptr<ui::Button>& sender) override;
    // Cancel: the screen goes, and the keyboard back to the field that had it.
    void userDidCancelPaymentViewController(
        const std::shared_ptr<CardCapturePaymentViewController>& paymentViewController) override;
    // Done: the number, grouped for its brand, into the number field and onto the face; back to the
    // first step once the screen is gone. No check and no look-up run here.
    void userDidProvideCreditCardInfo(
        const CardCaptureCreditCardInfo& cardInfo,
        const std::shared_ptr<CardCapturePaymentViewController>& paymentViewController) override;
    // A capture view's result: logged only.
    virtual void cardCaptureView(const std::shared_ptr<CardCaptureView>& cardCaptureView,
                                 const std::optional<CardCaptureCreditCardInfo>& cardInfo);

    // ======================================================================================
    // Pay action, tokenisation (CardsControllerPayment.cpp), authorisation (CardsControllerAuthorize.cpp),
    // result and token store (CardsControllerResult.cpp)
    // ======================================================================================
    // The form as the pay action reads it: eleven keys of text (see formDictionary()).
    using FormDictionary = std::map<std::string, std::string>;

    // Set by the pay action while its attempt may still reach the engines: a second tap meanwhile does
    // nothing. Cleared only when an attempt ends before any request, so the user can try again.
    bool paymentInFlight = false;

    virtual void save(const std::shared_ptr<ui::Button>& button);
    // Asks the payment engine to authorise the purchase with the typed card, the carousel's saved card or
    // the card just stored in the wallet (`saveCard`). The form values are a copy: the security code in
    // it lives only as long as this call and the requests it starts.
    virtual void processPayment(FormDictionary dataWallet, std::optional<ModelCardResult> saveCard);
    virtual void showMessageSaveCard();
    virtual void saveOnLocalStorage(const ModelCardResult& card);

    // The eleven form keys, read from the fields as they stand now.
    FormDictionary formDictionary() const;
    // The holder data of the token request: only the keys the form has values for.
    std::map<std::string, std::string> holderDictionary() const;

    // What the plan gate makes of the current plan reply and the two list choices.
    struct PlanGate {
        enum class Outcome { plansOff, noPlanList, chosen, notChosen };
        Outcome outcome = Outcome::plansOff;
        std::string plan;   // with `chosen`
        std::string quota;  // with `chosen`
    };
    PlanGate planGate() const;

    // Stores the typed card in the wallet, then pays with what the wallet engine answered through
    // processPayment.
    virtual void saveCardToken(FormDictionary dataWallet, const std::map<std::string, std::string>& holder);
    // The authorisation's completion: the host first, then the overlay goes and the result comes in.
    virtual void paymentResult(bool onSuccess, const ErrorModelPtr& error,
                               const std::optional<ModelPayment>& modelPayment);
    // Ends an attempt that sends nothing: the host hears of no payment, the overlay goes, the pay
    // action may run again. `errorText` also shows "Ocurrio un error" under the pay button.
    virtual void refusePayment(bool errorText);

  protected:
    // The card encryptor of the attempt under way when the card is stored first: the token request and
    // the authorisation after it read the order's key once. processPayment takes it, or makes its own.
    std::shared_ptr<const CardEncryptor> paymentEncryptor;
    // The wallet engine's reply to the token request: the new card kept and paid with, or the typed card.
    void cardTokenCreated(FormDictionary dataWallet, bool onSuccess, const ErrorModelPtr& error,
                          const std::optional<ModelCard>& model);

    // The authorisation's steps, in the order it runs them (CardsControllerAuthorize.cpp).
    struct PaymentForm;           // the form values it reads, each once
    struct AuthorizationRequest;  // the body as it is built, and what the wallet roads found
    enum class PaymentRoad { newCard, storedCard, justSavedCard };
    // processPayment with the attempt's encryptor.
    void authorizePayment(FormDictionary dataWallet, std::optional<ModelCardResult> saveCard,
                          const CardEncryptor& encryptor);
    PaymentForm readPaymentForm(const FormDictionary& dataWallet) const;
    void logPaymentForm(const PaymentForm& form) const;
    // "operation" and "settings".
    void writePurchaseSections(AuthorizationRequest& request) const;
    // None when the carousel stands on no page to pay from (logged).
    std::optional<PaymentRoad> choosePaymentRoad(const std::optional<ModelCardResult>& saveCard);
    void takeStoredCard(const PaymentForm& form, AuthorizationRequest& request,
                        const CardEncryptor& encryptor);
    // The device registration with the typed code: the card's security token, or empty after any failure.
    std::string registerDevice(const PaymentForm& form, const std::string& cardPayToken,
                               const CardEncryptor& encryptor);
    void takeJustSavedCard(const ModelCardResult& saveCard, AuthorizationRequest& request) const;
    // "wallet", "token", "securityToken" and the customer's names.
    void writeWalletSections(const PaymentForm& form, AuthorizationRequest& request) const;
    // The three ciphertexts and the typed holder, the host's customer filling the gaps.
    void writeNewCardSections(const PaymentForm& form, AuthorizationRequest& request,
                              const CardEncryptor& encryptor) const;
    void writeReservedPairs(AuthorizationRequest& request) const;
    // False when the plan gate refuses the payment (its alert is up).
    bool applyPlanGate(AuthorizationRequest& request);
    void sendAuthorization(const std::string& signaturePay, const AuthorizationRequest& request);

  protected:
    std::weak_ptr<TarvoProtocol> tarvoProtocol_;
    std::shared_ptr<SliderWallet> sliderWallet_;
    std::weak_ptr<ui::ScrollView> scrollViewSteps_;
    std::weak_ptr<ui::ScrollView> scrollViewCards_;
};

}  // namespace tarvo
