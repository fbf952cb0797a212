/*
 * Shows alerts and action sheets, presses their buttons as a user would and compares what their
 * delegates heard. AlertLog writes each call down as text, so one comparison covers both the order
 * of the callbacks and the button numbers; SheetLog keeps only the clicked numbers. Driver
 * supplies taps and typing, ViewQuery finds what is on the screen, and Application tells which
 * alerts and sheets are still up.
 */
#include "UiTest.h"

#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"

using ui::AlertView;
using ui::Application;
using ui::Driver;

namespace {

class AlertTest : public UiTest { };

struct AlertLog : ui::AlertViewDelegate {
    std::vector<std::string> calls;
    bool enableOther = true;
    void alertViewClickedButtonAtIndex(AlertView&, int index) override { calls.push_back("clicked " + std::to_string(index)); }
    void willPresentAlertView(AlertView&) override { calls.push_back("willPresent"); }
    void didPresentAlertView(AlertView&) override { calls.push_back("didPresent"); }
    void alertViewWillDismissWithButtonIndex(AlertView&, int index) override { calls.push_back("willDismiss " + std::to_string(index)); }
    void alertViewDidDismissWithButtonIndex(AlertView&, int index) override { calls.push_back("didDismiss " + std::to_string(index)); }
    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override
    {
        // The answer follows the text as it stands when asked: false while the field is empty,
        // true once something is typed.
        return !alert.textFieldAtIndex(0)->text().empty();
    }
};

struct SheetLog : ui::ActionSheetDelegate {
    std::vector<int> clicked;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { clicked.push_back(index); }
};

} // namespace

TEST_F(AlertTest, AShownAlertIsListedUntilItsButtonIsPressed)
{
    auto log = std::make_shared<AlertLog>();
    {
        // The only local pointer ends with this block, so the checks below also show that a shown
        // alert lives on without its creator holding it.
        auto alert = AlertView::create("提示", "请检查网络连接！", log, "确定");
        alert->show();
    }
    ASSERT_EQ(Application::shared().alerts().size(), 1u);
    const auto& shown = Application::shared().alerts().front();
    EXPECT_EQ(shown->title(), "提示");
    EXPECT_EQ(shown->message(), "请检查网络连接！");
    EXPECT_EQ(shown->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(ui::ViewQuery::findOnScreenByText("请检查网络连接！"));

    ASSERT_TRUE(Driver::pressAlertButton("确定"));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent", "didPresent", "clicked 0", "willDismiss 0", "didDismiss 0"}));
    EXPECT_TRUE(Application::shared().alerts().empty());
    EXPECT_FALSE(ui::ViewQuery::findOnScreenByText("请检查网络连接！"));
    EXPECT_FALSE(Driver::pressAlertButton("确定"));
}

TEST_F(AlertTest, ATextOfAnyLengthShowsCutToASaneLength)
{
    std::string huge;
    // Each piece is 15 bytes in UTF-8 (five characters of three), so the loop stops after 333,334
    // pieces, at 5,000,010 bytes.
    while (huge.size() < 5'000'000)
        huge += "服务器说：";
    auto alert = AlertView::create(huge, huge, {}, "确定");
    alert->show();
    Application::shared().layoutWindows();
    for (const auto& shown : { alert->title(), alert->message() }) {
        EXPECT_EQ(fnd::utf16Length(shown), AlertView::kMaxShownLength + 1);
        // The ellipsis counts as one UTF-16 unit, the + 1 above, but takes three bytes in UTF-8.
        // substr() counts bytes, so the size is measured here.
        EXPECT_TRUE(fnd::hasPrefix(huge, shown.substr(0, shown.size() - std::string("…").size())));
        EXPECT_TRUE(fnd::hasSuffix(shown, "…"));
    }
    EXPECT_TRUE(ui::ViewQuery::findOnScreenByText(alert->message()));
}

TEST_F(AlertTest, AlertButtonsAreRealButtonsOnTopOfEverything)
{
    auto log = std::make_shared<AlertLog>();
    auto alert = AlertView::create("删除", "确定删除这条记录吗？", log, "取消", {"删除"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();

    // Nothing below the alert can be touched while it shows.
    auto behind = ui::View::create({0, 0, 320, 568});
    // Added after the alert was shown and still covered by it: being the window's newest subview
    // does not lift a view above an alert.
    window->addSubview(behind);
    EXPECT_NE(Driver::tapAt({10, 10}), behind);

    auto button = ui::ViewQuery::findOnScreenByText("删除");
    ASSERT_TRUE(button);
    // The alert's title is the same word as the button's, so the view found must at least not be
    // the alert itself.
    ASSERT_NE(button, alert);
    Driver::tap(*button);
    // Entries 0 and 1 are willPresent and didPresent. The click carries 1 because the cancel
    // button took 0.
    EXPECT_EQ(log->calls[2], "clicked 1");

    // Dismissed from code, the delegate hears no click.
    log->calls.clear();
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"willPresent", "didPresent", "willDismiss 0", "didDismiss 0"}));
    EXPECT_EQ(Driver::tapAt({10, 10}), behind);
}

TEST_F(AlertTest, AnInputAlertTakesTheKeyboardAndAsksAboutItsFirstOtherButton)
{
    auto log = std::make_shared<AlertLog>();
    auto alert = AlertView::create("请输入", "", log, "取消", {"确定"});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->show();
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
    EXPECT_FALSE(alert->textFieldAtIndex(1));

    // The field is still empty, so the delegate refuses the button and the alert stays up. The
    // same press goes through after the typing below.
    Driver::pressAlertButton("确定");
    EXPECT_TRUE(alert->isVisible());
    Driver::typeText("张三");
    Driver::pressAlertButton("确定");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "张三");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(Application::shared().keyWindow(), window);
}

TEST_F(AlertTest, ActionSheetsNumberDestructiveFirstAndCancelLast)
{
    auto log = std::make_shared<SheetLog>();
    auto sheet = ui::ActionSheet::create("分享到", log, "取消", "删除", {"微信", "QQ"});
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "QQ");

    sheet->showInView(window);
    ASSERT_EQ(Application::shared().actionSheets().size(), 1u);
    Driver::tap(*ui::ViewQuery::findOnScreenByText("QQ"));
    Driver::pressAlertButton("取消");
    // QQ is 2, after the destructive button at 0 and the first other button at 1. Had the press of
    // cancel still reached the sheet, a 3 would follow.
    EXPECT_EQ(log->clicked, (std::vector<int>{2}));
    EXPECT_TRUE(Application::shared().actionSheets().empty());
}
