/*
 * These tests drive two text entry screens through simulated typing, composing, pasting and taps.
 * One is pushed on a navigation stack and hands its text back on confirmation; the other is
 * presented modally with either a single field or a text box, and hands back what is saved. An
 * Opener plays the caller and records each text with its index. The fixture's push and present
 * configure a screen, show it and let the animation finish, so a test body starts with the screen
 * in place.
 */
#include "views/CommonInputViewController.h"
#include "views/InputViewController.h"

#include "core/Common.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/views/OpenerFrame.h"

#include <gtest/gtest.h>


using testing_support::advance;
using testing_support::runUntilIdle;

namespace {

// An opener that writes down every text handed back to it.
class Opener : public inputDelegate, public CommonInputDelegate {
public:
    // Each interface writes to its own list, so a test can tell which callback ran, how often, and
    // with which index.
    void setInputIndex(const std::string& text, long index) override { received.emplace_back(text, index); }
    void getInputTextWithIndex(const std::string& text, long index) override { saved.emplace_back(text, index); }
    std::vector<std::pair<std::string, long>> received;
    std::vector<std::pair<std::string, long>> saved;
};

// The layout pass comes first so that the picture shows final frames. A failed assertion here
// returns from this helper only, and the calling test carries on.
void writeInputPicture(ui::Window& window, const std::string& name)
{
    window.layoutIfNeeded();
    auto png = window.snapshot(1).pngData();
    ASSERT_TRUE(png);
    testing_support::keepPicture(window.snapshot(1), name);
}

// The limit counts UTF-16 units, not characters or bytes: a Chinese character takes one unit, and
// an emoji such as 😀 takes two.
struct Cut {
    std::string text;
    std::size_t max;
    std::string kept;
};

class CutToWholeCharacters : public testing::TestWithParam<Cut> { };

TEST_P(CutToWholeCharacters, KeepsAtMostTheMaximumAndNeverSplitsACharacter)
{
    const Cut& cut = GetParam();
    const std::string kept = InputViewController::cutToWholeCharacters(cut.text, cut.max);
    EXPECT_EQ(kept, cut.kept);
    EXPECT_LE(fnd::utf16Length(kept), cut.max);
}

// With 9 digits and a two-unit emoji the total is 11, so the emoji is dropped and 9 units remain;
// with 8 digits it fits exactly at 10. Each flag takes four units, so after six digits and a limit
// of 11 the first flag reaches 10 and the second would reach 14. The result may therefore be
// shorter than the limit.
INSTANTIATE_TEST_SUITE_P(Texts, CutToWholeCharacters,
    testing::Values(Cut { "12345678901", 10, "1234567890" }, Cut { "短于上限", 10, "短于上限" },
        Cut { "123456789😀", 10, "123456789" }, Cut { "12345678😀", 10, "12345678😀" },
        // A letter with its combining accent, an emoji with its skin tone, a family joined
        // by zero-width joiners and a flag go whole or not at all.
        Cut { "123456789e\u0301", 10, "123456789" }, Cut { "1234567👍🏽", 10, "1234567" },
        Cut { "1234567👨\u200D👩\u200D👧", 10, "1234567" }, Cut { "12345678🇨🇳", 10, "12345678" },
        Cut { "123456🇨🇳🇨🇳", 11, "123456🇨🇳" }, Cut { "abc", 0, "" }));

// A navigation frame in a shown window whose root is the opener's screen.
class InputScreenTest : public OpenerFrame {
protected:
    // The base class shows nothing by itself, so showFrame has to run here before push or present
    // can use navigation and root. The base TearDown resets the animation timing changed here.
    void SetUp() override
    {
        ui::Application::resetForTesting();
        ui::AnimationTiming::setWatchesClock(true);
        showFrame();
    }

    // The index 7 is arbitrary but must come back unchanged with the text on confirmation.
    // Settling at the end lets the animated push finish before a test touches the screen.
    std::shared_ptr<InputViewController> push(std::shared_ptr<InputViewController> screen)
    {
        screen->setTouchdelegate(opener);
        screen->setIndex(7);
        screen->initNavBarWithTitle("姓名");
        navigation->pushViewController(screen, true);
        settle();
        return screen;
    }

    // Type 0 gives a screen with a text field and type 1 one with a text view. All settings are
    // made before the screen is presented. It is wrapped in a navigation controller of its own,
    // whose bar carries the cancel and save items, and the index handed back is 3.
    std::shared_ptr<CommonInputViewController> present(long type, long length, std::string text)
    {
        auto screen = CommonInputViewController::initWithTitle("宣讲会标题");
        screen->setDelegate(opener);
        screen->setItemIndex(3);
        screen->setInputTextLength(length);
        screen->setInputType(type);
        screen->setInputText(std::move(text));
        root->presentViewController(ui::NavigationController::create(screen), true);
        settle();
        return screen;
    }

