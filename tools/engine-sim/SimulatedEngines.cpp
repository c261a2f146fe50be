/*
 * Answers requests for two simulated engines from memory: handle() picks a handler by method and
 * path, and the handler reads the JSON body leniently, decides, and often keeps a record that
 * tests can read back. The order reply carries the public key, and the later payment, card-saving
 * and signature steps decrypt with the private half of the same pair. Cards stored by a token
 * creation or by addSavedCard() are what token payments, listings, removals and registrations look
 * up. All changeable state sits behind one non-recursive mutex, so code that holds it must not
 * call a method that takes it again.
 */
#include "tools/engine-sim/SimulatedEngines.h"

#include <openssl/evp.h>
#include <algorithm>

#include <cctype>
#include <random>

#include "tarvo/platform/foundation/UrlRequest.h"

namespace tarvo::enginesim {

using nlohmann::json;

namespace {

// A refusal keeps status 200 unless the caller passes another: clients learn of it from the body,
// and only routing and parse failures use HTTP error codes.
EngineReply reply(const json& body, unsigned status = 200) {
    return EngineReply{status, body.dump()};
}

// The common start of most replies. Callers add their own members to the returned object before
// passing it to reply().
json outcome(bool success, std::string_view code, std::string_view message) {
    return json{{"success", success}, {"messageCode", code}, {"message", message}};
}

// The text under `key`, or empty text when the body has no such text.
std::string text(const json& object, std::string_view key) {
    // A missing outer member arrives here as null, so nested lookups can be chained and end in
    // empty text instead of an exception.
    if (!object.is_object()) return {};
    auto found = object.find(key);
    // Only JSON strings count: an amount sent as "1000" is returned, while the number 1000 gives
    // empty text.
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Returns a copy, or null when the member is absent, so an absent member and an explicit null look
// the same to callers.
json member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found != object.end() ? *found : json(nullptr);
}

// Decodes %XX escapes and leaves everything else as it stands, including "+" and incomplete or
// non-hex escapes.
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The last escape of a text still fits: for "%41" i is 0 and 0 + 2 < 3. A trailing "%4"
        // fails the test and is copied literally. The casts matter because isxdigit is undefined
        // for negative char values.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // "%2F" becomes the text "2F", then 47, which is the character "/".
            out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// This overload takes the lists written in braces in order(); the one below takes lists held in
// the settings. Both must build the same shape.
json attributeList(std::string_view name,
                   std::initializer_list<std::pair<std::string, std::string>> attributes) {
    // Starting from array() makes an empty list come out as [] rather than null. An array of name
    // and value objects also keeps the given order and any repeated names, which a JSON object
    // would not.
    json list = json::array();
    for (const auto& [key, value] : attributes) list.push_back({{"name", key}, {"value", value}});
    return json{{"name", name}, {"attributes", list}};
}

json attributeList(std::string_view name,
                   const std::vector<std::pair<std::string, std::string>>& attributes) {
    json list = json::array();
    for (const auto& [key, value] : attributes) list.push_back({{"name", key}, {"value", value}});
    return json{{"name", name}, {"attributes", list}};
}

// An unknown code gives empty text, and the order is still accepted with that empty value.
std::string currencyNumeric(std::string_view code) {
    if (code == "PEN") return "604";
    if (code == "USD") return "840";
    return "";
}

}  // namespace

// With repeated headers the first one wins. A header sent with an empty value gives empty text,
// not nullopt.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (foundation::headerNameEquals(key, name)) return value;
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> RecordedRequest::applicationHeaders() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : headers) {
        if (foundation::headerNameEquals(entry.first, "Host") ||
            foundation::headerNameEquals(entry.first, "Content-Length"))
            continue;
        out.push_back(entry);
    }
    return out;
}

json RecordedRequest::jsonBody() const {
    // The false argument turns parse exceptions off, so bad input yields a discarded value, mapped
    // here to null. A body that is literally "null" gives the same result, and handle() therefore
    // refuses it too.
    auto parsed = json::parse(body, nullptr, false);
    return parsed.is_discarded() ? json(nullptr) : parsed;
}

