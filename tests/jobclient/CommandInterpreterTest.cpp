#include "platform/graphics/Image.h"
#include "platform/services/LocationSimulator.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/Calendar.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/web/PageProcess.h"
#include "tests/jobclient/StandInApplication.h"
#include "tests/support/TestSupport.h"
#include "tools/jobclient/CommandInterpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

class CommandInterpreterTest : public testing::Test {
protected:
    void SetUp() override
    {
        application = StandInApplication::launchFresh();
    }
    void TearDown() override { ui::Application::resetForTesting(); }

    // Runs the lines as a script; the exit status.
    int run(const Lines& lines, std::function<void(bool)> serviceSwitch = {})
    {
        out.str({});
        err.str({});
        CommandInterpreter interpreter(out, err);
        if (serviceSwitch)
            interpreter.setServiceSwitch(std::move(serviceSwitch));
        std::size_t next = 0;
        return interpreter.run([&]() -> std::optional<std::string> {
            if (next == lines.size())
                return std::nullopt;
            return lines[next++];
        }, true);
    }

    Lines printedLines() const
    {
        Lines lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    std::shared_ptr<ui::NavigationController> homeNavigation() const
    {
        return std::static_pointer_cast<ui::NavigationController>(application->tabs->viewControllers()[0]);
    }

    std::shared_ptr<StandInApplication> application;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CommandInterpreterTest, TextsListWhatShowsFrontMostFirstAndExpectChecksThem)
{
    EXPECT_EQ(run({ "texts" }), 0);
    auto texts = printedLines();
    // A button's title counts once.
    const Lines shown = { "我", "首页", "提示", "打开详情", "欢迎使用" };
    for (const auto& text : shown)
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), text == "首页" ? 2 : 1) << text;
    // Read top to bottom, left to right: the bar's title, the screen, then the tab bar.
    auto position = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_EQ(position("首页"), 0);
    EXPECT_LT(position("欢迎使用"), position("打开详情"));
    EXPECT_LT(position("打开详情"), position("提示"));
    EXPECT_LT(position("提示"), position("我"));
    EXPECT_EQ(texts.back(), "我");
    EXPECT_TRUE(err.str().empty());

    EXPECT_EQ(run({ "expect 欢迎", "expect-not 个人中心", "# a comment", "", "  expect 打开详情  " }), 0);
    EXPECT_EQ(run({ "expect 个人中心", "expect-not 欢迎使用", "expect 首页" }), 1);
    EXPECT_NE(err.str().find("line 1: expect \"个人中心\" failed"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("line 2: expect-not \"欢迎使用\" failed"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("line 3"), std::string::npos);
}

TEST_F(CommandInterpreterTest, WhatAnOpaqueViewCoversIsNotSeen)
{
    // A picture-less overlay that lets the screen show through hides nothing.
    auto overlay = ui::View::create(application->window->bounds());
    overlay->setBackgroundColor(gfx::Color::fromWhite(0, 0.5));
    application->window->addSubview(overlay);
    EXPECT_EQ(run({ "expect 欢迎使用" }), 0);

    overlay->setBackgroundColor(gfx::Color::white());
    auto label = ui::Label::create({ 20, 300, 200, 30 });
    label->setText("引导页");
    overlay->addSubview(label);
    EXPECT_EQ(run({ "expect-not 欢迎使用", "expect-not 我", "expect 引导页" }), 0) << err.str();
    EXPECT_EQ(run({ "tap 打开详情" }), 1);
    EXPECT_EQ(application->detailTaps, 0);
}

TEST_F(CommandInterpreterTest, TapsReachViewsByTextTagAndPointThroughHitTesting)
{
    EXPECT_EQ(run({ "tap 打开详情", "expect 详情", "back", "expect 欢迎使用" }), 0) << err.str();
    EXPECT_EQ(application->detailTaps, 1);
    EXPECT_EQ(homeNavigation()->viewControllers().size(), 1u);

    EXPECT_EQ(run({ "tap #7", "back" }), 0) << err.str();
    EXPECT_EQ(application->detailTaps, 2);

    // The button's frame is (20, 120, 120, 40) under a 64-point bar in its screen.
    auto button = ui::ViewQuery::findOnScreenByTag(7);
    ASSERT_TRUE(button);
    auto centre = button->convertRectToView(button->bounds(), nullptr).center();
    std::ostringstream at;
    at << "tap " << centre.x << "," << centre.y;
    EXPECT_EQ(run({ at.str() }), 0) << err.str();
    EXPECT_EQ(application->detailTaps, 3);

    // Nothing to tap is a failure of the run, not of the program.
    EXPECT_EQ(run({ "back", "tap 不存在的文字", "tap #404", "expect 欢迎使用" }), 1);
    EXPECT_NE(err.str().find("no visible view shows \"不存在的文字\""), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("no visible view has the tag 404"), std::string::npos) << err.str();
}

TEST_F(CommandInterpreterTest, ABarButtonWithoutAreaIsReadAndTappedByTheTitleItDrawsOutsideItself)
{
    // As the client's back button: a zero-frame button whose title label stands outside it.
    auto screen = ui::ViewController::create();
    auto button = ui::Button::create(ui::ButtonType::Custom, {});
    auto title = ui::Label::create({ 3, -21, 40, 44 });
    title->setText("上一页");
    button->addSubview(title);
    int taps = 0;
    button->addAction([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    screen->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
    homeNavigation()->pushViewController(screen, false);
    testing_support::runUntilIdle();

    EXPECT_EQ(run({ "texts" }), 0);
    const auto texts = printedLines();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "上一页"), texts.end());
    EXPECT_EQ(run({ "tap 上一页" }), 0) << err.str();
    EXPECT_EQ(taps, 1);
}

TEST_F(CommandInterpreterTest, TabsAlertsAndTyping)
{
    EXPECT_EQ(run({ "tab 1", "expect 个人中心", "expect-not 欢迎使用", "tab 0", "expect 欢迎使用" }), 0) << err.str();
    EXPECT_EQ(run({ "tab 4" }), 1);

    EXPECT_EQ(run({ "tap 提示", "expect 确定要继续吗？", "alert 确定", "expect-not 确定要继续吗？" }), 0) << err.str();
    EXPECT_EQ(application->alertAnswer, "确定");
    EXPECT_EQ(run({ "alert 确定" }), 1) << "no alert shows";

    EXPECT_EQ(run({ "type 张三" }), 1) << "the keyboard is down";
    EXPECT_EQ(run({ "tap #9", "type 张三" }), 0) << err.str();
    auto field = std::dynamic_pointer_cast<ui::TextField>(ui::ViewQuery::findOnScreenByTag(9));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "张三");

    EXPECT_EQ(run({ "delete", "type 四五", "delete 2", "return" }), 0) << err.str();
    EXPECT_EQ(application->events.back(), "return 张");
    EXPECT_EQ(run({ "delete 0" }), 2);
    EXPECT_EQ(run({ "delete x" }), 2);
    EXPECT_EQ(run({ "return extra" }), 2);
    EXPECT_EQ(run({ "tab 1", "delete", "return" }), 1) << "the keyboard went down with its screen";
}

