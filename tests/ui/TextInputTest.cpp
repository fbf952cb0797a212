/*
 * Drives text fields, a text view and a search bar with simulated taps, keystrokes, compositions
 * and return presses, then checks the resulting text and the callbacks made on the way.
 * Driver::typeText with just a string types into the current first responder, so a test first taps
 * its view or names the field in the call. The fixture gathers edit events and keyboard
 * notifications in members that start afresh for each test. Text set from code bypasses the
 * delegate and the events, which lets setText prepare the next step without disturbing those
 * records.
 */
#include "UiTest.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

using ui::Driver;
using ui::TextField;
using ui::TextRange;

namespace {

// Keeps the field to a number of UTF-16 units and records what it was asked.
struct LimitingDelegate : ui::TextFieldDelegate {
    std::size_t limit = 10;
    // While this is false, typeText on the field returns false and no keyboard comes up.
    bool allowBegin = true;
    // Entries are added before the verdict, so refused edits are recorded as well as accepted
    // ones.
    std::vector<std::pair<TextRange, std::string>> asked;
    int returns = 0;

    bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
    bool textFieldShouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& text) override
    {
        asked.emplace_back(range, text);
        // This is the length after the edit, with the replaced range taken out before the new text
        // goes in. The range has to lie within the text, or the unsigned subtraction would wrap.
        // With 10 units present, inserting one gives 10 - 0 + 1 = 11, which is refused.
        const std::size_t length = fnd::utf16Length(field.text()) - range.length + fnd::utf16Length(text);
        return length <= limit;
    }
    bool textFieldShouldReturn(TextField&) override
    {
        ++returns;
        return true;
    }
};

class TextInputTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base must run first: it resets the application and creates the window that the field
        // is added to below.
        UiTest::SetUp();
        field = TextField::create({10, 80, 300, 40});
        field->setDelegate(delegate);
        field->addAction([this](ui::Control&) { ++editingChanges; }, ui::ControlEvent::EditingChanged);
        window->addSubview(field);
        for (const char* name : {ui::Keyboard::willShowNotification, ui::Keyboard::didShowNotification,
                 ui::Keyboard::willHideNotification, ui::Keyboard::didHideNotification}) {
            // Both vectors grow together, so frames[i] is the end frame carried by the
            // notification in notes[i].
            fnd::NotificationCenter::defaultCenter().addObserver(observer, name, [this](const fnd::Notification& note) {
                notes.push_back(note.name);
                frames.push_back(ui::Keyboard::frameFromUserInfo(note.userInfo, ui::Keyboard::frameEndKey));
            });
        }
    }

    std::shared_ptr<LimitingDelegate> delegate = std::make_shared<LimitingDelegate>();
    // Serves as an identity to register the notification blocks under; its number is never read.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::shared_ptr<TextField> field;
    int editingChanges = 0;
    std::vector<std::string> notes;
    std::vector<gfx::Rect> frames;
};

} // namespace

TEST_F(TextInputTest, TypingStopsWhereTheDelegateRefuses)
{
    ASSERT_TRUE(Driver::typeText(*field, "abcdefgh"));
    // The result is true although the last two characters are refused: it tells that there was
    // something to type into, not that the text was accepted.
    ASSERT_TRUE(Driver::typeText("一二三四"));
    EXPECT_EQ(field->text(), "abcdefgh一二");
    EXPECT_EQ(fnd::utf16Length(field->text()), 10u);
    // The delegate is asked once per character, so the eight Latin letters fill entries 0 to 7 and
    // this is the ninth question: an insertion of no replaced units at offset 8.
    EXPECT_EQ(delegate->asked[8], (std::pair<TextRange, std::string>{{8, 0}, "一"}));

    // A character outside the BMP counts two units: it does not fit in one.
    field->setText("123456789");
    // Nine units are there and the emoji needs two, so the delegate counts 9 + 2 = 11 and refuses
    // it whole.
    Driver::typeText("😀");
    EXPECT_EQ(field->text(), "123456789");
    // Backspace removes it whole when it is there.
    field->setText("12345678😀");
    // The range asked about covers both units of the surrogate pair, {8, 2}. A range of one would
    // leave half a character behind.
    Driver::deleteBackward();
    EXPECT_EQ(field->text(), "12345678");
    EXPECT_EQ(delegate->asked.back().first, (TextRange{8, 2}));
}