// The listing never includes the full number, the expiry or the user. The list flags drop a member
// entirely instead of sending it as null.
json SavedCard::toJson() const {
    json out{{"token", token},
             {"confirmed", confirmed},
             {"expired", expired},
             {"brand", brand},
             {"securityToken", securityToken}};
    // For "4111111111111111" this is "411111"; a number shorter than six digits is given whole.
    if (listBin) out["bin"] = number.substr(0, 6);
    // The length test keeps size() - 4 from wrapping around on short numbers. "4111111111111111"
    // gives "1111".
    if (listLastPan) out["lastPan"] = number.size() >= 4 ? number.substr(number.size() - 4) : number;
    if (listCodeRequired) out["codeRequired"] = codeRequired;
    return out;
}

// The pair is never replaced after construction, which is why the handlers use keys_ without
// taking the mutex.
SimulatedEngines::SimulatedEngines(int rsaBits) : keys_(std::make_unique<OrderKeyPair>(rsaBits)) {}

void SimulatedEngines::setOrderSettings(OrderSettings settings) {
    std::lock_guard lock(mutex_);
    settings_ = std::move(settings);
}

// Returns a copy, so an order is built from one consistent set even if another thread changes the
// settings meanwhile.
OrderSettings SimulatedEngines::orderSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void SimulatedEngines::setPlans(const std::string& bin, json planes) {
    std::lock_guard lock(mutex_);
    // plans() looks for a whole reply first, so one left in place would hide the list being set
    // here.
    planRepliesByBin_.erase(bin);
    // A stored null is not the same as no entry: null leaves "planes" out of the reply, while no
    // entry gives the default plans.
    plansByBin_[bin] = std::move(planes);
}

void SimulatedEngines::setPlanReply(const std::string& bin, const std::string& errorCode,
                                    const std::string& errorMessage, json planes) {
    // Built without the lock, because setPlanReplyBody() takes it.
    json out{{"errorCode", errorCode}, {"errorMessage", errorMessage}};
    if (!planes.is_null()) out["planes"] = std::move(planes);
    setPlanReplyBody(bin, out.dump());
}

void SimulatedEngines::setPlanReplyBody(const std::string& bin, std::string body, unsigned status) {
    std::lock_guard lock(mutex_);
    // Overrides any plan list for the BIN without deleting it, and stays in force until setPlans()
    // for the same BIN or clearBinReplies().
    planRepliesByBin_[bin] = EngineReply{status, std::move(body)};
}

// Settings, static files, cards and records are left alone.
void SimulatedEngines::clearBinReplies() {
    std::lock_guard lock(mutex_);
    plansByBin_.clear();
    planRepliesByBin_.clear();
    fieldsByBin_.clear();
}

json SimulatedEngines::defaultPlans() {
    json planes = json::array();
    // Group and acquirer are the same numbers in each entry, while plan and quota ids are strings.
    // The first call gives idPlan "1" with idQuota "1".
    auto add = [&](const char* plan, const char* planName, const char* quota, const char* quotaName) {
        planes.push_back({{"idGroup", 1},
                          {"idAcquirer", 10},
                          {"idPlan", plan},
                          {"idQuota", quota},
                          {"namePlan", planName},
                          {"nameQuota", quotaName}});
    };
    add("1", "Sin intereses", "1", "1 cuota");
    add("1", "Sin intereses", "3", "3 cuotas");
    add("1", "Sin intereses", "6", "6 cuotas");
    add("2", "Con intereses", "12", "12 cuotas");
    add("2", "Con intereses", "24", "24 cuotas");
    return planes;
}

void SimulatedEngines::setPaymentFields(const std::string& bin, json fields) {
    std::lock_guard lock(mutex_);
    // Replaces the earlier set for the BIN as a whole. A value that is not an object makes
    // paymentFields() send no field statuses at all.
    fieldsByBin_[bin] = std::move(fields);
}

// Call with mutex_ held, since it advances tokenCounter_. The generator is per thread and needs no
// lock of its own.
std::string SimulatedEngines::newToken(std::string_view prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char buffer[40];
    // Sixteen random hex digits, then four from the counter, so the first token of a simulator
    // ends in "0001". The mask keeps the last part at four digits, wrapping after 65536 tokens;
    // the 20 digits and the terminator fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%016llx%04llx", static_cast<unsigned long long>(random()),
                  ++tokenCounter_ & 0xFFFF);
    return std::string(prefix) + buffer;
}