TEST_F(CommandInterpreterTest, TheOutsideWorldReachesTheApplication)
{
    EXPECT_EQ(run({ "open tovanapp://jobDetail?id=3", R"(push {"type": "1"})", "background", "foreground",
                    "network none", "locate 31.2304,121.4737" }),
              0)
        << err.str();
    const Lines expected = { "launch", "open tovanapp://jobDetail?id=3", "push 1", "background", "foreground" };
    EXPECT_EQ(application->events, expected);
    EXPECT_FALSE(net::Reachability::internet().isReachable());
    auto& location = svc::LocationSimulator::shared();
    EXPECT_EQ(location.authorizationStatus(), svc::AuthorizationStatus::AuthorizedWhenInUse);

    EXPECT_EQ(run({ "deny-location", "network wifi" }), 0);
    EXPECT_EQ(location.authorizationStatus(), svc::AuthorizationStatus::Denied);
    EXPECT_TRUE(net::Reachability::internet().isReachable());
}

TEST_F(CommandInterpreterTest, OpenHandsOverAnAddressAndFailsWhereTheApplicationTakesNone)
{
    const struct {
        const char* address;
        int status;
        const char* said;
        bool handed; // whether the application was given it
    } cases[] = {
        { "tovanapp://jobdetail?param=1", 0, "", true },
        { "javascript:alert(1)", 1, "line 1: open: the application does not open \"javascript:...\"\n", true },
        { "http://example.com/", 1, "line 1: open: the application does not open \"http://example.com/\"\n", true },
        { "notaurl", 2, "line 1: open needs an address that starts with its scheme", false },
        { "1http://example.com/", 2, "line 1: open needs an address that starts with its scheme", false },
        // A refused address is repeated on the log's stream by the log's rule: no user part,
        // path parameters, query or fragment, nothing that moves the terminal.
        { "https://user:SECRET@example.com/a;jsessionid=SECRET/p.txt?token=SECRET#SECRET", 1,
          "line 1: open: the application does not open \"https://example.com/a;.../p.txt?...\"\n", true },
        { "http://example.com/\x1b[2J\rline 2: forged?token=SECRET", 1,
          "line 1: open: the application does not open \"http://example.com/%1B[2J%0Dline%202:%20forged?...\"\n", true },
        { "ftp://files.example/p.txt?token=SECRET", 1, "line 1: open: the application does not open \"ftp:...\"\n", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        application->events.clear();
        EXPECT_EQ(run({ std::string("open ") + c.address }), c.status);
        EXPECT_EQ(err.str().find(c.said), 0u) << err.str();
        EXPECT_EQ(err.str().find("SECRET"), std::string::npos) << err.str();
        EXPECT_EQ(application->events, c.handed ? Lines { std::string("open ") + c.address } : Lines {});
    }
}

// Words a failure repeats from its line or the screen have their control characters escaped:
// none reaches the terminal, and each failure stays one line.
TEST_F(CommandInterpreterTest, AFailureRepeatsItsWordsWithTheirControlCharactersEscaped)
{
    const struct {
        const char* line;
        int status;
        const char* said;
    } cases[] = {
        { "fr\x1b[2Job\rnicate", 2, "line 1: unknown command \"fr\\x1b[2Job\\rnicate\" (help lists them)\n" },
        { "tap \"\x1b]0;title\x07\\\"", 1, "line 1: tap: no visible view shows \"\\x1b]0;title\\x07\\\\\" (as its text" },
        { "expect a\u2028b", 1, "line 1: expect \"a\\u2028b\" failed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run({ c.line }), c.status);
        EXPECT_EQ(err.str().find(c.said), 0u) << err.str();
        const auto said = err.str();
        EXPECT_EQ(std::count_if(said.begin(), said.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x20; }), 1)
            << "only the line's end: " << said;
    }
}

TEST_F(CommandInterpreterTest, ServiceOffAndOnTurnTheProgramsOwnServiceAndFailWithoutOne)
{
    std::vector<bool> turned;
    const auto turn = [&](bool on) { turned.push_back(on); };
    EXPECT_EQ(run({ "service off", "service on" }, turn), 0) << err.str();
    EXPECT_EQ(turned, (std::vector<bool> { false, true }));
    EXPECT_EQ(run({ "service down" }, turn), 2);
    EXPECT_EQ(turned.size(), 2u);
    EXPECT_EQ(run({ "service off" }), 1) << "a program without a service of its own";
}

TEST_F(CommandInterpreterTest, AScreenshotIsAPngOfTheWholeScreen)
{
    auto file = testing_support::tempDir() / "home.png";
    EXPECT_EQ(run({ "shot " + file.string() }), 0) << err.str();
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = gfx::Image::decode(bytes);
    ASSERT_TRUE(image);
    // 320 × 568 points at 2 pixels a point.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    // The window is white where nothing is drawn.
    EXPECT_EQ(image->colorAt(600, 500), gfx::Color::white());
}

// A page slow to draw: a screenshot waits a glance for its new picture, shows the last one and
// says so; once the picture is in, a screenshot says nothing.
TEST_F(CommandInterpreterTest, AShotSaysWhenThePagesPictureIsLate)
{
    ::setenv("JOBCLIENT_PAGE_PROGRAM", JOBCLIENT_PAGE_STAND_IN, 1);
    web::PageProcess::take().reset();
    auto window = ui::Application::shared().windows().front();
    auto page = ui::WebView::create({0, 64, 320, 400});
    window->addSubview(page);
    page->loadHTMLString("<!-- stand-in:late-draw --><p>late</p>");
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->isLoading(); }, 60));
    ASSERT_EQ(page->pageText(), "stand-in page");
    const auto file = (testing_support::tempDir() / "page.png").string();
    const std::string late = "shot: the page's new picture did not come within half a second; its last one shows";
    const auto shotSaysLate = [&] {
        EXPECT_EQ(run({ "shot " + file }), 0) << err.str();
        return out.str().find(late) != std::string::npos;
    };

    // The first picture comes at once, however late it is seen.
    shotSaysLate();
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->pictureBehind(); }, 60));
    EXPECT_FALSE(shotSaysLate()) << "the picture shown is the page's latest";
    // A taller view wants a new picture, which comes a second late.
    page->setFrame({0, 64, 320, 450});
    EXPECT_TRUE(shotSaysLate());
    EXPECT_TRUE(page->pictureBehind());
    ASSERT_TRUE(testing_support::runUntil([&] { return !page->pictureBehind(); }, 60));
    EXPECT_FALSE(shotSaysLate());
    EXPECT_NE(page->pageProcessId(), std::nullopt) << "a late picture is no fault of the page";

    page->removeFromSuperview();
    page.reset();
    web::PageProcess::take().reset();
    ::unsetenv("JOBCLIENT_PAGE_PROGRAM");
}

