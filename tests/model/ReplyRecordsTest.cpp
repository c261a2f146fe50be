/*
 * Tests the remaining reply records: field statuses, a payment result and a list of stored cards.
 * Each is decoded from short literal JSON to show which members may be missing or null, which must
 * be there, and that a wrong type fails even for an optional member. The card reply is also
 * encoded and decoded again to show that the two directions agree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/model/ModelCard.h"
#include "tarvo/model/ModelPayment.h"
#include "tarvo/model/ModelPaymentFields.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/JsonEncoder.h"

using namespace tarvo;
using foundation::decodeJson;
using foundation::DecodingError;

TEST(ModelPaymentFields, StatusesFromTheReply) {
    const auto fields = decodeJson<ModelPaymentFields>(std::string(
        R"({"success":true,"messageCode":"00","message":"ok","cardHolderEmail":"1","cardHolderDocument":"2"})"));
    // The reply leaves cardHolderName out, so its status is undefined, while "1" and "2" map to
    // hidden and visible.
    EXPECT_EQ(fields.statusHolderName(), StatusField::undefined);
    EXPECT_EQ(fields.statusEmail(), StatusField::hidden);
    EXPECT_EQ(fields.statusDocument(), StatusField::visible);

    // Missing and empty text are both undefined in this record. That differs from the editable
    // fields of the view settings, where empty text is editable and a missing attribute has a
    // default of its own. Other texts, including "01", count as editable.
    const std::vector<std::pair<std::optional<std::string>, StatusField>> cases = {
        {std::nullopt, StatusField::undefined},
        {"", StatusField::undefined},
        {"1", StatusField::hidden},
        {"2", StatusField::visible},
        {"3", StatusField::editable},
        {"01", StatusField::editable},
        {" 1", StatusField::editable},
        {"Y", StatusField::editable},
    };
    for (const auto& [value, expected] : cases) {
        ModelPaymentFields f;
        // One value goes into all three members, so the three accessors are held to the same
        // mapping.
        f.cardHolderName = f.cardHolderDocument = f.cardHolderEmail = value;
        EXPECT_EQ(f.statusHolderName(), expected) << value.value_or("<absent>");
        EXPECT_EQ(f.statusDocument(), expected);
        EXPECT_EQ(f.statusEmail(), expected);
    }
    EXPECT_THROW(decodeJson<ModelPaymentFields>(
                     std::string(R"({"success":true,"messageCode":"00","message":"ok","cardHolderName":3})")),
                 DecodingError);
}

TEST(ModelPayment, DecodesWithAndWithoutTheAuthorisation) {
    // The members "extra" and "more" are unknown to the record and are skipped, whatever their
    // value.
    const auto paid = decodeJson<ModelPayment>(std::string(R"({
        "success": true, "messageCode": "00", "message": "Aprobado", "extra": 1,
        "payment": {"accepted": true, "resultCode": "000", "resultMessage": "Autorizada", "more": null}})"));
    ASSERT_TRUE(paid.payment.has_value());
    EXPECT_TRUE(paid.payment->accepted);
    EXPECT_EQ(paid.payment->resultMessage, "Autorizada");

    // A missing payment and a null one both leave the optional empty.
    for (const auto* json : {R"({"success":false,"messageCode":"E","message":"m"})",
                             R"({"success":false,"messageCode":"E","message":"m","payment":null})"}) {
        const auto refused = decodeJson<ModelPayment>(std::string(json));
        EXPECT_FALSE(refused.success);
        EXPECT_FALSE(refused.payment.has_value());
    }
    // The payment may be left out, but once present it must be complete: the third text lacks
    // resultMessage and fails. Booleans are strict too, so neither 1 nor "true" is accepted.
    for (
        const auto* json : {
            R"({"success":1,"messageCode":"E","message":"m"})",
            R"({"success":true,"messageCode":0,"message":"m"})",
            R"({"success":true,"messageCode":"00","message":"m","payment":{"accepted":true,"resultCode":"0"}})",
            R"({"success":true,"messageCode":"00","message":"m","payment":{"accepted":"true","resultCode":"0","resultMessage":"x"}})",
        }) {
        EXPECT_THROW(decodeJson<ModelPayment>(std::string(json)), DecodingError) << json;
    }
}

TEST(ModelCard, DecodesCardsAndFailsWholeOnOneBrokenCard) {
    // The second card has only token, confirmed and expired, plus a null codeRequired, which shows
    // that the other members are optional.
    const auto reply = decodeJson<ModelCard>(std::string(R"({
        "success": true, "messageCode": "00", "message": "ok",
        "cards": [
          {"bin": "411111", "lastPan": "1111", "token": "tok-1", "codeRequired": true, "confirmed": true,
           "expired": false, "brand": "VISA", "securityToken": "sec-1"},
          {"token": "tok-2", "confirmed": false, "expired": true, "codeRequired": null}
        ]})"));
    ASSERT_EQ(reply.cards->size(), 2u);
    EXPECT_EQ(reply.cards->at(0).securityToken, "sec-1");
    EXPECT_EQ(reply.cards->at(0).codeRequired, true);
    EXPECT_FALSE(reply.cards->at(1).codeRequired.has_value());
    EXPECT_FALSE(reply.cards->at(1).securityToken.has_value());
    EXPECT_TRUE(reply.cards->at(1).expired);

    // A missing list and a null list both stay an empty optional, which is not the same as a list
    // with no cards.
    EXPECT_FALSE(
        decodeJson<ModelCard>(std::string(R"({"success":true,"messageCode":"0","message":"m"})")).cards);
    EXPECT_FALSE(
        decodeJson<ModelCard>(std::string(R"({"success":true,"messageCode":"0","message":"m","cards":null})"))
            .cards);

    // The text stops after one valid card and a comma. Each round adds one faulty card and the
    // closing brackets, so only that card can cause the failure, and the valid one before it does
    // not rescue the reply. The first three lack a required member; the last two give an optional
    // member the wrong type.
    const std::string head =
        R"({"success":true,"messageCode":"0","message":"m","cards":[{"token":"a","confirmed":true,"expired":false},)";
    for (const auto* card : {R"({"confirmed":true,"expired":false})", R"({"token":"b","expired":false})",
                             R"({"token":"b","confirmed":true})",
                             R"({"token":"b","confirmed":true,"expired":false,"codeRequired":"Y"})",
                             R"({"token":"b","confirmed":true,"expired":false,"bin":411111})"}) {
        EXPECT_THROW(decodeJson<ModelCard>(head + card + "]}"), DecodingError) << card;
    }
}

TEST(ModelCard, EncodesForTheEngineAndReadsBack) {
    // The members are set by position; the nullopt is codeRequired.
    ModelCard reply{
        true, "00", "ok",
        std::vector<ModelCardResult>{{"411111", "1111", "tok", std::nullopt, true, false, "VISA", "sec"}}};
    const auto json = foundation::encodeJson(reply);
    // An empty optional is left out of the JSON instead of being written as null.
    EXPECT_FALSE(json["cards"][0].contains("codeRequired"));
    // Going through text makes this a full round trip and not just a copy of the JSON object.
    const auto back = decodeJson<ModelCard>(*foundation::serializeJson(json));
    EXPECT_EQ(back.cards->at(0).token, "tok");
    EXPECT_EQ(back.cards->at(0).brand, "VISA");
}
