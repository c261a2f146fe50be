#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tarvo/cardcapture/CardCaptureCVVTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureCardholderNameTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureContext.h"
#include "tarvo/cardcapture/CardCaptureCreditCardInfo.h"
#include "tarvo/cardcapture/CardCaptureCreditCardType.h"
#include "tarvo/cardcapture/CardCaptureExpiryTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureNumbersTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCapturePostalCodeTextFieldDelegate.h"
#include "tarvo/cardcapture/CardCaptureSectionBasedTableViewDelegate.h"
#include "tarvo/cardcapture/CardCaptureTableRow.h"
#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/Application.h"
#include "tarvo/platform/ui/ImageView.h"
#include "tarvo/platform/ui/ScrollView.h"
#include "tarvo/platform/ui/TableView.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/ViewController.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo {

class CardCaptureMultipleFieldTableViewCell;
class CardCapturePaymentViewController;

// The form on which the user types a card: the number always and, as the options ask, the expiry, the
// security code, the postal code and the cardholder name. It checks each change, colours a complete but
// wrong field red, moves the cursor on from a complete valid field, and enables Done only when every
// shown field is valid. Done and Cancel go to the capture controller's delegate; the screen never
// dismisses itself. The root (and only) screen of CardCapturePaymentViewController.
class CardCaptureDataEntryViewController : public ui::ViewController {
  public:
    // The plain initialiser must not be used: throws "Wrong initializer".
    [[noreturn]] static std::shared_ptr<CardCaptureDataEntryViewController> create();
    // `statusBarHidden`: whether the application's status bar was hidden when the screen was made.
    static std::shared_ptr<CardCaptureDataEntryViewController> create(
        std::shared_ptr<CardCaptureContext> context, bool statusBarHidden);
    // Use `create`; public for the platform's factory only.
    CardCaptureDataEntryViewController(std::shared_ptr<CardCaptureContext> context, bool statusBarHidden);
    ~CardCaptureDataEntryViewController() override;

    // ---- State
    std::shared_ptr<CardCaptureContext> context;
    // The card being built; replaced by the formatters' results as the number and expiry change.
    CardCaptureCreditCardInfo cardInfo;
    bool statusBarHidden = false;
    // Set by the capture controller for every screen it builds.
    bool manualEntry = false;
    // Copied from the capture controller when the view loads.
    bool collectExpiry = false;
    bool collectCVV = false;
    bool collectPostalCode = false;
    bool restrictPostalCodeToNumericOnly = false;
    bool collectCardholderName = false;

    // None when the row is not shown.
    std::shared_ptr<ui::TextField> numberTextField;
    std::shared_ptr<ui::TextField> expiryTextField;
    std::shared_ptr<ui::TextField> cvvTextField;
    std::shared_ptr<ui::TextField> postalCodeTextField;
    std::shared_ptr<ui::TextField> cardholderNameTextField;
    std::shared_ptr<CardCaptureNumbersTextFieldDelegate> numberRowTextFieldDelegate;
    std::shared_ptr<CardCaptureExpiryTextFieldDelegate> expiryTextFieldDelegate;
    std::shared_ptr<CardCaptureCVVTextFieldDelegate> cvvRowTextFieldDelegate;
    std::shared_ptr<CardCapturePostalCodeTextFieldDelegate> postalCodeRowTextFieldDelegate;
    std::shared_ptr<CardCaptureCardholderNameTextFieldDelegate> cardholderNameRowTextFieldDelegate;
    // The shown fields in form order: number, expiry, CVV, postal code, cardholder name.
    std::vector<std::shared_ptr<ui::TextField>> visibleTextFields;

    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<CardCaptureSectionBasedTableViewDelegate> tableViewDelegate;
    // The type whose logo the number field shows.
    CardCaptureCreditCardType cardTypeForLogo = CardCaptureCreditCardTypeUnrecognized;
    // The part of the view the form may use.
    ui::Rect relevantViewFrame;
    // The view height at the last layout.
    double oldHeight = 0;
    // The field that was being edited when a rotation began.
    std::weak_ptr<ui::TextField> activeTextField;
    // Thin lines beside the table in wide-screen mode.
    std::shared_ptr<ui::View> leftTableBorderForIOS7;
    std::shared_ptr<ui::View> rightTableBorderForIOS7;