    // Advancing the clock by one second carries transitions past their end, and the idle run then
    // handles the work they leave queued.
    void settle()
    {
        advance(1);
        runUntilIdle();
    }

    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(InputScreenTest, TypingPastTheMaximumKeepsItAndCountsIt)
{
    auto screen = push(InputViewController::initWithMaxCount(10));
    EXPECT_EQ(screen->numLabel()->text(), "0/10");
    screen->setInputFieldWithString("12345678");
    EXPECT_EQ(screen->numLabel()->text(), "8/10");

    // Eight characters leave room for two of the three typed, so "ab" stays and "c" is dropped.
    ASSERT_TRUE(ui::Driver::typeText(*screen->inputField(), "abc"));
    EXPECT_EQ(screen->inputField()->text(), "12345678ab");
    EXPECT_EQ(screen->numLabel()->text(), "10/10");
}

TEST_F(InputScreenTest, APasteIsCutToTheDefaultTwentyAndAnEmojiAtTheLimitStaysWhole)
{
    auto screen = push(InputViewController::create());
    EXPECT_EQ(screen->max(), 20);
    EXPECT_EQ(screen->numLabel()->text(), "20/20");
    // Typing an empty string only puts the focus in the field, so that keyboardInput has a target.
    // The text is then inserted in one call, like a paste: 25 units arrive and the last five are
    // cut.
    ASSERT_TRUE(ui::Driver::typeText(*screen->inputField(), ""));
    ui::Driver::keyboardInput()->insertText("一二三四五六七八九十一二三四五六七八九十abcde");
    EXPECT_EQ(screen->inputField()->text(), "一二三四五六七八九十一二三四五六七八九十");
    EXPECT_EQ(screen->numLabel()->text(), "20/20");

    // Nineteen characters leave one unit free and the emoji needs two, so it is refused whole and
    // the counter stays at 19.
    screen->setInputFieldWithString("一二三四五六七八九十一二三四五六七八九");
    ui::Driver::keyboardInput()->insertText("😀");
    EXPECT_EQ(screen->inputField()->text(), "一二三四五六七八九十一二三四五六七八九");
    EXPECT_EQ(screen->numLabel()->text(), "19/20");
}

TEST_F(InputScreenTest, NothingIsCutWhileComposingAndTheCounterLeavesTheCompositionOut)
{
    auto screen = push(InputViewController::initWithMaxCount(10));
    screen->setInputFieldWithString("12345678");
    ASSERT_TRUE(ui::Driver::typeText(*screen->inputField(), ""));

    // The seven composed letters bring the text to 15, over the limit of 10, and are still left
    // alone: cutting them would break an unfinished composition. The counter reports just the 8
    // settled characters.
    ASSERT_TRUE(ui::Driver::compose("nihaoma"));
    EXPECT_EQ(screen->inputField()->text(), "12345678nihaoma");
    EXPECT_EQ(screen->numLabel()->text(), "8/10");

    ASSERT_TRUE(ui::Driver::compose("你好吗"));
    // The limit applies once the composition is committed. Eight plus three makes 11, so the last
    // character goes.
    ASSERT_TRUE(ui::Driver::commitComposition());
    EXPECT_EQ(screen->inputField()->text(), "12345678你好");
    EXPECT_EQ(screen->numLabel()->text(), "10/10");
}

TEST_F(InputScreenTest, ATapBesideTheFieldClosesTheKeyboardAndTheReturnKeyToo)
{
    auto screen = push(InputViewController::create());
    ASSERT_TRUE(ui::Driver::typeText(*screen->inputField(), "李"));
    // The point lies well below the field, which ends at y 112.
    ui::Driver::tapAt({ 160, 400 });
    runUntilIdle();
    EXPECT_EQ(ui::Driver::keyboardInput(), nullptr);

    ASSERT_TRUE(ui::Driver::typeText(*screen->inputField(), "雷"));
    ASSERT_TRUE(ui::Driver::pressReturn());
    EXPECT_EQ(ui::Driver::keyboardInput(), nullptr);
    EXPECT_EQ(navigation->topViewController(), screen);
    // Return closes the keyboard without confirming: the screen stays on top and the opener gets
    // nothing.
    EXPECT_TRUE(opener->received.empty());
}

TEST_F(InputScreenTest, ConfirmingHandsBackTheTextWithTheIndexEvenWhenEmpty)
{
    auto screen = push(InputViewController::create());
    auto item = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "确定");
    EXPECT_EQ(item->titleTextAttributes().color, gfx::Color::black());
    item->sendAction();
    settle();