// Neither the number nor a duplicate is checked: storing the same number twice gives two cards
// with different tokens. This lets a test save a card that a later payment will decline.
SavedCard SimulatedEngines::addSavedCard(const std::string& user, const std::string& number,
                                         const std::string& expiry) {
    std::lock_guard lock(mutex_);
    SavedCard card;
    card.user = user;
    card.number = number;
    card.expiry = expiry;
    card.brand = brandCode(number);
    // Runs under the lock taken above, as newToken() requires. The first card of a simulator gets
    // counter 1 here and 2 for its security token.
    card.token = newToken("tok_");
    card.securityToken = newToken("sec_");
    cards_.push_back(card);
    return card;
}

// The cards are copies in storage order. Changing one has no effect on the wallet until it is
// passed to updateSavedCard().
std::vector<SavedCard> SimulatedEngines::savedCards(const std::string& user) const {
    std::lock_guard lock(mutex_);
    std::vector<SavedCard> out;
    for (const auto& card : cards_) {
        if (card.user == user) out.push_back(card);
    }
    return out;
}

bool SimulatedEngines::updateSavedCard(const SavedCard& card) {
    std::lock_guard lock(mutex_);
    // The token alone identifies the card. Everything else is overwritten, the user included, and
    // the brand is not worked out again from a changed number.
    auto found =
        std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) { return c.token == card.token; });
    if (found == cards_.end()) return false;
    *found = card;
    return true;
}

std::vector<TokenRemoval> SimulatedEngines::tokenRemovals() const {
    std::lock_guard lock(mutex_);
    return removals_;
}

// The texts are joined without separators, which lets createToken() pass its three joined crypts
// as the token argument and get the digest it needs.
std::string SimulatedEngines::removalDigest(std::string_view merchant, std::string_view token,
                                            std::string_view user, std::string_view device) {
    const std::string text =
        std::string(merchant) + std::string(token) + std::string(user) + std::string(device);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed hash gives empty text instead of an exception.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha512(), nullptr) != 1) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first, in lowercase: 0xA7 becomes "a7". SHA-512 has 64 bytes, so
        // the result has 128 characters, and comparisons with it are case-sensitive.
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

// Records stand in the order the decisions were made. A request without a "payment" object is
// refused before any record is kept.
std::vector<Authorisation> SimulatedEngines::authorisations() const {
    std::lock_guard lock(mutex_);
    return authorisations_;
}

std::vector<DeviceRegistration> SimulatedEngines::deviceRegistrations() const {
    std::lock_guard lock(mutex_);
    return registrations_;
}

std::vector<TokenCreation> SimulatedEngines::tokenCreations() const {
    std::lock_guard lock(mutex_);
    return creations_;
}

// Settings, BIN replies, static files and the token counter keep their values.
void SimulatedEngines::clearRecords() {
    std::lock_guard lock(mutex_);
    cards_.clear();
    removals_.clear();
    authorisations_.clear();
    registrations_.clear();
    creations_.clear();
}

// The prefix groups do not overlap, so the order of the tests does not affect the result. An
// unknown prefix gives empty text.
std::string SimulatedEngines::brandCode(std::string_view number) {
    auto starts = [&](std::string_view prefix) { return number.starts_with(prefix); };
    // A number too short for the prefix gives -1, which lies outside both ranges below. The copy
    // into a string supplies the terminator that atoi needs.
    const int two = number.size() >= 2 ? std::atoi(std::string(number.substr(0, 2)).c_str()) : -1;
    const int four = number.size() >= 4 ? std::atoi(std::string(number.substr(0, 4)).c_str()) : -1;
    if (starts("34") || starts("37")) return "AMEX";
    if (starts("36") || starts("38") || starts("300") || starts("301") || starts("302") || starts("303") ||
        starts("304") || starts("305"))
        return "DINC";
    if (starts("35")) return "JCB";
    if (starts("6011") || starts("65")) return "DSCB";
    // These brands span ranges rather than fixed prefixes, hence the integers: "5555555555554444"
    // gives two = 55 and matches.
    if ((two >= 51 && two <= 55) || (four >= 2221 && four <= 2720)) return "MSCD";
    if (starts("4")) return "VISA";
    return "";
}

