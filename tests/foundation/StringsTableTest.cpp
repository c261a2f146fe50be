/*
 * Parses small strings tables from literals and checks the decoded entries, then checks that
 * broken syntax gives no table at all.
 */
#include <gtest/gtest.h>

#include "tarvo/platform/foundation/StringsTable.h"

namespace tarvo::foundation {
namespace {

TEST(StringsTableTest, EntriesEscapesAndComments) {
    const auto table = parseStringsTable(
        "\xEF\xBB\xBF/* header */\n"
        "\"plain\" = \"Text\";\n"
        "// a line comment\n"
        "\"escapes\"=\"a\\nb\\t\\\"q\\\" \\\\ \\U00e9 \\Ud83d\\Ude00\";\n"
        "\"utf8\" = \"C\xC3\xA1mara\"; \"plain\" = \"Again\";\n");
    ASSERT_TRUE(table);
    // Four entries but three keys: the later "plain" replaces the earlier one. The two \U escapes
    // D83D and DE00 are a surrogate pair and join into the single character U+1F600.
    EXPECT_EQ(table->size(), 3u);
    EXPECT_EQ(table->at("plain"), "Again");
    EXPECT_EQ(table->at("escapes"), "a\nb\t\"q\" \\ \u00e9 \U0001F600");
    EXPECT_EQ(table->at("utf8"), "C\u00e1mara");
    EXPECT_TRUE(parseStringsTable("")->empty());
    EXPECT_TRUE(parseStringsTable("  // only a comment")->empty());
}

TEST(StringsTableTest, RefusesBrokenSyntax) {
    for (const char* text : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = b;", "\"a = \"b\";", "/* open",
                             "\"a\" = \"b\\U12\";", "\"a\" = \"b\\"})
        EXPECT_FALSE(parseStringsTable(text)) << text;
}

}  // namespace
}  // namespace tarvo::foundation
