/*
 * Encodes the whole card as JSON first, then overwrites the token and, when present, the security
 * token with their masked forms.
 */
#include "tarvo/model/ModelCard.h"

#include "tarvo/platform/foundation/JsonEncoder.h"
#include "tarvo/platform/foundation/LogMasking.h"

namespace tarvo {

nlohmann::json cardForLog(const ModelCardResult& card) {
    auto value = foundation::encodeJson(card);
    value["token"] = foundation::maskedToken(card.token);
    if (card.securityToken) value["securityToken"] = foundation::maskedSecret(*card.securityToken);
    return value;
}

}  // namespace tarvo
