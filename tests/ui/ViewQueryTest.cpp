/*
 * These tests search and describe a small view tree the way a person would see it on the screen,
 * and check the shared application object that stands behind it. The fixture builds one panel with
 * a title, a button, a text field and a hidden label, and hangs it in the test window; the first
 * two tests query that tree. The other two check how the application records URLs, status bar and
 * badge, and how it orders, keeps and releases windows. The application, the screen and the device
 * are shared objects, so changes made to them outlast the call that made them.
 */
#include "UiTest.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"

#include "platform/foundation/Device.h"

using ui::Application;
using ui::ViewQuery;

namespace {

class ViewQueryTest : public UiTest {
protected:
    // The order in which the subviews are added is the order in which describe prints them.
    void SetUp() override
    {
        UiTest::SetUp();
        panel = ui::View::create({0, 64, 320, 200});
        panel->setTag(10);
        auto title = ui::Label::create({10, 10, 200, 21});
        title->setText("基本资料");
        panel->addSubview(title);
        save = ui::Button::create(ui::ButtonType::System, {220, 10, 80, 30});
        save->setTitle("保存");
        save->setSelected(true);
        save->setTag(3);
        panel->addSubview(save);
        field = ui::TextField::create({10, 50, 300, 40});
        field->setPlaceholder("请输入姓名");
        panel->addSubview(field);
        // It carries the same text as the button, so a search can show whether hidden views are
        // left out.
        auto hidden = ui::Label::create({10, 100, 100, 21});
        hidden->setText("保存");
        hidden->setHidden(true);
        panel->addSubview(hidden);
        window->addSubview(panel);
    }

    std::shared_ptr<ui::View> panel;
    std::shared_ptr<ui::Button> save;
    std::shared_ptr<ui::TextField> field;
};

} // namespace

TEST_F(ViewQueryTest, FindsWhatAPersonCanSeeByTextTagAndClass)
{
    EXPECT_EQ(ViewQuery::findByText(*window, "保存"), save);
    EXPECT_EQ(ViewQuery::findAllByText(*window, "保存").size(), 1u);
    EXPECT_EQ(ViewQuery::findAllByText(*window, "保存", {.includeHidden = true}).size(), 2u);
    // Matches a part of the text: the title reads "基本资料".
    EXPECT_EQ(ViewQuery::findAllByText(*window, "资料", {.containing = true}).size(), 1u);
    field->setText("张三");
    EXPECT_EQ(ViewQuery::findOnScreenByText("张三"), field);
    EXPECT_EQ(ViewQuery::findOnScreenByTag(3), save);
    // Only the title counts: the hidden label is left out and the button's caption is not found as
    // a label.
    EXPECT_EQ(ViewQuery::findAllOfClass<ui::Label>(*window).size(), 1u);
    EXPECT_EQ(ViewQuery::findAllByClassName(*window, "TextField").size(), 1u);

    EXPECT_TRUE(ViewQuery::isVisibleOnScreen(*save));
    // The panel is made transparent, not the button, so visibility has to take the ancestors into
    // account.
    panel->setAlpha(0);
    EXPECT_FALSE(ViewQuery::isVisibleOnScreen(*save));
    EXPECT_FALSE(ViewQuery::findOnScreenByTag(3));
}

TEST_F(ViewQueryTest, DescribesTheVisibleTreeAsIndentedText)
{
    // Each level is indented by two spaces and each frame is relative to its superview, so the
    // title stays at (10, 10) although the panel starts at y 64. A tag is printed only where one
    // was set, and the hidden label does not appear.
    const std::string expected = "Window (0, 0, 320, 568)\n"
                                 "  View (0, 64, 320, 200) tag=10\n"
                                 "    Label (10, 10, 200, 21) \"基本资料\"\n"
                                 "    Button (220, 10, 80, 30) tag=3 \"保存\" [selected]\n"
                                 "    TextField (10, 50, 300, 40) [placeholder \"请输入姓名\"]\n";
    EXPECT_EQ(ViewQuery::describe(*window), expected);
    EXPECT_EQ(ViewQuery::describeScreen(), expected);
}

