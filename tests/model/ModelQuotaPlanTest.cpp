/*
 * Tests the decoding of a quota plan reply and the pick lists built from its flat rows. Each row
 * pairs one plan with one quota: getPlanes() folds the rows into distinct plans behind a prompt
 * with key "0", and getCuotas() gathers the quotas of one plan id. getKey() and getQuotaKey() turn
 * a position in those sorted lists back into an id, so they depend on the same ordering.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/model/ModelQuotaPlan.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

using namespace tarvo;
using foundation::decodeJson;
using foundation::DecodingError;

namespace {

// The parameters keep each id next to its name, whereas the record takes both ids before both
// names, so the arguments are reordered here. The leading 1 and 2 are fillers that the tests using
// this helper do not look at.
ModelQuotaPlanList element(std::string idPlan, std::string namePlan, std::string idQuota,
                           std::string nameQuota) {
    return {1, 2, std::move(idPlan), std::move(idQuota), std::move(namePlan), std::move(nameQuota)};
}

ModelQuotaPlan plan(std::vector<ModelQuotaPlanList> planes) {
    return {"00", "ok", std::move(planes)};
}

constexpr const char* kPlanReply = R"({
  "errorCode": "00", "errorMessage": "Planes encontrados",
  "planes": [
    {"idGroup": 10, "idAcquirer": 3, "idPlan": "2", "idQuota": "3", "namePlan": "Sin intereses", "nameQuota": "3 cuotas"},
    {"idGroup": 10, "idAcquirer": 3, "idPlan": "2", "idQuota": "12", "namePlan": "Sin intereses", "nameQuota": "12 cuotas"},
    {"idGroup": 11, "idAcquirer": 3, "idPlan": "10", "idQuota": "6", "namePlan": "Con intereses", "nameQuota": "6 cuotas"}
  ]
})";

}  // namespace

TEST(ModelQuotaPlan, DecodesAReplyAndSortsKeysAsText) {
    const auto reply = decodeJson<ModelQuotaPlan>(std::string(kPlanReply));
    EXPECT_EQ(reply.errorCode, "00");
    ASSERT_TRUE(reply.planes.has_value());
    EXPECT_EQ(reply.planes->at(2).idGroup, 11);
    // Three rows give two plans plus the prompt. Keys sort as text, so "10" comes before "2" and
    // "12" before "3"; position 1 is therefore "10" among the plans and "3" among the quotas of
    // plan "2".
    EXPECT_EQ(
        reply.getPlanes(),
        (std::vector<KeyValue>{{"0", "Forma de Pago"}, {"10", "Con intereses"}, {"2", "Sin intereses"}}));
    EXPECT_EQ(reply.getCuotas("2"), (std::vector<KeyValue>{{"12", "12 cuotas"}, {"3", "3 cuotas"}}));
    EXPECT_EQ(reply.getKey(1), "10");
    EXPECT_EQ(reply.getQuotaKey("2", 1), "3");
}

TEST(ModelQuotaPlan, PlaceholderAloneWithoutPlans) {
    // An absent list and an empty one must behave alike.
    for (const auto& empty : {ModelQuotaPlan{"99", "none", std::nullopt}, plan({})}) {
        EXPECT_EQ(empty.getPlanes(), (std::vector<KeyValue>{{"0", "Forma de Pago"}}));
        // The prompt has a key but no rows behind it, so it has no quotas.
        EXPECT_TRUE(empty.getCuotas("0").empty());
        EXPECT_EQ(empty.getKey(0), "0");
    }
    const auto absent =
        decodeJson<ModelQuotaPlan>(std::string(R"({"errorCode":"01","errorMessage":"x","planes":null})"));
    EXPECT_FALSE(absent.planes.has_value());
}

TEST(ModelQuotaPlan, LaterElementsWinAndPlanZeroReplacesThePrompt) {
    // Repeated ids act like repeated writes to a map: "New" replaces "Old" for plan 7, and quota 6
    // ends as "Seis bis". A real plan with id "0" takes over the key of the prompt.
    const auto p = plan({element("7", "Old", "3", "Tres"), element("7", "New", "6", "Seis"),
                         element("7", "New", "12", "Doce"), element("7", "New", "6", "Seis bis"),
                         element("0", "Contado", "1", "Una")});
    EXPECT_EQ(p.getPlanes(), (std::vector<KeyValue>{{"0", "Contado"}, {"7", "New"}}));
    // Quota 3 arrived on the row named "Old" and still belongs to plan 7, because rows are grouped
    // by id and not by name.
    EXPECT_EQ(p.getCuotas("7"), (std::vector<KeyValue>{{"12", "Doce"}, {"3", "Tres"}, {"6", "Seis bis"}}));
    EXPECT_TRUE(p.getCuotas(" 7").empty());
    EXPECT_TRUE(p.getCuotas("07").empty());
}

TEST(ModelQuotaPlan, RowsOutsideTheListGiveEmptyText) {
    const auto p = plan({element("2", "A", "3", "x"), element("10", "B", "6", "y")});
    // Two plans and the prompt fill positions 0 to 2, so 3 is the first one past the end. The
    // 64-bit extremes would expose a bounds check that narrows the index.
    for (const std::int64_t index : {-1L, 3L, 100L, INT64_MIN, INT64_MAX}) {
        EXPECT_EQ(p.getKey(index), "") << index;
        EXPECT_EQ(p.getQuotaKey("2", index), "") << index;
    }
    EXPECT_EQ(p.getQuotaKey("2", 1), "");
    EXPECT_EQ(p.getQuotaKey("nope", 0), "");
    EXPECT_EQ(p.getKey(2), "2");
}

TEST(ModelQuotaPlan, BrokenRepliesFailAsAWhole) {
    // Ids of group and acquirer must be whole numbers within signed 64 bits, so "1", 1.5 and
    // 9223372036854775808, one above the maximum, are refused. Plan and quota ids must be text, so
    // a bare 1 fails there. A single bad row rejects the reply.
    const std::vector<std::string> cases = {
        R"({"errorMessage":"x","planes":[]})",
        R"({"errorCode":null,"errorMessage":"x"})",
        R"({"errorCode":"00","errorMessage":"x","planes":{}})",
        R"({"errorCode":"00","errorMessage":"x","planes":[{"idGroup":"1","idAcquirer":1,"idPlan":"1","idQuota":"1","namePlan":"a","nameQuota":"b"}]})",
        R"({"errorCode":"00","errorMessage":"x","planes":[{"idGroup":1.5,"idAcquirer":1,"idPlan":"1","idQuota":"1","namePlan":"a","nameQuota":"b"}]})",
        R"({"errorCode":"00","errorMessage":"x","planes":[{"idGroup":9223372036854775808,"idAcquirer":1,"idPlan":"1","idQuota":"1","namePlan":"a","nameQuota":"b"}]})",
        R"({"errorCode":"00","errorMessage":"x","planes":[{"idGroup":1,"idAcquirer":1,"idPlan":1,"idQuota":"1","namePlan":"a","nameQuota":"b"}]})",
        R"({"errorCode":"00","errorMessage":"x","planes":[{"idGroup":1,"idAcquirer":1,"idPlan":"1","idQuota":"1","namePlan":"a"}]})",
    };
    for (const auto& json : cases) EXPECT_THROW(decodeJson<ModelQuotaPlan>(json), DecodingError) << json;
}