TEST_F(CommandInterpreterTest, UsageErrorsEndAScriptWithStatusTwo)
{
    const Lines bad[] = {
        { "frobnicate" }, { "tap" }, { "tab one" }, { "wait soon" }, { "swipe sideways" }, { "scroll 10" },
        { "push [1]" }, { "locate 95,10" }, { "network 5g" }, { "shot home.jpg" }, { "show everything" },
        { "longpress 欢迎使用" },
    };
    for (const auto& script : bad)
        EXPECT_EQ(run(script), 2) << script.front();
    // The script stops at the usage error.
    EXPECT_EQ(run({ "tap 打开详情x", "bogus", "tap 打开详情" }), 2);
    EXPECT_EQ(application->detailTaps, 0);
    EXPECT_EQ(run({ "quit", "bogus" }), 0) << "nothing runs after quit";
}

TEST_F(CommandInterpreterTest, ShowDescribesTheScreenAsATreeOfViews)
{
    EXPECT_EQ(run({ "show" }), 0);
    auto text = out.str();
    EXPECT_NE(text.find("Window"), std::string::npos);
    EXPECT_NE(text.find("\"欢迎使用\""), std::string::npos);
    EXPECT_NE(text.find("tag=7 \"打开详情\""), std::string::npos) << text;
}