// Texts under 12 characters fail outright, as do any with spaces or dashes, so callers must pass
// bare digits.
bool SimulatedEngines::luhnValid(std::string_view number) {
    if (number.size() < 12) return false;
    int sum = 0;
    bool twice = false;
    // Walks from the right and doubles every second digit. For 4111111111111111 the eight plain
    // ones give 8, the seven doubled ones 14 and the doubled 4 gives 8: 30 in all, so it passes.
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        if (!std::isdigit(static_cast<unsigned char>(*it))) return false;
        int digit = *it - '0';
        if (twice) {
            digit *= 2;
            // Same as adding the two digits of the product: 5 doubled is 10, which counts as 1.
            if (digit > 9) digit -= 9;
        }
        sum += digit;
        twice = !twice;
    }
    return sum % 10 == 0;
}

void SimulatedEngines::setStaticFile(const std::string& path, std::string body, std::string contentType) {
    std::lock_guard lock(mutex_);
    // The key is compared with the request path as sent, without its query and without
    // percent-decoding.
    staticFiles_[path] = EngineReply{200, std::move(body), std::move(contentType)};
}

void SimulatedEngines::clearStaticFiles() {
    std::lock_guard lock(mutex_);
    staticFiles_.clear();
}

EngineReply SimulatedEngines::handle(const RecordedRequest& request) {
    // With no "?" find returns npos and the whole target is taken.
    std::string path = request.target.substr(0, request.target.find('?'));
    if (request.method == "GET") {
        // Static files are tried before the engine routes, so a file stored under a payment-fields
        // path would answer in its place. The lock ends with this block, before any handler that
        // locks for itself.
        std::lock_guard lock(mutex_);
        auto file = staticFiles_.find(path);
        if (file != staticFiles_.end()) return file->second;
    }
    // An empty body counts as {}, which lets GET requests pass the check below. Arrays and plain
    // values pass as well, and the handlers then treat them as having no members.
    const json body = request.body.empty() ? json::object() : request.jsonBody();
    if (body.is_null()) return reply(outcome(false, "E400", "El cuerpo no es JSON"), 400);

    auto route = [&](std::string_view prefix, std::string_view rest) {
        // Matches the full path only. A known path with the wrong method matches no route and ends
        // in the 404 at the bottom.
        return path.size() > prefix.size() && path.starts_with(prefix) && path.substr(prefix.size()) == rest;
    };
    const std::string pay(kPaymentEnginePath);
    const std::string wallet(kWalletEnginePath);
    const std::string fieldsPrefix = pay + "/payment/paymentFields/";
    const bool post = request.method == "POST";

    if (route(pay, "/payment/operation") && post) return order(request, body);
    if (route(pay, "/payment/getPlanQuota") && post) return plans(body);
    if (path.starts_with(fieldsPrefix) && request.method == "GET") {
        const std::string segment = path.substr(fieldsPrefix.size());
        // Checked before decoding, so a "%2F" inside the segment counts as part of the BIN and not
        // as another path level.
        if (segment.find('/') != std::string::npos)
            return reply(outcome(false, "E404", "No encontrado"), 404);
        return paymentFields(percentDecoded(segment));
    }
    if (route(pay, "/payment/authorize") && post) return authorise(request, body);
    if (route(wallet, "/user/data") && post) return listCards(body);
    if (route(wallet, "/token/create") && post) return createToken(request, body);
    if (route(wallet, "/token/remove") && post) return removeToken(request, body);
    if (route(wallet, "/token/registerDevice") && post) return registerDevice(request, body);
    return reply(outcome(false, "E404", "No encontrado"), 404);
}

