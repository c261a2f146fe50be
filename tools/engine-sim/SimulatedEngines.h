#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/engine-sim/OrderKeyPair.h"

namespace tarvo::enginesim {

// One request as it reached the simulator.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent, e.g. "/payment-engine-rest/payment/operation"
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
    std::string body;

    // The value of a header (names compare without regard to case).
    std::optional<std::string> header(std::string_view name) const;
    // The headers other than the ones the HTTP protocol itself needs (Host, Content-Length).
    std::vector<std::pair<std::string, std::string>> applicationHeaders() const;
    // The body parsed as JSON; null when it is not JSON.
    nlohmann::json jsonBody() const;
};

struct EngineReply {
    unsigned status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// Card numbers whose authorisation outcome is fixed. Any other number that passes the Luhn check is
// approved; one that fails it is declined as an invalid card.
namespace TestCards {
inline constexpr std::string_view approved = "4111111111111111";
inline constexpr std::string_view approvedMastercard = "5555555555554444";
inline constexpr std::string_view approvedAmex = "378282246310005";
inline constexpr std::string_view declined = "4000000000000002";
inline constexpr std::string_view engineError = "4000000000000119";
}  // namespace TestCards

// What the simulated payment engine puts in the order it returns.
struct OrderSettings {
    std::string merchantName = "Tienda Tarvo";
    std::string businessService = "ecommerce";
    bool enableWallet = true;
    bool enablePlanQuota = true;
    bool paymentDynamicFields = true;
    // The wallet user code of the order; when absent the one the order request sent is echoed.
    std::optional<std::string> userCode;
    std::string currencySymbol = "S/";
    std::vector<std::string> availableBrands = {"VISA", "MSCD", "AMEX", "DINC"};
    // The payment signature of the view settings (sent back with the authorisation).
    std::string paymentSignature = "sim-payment-signature";
    // editableFields statuses ("1" hidden, "2" visible, anything else editable).
    std::string cardHolderNameStatus = "3";
    std::string documentStatus = "3";
    std::string emailStatus = "3";
    // The order's public key text in place of the simulator's own key; "" sends an empty key, which the
    // checkout reads as none. Unset: the simulator's key.
    std::optional<std::string> publicKeyPem;
    // Leave "publicKey" out of the view settings altogether.
    bool omitPublicKey = false;
    // The design and layout attribute lists in place of the simulator's own (name, value pairs, in order).
    std::optional<std::vector<std::pair<std::string, std::string>>> designAttributes;
    std::optional<std::vector<std::pair<std::string, std::string>>> layoutAttributes;
    // View-settings lists left out of the order ("design", "editableFields", "layout", "services",
    // "settings").
    std::vector<std::string> omittedLists;
    // Leave "viewSettings" out of the order altogether.
    bool omitViewSettings = false;
};

// A key text with the PEM frame whose content decodes as base64 but holds no RSA key.
inline constexpr std::string_view kBrokenPublicKeyPem =
    "-----BEGIN PUBLIC KEY-----\nAAECAwQFBgcICQoLDA0ODw==\n-----END PUBLIC KEY-----\n";

// A card kept in the simulated wallet.
struct SavedCard {
    std::string user;
    std::string token;
    std::string securityToken;
    std::string number;  // kept to decide payments made with the token
    std::string expiry;  // "MMYY"
    std::string brand;
    bool confirmed = true;
    bool expired = false;
    bool codeRequired = true;
    // Members the listing leaves out, as older wallet records do.
    bool listBin = true;
    bool listLastPan = true;
    bool listCodeRequired = true;
    // The card as the wallet engine lists it.
    nlohmann::json toJson() const;
};

// One authorisation the simulated payment engine decided.
struct Authorisation {
    std::string merchant;                   // the "merchant" header
    std::string signature;                  // the "signature" header
    std::optional<std::string> cardNumber;  // decrypted, new-card road
    std::optional<std::string> expiry;      // decrypted, new-card road
    std::optional<std::string> token;       // wallet road
    bool securityCodeDecrypted = false;
    std::optional<std::string> securityCode;   // decrypted, new-card road
    std::optional<std::string> securityToken;  // as sent, wallet road
    bool accepted = false;
    std::string resultCode;
    // As received; null when the body had no such member.
    nlohmann::json planQuota;              // "features"."planQuota"
    nlohmann::json wallet;                 // "features"."wallet"
    nlohmann::json cardholderInformation;  // "payment"."cardholderInformation"
};

// One "/token/registerDevice" request as the wallet engine checked it.
struct DeviceRegistration {
    std::string merchant;  // the "merchant" header
    std::string user;
    std::string device;
    std::string token;
    std::string securityCodeSent;             // as sent (base64 ciphertext or empty)
    std::optional<std::string> securityCode;  // what it decrypts to, if it does
    std::string signature;                    // the "signature" header as sent
    std::string expectedDigest;               // SHA-512 hex of merchant + token + user + device
    std::optional<std::string> signedDigest;  // what the signature decrypts to, if it does
    std::string messageCode;                  // "00" when the card was found
    bool signatureVerified() const { return signedDigest && *signedDigest == expectedDigest; }
};

// One "/token/create" request as the wallet engine checked it.
struct TokenCreation {
    std::string merchant;  // the "merchant" header
    std::string user;
    std::string device;
    // The three crypts as received, and what they decrypt to.
    std::string cardNumberSent;
    std::string expirationDateSent;
    std::string securityCodeSent;
    std::optional<std::string> cardNumber;
    std::optional<std::string> expirationDate;
    std::optional<std::string> securityCode;
    std::string cardHolderInformationText;  // the text as sent
    nlohmann::json cardHolderInformation;   // that text parsed; null when it is not JSON
    std::string signature;                  // the "signature" header as sent
    // SHA-512 hex of merchant + card number crypt + security code crypt + expiry crypt + user + device.
    std::string expectedDigest;
    std::optional<std::string> signedDigest;
    std::string messageCode;  // "00" when the card was stored
    bool signatureVerified() const { return signedDigest && *signedDigest == expectedDigest; }
};

// One "/token/remove" request as the wallet engine checked it.
struct TokenRemoval {
    std::string merchant;  // the "merchant" header
    std::string user;
    std::string device;
    std::string token;
    std::string signature;                    // the "signature" header as sent
    std::string expectedDigest;               // SHA-512 hex of merchant + token + user + device
    std::optional<std::string> signedDigest;  // what the signature decrypts to, if it does
    std::string messageCode;                  // "00" when the card was removed
};

// The two engines' behaviour, apart from any transport: the payment engine (order, plans, payment
// fields, authorisation) and the wallet engine (saved cards, tokens, device registration). Thread-safe.
class SimulatedEngines {
  public:
    static constexpr std::string_view kPaymentEnginePath = "/payment-engine-rest";
    static constexpr std::string_view kWalletEnginePath = "/wallet-engine-rest";