// Years 2000 to 2030 on one wheel; remembers what a person turned it to.
struct YearWheel : ui::PickerViewDataSource, ui::PickerViewDelegate {
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override { return 31; }
    std::string pickerViewTitleForRow(ui::PickerView&, int row, int) override { return std::to_string(2000 + row) + "年"; }
    void pickerViewDidSelectRow(ui::PickerView&, int row, int) override { turnedTo.push_back(2000 + row); }
    std::vector<int> turnedTo;
};

// Commands that reach what a person sees, each on the home screen with a small fixture of its own.
TEST_F(CommandInterpreterTest, CommandsReachWhatAPersonSees)
{
    struct Case {
        const char* name;
        std::function<void(ui::View& screen, ui::Window& window)> fixture;
        Lines script;
        int status;
        std::function<void()> check;
    };
    int followTaps = 0;
    std::vector<std::string> tapped;
    auto yearWheel = std::make_shared<YearWheel>();
    std::shared_ptr<ui::DatePicker> datePicker;
    int dateChanges = 0;
    std::shared_ptr<ui::ScrollView> banner;
    std::shared_ptr<ui::ScrollView> list;
    // The farthest any scroll of the list took its content.
    struct FarthestOffset : ui::ScrollViewDelegate {
        void scrollViewDidScroll(ui::ScrollView& scrolled) override { y = std::max(y, scrolled.contentOffset().y); }
        double y = 0;
    };
    auto farthest = std::make_shared<FarthestOffset>();
    std::shared_ptr<ui::Label> toast;
    auto button = [&](const std::string& title, gfx::Rect frame) {
        auto made = ui::Button::create(ui::ButtonType::Custom, frame);
        made->setTitle(title);
        made->addAction([&tapped, frame](ui::Control&) { tapped.push_back(std::to_string(int(frame.x()))); },
                        ui::ControlEvent::TouchUpInside);
        return made;
    };
    // Sixty rows of 40 points, 50 apart, in a list of 440 points.
    auto rowsList = [](ui::View& screen) {
        auto rows = ui::ScrollView::create({ 0, 0, 320, 440 });
        rows->setContentSize({ 320, 3000 });
        for (int row = 0; row < 60; ++row) {
            auto label = ui::Label::create({ 10, 50.0 * row, 300, 40 });
            label->setText("第" + std::to_string(row) + "行");
            rows->addSubview(label);
        }
        screen.addSubview(rows);
        return rows;
    };
    const Case cases[] = {
        { "an empty field by its placeholder",
          [](ui::View& screen, ui::Window&) {
              std::static_pointer_cast<ui::TextField>(screen.viewWithTag(9))->setPlaceholder("手机号/邮箱");
          },
          { "tap 手机号/邮箱", "type 13800138000" }, 0,
          [] {
              auto field = std::static_pointer_cast<ui::TextField>(ui::ViewQuery::findOnScreenByTag(9));
              EXPECT_EQ(field->text(), "13800138000");
          } },
        { "an icon button by its label, only while it shows no text",
          [&](ui::View& screen, ui::Window&) {
              auto follow = ui::Button::create(ui::ButtonType::Custom, { 250, 240, 50, 24 });
              follow->setAccessibilityLabel("+关注");
              follow->addAction([&](ui::Control&) { ++followTaps; }, ui::ControlEvent::TouchUpInside);
              follow->setTag(31);
              screen.addSubview(follow);
          },
          { "tap +关注", "expect +关注" }, 0,
          [&] {
              EXPECT_EQ(followTaps, 1);
              auto follow = std::static_pointer_cast<ui::Button>(ui::ViewQuery::findOnScreenByTag(31));
              follow->setTitle("已关注");
              EXPECT_EQ(run({ "expect-not +关注" }), 0) << "a button that shows a text reads as it";
              EXPECT_EQ(run({ "tap +关注" }), 1) << "a button that shows a text is found by it";
              EXPECT_EQ(followTaps, 1);
          } },
        { "the front-most control that takes taps, over a text that takes none",
          [&](ui::View& screen, ui::Window& window) {
              screen.addSubview(button("入学时间", { 20, 300, 120, 40 }));
              auto title = ui::Label::create({ 100, 20, 120, 30 });
              title->setText("入学时间");
              window.addSubview(title);
          },
          { "tap 入学时间" }, 0, [&] { EXPECT_EQ(tapped, Lines { "20" }); } },
        { "two controls of one kind showing the text",
          [&](ui::View& screen, ui::Window&) {
              screen.addSubview(button("投递", { 20, 300, 100, 40 }));
              screen.addSubview(button("投递", { 180, 300, 100, 40 }));
          },
          { "tap 投递" }, 1,
          [&] {
              EXPECT_TRUE(tapped.empty());
              // Each listed with its point in screen points.
              EXPECT_NE(err.str().find("2 controls show \"投递\""), std::string::npos) << err.str();
              EXPECT_NE(err.str().find("Button at 70,320"), std::string::npos) << err.str();
              EXPECT_NE(err.str().find("Button at 230,320"), std::string::npos) << err.str();
          } },
        { "a picker's wheel turned to a row",
          [&](ui::View& screen, ui::Window&) {
              auto picker = ui::PickerView::create({ 0, 250, 320, 216 });
              picker->setDataSource(yearWheel);
              picker->setDelegate(yearWheel);
              picker->selectRow(11, 0);
              screen.addSubview(picker);
          },
          { "turn 2023年", "expect 2023年", "turn 2031" }, 1,
          [&] {
              EXPECT_EQ(yearWheel->turnedTo, std::vector<int> { 2023 });
              EXPECT_NE(err.str().find("no wheel of the picker has a row \"2031\""), std::string::npos) << err.str();
          } },
        { "a date picker's year wheel turned by the start of a row's text",
          [&](ui::View& screen, ui::Window&) {
              datePicker = ui::DatePicker::create({ 0, 250, 320, 216 });
              datePicker->setDatePickerMode(ui::DatePickerMode::Date);
              fnd::DateComponents day { .year = 2011, .month = 9, .day = 1 };
              datePicker->setDate(fnd::Calendar::current().dateFromComponents(day));
              datePicker->addAction([&](ui::Control&) { ++dateChanges; }, ui::ControlEvent::ValueChanged);
              screen.addSubview(datePicker);
          },
          { "turn 2023", "turn 3月" }, 0,
          [&] {
              auto shown = fnd::Calendar::current().components(datePicker->date());
              EXPECT_EQ(shown.year, 2023);
              EXPECT_EQ(shown.month, 3);
              EXPECT_EQ(shown.day, 1);
              EXPECT_EQ(dateChanges, 2);
          } },
        { "scroll moves the scroll view under the centre, not the front-most banner",
          [&](ui::View& screen, ui::Window&) {
              list = ui::ScrollView::create({ 0, 0, 320, 440 });
              list->setContentSize({ 320, 3000 });
              screen.addSubview(list);
              banner = ui::ScrollView::create({ 0, 0, 320, 100 });
              banner->setContentSize({ 1280, 100 });
              screen.addSubview(banner);
          },
          { "scroll 0,700" }, 0,
          [&] {
              EXPECT_NEAR(list->contentOffset().y, 700, 1);
              EXPECT_EQ(banner->contentOffset().x, 0);
          } },
        { "scroll until a text shows whole, on down",
          [&](ui::View& screen, ui::Window&) { list = rowsList(screen); },
          { "scroll until 第40行" }, 0,
          [&] {
              // The row's words (drawn in the middle of its 2000 to 2040) whole inside the list's
              // 440 points.
              auto row = std::static_pointer_cast<ui::Label>(ui::ViewQuery::findByText(*list, "第40行"));
              ASSERT_TRUE(row);
              const double words = row->textSizeInWidth(300, 1).height;
              EXPECT_GE(list->contentOffset().y, 2020 + words / 2 - 440 - 0.5);
              EXPECT_LE(list->contentOffset().y, 2020 - words / 2 + 0.5);
          } },
        { "scroll until goes back up when the text is not below, and fails when no view shows it",
          [&](ui::View& screen, ui::Window&) {
              list = rowsList(screen);
              list->setContentOffset({ 0, 2500 });
          },
          { "scroll until 第2行", "echo found", "scroll until 第99行" }, 1,
          [&] {
              EXPECT_EQ(printedLines(), (Lines { "found" }));
              EXPECT_LE(list->contentOffset().y, 1) << "the failed search ends back at the top";
              EXPECT_EQ(err.str().find("line 1"), std::string::npos) << err.str();
              EXPECT_NE(err.str().find("line 3: scroll until: no view showed \"第99行\""), std::string::npos) << err.str();
          } },
        { "texts read a pop-up over its dimmed screen first, whole",
          [&](ui::View& screen, ui::Window&) {
              auto dim = ui::View::create(screen.bounds());
              dim->setBackgroundColor(gfx::Color::black().withAlpha(0.5));
              screen.addSubview(dim);
              auto card = ui::View::create({ 20, 150, 280, 200 });
              card->setBackgroundColor(gfx::Color::white());
              screen.addSubview(card);
              for (const auto& [line, y] : { std::pair { "开通会员", 20.0 }, std::pair { "查看谁看过我的简历", 150.0 } }) {
                  auto label = ui::Label::create({ 10, y, 260, 30 });
                  label->setText(line);
                  card->addSubview(label);
              }
          },
          { "texts" }, 0,
          [&] {
              auto texts = printedLines();
              auto position = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
              EXPECT_EQ(position("查看谁看过我的简历"), position("开通会员") + 1);
              for (const char* under : { "欢迎使用", "打开详情", "提示" })
                  EXPECT_GT(position(under), position("查看谁看过我的简历")) << under;
          } },
        { "scroll far past a list's end stops at its edge",
          [&](ui::View& screen, ui::Window&) {
              list = ui::ScrollView::create({ 0, 0, 320, 440 });
              list->setContentSize({ 320, 3000 });
              list->setDelegate(farthest);
              screen.addSubview(list);
          },
          { "scroll 0,100000", "scroll 0,500" }, 0,
          [&] {
              EXPECT_NEAR(list->contentOffset().y, 2560, 1);
              EXPECT_LE(farthest->y, 2561) << "no stroke pulled the content past its end";
          } },
        { "a toast that shows later and for a while is waited for, then waited out",
          [&](ui::View& screen, ui::Window&) {
              toast = ui::Label::create({ 60, 200, 200, 40 });
              std::weak_ptr<ui::View> parent = screen.sharedView();
              fnd::RunLoop::main().postAfter(2, [parent, &toast] {
                  toast->setText("上传完成");
                  if (auto shown = parent.lock())
                      shown->addSubview(toast);
              });
              fnd::RunLoop::main().postAfter(3, [&toast] { toast->removeFromSuperview(); });
          },
          { "expect-not 上传完成", "wait-for 上传完成", "wait-gone 上传完成", "expect-not 上传完成" }, 0, [] {} },
        { "texts read an alert first, then the screen top to bottom, with a page's text and links",
          [&](ui::View& screen, ui::Window&) {
              auto page = ui::WebView::create({ 0, 250, 320, 150 });
              screen.addSubview(page);
              page->loadHTMLString(R"(<p>授权后将登录</p><a href="/user/login3?code=A">小明</a>)", "http://qq.example/");
              testing_support::runUntilIdle();
          },
          { "tap 提示", "texts" }, 0,
          [&] {
              auto texts = printedLines();
              auto position = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
              EXPECT_EQ(position("确定要继续吗？"), 1) << "the alert's title, then its message";
              EXPECT_LT(position("确定要继续吗？"), position("首页"));
              EXPECT_LT(position("欢迎使用"), position("授权后将登录"));
              EXPECT_LT(position("授权后将登录"), position("[link] 小明"));
              EXPECT_LT(position("[link] 小明"), position("我"));
          } },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        SetUp();
        auto screen = homeNavigation()->topViewController()->view();
        each.fixture(*screen, *application->window);
        EXPECT_EQ(run(each.script), each.status) << err.str();
        each.check();
        TearDown();
        tapped.clear();
    }
}