EngineReply SimulatedEngines::order(const RecordedRequest& request, const json& body) {
    const std::string merchant = request.header("merchant").value_or("");
    const std::string signature = request.header("signature").value_or("");
    // An absent header and an empty one are refused alike.
    if (merchant.empty() || signature.empty()) {
        return reply(outcome(false, "E02", "Comercio o firma no informados"));
    }
    const json operation = member(body, "operation");
    if (!operation.is_object()) return reply(outcome(false, "E01", "Operación no informada"));
    // One copy serves the whole reply, and the lock is already released while the JSON is built.
    const OrderSettings settings = orderSettings();

    json customer = member(operation, "customer");
    if (!customer.is_object()) customer = json::object();
    // A user code in the settings wins even when it is empty; only an unset one falls back to the
    // code in the request.
    const std::string userCode =
        settings.userCode.value_or(text(member(member(body, "features"), "wallet"), "userCode"));
    const json requestSettings = member(body, "settings");

    json order = outcome(true, "00", "Operación registrada");
    // The operation sits two levels deep, under "operation" and again under "operation". Its texts
    // are echoed from the request, and members that are missing or not strings come out empty.
    order["operation"] = {{"merchant", merchant},
                          {"operation",
                           {{"number", text(operation, "number")},
                            {"amount", text(operation, "amount")},
                            {"currencyCode", text(operation, "currencyCode")},
                            {"currencyNumeric", currencyNumeric(text(operation, "currencyCode"))},
                            {"productDescription", text(operation, "productDescription")},
                            {"customer", customer}}},
                          {"settings",
                           {{"designID", text(requestSettings, "designID")},
                            {"typeDesign", text(requestSettings, "typeDesign")},
                            {"businessService", settings.businessService}}},
                          {"features", {{"wallet", {{"userCode", userCode}}}}}};
    // Builds the full view settings first; the steps after it replace or remove parts as the
    // settings ask.
    order["viewSettings"] = {
        {"design", attributeList("design", {{"colorStatusBar", "Y"},
                                            {"tabTextColor", "#ffffff"},
                                            {"tabBorderColor", "#00a19b"},
                                            {"tabBackColor", "#00a19b"},
                                            {"headerIconColor", "#ffffff"},
                                            {"headerBackground", "#00a19b"},
                                            {"colorTextTitleDetail", "#333333"},
                                            {"appBackColor", "#f5f5f5"},
                                            {"backgroundButton", "#00a19b"},
                                            {"buttonTextColor", "#ffffff"},
                                            {"stepsFieldsKeysColor", "#666666"},
                                            {"colorInputText", "#333333"},
                                            {"navArrowsColor", "#00a19b"}})},
        {"editableFields", attributeList("editableFields", {{"cardHolderName", settings.cardHolderNameStatus},
                                                            {"document", settings.documentStatus},
                                                            {"email", settings.emailStatus}})},
        {"layout", attributeList("layout", {})},
        {"services", attributeList("services", {{"enableWallet", settings.enableWallet ? "Y" : "N"},
                                                {"enablePlanQuota", settings.enablePlanQuota ? "Y" : "N"}})},
        {"settings",
         attributeList("settings", {{"paymentDynamicFields", settings.paymentDynamicFields ? "Y" : "N"}})},
        {"currencySymbol", settings.currencySymbol},
        {"availableBrands", settings.availableBrands},
        {"publicKey", settings.publicKeyPem.value_or(keys_->publicKeyPem())},
        {"signature", settings.paymentSignature},
        {"merchantName", settings.merchantName}};
    if (settings.omitPublicKey) order["viewSettings"].erase("publicKey");
    if (settings.designAttributes)
        order["viewSettings"]["design"] = attributeList("design", *settings.designAttributes);
    if (settings.layoutAttributes)
        order["viewSettings"]["layout"] = attributeList("layout", *settings.layoutAttributes);
    // Must follow the replacements above, because assigning through operator[] would bring an
    // omitted list back. Names that are not present are ignored.
    for (const auto& list : settings.omittedLists) order["viewSettings"].erase(list);
    // Comes last for the same reason: any later write to order["viewSettings"] would create the
    // member again.
    if (settings.omitViewSettings) order.erase("viewSettings");
    return reply(order);
}