TEST_F(TextInputTest, MarkedTextIsShownWithItsRangeButNotTypedUntilCommitted)
{
    Driver::typeText(*field, "我的");
    // Typing the first two characters has already asked and reported, so the checks below compare
    // with these starting values.
    const std::size_t askedBefore = delegate->asked.size();
    const int changesBefore = editingChanges;

    Driver::compose("zh");
    // A second composition replaces the first instead of adding to it: "zh" gives way to "zhong",
    // five units marked after the two committed ones.
    Driver::compose("zhong");
    EXPECT_EQ(field->text(), "我的zhong");
    EXPECT_EQ(field->markedTextRange(), (TextRange{2, 5}));
    EXPECT_EQ(delegate->asked.size(), askedBefore);
    EXPECT_EQ(editingChanges, changesBefore + 2);

    // Choosing the character types it in place of the composition.
    Driver::typeText("中");
    EXPECT_EQ(field->text(), "我的中");
    EXPECT_FALSE(field->markedTextRange());
    // The replaced range is the whole marked text, so the delegate judges the final length: 7 - 5
    // + 1 = 3 units.
    EXPECT_EQ(delegate->asked.back(), (std::pair<TextRange, std::string>{{2, 5}, "中"}));

    // A composition whose commit is refused disappears.
    field->setText("123456789");
    // Composing may pass the limit, as the delegate is not consulted yet. The commit asks, and 9 +
    // 2 = 11 units are too many.
    Driver::compose("ab");
    EXPECT_EQ(field->text(), "123456789ab");
    Driver::commitComposition();
    EXPECT_EQ(field->text(), "123456789");
    EXPECT_FALSE(field->markedTextRange());
}

TEST_F(TextInputTest, TheKeyboardComesWithTheFirstResponderAndCarriesItsFrame)
{
    // This field has no delegate, so allowBegin does not affect it.
    auto second = TextField::create({10, 140, 300, 40});
    window->addSubview(second);

    delegate->allowBegin = false;
    EXPECT_FALSE(Driver::typeText(*field, "x"));
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());

    delegate->allowBegin = true;
    Driver::tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(notes, (std::vector<std::string>{ui::Keyboard::willShowNotification, ui::Keyboard::didShowNotification}));
    // The keyboard is 216 high at the foot of a 320 by 568 screen, so its top edge is at 568 - 216
    // = 352.
    EXPECT_EQ(frames.back(), (gfx::Rect{0, 568 - 216, 320, 216}));

    // Moving to another field keeps the keyboard up.
    Driver::tap(*second);
    EXPECT_TRUE(second->isFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(notes.size(), 2u);

    window->endEditing(true);
    EXPECT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[2], ui::Keyboard::willHideNotification);
    // The end frame of hiding keeps its size but starts at 568, just below the screen.
    EXPECT_EQ(frames.back(), (gfx::Rect{0, 568, 320, 216}));
    EXPECT_FALSE(Driver::typeText("x"));

    // A field leaving the window gives the keyboard up.
    Driver::tap(*second);
    second->removeFromSuperview();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(TextInputTest, TheReturnKeyFollowsTheFieldsSettings)
{
    int exits = 0;
    field->addAction([&](ui::Control&) { ++exits; }, ui::ControlEvent::EditingDidEndOnExit);
    field->setEnablesReturnKeyAutomatically(true);
    Driver::tap(*field);
    // The field is still empty, so the return key is disabled; the count of 1 below shows that
    // this press never reached the delegate.
    EXPECT_FALSE(Driver::pressReturn());
    Driver::typeText("a");
    EXPECT_TRUE(Driver::pressReturn());
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_EQ(exits, 1);
}

