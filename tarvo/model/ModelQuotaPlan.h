#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tarvo/model/KeyValue.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

namespace tarvo {

// One plan paired with one of its instalment options.
struct ModelQuotaPlanList {
    std::int64_t idGroup = 0;
    std::int64_t idAcquirer = 0;
    std::string idPlan;
    std::string idQuota;
    std::string namePlan;
    std::string nameQuota;

    static auto jsonFields() {
        using R = ModelQuotaPlanList;
        using foundation::jsonField;
        return std::make_tuple(jsonField("idGroup", &R::idGroup), jsonField("idAcquirer", &R::idAcquirer),
                               jsonField("idPlan", &R::idPlan), jsonField("idQuota", &R::idQuota),
                               jsonField("namePlan", &R::namePlan), jsonField("nameQuota", &R::nameQuota));
    }
};

// The plans and instalments open to a BIN (reply of "/payment/getPlanQuota").
struct ModelQuotaPlan {
    std::string errorCode;
    std::string errorMessage;
    std::optional<std::vector<ModelQuotaPlanList>> planes;

    // ("0", "Forma de Pago") and one (idPlan, namePlan) per plan, a later element winning, sorted by key
    // as text: "10" comes before "2".
    std::vector<KeyValue> getPlanes() const;
    // (idQuota, nameQuota) of the elements of that plan, a later element winning, sorted the same way.
    std::vector<KeyValue> getCuotas(const std::string& idPlan) const;
    // The key of row `index` of getPlanes(); empty text for a row that is not there.
    std::string getKey(std::int64_t index) const;
    // The key of row `index` of getCuotas(idPlan); empty text for a row that is not there.
    std::string getQuotaKey(const std::string& idPlan, std::int64_t index) const;

    static auto jsonFields() {
        using R = ModelQuotaPlan;
        using foundation::jsonField;
        return std::make_tuple(jsonField("errorCode", &R::errorCode),
                               jsonField("errorMessage", &R::errorMessage), jsonField("planes", &R::planes));
    }
};

}  // namespace tarvo