    explicit SimulatedEngines(int rsaBits = 2048);

    EngineReply handle(const RecordedRequest& request);

    const OrderKeyPair& keyPair() const { return *keys_; }

    void setOrderSettings(OrderSettings settings);
    OrderSettings orderSettings() const;
    // The "planes" list for a BIN (null: the reply has no "planes"); other BINs get the default plans.
    void setPlans(const std::string& bin, nlohmann::json planes);
    static nlohmann::json defaultPlans();
    // The whole plan reply for a BIN: its own error code and message, and its plans (null: no "planes").
    void setPlanReply(const std::string& bin, const std::string& errorCode, const std::string& errorMessage,
                      nlohmann::json planes = nullptr);
    // The plan reply for a BIN as raw bytes with a status of its own (e.g. a body that is not a plan).
    void setPlanReplyBody(const std::string& bin, std::string body, unsigned status = 200);
    // The payment-field statuses for a BIN; other BINs get "2" (visible) for all three.
    void setPaymentFields(const std::string& bin, nlohmann::json fields);
    // Forgets every plan list, plan reply and payment-field set given for a BIN: every BIN gets the
    // defaults again (a test harness starts from here).
    void clearBinReplies();
    // Answers a GET of `path` (outside both engines, e.g. "/static/logo.png") with these bytes.
    void setStaticFile(const std::string& path, std::string body, std::string contentType = "image/png");
    void clearStaticFiles();

    // Stores a card for `user` as if it had been tokenised, and returns it.
    SavedCard addSavedCard(const std::string& user, const std::string& number,
                           const std::string& expiry = "1230");
    std::vector<SavedCard> savedCards(const std::string& user) const;
    // Replaces the stored card with the same token (to leave members out of its listing, say); false
    // when no card has that token.
    bool updateSavedCard(const SavedCard& card);
    // Every "/token/remove" request, in arrival order.
    std::vector<TokenRemoval> tokenRemovals() const;
    // The digest a removal's signature must carry: SHA-512 hex of merchant + token + user + device.
    static std::string removalDigest(std::string_view merchant, std::string_view token, std::string_view user,
                                     std::string_view device);
    std::vector<Authorisation> authorisations() const;
    // Every "/token/registerDevice" and "/token/create" request, in arrival order.
    std::vector<DeviceRegistration> deviceRegistrations() const;
    std::vector<TokenCreation> tokenCreations() const;
    // Forgets every saved card and every record above, as a fresh simulator would (long benchmarks, so
    // the records do not grow with the number of purchases).
    void clearRecords();

    // Brand code of a card number as the checkout names it ("VISA", "MSCD", "AMEX", "DINC", ...).
    static std::string brandCode(std::string_view number);
    static bool luhnValid(std::string_view number);

  private:
    EngineReply order(const RecordedRequest& request, const nlohmann::json& body);
    EngineReply plans(const nlohmann::json& body);
    EngineReply paymentFields(const std::string& bin);
    EngineReply authorise(const RecordedRequest& request, const nlohmann::json& body);
    EngineReply listCards(const nlohmann::json& body);
    EngineReply createToken(const RecordedRequest& request, const nlohmann::json& body);
    EngineReply removeToken(const RecordedRequest& request, const nlohmann::json& body);
    EngineReply registerDevice(const RecordedRequest& request, const nlohmann::json& body);
    std::string newToken(std::string_view prefix);

    std::unique_ptr<OrderKeyPair> keys_;
    mutable std::mutex mutex_;
    OrderSettings settings_;
    std::map<std::string, nlohmann::json> plansByBin_;
    std::map<std::string, EngineReply> planRepliesByBin_;
    std::vector<TokenRemoval> removals_;
    std::map<std::string, nlohmann::json> fieldsByBin_;
    std::map<std::string, EngineReply> staticFiles_;
    std::vector<SavedCard> cards_;
    std::vector<Authorisation> authorisations_;
    std::vector<DeviceRegistration> registrations_;
    std::vector<TokenCreation> creations_;
    unsigned long long tokenCounter_ = 0;
};

}  // namespace tarvo::enginesim