EngineReply SimulatedEngines::plans(const json& body) {
    const std::string bin = text(body, "bin");
    json planes;
    {
        std::lock_guard lock(mutex_);
        // Three sources in order: a whole reply for the BIN, sent with its own status and bytes,
        // then a plan list for it, then the default plans. A request without a BIN looks up the
        // empty key.
        auto whole = planRepliesByBin_.find(bin);
        if (whole != planRepliesByBin_.end()) return whole->second;
        auto found = plansByBin_.find(bin);
        planes = found != plansByBin_.end() ? found->second : defaultPlans();
    }
    json out{{"errorCode", "00"}, {"errorMessage", "OK"}};
    // Even without "planes" the reply reports "00".
    if (!planes.is_null()) out["planes"] = planes;
    return reply(out);
}

EngineReply SimulatedEngines::paymentFields(const std::string& bin) {
    json fields{{"cardHolderName", "2"}, {"cardHolderDocument", "2"}, {"cardHolderEmail", "2"}};
    {
        std::lock_guard lock(mutex_);
        auto found = fieldsByBin_.find(bin);
        // The stored set replaces the defaults rather than merging with them: a set holding only
        // "cardHolderName" leaves the other two statuses out of the reply.
        if (found != fieldsByBin_.end()) fields = found->second;
    }
    json out = outcome(true, "00", "OK");
    // update() throws on a value that is not an object, hence the test. A field named like an
    // outcome member, such as "message", overwrites it.
    if (fields.is_object()) out.update(fields);
    return reply(out);
}

EngineReply SimulatedEngines::authorise(const RecordedRequest& request, const json& body) {
    const json payment = member(body, "payment");
    if (!payment.is_object()) return reply(outcome(false, "E01", "Pago no informado"));
    Authorisation record;
    record.merchant = request.header("merchant").value_or("");
    record.signature = request.header("signature").value_or("");
    // The chained lookups give null when either level is missing.
    record.planQuota = member(member(body, "features"), "planQuota");
    record.wallet = member(member(body, "features"), "wallet");
    record.cardholderInformation = member(payment, "cardholderInformation");

    std::string number;
    std::string refusal;  // result code of a refusal decided before the card number
    const std::string token = text(payment, "token");
    // A non-empty token selects the wallet road, and any card number in the same request is then
    // ignored.
    if (!token.empty()) {
        record.token = token;
        record.securityToken = text(payment, "securityToken");
        // Held to the end of this branch, because card points into cards_ and must stay valid
        // while its number is copied.
        std::lock_guard lock(mutex_);
        auto card =
            std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) { return c.token == token; });
        if (card == cards_.end()) {
            // Refusals by token are only noted here, so they share the record and reply at the end
            // with the other decisions.
            refusal = "T1";
        } else if (text(payment, "securityToken") != card->securityToken) {
            refusal = "T2";
        } else {
            number = card->number;
        }
    } else {
        auto clearNumber = keys_->decryptBase64(text(payment, "cardNumber"));
        auto clearExpiry = keys_->decryptBase64(text(payment, "expiryDate"));
        const std::string code = text(payment, "securityCode");
        // A security code that does not decrypt does not refuse the payment; it only shows in the
        // record. The flag below is also false when no code was sent.
        if (!code.empty()) record.securityCode = keys_->decryptBase64(code);
        record.securityCodeDecrypted = record.securityCode.has_value();
        // Whichever half did decrypt is still recorded, so a test can see which crypt failed.
        if (!clearNumber || !clearExpiry) {
            record.cardNumber = clearNumber;
            record.expiry = clearExpiry;
            record.resultCode = "E14";
            std::lock_guard lock(mutex_);
            authorisations_.push_back(record);
            return reply(outcome(false, "E14", "No se pudo descifrar los datos de la tarjeta"));
        }
        number = *clearNumber;
        record.cardNumber = number;
        record.expiry = *clearExpiry;
    }

    // Unlike a declined card, this answers with success false and no "payment" member. It must
    // come before the Luhn test: 4000000000000119 sums to 9 + 2 + 1 + 8 = 20 and would otherwise
    // be approved. Saved cards with this number get the same answer.
    if (refusal.empty() && number == TestCards::engineError) {
        record.resultCode = "E96";
        std::lock_guard lock(mutex_);
        authorisations_.push_back(record);
        return reply(outcome(false, "E96", "Error en el procesamiento de la autorización"));
    }
    std::string resultMessage;
    if (!refusal.empty()) {
        record.resultCode = refusal;
        resultMessage = refusal == "T1" ? "Token desconocido" : "Token de seguridad inválido";
    } else if (number == TestCards::declined) {
        record.resultCode = "05";
        resultMessage = "Denegada";
    } else if (!luhnValid(number)) {
        record.resultCode = "14";
        resultMessage = "Tarjeta inválida";
    } else {
        record.accepted = true;
        record.resultCode = "00";
        resultMessage = "Aprobada";
    }
    // Success here means the request was processed. A declined card also gets true and "00", and
    // the verdict is in payment.accepted and payment.resultCode.
    json out = outcome(true, "00", "Autorización procesada");
    out["payment"] = {
        {"accepted", record.accepted}, {"resultCode", record.resultCode}, {"resultMessage", resultMessage}};
    {
        std::lock_guard lock(mutex_);
        authorisations_.push_back(record);
    }
    return reply(out);
}