    // A scanned card's picture above (or beside) the form and its fly-in. Only a scan sets a picture;
    // a screen outside manual-entry mode takes it from `cardInfo` when the view loads.
    std::shared_ptr<ui::Image> cardImage;
    std::shared_ptr<ui::ImageView> cardView;
    std::shared_ptr<ui::ImageView> floatingCardView;
    std::shared_ptr<ui::Window> floatingCardWindow;
    std::shared_ptr<ui::Window> priorKeyWindow;
    ui::Point cardImageCenter;
    ui::Size cardImageSize;

    // ---- Form
    // Whether the expiry lies between now and fifteen years ahead (through the end of its month).
    static bool cardExpiryIsValid(const CardCaptureCreditCardInfo& cardInfo);
    // The card type's security-code length, or 4 when the type has none.
    long cvvLength() const;
    // The first `cvvLength` characters of "1234567890".
    std::string cvvPlaceholder() const;
    // Whether every shown field is valid; enables or disables Done to match.
    bool validate();
    // Makes the first empty field after `field` (wrapping; from the first when none) the first responder.
    void advanceToNextEmptyFieldFrom(const std::shared_ptr<ui::TextField>& field);

    void cardNumberDidChange();
    void expiryDidChange();
    void cvvDidChange();
    void postalCodeDidChange();
    void cardholderNameDidChange();
    void updateCardLogo();
    void updateCvvColor();

    void cancel();
    void done();
    // Back to the camera screen at the bottom of the stack (from the "camera" button).
    void popToTop();

    // The capture controller this screen lies in, if any.
    std::shared_ptr<CardCapturePaymentViewController> paymentViewController() const;

    // ---- Layout, keyboard and rotation
    void calculateRelevantViewFrame();
    void layoutForCurrentOrientation();
    // Presented full screen with a landscape status bar.
    bool isWideScreenMode() const;
    void showTableBorders(bool show);
    void keyboardWillMove(const foundation::Notification& notification);

    // ---- Platform overrides
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Lets go of the form (the platform's view unloading).
    void viewDidUnload();
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::defaultStyle; }
    bool prefersStatusBarHidden() const override { return statusBarHidden; }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation fromOrientation) override;

    // The text colours of a field.
    static ui::Color normalTextColor();
    static ui::Color wrongTextColor();

  private:
    using Rows = std::vector<CardCaptureTableRow>;
    // The form, built when the view loads, step by step.
    void setUpBarsAndFrame();
    void setUpTitleAndButtons();
    void copyCollectOptions();
    void setUpScrollViewAndCardView();
    void setUpTable();
    std::shared_ptr<ui::TextField> addSingleFieldRow(Rows& rows, ui::TextAlignment alignment,
                                                     const std::string& labelKey,
                                                     const std::string& placeholderKey,
                                                     const std::shared_ptr<ui::TextFieldDelegate>& delegate,
                                                     ui::KeyboardType keyboard, const std::string& text);
    void addNumberRow(Rows& rows, ui::TextAlignment alignment);
    void addExpiryAndCvvRows(Rows& rows, ui::TextAlignment alignment);
    void addExpiryField(CardCaptureMultipleFieldTableViewCell& cell, ui::TextAlignment alignment);
    void addCvvField(CardCaptureMultipleFieldTableViewCell& cell, bool sharesRow,
                     ui::TextAlignment alignment);
    void addPostalCodeRow(Rows& rows, ui::TextAlignment alignment);
    void addCardholderNameRow(Rows& rows, ui::TextAlignment alignment);
    void installTable(Rows rows);

    std::string localized(const std::string& key) const;
    void addObservers();
    void removeObservers();
    void layoutCardView();
};

}  // namespace tarvo
