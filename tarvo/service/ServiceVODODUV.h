#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tarvo/model/ModelCard.h"
#include "tarvo/platform/foundation/Data.h"
#include "tarvo/service/ServiceReply.h"

namespace tarvo {

// The wallet engine's client: saved cards, token creation and removal, and the synchronous device
// registration. Every reply decodes as ModelCard; a refusal (success false) loses the record.
class ServiceVODODUV {
  public:
    using CardCompletion = ServiceCompletion<ModelCard>;

    // The outcome of saveDeviceSync: the reply bytes, undecoded, when the engine answered 200.
    struct SyncResult {
        bool onSuccess = false;
        ErrorModelPtr error;
        std::optional<foundation::Data> model;
    };

    // `merchant` goes out as the "merchant" header of every request; `signature` as the "signature"
    // header of the saved-card listing only.
    ServiceVODODUV(std::string merchant, std::string signature);
    static std::shared_ptr<ServiceVODODUV> create(std::string merchant, std::string signature);

    // The wallet engine's base URL, "https://<host>/wallet-engine-rest"; set by the host application.
    static std::string endpoint();
    static void setEndpoint(std::string baseUrl);

    // The hard bound on saveDeviceSync's wait, in seconds (60 unless set).
    static double synchronousDeadline();
    static void setSynchronousDeadline(double seconds);

    // POST "/user/data".
    void getCards(const std::string& userId, const std::string& deviceId, CardCompletion completion) const;
    // POST "/token/create"; the card fields come already encrypted and in base64.
    void save(const std::string& signature, const std::string& useriD, const std::string& deviceId,
              const std::string& cardNumber, const std::string& cardExpiration,
              const std::string& cardSecurityCode, const std::string& cardHolderInformation,
              CardCompletion completion) const;
    // POST "/token/remove" (`delete` in the wallet's own vocabulary, a reserved word here).
    void deleteCard(const std::string& signature, const std::string& deviceId, const std::string& user,
                    const std::string& token, CardCompletion completion) const;
    // POST "/token/registerDevice", waiting for the reply (at most synchronousDeadline() seconds; then
    // "1009" with the time-out text). The transfer never needs the main queue, so the main thread may
    // call it. A 200 reply is a success whatever its body says.
    SyncResult saveDeviceSync(const std::string& signature, const std::string& deviceId,
                              const std::string& useriD, const std::string& token,
                              const std::string& securityCode) const;

  private:
    std::string merchant_;
    std::string signature_;
};

}  // namespace tarvo