EngineReply SimulatedEngines::listCards(const json& body) {
    const std::string user = text(body, "user");
    json list = json::array();
    // savedCards() locks for itself and returns copies. An unknown user gets an empty list, not an
    // error.
    for (const auto& card : savedCards(user)) list.push_back(card.toJson());
    json out = outcome(true, "00", "OK");
    out["cards"] = list;
    return reply(out);
}

// The token request is signed: the SHA-512 hex of merchant + the three crypts as sent (number, security
// code, expiry) + user + device, encrypted with the order's key. The outcome is recorded, not enforced.
EngineReply SimulatedEngines::createToken(const RecordedRequest& request, const json& body) {
    TokenCreation creation;
    creation.merchant = request.header("merchant").value_or("");
    creation.user = text(body, "user");
    creation.device = text(body, "device");
    creation.cardNumberSent = text(body, "cardNumber");
    creation.expirationDateSent = text(body, "expirationDate");
    creation.securityCodeSent = text(body, "securityCode");
    // Each crypt is kept both as sent and decrypted, because the signature covers the sent text
    // while the card checks need the clear one.
    creation.cardNumber = keys_->decryptBase64(creation.cardNumberSent);
    creation.expirationDate = keys_->decryptBase64(creation.expirationDateSent);
    if (!creation.securityCodeSent.empty())
        creation.securityCode = keys_->decryptBase64(creation.securityCodeSent);
    creation.cardHolderInformationText = text(body, "cardHolderInformation");
    // The holder data arrives as JSON text inside a JSON string, so it needs a parse of its own.
    // Missing or empty text ends as null.
    auto holder = json::parse(creation.cardHolderInformationText, nullptr, false);
    creation.cardHolderInformation = holder.is_discarded() ? json(nullptr) : holder;
    creation.signature = request.header("signature").value_or("");
    // The crypts are joined as number, security code, expiry, which is not the order they are read
    // in above. Another order would give a different digest.
    creation.expectedDigest = removalDigest(
        creation.merchant, creation.cardNumberSent + creation.securityCodeSent + creation.expirationDateSent,
        creation.user, creation.device);
    if (!creation.signature.empty()) creation.signedDigest = keys_->decryptBase64(creation.signature);

    // Stores the record and builds the reply for each way out. It takes the lock itself, so it
    // must be called without it, and creation must be complete by then.
    auto decided = [&](bool success, const char* code, const char* message, json cards = nullptr) {
        creation.messageCode = code;
        {
            std::lock_guard lock(mutex_);
            creations_.push_back(creation);
        }
        json out = outcome(success, code, message);
        if (!cards.is_null()) out["cards"] = std::move(cards);
        return reply(out);
    };
    // An undecryptable security code does not stop the card from being saved.
    if (!creation.cardNumber || !creation.expirationDate)
        return decided(false, "W14", "No se pudo descifrar los datos de la tarjeta");
    if (!luhnValid(*creation.cardNumber)) return decided(false, "W15", "Tarjeta inválida");
    // Takes and releases the lock on its own, so another thread can see the new card shortly
    // before the creation record.
    const SavedCard card = addSavedCard(creation.user, *creation.cardNumber, *creation.expirationDate);
    return decided(true, "00", "Tarjeta guardada", json::array({card.toJson()}));
}