TEST_F(ViewQueryTest, TheApplicationRecordsWhatItAskedOfTheSystem)
{
    auto& application = Application::shared();
    EXPECT_TRUE(application.openURL("tel://4008109888"));
    // The answer is no until the test registers the scheme. It is registered below as "WeiXin" and
    // asked for as "weixin", so case does not matter.
    EXPECT_FALSE(application.canOpenURL("weixin://"));
    application.setCanOpenScheme("WeiXin", true);
    EXPECT_TRUE(application.canOpenURL("weixin://app/wx123"));
    EXPECT_EQ(application.openedURLs(), (std::vector<std::string>{"tel://4008109888"}));
    // Both questions are recorded, whichever way they were answered.
    EXPECT_EQ(application.canOpenURLQueries(), (std::vector<std::string>{"weixin://", "weixin://app/wx123"}));

    // A day of links keeps the latest few and counts them all.
    for (int i = 0; i < 100; ++i) {
        application.openURL("tel://" + std::to_string(i));
        application.canOpenURL("weixin://" + std::to_string(i));
    }
    // One URL opened above and 100 in the loop make 101; two queries and 100 make 102. The counts
    // go on past the number of records kept.
    EXPECT_EQ(application.openedURLCount(), 101u);
    EXPECT_EQ(application.canOpenURLQueryCount(), 102u);
    ASSERT_EQ(application.openedURLs().size(), svc::kKeptRecords);
    ASSERT_EQ(application.canOpenURLQueries().size(), svc::kKeptRecords);
    EXPECT_EQ(application.openedURLs().front(), "tel://" + std::to_string(100 - svc::kKeptRecords));
    EXPECT_EQ(application.openedURLs().back(), "tel://99");
    EXPECT_EQ(application.canOpenURLQueries().back(), "weixin://99");

    application.setApplicationIconBadgeNumber(3);
    application.setStatusBarHidden(true);
    // With the status bar hidden the frame is the whole screen; shown, the bar takes 20 points off
    // the top and leaves 568 - 20 = 548.
    EXPECT_EQ(ui::Screen::main().applicationFrame(), (gfx::Rect{0, 0, 320, 568}));
    application.setStatusBarHidden(false);
    EXPECT_EQ(ui::Screen::main().applicationFrame(), (gfx::Rect{0, 20, 320, 548}));

    // The screen follows the device.
    fnd::Device::current().setScreenSize(320, 480);
    EXPECT_EQ(ui::Screen::main().bounds(), (gfx::Rect{0, 0, 320, 480}));
    // Puts the shared device back, so the smaller screen does not stay for code that runs later.
    fnd::Device::current().reset();

    Application::resetForTesting();
    // Read through the reference taken at the start, so the reset has to clear the shared object
    // in place and not replace it.
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(application.openedURLs().empty());
    EXPECT_TRUE(application.windows().empty());
}

TEST_F(ViewQueryTest, WindowsStackByLevelAndOnlyOneIsKey)
{
    // Created before the other window yet listed after it, because the alert level outranks the
    // order of creation. Both are listed although neither has been shown.
    auto overlay = ui::Window::create();
    overlay->setWindowLevel(ui::Window::levelAlert);
    overlay->setBackgroundColor(gfx::Color::black().withAlpha(0.4));
    auto later = ui::Window::create({0, 0, 100, 100});
    EXPECT_EQ(Application::shared().windows(), (std::vector<std::shared_ptr<ui::Window>>{window, later, overlay}));
    EXPECT_EQ(Application::shared().firstWindow(), window);
    EXPECT_TRUE(window->isKeyWindow());

    // A hidden window takes no touches; a shown one above takes them all.
    EXPECT_EQ(Application::shared().windowAtPoint({50, 50}), window);
    overlay->setHidden(false);
    EXPECT_EQ(Application::shared().windowAtPoint({50, 50}), overlay);
    overlay->makeKeyAndVisible();
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_EQ(Application::shared().keyWindow(), overlay);

    // A shown window is kept alive by the application; a hidden one is not.
    std::weak_ptr<ui::Window> weakOverlay = overlay;
    std::weak_ptr<ui::Window> weakLater = later;
    // From here only the application can keep either window alive. The second one was never shown,
    // so it goes at once.
    overlay.reset();
    later.reset();
    EXPECT_FALSE(weakOverlay.expired());
    EXPECT_TRUE(weakLater.expired());
    // The pointer from lock() keeps the window alive until the end of this statement; after that
    // nothing owns it.
    weakOverlay.lock()->setHidden(true);
    EXPECT_TRUE(weakOverlay.expired());
    // Key status does not fall back to the window that had it before.
    EXPECT_EQ(Application::shared().keyWindow(), nullptr);
}