    // An empty text is a valid answer on this screen, unlike the modal field, which refuses to
    // save without text.
    EXPECT_EQ(opener->received, (std::vector<std::pair<std::string, long>> { { "", 7 } }));
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(InputScreenTest, LeavingByTheBackControlHandsNothingBack)
{
    auto screen = push(InputViewController::create());
    screen->setInputFieldWithString("李雷");
    ASSERT_TRUE(ui::ControllerDriver::tapBack(*navigation));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(opener->received.empty());
}

TEST_F(InputScreenTest, TheInputScreenLooksRight)
{
    auto screen = push(InputViewController::initWithMaxCount(10));
    screen->setInputFieldWithString("李雷");
    writeInputPicture(*window, "input-screen.png");
    EXPECT_EQ(screen->inputField()->frame(), (gfx::Rect { 5, 68, 310, 44 }));
}

TEST_F(InputScreenTest, TheModalFieldSavesOnlyWithText)
{
    auto screen = present(0, 25, "");
    ASSERT_TRUE(screen->textField());
    // The field already has the focus once presented, which is why the typeText calls below name
    // no target. The cast brings the field to the interface pointer type that keyboardInput is
    // compared as.
    EXPECT_EQ(ui::Driver::keyboardInput(), static_cast<ui::TextInput*>(screen->textField().get()));
    const auto& save = screen->rightNavItem();
    EXPECT_EQ(save->title(), "保存");
    EXPECT_FALSE(save->isEnabled());

    ASSERT_TRUE(ui::Driver::typeText("宣"));
    EXPECT_TRUE(save->isEnabled());
    ASSERT_TRUE(ui::Driver::deleteBackward());
    EXPECT_FALSE(save->isEnabled());
    // Return follows the same rule as the save button: it is refused while the field is empty and
    // saves once there is text.
    EXPECT_FALSE(ui::Driver::pressReturn());

    ASSERT_TRUE(ui::Driver::typeText("软件工程师专场"));
    ASSERT_TRUE(ui::Driver::pressReturn());
    settle();
    EXPECT_EQ(opener->saved, (std::vector<std::pair<std::string, long>> { { "软件工程师专场", 3 } }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(InputScreenTest, TheModalBoxKeepsOneParagraphWithinItsLimit)
{
    auto screen = present(1, 200, "");
    ASSERT_TRUE(screen->textView());
    ASSERT_TRUE(ui::Driver::typeText("第一段"));
    // The driver may accept or refuse the key; what must not happen is a line break ending up in
    // the text.
    EXPECT_FALSE(ui::Driver::pressReturn() && fnd::contains(screen->textView()->text(), "\n"));
    EXPECT_EQ(screen->textView()->text(), "第一段");

    // Three characters are present already, so 197 of the 250 fit under the limit of 200.
    ui::Driver::keyboardInput()->insertText(std::string(250, 'x'));
    EXPECT_EQ(fnd::utf16Length(screen->textView()->text()), 200u);
    EXPECT_TRUE(fnd::hasPrefix(screen->textView()->text(), "第一段xxx"));

    screen->textView()->setText("");
    // A line break inside pasted text is removed while the text on both sides is kept, so the
    // paste is not refused as a whole.
    ui::Driver::keyboardInput()->insertText("上午\n下午");
    EXPECT_EQ(screen->textView()->text(), "上午下午");

    screen->rightNavItem()->sendAction();
    settle();
    EXPECT_EQ(opener->saved, (std::vector<std::pair<std::string, long>> { { "上午下午", 3 } }));
}

TEST_F(InputScreenTest, CancellingSendsNothing)
{
    auto screen = present(1, 200, "原来的介绍");
    EXPECT_EQ(screen->textView()->text(), "原来的介绍");
    EXPECT_TRUE(screen->rightNavItem()->isEnabled());
    auto cancel = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->title(), "取消");
    cancel->sendAction();
    settle();
    EXPECT_TRUE(opener->saved.empty());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(InputScreenTest, TheModalScreensLookRight)
{
    // The flag is stored before the screen is presented, so that its bar items come up in white.
    Common::setBoolToUserDefaultsWithKey(true, "rightBarBtnColorIsWhite");
    auto box = present(1, 200, "欢迎各专业同学参加本次宣讲会，现场可投递简历。");
    writeInputPicture(*window, "common-input-box.png");
    EXPECT_EQ(box->textView()->frame(), (gfx::Rect { 10, 0, 305, 150 }));
    EXPECT_EQ(box->navigationItem().leftBarButtonItem()->titleTextAttributes().color, gfx::Color::white());
    // Converting to a null view gives window coordinates. The box starts at y 0 in its parent, so
    // this check shows that it still sits below the top 64 points of the window.
    EXPECT_GE(box->textView()->convertRectToView(box->textView()->bounds(), nullptr).origin.y, 64);
    // The first modal screen has to be gone before root can present the second.
    box->leftNavItemClicked();
    settle();

    auto field = present(0, 25, "软件工程师专场");
    writeInputPicture(*window, "common-input-field.png");
    EXPECT_EQ(field->textField()->frame().height(), 45);
}

} // namespace