TEST_F(TextInputTest, APasswordShowsOneDotForEachCharacterAPersonSees)
{
    field->setSecureTextEntry(true);
    const std::vector<std::pair<std::string, std::size_t>> cases {
        {"abc", 3}, {"密码", 2}, {"😀😀😀", 3}, {"👩\u200d💻🇨🇳", 2}, {"e\u0301a", 2}};
    for (const auto& [text, dots] : cases) {
        field->setText(text);
        std::string expected;
        for (std::size_t k = 0; k < dots; ++k)
            expected += "\u2022";
        EXPECT_EQ(field->displayedText(), expected) << text;
    }
}

TEST_F(TextInputTest, TextFromCodeNeitherAsksNorReportsButThePersonsClearButtonDoes)
{
    field->setText("from code");
    EXPECT_TRUE(delegate->asked.empty());
    EXPECT_EQ(editingChanges, 0);

    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // Text alone does not bring the button up in this mode; the field must also be editing, hence
    // the tap before the next check.
    EXPECT_FALSE(field->isClearButtonShown());
    Driver::tap(*field);
    ASSERT_TRUE(field->isClearButtonShown());
    const gfx::Rect clear = field->clearButtonRect();
    // The button's rectangle is in the field's own coordinates, while tapAt expects a point
    // outside them, so the middle is converted first.
    Driver::tapAt(field->convertPointToView({clear.midX(), clear.midY()}, nullptr));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(editingChanges, 1);
}

TEST_F(TextInputTest, ATextViewAsksAboutLineBreaksAndReportsEveryChange)
{
    struct OneParagraph : ui::TextViewDelegate {
        int changes = 0;
        // A line break arrives as a text of its own, so comparing the whole string is enough to
        // refuse it.
        bool textViewShouldChangeTextInRange(ui::TextView&, TextRange, const std::string& text) override
        {
            return text != "\n";
        }
        void textViewDidChange(ui::TextView&) override { ++changes; }
    };
    auto paragraph = std::make_shared<OneParagraph>();
    auto view = ui::TextView::create({10, 200, 300, 150});
    view->setDelegate(paragraph);
    window->addSubview(view);

    Driver::tap(*view);
    ASSERT_TRUE(view->isFirstResponder());
    Driver::typeText("第一行");
    Driver::pressReturn();
    Driver::compose("er");
    EXPECT_EQ(view->text(), "第一行er");
    // Three typed characters and one composition make four; the refused line break adds nothing.
    EXPECT_EQ(paragraph->changes, 4);
    view->setText("reset");
    EXPECT_EQ(paragraph->changes, 4);

    view->setEditable(false);
    // The view gives up first responder before the tap, so the check tells whether the tap makes
    // it one again.
    view->resignFirstResponder();
    Driver::tap(*view);
    EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextInputTest, ASearchBarReportsOnlyAPersonsChangesAndAlwaysSearches)
{
    struct Recorder : ui::SearchBarDelegate {
        std::vector<std::string> changes;
        int searches = 0;
        void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { changes.push_back(text); }
        void searchBarSearchButtonClicked(ui::SearchBar&) override { ++searches; }
    };
    auto recorder = std::make_shared<Recorder>();
    auto bar = ui::SearchBar::create({0, 20, 320, 44});
    bar->setDelegate(recorder);
    bar->setPlaceholder("搜索职位");
    window->addSubview(bar);

    bar->setText("java");
    EXPECT_TRUE(recorder->changes.empty());
    // Emptying the text makes the return press below a search for nothing, which is still
    // reported, unlike the text field with its automatic return key.
    bar->setText("");
    Driver::tap(*bar);
    EXPECT_TRUE(Driver::pressReturn());
    EXPECT_EQ(recorder->searches, 1);
    Driver::typeText("UI");
    // Each entry is the full text after a keystroke, not the character added. The exact match also
    // shows that neither setText call was reported.
    EXPECT_EQ(recorder->changes, (std::vector<std::string>{"U", "UI"}));
}
