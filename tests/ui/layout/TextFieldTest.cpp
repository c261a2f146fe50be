/*
 * Checks how a text field edits: by typing, deleting, replacing, pasting and moving focus.
 * User-style edits first ask the delegate, which logs the request and may refuse it; accepted ones
 * change the text and post a notification that the fixture records. Text set from code skips both
 * steps. Comparing the edits and changes lists therefore shows what was asked and what really
 * happened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvo/platform/foundation/NotificationCenter.h"
#include "tarvo/platform/ui/TextField.h"
#include "tarvo/platform/ui/Window.h"

namespace tarvo::ui {
namespace {

struct Edit {
    std::size_t location;
    std::size_t length;
    std::string replacement;
    friend bool operator==(const Edit&, const Edit&) = default;
};
// Lets the test framework print an edit readably when a comparison fails; it finds the operator
// through the namespace of Edit.
std::ostream& operator<<(std::ostream& out, const Edit& e) {
    return out << "(" << e.location << "," << e.length << ",\"" << e.replacement << "\")";
}

// Records what it is asked; refuses digits when told to; can format like a card-number field.
class Delegate : public TextFieldDelegate {
  public:
    bool shouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) override {
        // Logged before any decision, so refused edits appear in the list too.
        edits.push_back({range.location, range.length, replacement});
        // Only the first character counts. The cast is needed because isdigit is undefined for
        // negative values, which bytes of UTF-8 text can be where char is signed.
        if (refuseDigits && !replacement.empty() && std::isdigit(static_cast<unsigned char>(replacement[0])))
            return false;
        if (groupInFours && !replacement.empty()) {
            std::string digits;
            // Rebuilds the digits from the whole text with the replacement put at the end,
            // whatever the range says, so this mode suits typing at the end only.
            for (char c : field.text() + replacement)
                if (c != ' ') digits += c;
            std::string formatted;
            for (std::size_t i = 0; i < digits.size(); ++i) {
                formatted += digits[i];
                // The space follows each fourth digit at once, even the last one: "4111" becomes
                // "4111 ".
                if (i % 4 == 3) formatted += ' ';
            }
            field.setText(formatted);
            // The text is already in place; accepting as well would let the field apply the same
            // edit a second time.
            return false;
        }
        return true;
    }
    void textFieldDidBeginEditing(TextField&) override { events.push_back("begin"); }
    void textFieldDidEndEditing(TextField&) override { events.push_back("end"); }

    std::vector<Edit> edits;
    std::vector<std::string> events;
    bool refuseDigits = false;
    bool groupInFours = false;
};

class TextFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        field->setDelegate(delegate);
        // The observer is tied to this field and captures the fixture, so TearDown has to remove
        // it before the fixture is destroyed.
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            TextField::textDidChangeNotification, field.get(),
            [this](const foundation::Notification&) { changes.push_back(field->text()); });
    }
    void TearDown() override { foundation::NotificationCenter::defaultCenter().removeObserver(token); }

    std::shared_ptr<TextField> field = TextField::create({0, 0, 200, 30});
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::vector<std::string> changes;
    foundation::NotificationCenter::Token token = 0;
};

TEST_F(TextFieldTest, RangesReachTheDelegateInUtf16Units) {
    field->setText(
        "a\u00f1\U0001F600");  // a, n with tilde (1 unit), a face outside the basic plane (2 units)
    EXPECT_TRUE(delegate->edits.empty());  // code never asks
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));

    field->type("x");
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_TRUE(field->deleteBackward());  // the whole face: two units
    EXPECT_TRUE(field->replace({1, 1}, "n"));
    EXPECT_EQ(field->text(), "an");
    // The text is 1 + 1 + 2 = 4 units long, so "x" goes in at 4. Deleting it covers (4,1),
    // deleting the face covers both its units at (2,2), and the replacement then takes the unit at
    // 1.
    EXPECT_EQ(delegate->edits, (std::vector<Edit>{{4, 0, "x"}, {4, 1, ""}, {2, 2, ""}, {1, 1, "n"}}));
    EXPECT_EQ(changes,
              (std::vector<std::string>{"a\u00f1\U0001F600x", "a\u00f1\U0001F600", "a\u00f1", "an"}));

    // Typing goes one character at a time at the insertion point.
    delegate->edits.clear();
    field->setSelectedRange({1, 0});
    field->type("\u00e9\U0001F600");
    EXPECT_EQ(field->text(), "a\u00e9\U0001F600n");
    EXPECT_EQ(delegate->edits, (std::vector<Edit>{{1, 0, "\u00e9"}, {2, 0, "\U0001F600"}}));
}

TEST_F(TextFieldTest, RefusedEditsChangeNothingAndPostNothing) {
    int editingChanged = 0;
    field->addAction([&](Control&) { ++editingChanged; }, ControlEvent::editingChanged);
    delegate->refuseDigits = true;
    field->type("a1b2");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab"}));
    // Two of the four keys were refused, and the control event fires for accepted edits only.
    EXPECT_EQ(editingChanged, 2);

    // A delegate that writes the text itself and refuses: the insertion point follows its text.
    delegate->refuseDigits = false;
    delegate->groupInFours = true;
    field->setText("");
    changes.clear();
    field->type("411111");
    EXPECT_EQ(field->text(), "4111 11");
    // After four digits the text is "4111 " and after five "4111 1", six units long, so the sixth
    // key asks at 6. This holds only if the insertion point moves to the end of the text the
    // delegate wrote.
    EXPECT_EQ(delegate->edits.back(), (Edit{6, 0, "1"}));
    EXPECT_TRUE(changes.empty());
}

TEST_F(TextFieldTest, DeletingInAnEmptyFieldStillAsksAndDisabledFieldsIgnoreTyping) {
    EXPECT_FALSE(field->deleteBackward());
    // The request has an empty range and an empty replacement, and the call returns false because
    // nothing was deleted.
    EXPECT_EQ(delegate->edits, (std::vector<Edit>{{0, 0, ""}}));
    EXPECT_TRUE(changes.empty());

    field->setEnabled(false);
    field->type("abc");
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(delegate->edits.size(), 1u);
    EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFieldTest, TypingPressesOnlyTheKeysOfTheKeyboardAndPastingIsOneUnfilteredEdit) {
    struct Case {
        KeyboardType keyboard;
        std::string typed;
        std::string expected;
        std::size_t keysPressed;
    };
    // The last number counts the requests the delegate sees. On the number pad 4, 1, 1, 2 and 9
    // get through; the letter, hyphen, space, face and the non-ASCII digit U+0663 have no key.
    const std::vector<Case> cases = {
        {KeyboardType::numberPad, "4a1-1\u0663 2\U0001F6009", "41129", 5},
        {KeyboardType::decimalPad, "1.5,x", "1.5", 3},
        {KeyboardType::phonePad, "+51 9#", "+519#", 5},
        {KeyboardType::defaultType, "a1-\U0001F600", "a1-\U0001F600", 4},
    };
    for (const auto& c : cases) {
        field->setText("");
        delegate->edits.clear();
        field->keyboardType = c.keyboard;
        field->type(c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.typed;
        EXPECT_EQ(delegate->edits.size(), c.keysPressed) << c.typed;  // keys missing: never asked
    }

    // A paste replaces the selection in one edit and reaches the delegate as it is, even on a number pad.
    field->keyboardType = KeyboardType::numberPad;
    field->setText("4111 2222");
    // Five units from 2 cover "11 22", which leaves "41" before the paste and "22" after it.
    field->setSelectedRange({2, 5});
    delegate->edits.clear();
    changes.clear();
    EXPECT_TRUE(field->paste("ab-\U0001F600"));
    EXPECT_EQ(field->text(), "41ab-\U0001F60022");
    EXPECT_EQ(delegate->edits, (std::vector<Edit>{{2, 5, "ab-\U0001F600"}}));
    EXPECT_EQ(changes.size(), 1u);
    // The insertion point lands after the pasted text: 2 + 3 plain characters + 2 units for the
    // face = 7.
    EXPECT_EQ(field->selectedRange(), (TextRange{7, 0}));

    delegate->refuseDigits = true;
    EXPECT_FALSE(field->paste("12"));
    EXPECT_EQ(field->text(), "41ab-\U0001F60022");
    field->setEnabled(false);
    delegate->refuseDigits = false;
    EXPECT_FALSE(field->paste("x"));
}

TEST_F(TextFieldTest, EditingFollowsTheFirstResponder) {
    auto window = Window::create({0, 0, 320, 480});
    auto other = TextField::create({0, 40, 200, 30});
    window->addSubview(field);
    window->addSubview(other);

    field->touchesBegan({5, 5});
    field->touchesEnded({5, 5});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    // The delegate belongs to the first field alone, so the second one taking focus adds only the
    // "end" of the first.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(window->firstResponder(), other);
}

}  // namespace
}  // namespace tarvo::ui
