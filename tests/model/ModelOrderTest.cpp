/*
 * Tests how a JSON order reply becomes a ModelOrder and what its accessors then answer. Many of
 * the tests take the shared fixture, change or remove one member by JSON pointer, and decode the
 * result, so a different outcome can be put down to that one change. Together they draw the line
 * between shapes that fold into fallback values and shapes that make the whole decode throw
 * DecodingError. They also pin down two readings of the business service text that treat unknown
 * words in opposite ways.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OrderFixture.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/platform/foundation/JsonDecoder.h"

using namespace tarvo;
using foundation::DecodingError;
using tarvo::testing::orderReplyFixture;

namespace {

// The JSON is dumped to text first, so the decoder parses it just as it would parse a reply body.
ModelOrder decodeOrder(const nlohmann::json& json) {
    return foundation::decodeJson<ModelOrder>(json.dump());
}

// Indexing by pointer replaces an existing member or creates a missing last one. Passing nullptr
// therefore keeps the member with a null value, which is a different case from without(). Numbers
// in the path address array elements: /viewSettings/availableBrands/1 is "MC".
nlohmann::json with(const std::string& pointer, const nlohmann::json& value) {
    auto json = orderReplyFixture();
    json[nlohmann::json::json_pointer(pointer)] = value;
    return json;
}

// The pointer is split into parent and last part because erase works on the containing object. The
// at() call throws if the parent does not exist, so a mistyped parent path fails the test instead
// of leaving the fixture unchanged.
nlohmann::json without(const std::string& pointer) {
    auto json = orderReplyFixture();
    const nlohmann::json::json_pointer path(pointer);
    json.at(path.parent_pointer()).erase(path.back());
    return json;
}

}  // namespace

TEST(ModelOrder, RealisticReplyDecodesAndEveryAccessorAnswers) {
    const auto order = decodeOrder(orderReplyFixture());
    EXPECT_TRUE(order.success);
    EXPECT_EQ(order.messageCode, "00");
    EXPECT_EQ(order.message, "Operación registrada");

    EXPECT_EQ(order.getMerchantId(), "9011");
    EXPECT_EQ(order.getOperationNumber(), "OP-000123");
    EXPECT_EQ(order.getUserCode(), "USR-42");
    EXPECT_TRUE(order.existtUserCode());
    // The fixture holds "moto" in lower case; the accessor answers in upper case.
    EXPECT_EQ(order.getBusinessService(), "MOTO");
    // The line breaks are JSON escapes in the fixture, so they turn into real newlines only
    // through parsing.
    EXPECT_EQ(order.getPublicKey(), "-----BEGIN PUBLIC KEY-----\nnot a real key\n-----END PUBLIC KEY-----\n");
    EXPECT_EQ(order.signaturePay(), "pay-signature-abc");

    ASSERT_TRUE(order.operation.has_value());
    // There are two levels with the same name: the outer operation holds merchant, settings and
    // features, the inner one the amount and the customer.
    const auto& operation = *order.operation;
    EXPECT_EQ(operation.operation.amount, "150.50");
    EXPECT_EQ(operation.operation.currencyNumeric, "604");
    EXPECT_EQ(operation.operation.customer.lastname, "Paz");
    EXPECT_EQ(operation.operation.customer.phone, "999888777");
    EXPECT_EQ(operation.settings.designID, "1");
    EXPECT_EQ(operation.settings.isBusinessService(), TypeBusinessService::moto);

    ASSERT_TRUE(order.viewSettings.has_value());
    const auto& view = *order.viewSettings;
    // The five lists are optional. The assertion ends the test here if one is absent, before the
    // dereferences below.
    ASSERT_TRUE(view.design && view.editableFields && view.layout && view.services && view.settings);
    // The fixture sets colorStatusBar to "N". A list without that attribute would answer true, so
    // this shows that the value was really read.
    EXPECT_FALSE(view.design->statusBarIsBlack());
    EXPECT_EQ(searchValByKeyOnDicOfList(view.design->attributes, "headerBackground"), "#1a2b3c");
    EXPECT_EQ(searchValByKeyOnDicOfList(view.layout->attributes, "customContentRightTop"),
              "https://img.example.com/logo.png");
    // The fixture's codes are "2", "1" and "3" in this order, so each of these three statuses
    // turns up once.
    EXPECT_EQ(view.editableFields->statusCardHolderName(), StatusField::visible);
    EXPECT_EQ(view.editableFields->statusDocument(), StatusField::hidden);
    EXPECT_EQ(view.editableFields->statusEmail(), StatusField::editable);
    EXPECT_TRUE(view.services->enableWallet());
    EXPECT_TRUE(view.services->enablePlanQuota());
    EXPECT_TRUE(view.settings->paymentDynamicFields());
    EXPECT_EQ(view.currencySymbol, "S/");
    EXPECT_EQ(view.availableBrands, (std::vector<std::string>{"VISA", "MC", "AMEX"}));
    EXPECT_EQ(view.merchantName, "Tienda Ejemplo");
}

TEST(ModelOrder, ReplyWithOnlyTheStatusFoldsEverythingIntoFallbacks) {
    const auto order = foundation::decodeJson<ModelOrder>(
        std::string(R"({"success": false, "messageCode": "E1", "message": "no", "operation": null})"));
    // A null operation and a missing viewSettings both decode to an empty optional. The text
    // accessors then give "", the business service gives ECOMMERCE, and only the public key
    // reports its absence as nullopt.
    EXPECT_FALSE(order.success);
    EXPECT_FALSE(order.operation.has_value());
    EXPECT_FALSE(order.viewSettings.has_value());
    EXPECT_EQ(order.getMerchantId(), "");
    EXPECT_EQ(order.getOperationNumber(), "");
    EXPECT_EQ(order.getUserCode(), "");
    EXPECT_FALSE(order.existtUserCode());
    EXPECT_EQ(order.getBusinessService(), "ECOMMERCE");
    EXPECT_FALSE(order.getPublicKey().has_value());
    EXPECT_EQ(order.signaturePay(), "");
}

TEST(ModelOrder, LenientShapesDecode) {
    // The path to the user code may end at the features, at the wallet or in an empty text; in
    // none of these cases does decoding fail.
    EXPECT_FALSE(decodeOrder(with("/operation/features", nlohmann::json::object())).existtUserCode());
    EXPECT_EQ(decodeOrder(with("/operation/features/wallet", nlohmann::json::object())).getUserCode(), "");
    EXPECT_EQ(decodeOrder(with("/operation/features/wallet/userCode", "")).existtUserCode(), false);
    EXPECT_FALSE(decodeOrder(without("/operation/features")).operation->features.has_value());
    EXPECT_EQ(decodeOrder(with("/operation/merchant", nullptr)).getMerchantId(), "");
    EXPECT_EQ(decodeOrder(with("/operation/operation/number", "")).getOperationNumber(), "");

    // The members of customer are optional, but the object itself is not: leaving it out is one of
    // the broken variants below.
    const auto emptyCustomer = decodeOrder(with("/operation/operation/customer", nlohmann::json::object()));
    EXPECT_FALSE(emptyCustomer.operation->operation.customer.name.has_value());

    const auto emptyView = decodeOrder(with("/viewSettings", nlohmann::json::object()));
    EXPECT_FALSE(emptyView.viewSettings->design.has_value());
    EXPECT_FALSE(emptyView.viewSettings->availableBrands.has_value());
    EXPECT_FALSE(emptyView.getPublicKey().has_value());

    // Empty key text is folded into nullopt, so callers have one form of absence to handle.
    EXPECT_FALSE(decodeOrder(with("/viewSettings/publicKey", "")).getPublicKey().has_value());
    EXPECT_EQ(decodeOrder(with("/viewSettings/signature", nullptr)).signaturePay(), "");
}

TEST(ModelOrder, BrokenVariantsFailAsAWhole) {
    // The label is printed with a failed expectation, since the exception type is the same for all
    // rows.
    struct Case {
        const char* what;
        nlohmann::json json;
    };
    // Each row breaks one rule in an otherwise valid reply. Required members fail both when
    // missing and when null. Optional members may be absent, yet a wrong type still fails:
    // userCode 42 is not converted to "42". One bad value deep in a list, such as the second
    // brand, is enough to reject the whole order.
    const std::vector<Case> cases = {
        {"missing message", without("/message")},
        {"missing success", without("/success")},
        {"success as text", with("/success", "true")},
        {"success as number", with("/success", 1)},
        {"null messageCode", with("/messageCode", nullptr)},
        {"operation as array", with("/operation", nlohmann::json::array())},
        {"missing inner operation", without("/operation/operation")},
        {"null settings", with("/operation/settings", nullptr)},
        {"missing customer", without("/operation/operation/customer")},
        {"null customer", with("/operation/operation/customer", nullptr)},
        {"amount as number", with("/operation/operation/amount", 150.5)},
        {"merchant as number", with("/operation/merchant", 9011)},
        {"customer phone as number", with("/operation/operation/customer/phone", 999888777)},
        {"businessService as boolean", with("/operation/settings/businessService", true)},
        {"userCode as number", with("/operation/features/wallet/userCode", 42)},
        {"wallet as text", with("/operation/features/wallet", "USR-42")},
        {"viewSettings as text", with("/viewSettings", "{}")},
        {"publicKey as number", with("/viewSettings/publicKey", 5)},
        {"availableBrands with a number", with("/viewSettings/availableBrands/1", 2)},
        {"list without name", without("/viewSettings/design/name")},
        {"null attributes", with("/viewSettings/services/attributes", nullptr)},
        {"attribute without value", without("/viewSettings/settings/attributes/0/value")},
        {"attribute value as boolean", with("/viewSettings/services/attributes/0/value", true)},
        {"attribute value as number", with("/viewSettings/editableFields/attributes/0/value", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(decodeOrder(c.json), DecodingError) << c.what;
    }
}

TEST(ModelOrder, BusinessServiceTextIsUpperCaseEcommerceOrMoto) {
    // Only the complete word "moto", in any letter case, gives MOTO. Spaces are not trimmed, so "
    // moto" ends up as ECOMMERCE, just like an unknown word, empty text or null.
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {"moto", "MOTO"},           {"MOTO", "MOTO"},           {"MoTo", "MOTO"},
        {"ecommerce", "ECOMMERCE"}, {"ECommerce", "ECOMMERCE"}, {" moto", "ECOMMERCE"},
        {"moto ", "ECOMMERCE"},     {"", "ECOMMERCE"},          {"retail", "ECOMMERCE"},
        {nullptr, "ECOMMERCE"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(decodeOrder(with("/operation/settings/businessService", value)).getBusinessService(),
                  expected)
            << value;
    }
}

TEST(ModelOrderOperationSettings, IsBusinessServiceIsEcommerceOnlyForThatWord) {
    using T = TypeBusinessService;
    // The default is turned round here: any text other than "ecommerce" in some letter case means
    // moto, and only an absent value counts as ecommerce. For "retail" this method says moto while
    // getBusinessService() says ECOMMERCE, so one cannot stand in for the other.
    const std::vector<std::pair<std::optional<std::string>, T>> cases = {
        {std::nullopt, T::ecommerce},
        {"ecommerce", T::ecommerce},
        {"ECOMMERCE", T::ecommerce},
        {"eCommerce", T::ecommerce},
        {" ecommerce", T::moto},
        {"ecommerce ", T::moto},
        {"", T::moto},
        {"moto", T::moto},
        {"MOTO", T::moto},
        {"retail", T::moto},
    };
    for (const auto& [value, expected] : cases) {
        ModelOrderOperationSettings settings;
        settings.businessService = value;
        EXPECT_EQ(settings.isBusinessService(), expected) << value.value_or("<absent>");
    }
}