TEST_F(CommandInterpreterTest, HelpListsEveryCommandItRuns)
{
    const auto help = CommandInterpreter::helpText();
    for (const char* command : { "texts", "tap", "turn", "scroll", "pull", "delete", "return", "link", "pick", "service",
                                 "expect-not", "quit" })
        EXPECT_NE(help.find("\n  " + std::string(command) + " "), std::string::npos) << command;
}

} // namespace

namespace {

// Keeps the addresses a page asks to load, and loads none of them; an address of another site
// is handed to the system, as an article's link to the web is.
struct LoadRecorder : ui::WebViewDelegate {
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override
    {
        if (type == ui::WebViewNavigationType::LinkClicked)
            asked.push_back(request.url);
        if (type == ui::WebViewNavigationType::LinkClicked && request.url.starts_with("https://careers.example.org/"))
            ui::Application::shared().openURL(request.url);
        return type != ui::WebViewNavigationType::LinkClicked;
    }
    std::vector<std::string> asked;
};

TEST_F(CommandInterpreterTest, LinkFollowsTheLinkOfThatTextInTheFrontPage)
{
    auto window = ui::Application::shared().windows().front();
    auto page = ui::WebView::create({0, 64, 320, 400});
    auto recorder = std::make_shared<LoadRecorder>();
    page->setDelegate(recorder);
    window->addSubview(page);
    page->loadHTMLString(R"(<a href="/user/login3?code=A">小明</a> <a href="/user/login3?code=B">小红</a> )"
                         R"(<a href="https://careers.example.org/guide/5101">校园招聘指南</a>)",
                         "http://qq.example/");
    testing_support::runUntilIdle();

    EXPECT_EQ(run({ "link 小红" }), 0) << err.str();
    EXPECT_EQ(recorder->asked, Lines{ "http://qq.example/user/login3?code=B" });
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(run({ "link 小刚" }), 1);
    EXPECT_NE(err.str().find("no link \"小刚\" (`link 小明`, `link 小红`, `link 校园招聘指南`)"), std::string::npos) << err.str();
    // A link that leaves the client says where it went.
    EXPECT_EQ(run({ "link 校园招聘指南" }), 0) << err.str();
    EXPECT_EQ(out.str(), "link: \"校园招聘指南\" left the client: the system opened https://careers.example.org/guide/5101\n");
    page->removeFromSuperview();
    EXPECT_EQ(run({ "link 小明" }), 1) << "no page is shown";
}

} // namespace

