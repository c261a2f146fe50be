// Whole-text matching over code points, with the two patterns the card form checks.

#include <gtest/gtest.h>

#include <string>

#include "tarvo/platform/foundation/MatchesPredicate.h"

namespace tarvo::foundation {
namespace {

const std::string kName =
    "^[a-zA-ZàáâäãåąčćęèéêëėįìíîïłńòóôöõøùúûüųūÿýżźñçčšžÀÁÂÄÃÅĄĆČĖĘÈÉÊËÌÍÎÏĮŁŃÒÓÔÖÕØÙÚÛÜŲŪŸÝŻŹÑßÇŒÆČŠŽ∂ð "
    ",.'-]+";
const std::string kEmail = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}";

struct Case {
    const char* text;
    bool matches;
};

TEST(MatchesPredicate, NamePatternTakesLatinLettersAndItsMarksOverTheWholeText) {
    EXPECT_EQ(MatchesPredicate::codePoints(kName).size(), 106u);
    const MatchesPredicate name(kName);
    const Case cases[] = {
        {"Ana", true},
        {"José Ñúñez", true},
        {"O'Brien-Smith, Jr.", true},
        {"∂ð", true},
        {"ŒÆß", true},
        {" ", true},  // blanks alone pass: the class holds the blank
        {"", false},
        {"Ana1", false},  // a digit anywhere fails the whole text
        {"1Ana", false},
        {"Ana_", false},
        {"Ана", false},  // Cyrillic letters are not in the class
        {"Ana\n", false},
        {"\xC3", false},  // a stray byte
        {"Ana\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(name.evaluate(c.text), c.matches) << c.text;
}

TEST(MatchesPredicate, EmailPatternMustMatchToTheEnd) {
    EXPECT_EQ(kEmail.size(), 48u);
    const MatchesPredicate email(kEmail);
    const Case cases[] = {
        {"ana@tienda.pe", true},   {"a.b+c%d@sub.dominio.com", true},
        {"ana@tienda.p", false},    // one letter after the last full stop
        {"ana@tienda", false},      // no full stop after the "@"
        {"ana@tienda.pe ", false},  // a trailing blank: whole text only
        {" ana@tienda.pe", false}, {"ana@tienda.pe1", false},
        {"@tienda.pe", false},     {"añá@tienda.pe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(email.evaluate(c.text), c.matches) << c.text;
    // At most 64 letters after the last full stop; with two full stops the host takes the first.
    EXPECT_TRUE(email.evaluate("ana@tienda." + std::string(64, 'a')));
    EXPECT_FALSE(email.evaluate("ana@tienda." + std::string(65, 'a')));
    EXPECT_TRUE(email.evaluate("ana@tienda." + std::string(65, 'a') + ".pe"));
}

TEST(MatchesPredicate, LongTextsAreMatchedWithoutTrouble) {
    const MatchesPredicate name(kName);
    EXPECT_TRUE(name.evaluate(std::string(5000, 'a')));
    EXPECT_FALSE(name.evaluate(std::string(5000, 'a') + "1"));
    // A pasted text far longer than any name must not exhaust the stack.
    EXPECT_TRUE(name.evaluate(std::string(300000, 'a')));
    const MatchesPredicate email("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}");
    EXPECT_TRUE(email.evaluate(std::string(300000, 'a') + "@tienda.pe"));
}

TEST(MatchesPredicate, StrayBytesBecomeReplacementCharacters) {
    EXPECT_EQ(MatchesPredicate::codePoints("a\xC3\xB1"), std::wstring(L"a\u00F1"));
    EXPECT_EQ(MatchesPredicate::codePoints("\xC3"), std::wstring(1, wchar_t(0xFFFD)));
    EXPECT_EQ(MatchesPredicate::codePoints("\xC0\x80"), std::wstring(2, wchar_t(0xFFFD)));  // overlong
    EXPECT_EQ(MatchesPredicate::codePoints("\xED\xA0\x80").size(), 3u);                     // a surrogate
    EXPECT_EQ(MatchesPredicate::codePoints("\xF0\x9F\x98\x80"), std::wstring(1, wchar_t(0x1F600)));
}

}  // namespace
}  // namespace tarvo::foundation