// The removal must be signed: the SHA-512 hex of merchant + token + user + device, encrypted with the
// order's key. The card is looked up first, so an unknown card is "not found" whatever the signature.
EngineReply SimulatedEngines::removeToken(const RecordedRequest& request, const json& body) {
    TokenRemoval removal;
    removal.merchant = request.header("merchant").value_or("");
    removal.user = text(body, "user");
    removal.device = text(body, "device");
    removal.token = text(body, "token");
    removal.signature = request.header("signature").value_or("");
    removal.expectedDigest = removalDigest(removal.merchant, removal.token, removal.user, removal.device);
    // Decryption and hashing are done before the lock below, which keeps other requests from
    // waiting on RSA work.
    if (!removal.signature.empty()) removal.signedDigest = keys_->decryptBase64(removal.signature);

    // Held from lookup to erase, so the iterator stays valid and two removals of one token cannot
    // both succeed. The helper below therefore must not lock, unlike its namesake in
    // createToken().
    std::lock_guard lock(mutex_);
    auto decided = [&](bool success, const char* code, const char* message) {
        removal.messageCode = code;
        removals_.push_back(removal);
        return reply(outcome(success, code, message));
    };
    // Both must match: another user's token is reported as not found.
    auto card = std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) {
        return c.user == removal.user && c.token == removal.token;
    });
    if (card == cards_.end()) return decided(false, "W404", "Tarjeta no encontrada");
    if (removal.signature.empty()) return decided(false, "W401", "Firma no informada");
    // An empty optional differs from any string, so a signature that does not decrypt is refused
    // here as well.
    if (removal.signedDigest != removal.expectedDigest) return decided(false, "W403", "Firma inválida");
    cards_.erase(card);
    return decided(true, "00", "Tarjeta eliminada");
}

// The registration is signed like a removal (SHA-512 hex of merchant + token + user + device); the
// outcome of that check is recorded, not enforced.
EngineReply SimulatedEngines::registerDevice(const RecordedRequest& request, const json& body) {
    DeviceRegistration registration;
    registration.merchant = request.header("merchant").value_or("");
    registration.user = text(body, "user");
    registration.device = text(body, "device");
    registration.token = text(body, "token");
    registration.securityCodeSent = text(body, "securityCode");
    // With no code sent the optional stays empty, so the refusal below must look at the sent text
    // too to tell that case from a failed decryption.
    if (!registration.securityCodeSent.empty())
        registration.securityCode = keys_->decryptBase64(registration.securityCodeSent);
    registration.signature = request.header("signature").value_or("");
    registration.expectedDigest =
        removalDigest(registration.merchant, registration.token, registration.user, registration.device);
    if (!registration.signature.empty())
        registration.signedDigest = keys_->decryptBase64(registration.signature);

    std::lock_guard lock(mutex_);
    // Returns the JSON instead of a finished reply, so the success path can still add the cards.
    // The lock is already held when it runs.
    auto decided = [&](bool success, const char* code, const char* message) {
        registration.messageCode = code;
        registrations_.push_back(registration);
        return outcome(success, code, message);
    };
    // Tested before the lookup, so a bad crypt gives W14 even for an unknown card. Leaving the
    // code out is accepted.
    if (!registration.securityCodeSent.empty() && !registration.securityCode) {
        return reply(decided(false, "W14", "No se pudo descifrar el código de seguridad"));
    }
    auto card = std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) {
        return c.user == registration.user && c.token == registration.token;
    });
    if (card == cards_.end()) return reply(decided(false, "W404", "Tarjeta no encontrada"));
    // Changes the stored card itself, so later listings show it as confirmed. Registering again
    // succeeds and adds another record.
    card->confirmed = true;
    json out = decided(true, "00", "Dispositivo registrado");
    out["cards"] = json::array({card->toJson()});
    return reply(out);
}

}  // namespace tarvo::enginesim
