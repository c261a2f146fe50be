/*
 * Tests the lookup of named attributes and the typed switches and statuses that the view settings
 * lists derive from it. Lists are built directly in memory, without JSON, so only the
 * interpretation of the values is under test. The main distinction throughout is between an
 * attribute that is missing, which gives a default of its own for each accessor, and one that is
 * present with an unexpected value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/model/ModelViewSettings.h"

using namespace tarvo;

namespace {

// The list type appears only as the return type, so it cannot be deduced and callers have to name
// it.
template <class List>
List list(std::vector<Attribute> attributes) {
    List result;
    result.name = "list";
    result.attributes = std::move(attributes);
    return result;
}

}  // namespace

TEST(SearchValByKeyOnDicOfList, FirstExactNameWins) {
    const std::vector<Attribute> attributes = {
        {"enableWallet", "N"}, {"enableWallet", "Y"}, {"EnableWallet", "Y"}, {"x", ""}};
    // The first "enableWallet" wins although a later one says "Y".
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "enableWallet"), "N");
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "ENABLEWALLET"), std::nullopt);
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "enableWallet "), std::nullopt);
    // An empty value is still a match; only a missing name gives nullopt.
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "x"), "");
    EXPECT_EQ(searchValByKeyOnDicOfList({}, "x"), std::nullopt);
}

TEST(SearchValByKeyOnDicOfList, CanonicallyEquivalentNamesMatch) {
    // "é" precomposed and as "e" + combining acute; the Kelvin sign and "K".
    const std::vector<Attribute> attributes = {{"caf\xc3\xa9", "1"}, {"\xe2\x84\xaa", "2"}};
    // The two spellings differ in their bytes, so a plain string comparison would miss this match.
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "cafe\xcc\x81"), "1");
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "K"), "2");
    // Equivalence does not strip accents: "cafe" without the combining mark is a different name.
    EXPECT_EQ(searchValByKeyOnDicOfList(attributes, "cafe"), std::nullopt);
}

TEST(ModelViewSettingsSwitches, EmptyListsGiveTheAbsentValues) {
    // The defaults are not uniform. Without an attribute the black status bar and the wallet are
    // on, the other two switches are off, and the card holder name is editable while document and
    // email are hidden.
    EXPECT_TRUE(list<ModelViewSettingsDesign>({}).statusBarIsBlack());
    EXPECT_TRUE(list<ModelViewSettingsServices>({}).enableWallet());
    EXPECT_FALSE(list<ModelViewSettingsServices>({}).enablePlanQuota());
    EXPECT_FALSE(list<ModelViewSettingsSettings>({}).paymentDynamicFields());
    const auto fields = list<ModelViewSettingsEditableFields>({});
    EXPECT_EQ(fields.statusCardHolderName(), StatusField::editable);
    EXPECT_EQ(fields.statusDocument(), StatusField::hidden);
    EXPECT_EQ(fields.statusEmail(), StatusField::hidden);
}

TEST(ModelViewSettingsSwitches, OnlyACapitalYTurnsASwitchOn) {
    for (const std::string value : {"Y"}) {
        EXPECT_TRUE(list<ModelViewSettingsDesign>({{"colorStatusBar", value}}).statusBarIsBlack());
        EXPECT_TRUE(list<ModelViewSettingsServices>({{"enableWallet", value}}).enableWallet());
        EXPECT_TRUE(list<ModelViewSettingsServices>({{"enablePlanQuota", value}}).enablePlanQuota());
        EXPECT_TRUE(
            list<ModelViewSettingsSettings>({{"paymentDynamicFields", value}}).paymentDynamicFields());
    }
    // Any present value overrides the default, so even the wallet, which is on when its attribute
    // is missing, goes off for "y" or empty text.
    for (const std::string value : {"y", "", "N", " Y", "Y ", "YES", "true"}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(list<ModelViewSettingsDesign>({{"colorStatusBar", value}}).statusBarIsBlack());
        EXPECT_FALSE(list<ModelViewSettingsServices>({{"enableWallet", value}}).enableWallet());
        EXPECT_FALSE(list<ModelViewSettingsServices>({{"enablePlanQuota", value}}).enablePlanQuota());
        EXPECT_FALSE(
            list<ModelViewSettingsSettings>({{"paymentDynamicFields", value}}).paymentDynamicFields());
    }
    EXPECT_FALSE(
        list<ModelViewSettingsServices>({{"enableWallet", "N"}, {"enableWallet", "Y"}}).enableWallet());
    // The name differs in case and is not found, so its "N" is ignored and the default for a
    // missing attribute applies.
    EXPECT_TRUE(list<ModelViewSettingsServices>({{"EnableWallet", "N"}}).enableWallet());
}

TEST(ModelViewSettingsStatuses, OneAndTwoAreHiddenAndVisibleAnythingElseEditable) {
    // Codes are compared exactly, so "01" and " 1" are not "1". Empty text means editable here,
    // whereas a missing document or email attribute means hidden.
    const std::vector<std::pair<std::string, StatusField>> cases = {
        {"1", StatusField::hidden},   {"2", StatusField::visible},   {"", StatusField::editable},
        {"3", StatusField::editable}, {" 1", StatusField::editable}, {"01", StatusField::editable},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(list<ModelViewSettingsEditableFields>({{"cardHolderName", value}}).statusCardHolderName(),
                  expected);
        EXPECT_EQ(list<ModelViewSettingsEditableFields>({{"document", value}}).statusDocument(), expected);
        EXPECT_EQ(list<ModelViewSettingsEditableFields>({{"email", value}}).statusEmail(), expected);
    }
}
