#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// One card saved in the wallet.
struct ModelCardResult {
    std::optional<std::string> bin;
    std::optional<std::string> lastPan;
    std::string token;  // stands for the card; the key of the local token store
    std::optional<bool> codeRequired;
    bool confirmed = false;
    bool expired = false;
    std::optional<std::string> brand;
    std::optional<std::string> securityToken;

    static auto jsonFields() {
        using R = ModelCardResult;
        using foundation::jsonField;
        return std::make_tuple(jsonField("bin", &R::bin), jsonField("lastPan", &R::lastPan),
                               jsonField("token", &R::token), jsonField("codeRequired", &R::codeRequired),
                               jsonField("confirmed", &R::confirmed), jsonField("expired", &R::expired),
                               jsonField("brand", &R::brand), jsonField("securityToken", &R::securityToken));
    }
};

// A wallet card for the console: its fields as JSON, the token and the security token never in clear.
nlohmann::json cardForLog(const ModelCardResult& card);

// The reply of every wallet request; `cards` for the listing and the token creation.
struct ModelCard {
    bool success = false;
    std::string messageCode;
    std::string message;
    std::optional<std::vector<ModelCardResult>> cards;

    static auto jsonFields() {
        using R = ModelCard;
        using foundation::jsonField;
        return std::make_tuple(jsonField("success", &R::success), jsonField("messageCode", &R::messageCode),
                               jsonField("message", &R::message), jsonField("cards", &R::cards));
    }
};

}  // namespace tarvo