namespace {

// A screen that supports lying on its side.
class TurningScreen : public ui::ViewController {
public:
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override
    {
        return ui::InterfaceOrientationMask::AllButUpsideDown;
    }
};

TEST_F(CommandInterpreterTest, RotateTurnsThePhoneAndOnlyAScreenThatSupportsItTurnsWithIt)
{
    EXPECT_NE(CommandInterpreter::helpText().find("\n  rotate left|right|portrait "), std::string::npos);
    const auto shotSize = [this](const std::string& name) -> std::pair<int, int> {
        auto file = testing_support::tempDir() / name;
        EXPECT_EQ(run({ "shot " + file.string() }), 0) << err.str();
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto image = gfx::Image::decode(bytes);
        return image ? std::pair{ image->pixelWidth(), image->pixelHeight() } : std::pair{ 0, 0 };
    };

    // The stand-in's screens support portrait only: they stay upright, the tab bar at the bottom.
    EXPECT_EQ(run({ "rotate left" }), 0) << err.str();
    EXPECT_EQ(ui::Screen::main().orientation(), fnd::Device::Orientation::LandscapeLeft);
    EXPECT_EQ(shotSize("upright.png"), std::pair(640, 1136));
    EXPECT_EQ(application->tabs->view()->frame(), gfx::Rect(0, 0, 320, 568));
    // One that supports lying on its side turns with the phone.
    application->tabs->presentViewController(std::make_shared<TurningScreen>(), false);
    EXPECT_EQ(shotSize("turned.png"), std::pair(1136, 640));

    EXPECT_EQ(run({ "rotate right" }), 0);
    EXPECT_EQ(ui::Screen::main().orientation(), fnd::Device::Orientation::LandscapeRight);
    EXPECT_EQ(run({ "rotate portrait" }), 0);
    EXPECT_EQ(ui::Screen::main().orientation(), fnd::Device::Orientation::Portrait);
    EXPECT_EQ(shotSize("portrait.png"), std::pair(640, 1136));
    EXPECT_EQ(run({ "rotate upside-down" }), 2);
    EXPECT_EQ(ui::Screen::main().orientation(), fnd::Device::Orientation::Portrait);
}

} // namespace
