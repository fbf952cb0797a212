/*
 * Drives the career-talk publishing form against a loopback service and checks what it shows,
 * stores and posts. The fixture pushes the form inside a tab frame, and its helpers fill the form
 * through its own callbacks and pickers; the tests then submit and compare the recorded upload
 * with the values entered. Animations and the delayed closing run on virtual time, so a test has
 * to advance the clock before it looks at their result. The reply is shared with the service's
 * handler and changes only under a mutex. Two tests check the form's static text rules without a
 * screen.
 */
#include "campus/CareerTalkPublishViewController.h"
#include "core/CommonBackBtn.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "search/CityPageViewController.h"
#include "tests/jobs/PostingFixture.h"

#include <mutex>

using loopback::Reply;

namespace {

using Publish = CareerTalkPublishViewController;

// The parse result is dereferenced at once, so the text must fit the pattern, as "2015-03-08
// 14:30" does. Clock start, picker choices and expected dates all come through here and are
// therefore read the same way.
fnd::Date localMoment(const char* text)
{
    return *fnd::DateFormatter("yyyy-MM-dd HH:mm").dateFromString(text);
}

// The form in the "我" tab's navigation of a tab frame, signed in as 1001, before a service
// that answers the upload as the test sets it; the clock starts on 1 January 2015.
class CareerTalkPublishTest : public PostingFixture {
protected:
    // The clock, the city list, the sign-in and the service's handler are in place before the form
    // is created, so it never sees the real date or a missing account.
    void SetUp() override
    {
        PostingFixture::SetUp();
        testing_support::virtualClock()->setNow(localMoment("2015-01-01 09:00").secondsSince1970);
        std::filesystem::copy_file(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "CityCode.plist",
                                   testing_support::packageDir() / "CityCode.plist");
        signIn("1001");
        // The handler reads the reply afresh for each request, so a test can change the answer
        // between two submissions.
        service.onPath(Publish::kPath, [this](const loopback::ReceivedRequest&) {
            std::lock_guard lock(mutex);
            return reply;
        });
        window = ui::Window::create();
        tabs = ui::TabBarController::create();
        // A plain root controller sits below the form, which gives a pop somewhere to land; tests
        // see the form close when the top controller is no longer the screen.
        navigation = ui::NavigationController::create(ui::ViewController::create());
        tabs->setViewControllers({ ui::NavigationController::create(ui::ViewController::create()), navigation });
        tabs->setSelectedIndex(1);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        testing_support::runUntilIdle();
        screen = Publish::create();
        screen->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(screen, false);
        testing_support::runUntilIdle();
    }

    void TearDown() override
    {
        // The picker's sources are reset through a static call, as they do not belong to one
        // test's objects and could otherwise carry over into the next test.
        ui::ImagePickerController::resetSources();
        PostingFixture::TearDown();
    }

    // The one-second advance lets the transition finish before the caller looks at the result. A
    // failed ASSERT leaves only this helper, not the calling test.
    void tapRow(int section, int row)
    {
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), { section, row }));
        testing_support::advance(1);
    }

    // Opens the panel directly, without a row tap. The moment is always a full date and time, but
    // the mode decides which half is kept: false with "2015-03-08 14:30" stores just "14:30".
    void choose(bool dateMode, const char* moment)
    {
        screen->showPickerContainer(dateMode);
        testing_support::advance(1);
        screen->datePicker()->spinToDate(localMoment(moment));
        screen->pickerDidDone();
        testing_support::advance(1);
    }

    void pickScreenshot()
    {
        tapRow(2, 1);
        auto sheets = ui::Application::shared().actionSheets();
        ASSERT_FALSE(sheets.empty());
        // Button 1 of the sheet is the one expected to bring up the picker asserted below.
        sheets.back()->pressButtonAtIndex(1);
        testing_support::advance(1);
        auto picker = ui::ImagePickerController::visiblePicker();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->allowsEditing());
        // The original and the edited image differ in both colour and size, so the two can be told
        // apart.
        picker->finishPickingImage(gfx::Image::filled(gfx::Color::fromRgb255(200, 40, 40), { 40, 30 }, 1),
                                   gfx::Image::filled(gfx::Color::fromRgb255(40, 40, 200), { 20, 20 }, 1));
        testing_support::advance(1);
    }

    // Gives all eight values, so a test that wants a refusal spoils exactly one afterwards. The
    // company is a parameter because one test needs surrounding spaces to reach the service.
    void fillAll(const std::string& company = "星河科技")
    {
        screen->getInputTextWithIndex(company, Publish::kEntName);
        screen->setSelectCityWithNar({ { "cityName", "北京市" }, { "cityCode", "2000000000" }, { "level", 1 } });
        screen->getInputTextWithIndex("二教101", Publish::kAddress);
        screen->setselectSchool({ { "universityName", "北京大学" }, { "universityId", "10001" }, { "regionCode", "2000000000" } });
        choose(true, "2015-03-08 09:00");
        choose(false, "2015-03-08 14:30");
        screen->getInputTextWithIndex("http://campus.example/talk/1", Publish::kSourceLink);
        pickScreenshot();
    }

    // Filters by path so that other requests to the service do not disturb the counts.
    std::vector<loopback::ReceivedRequest> uploads() const
    {
        std::vector<loopback::ReceivedRequest> found;
        for (const auto& request : service.requests())
            if (request.path == Publish::kPath)
                found.push_back(request);
        return found;
    }

    // Yields an empty string both when there is no HUD and when it has gone, which lets callers
    // poll it without a null check.
    std::string message() const
    {
        const auto& hud = screen->progressHUD();
        return hud && hud->isShowing() ? hud->labelText() : std::string();
    }

    // Submits and waits until the outcome's message shows.
    bool submitted(std::size_t count)
    {
        screen->rightNavItemClicked();
        EXPECT_FALSE(screen->rightNavItem()->isEnabled()) << "no second submission while sending";
        return waitFor([&] { return uploads().size() == count && !message().empty(); });
    }

    // Guards the reply between the handler and the test body.
    std::mutex mutex;
    Reply reply = Reply::success();
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<Publish> screen;
};

TEST(CareerTalkPublishRules, EveryValueMustHoldMoreThanWhiteSpace)
{
    const std::vector<std::string> full(8, "x");
    EXPECT_TRUE(Publish::allFilled(full));
    // The blanks include the full-width space, which takes several bytes in UTF-8 and is missed by
    // a byte-wise white space test. Each of the six blanks goes into each of the eight places
    // alone, so a place left unchecked shows up.
    for (const char* blank : { "", " ", "  ", "\t", "　", " \t　\n" }) {
        for (std::size_t index = 0; index < full.size(); ++index) {
            auto values = full;
            values[index] = blank;
            EXPECT_FALSE(Publish::allFilled(values)) << index << " [" << blank << "]";
        }
    }
    // Spaces around real text are accepted.
    auto spaced = full;
    spaced[0] = " 公司 ";
    EXPECT_TRUE(Publish::allFilled(spaced));
}

TEST(CareerTalkPublishRules, MomentsReadInChineseWithoutLeadingZeros)
{
    // Month and day lose their zeros, while hours and minutes keep them, as in "09:05".
    EXPECT_EQ(Publish::dateText(localMoment("2015-03-08 14:30")), "2015-3-8 星期日");
    // Five minutes past midnight exposes a shift between time zones: reading it even an hour
    // earlier would give the 24th, a Thursday.
    EXPECT_EQ(Publish::dateText(localMoment("2015-12-25 00:05")), "2015-12-25 星期五");
    EXPECT_EQ(Publish::timeText(localMoment("2015-03-08 14:30")), "14:30");
    EXPECT_EQ(Publish::timeText(localMoment("2015-03-08 09:05")), "09:05");
    EXPECT_EQ(Publish::timeText(localMoment("2015-03-08 23:59")), "23:59");
}

TEST_F(CareerTalkPublishTest, FormShowsEightRowsInThreeGroups)
{
    EXPECT_EQ(screen->title(), "宣讲会信息发布");
    EXPECT_EQ(screen->rightNavItem()->title(), "提交");
    auto& table = *screen->table();
    EXPECT_EQ(table.style(), ui::TableViewStyle::Grouped);
    // The table starts at 64 and reaches the bottom edge; on a screen 568 high it would be 504
    // high.
    EXPECT_EQ(table.frame(), (gfx::Rect { 0, 64, 320, ui::Screen::main().bounds().height() - 64 }));
    EXPECT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(0), 4);
    EXPECT_EQ(table.numberOfRowsInSection(1), 2);
    EXPECT_EQ(table.numberOfRowsInSection(2), 2);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 0), 23);
    EXPECT_EQ(screen->tableViewHeightForHeaderInSection(table, 2), 5);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, { 0, 3 }), 45);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, { 2, 1 }), 90);
    for (const auto& title : screen->titleList())
        EXPECT_TRUE(showsText(title)) << title;
}

TEST_F(CareerTalkPublishTest, InputsOpenWithTheirLimitsAndAnswersFillTheRows)
{
    const struct {
        int section, row;
        long index, length, type;
        const char* title;
    } inputs[] = {
        { 0, 0, Publish::kEntName, 25, 0, "举办企业" },
        { 0, 2, Publish::kAddress, 25, 0, "举办地点" },
        { 2, 0, Publish::kSourceLink, 200, 1, "来源链接" },
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.title);
        // The old value is set first so that the editor can be seen to open with it.
        screen->getInputTextWithIndex("旧值", input.index);
        tapRow(input.section, input.row);
        // The editor is presented from the tab controller inside a navigation controller of its
        // own, hence the two casts.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        ASSERT_NE(presented, nullptr);
        auto editor = std::dynamic_pointer_cast<CommonInputViewController>(presented->topViewController());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->title(), input.title);
        EXPECT_EQ(editor->inputTextLength(), input.length);
        EXPECT_EQ(editor->inputType(), input.type);
        EXPECT_EQ(editor->itemIndex(), input.index);
        EXPECT_EQ(editor->inputText(), "旧值");
        // The editor must be gone before the next round, which looks up the presented controller
        // again.
        editor->leftNavItemClicked();
        testing_support::advance(1);
    }

    tapRow(0, 1);
    auto city = std::dynamic_pointer_cast<CityPageViewController>(top());
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->hidesBottomBarWhenPushed());
    // The city page is popped without a choice, and the answer is then handed over directly, as
    // the page would do it.
    navigation->popViewController(false);
    screen->setSelectCityWithNar({ { "cityName", "上海市" }, { "cityCode", "2100000000" } });
    testing_support::advance(1);
    EXPECT_EQ(screen->infoList()[Publish::kCity], "上海市");
    EXPECT_EQ(screen->cityCode(), "2100000000");
    EXPECT_TRUE(showsText("上海市"));
}

TEST_F(CareerTalkPublishTest, SecondSchoolPickerTicksTheRegionOfTheFirstChoice)
{
    tapRow(0, 3);
    auto first = std::dynamic_pointer_cast<SchoolSelectViewController>(top());
    ASSERT_NE(first, nullptr);
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(first->areaList().empty()) << "the regions are listed before any choice";
    for (const auto& area : first->areaList())
        EXPECT_EQ(area.value("isSelect", 0), 0);
    navigation->popViewController(false);
    testing_support::advance(1);

    screen->setselectSchool({ { "universityName", "复旦大学" }, { "universityId", "10246" }, { "regionCode", "2100000000" } });
    EXPECT_EQ(screen->infoList()[Publish::kSchool], "复旦大学");
    EXPECT_EQ(screen->universityId(), "10246");
    tapRow(0, 3);
    auto second = std::dynamic_pointer_cast<SchoolSelectViewController>(top());
    ASSERT_NE(second, nullptr);
    std::vector<std::string> ticked;
    // A missing key counts as not ticked. Comparing the whole list also catches a second region
    // ticked by mistake.
    for (const auto& area : second->areaList())
        if (area.value("isSelect", 0) == 1)
            ticked.push_back(area.value("cityCode", ""));
    EXPECT_EQ(ticked, std::vector<std::string> { "2100000000" });
}

TEST_F(CareerTalkPublishTest, DatePanelCoversTheTabBarAndAMaskTapLeavesTheValue)
{
    tapRow(1, 0);
    ASSERT_TRUE(screen->panelUp());
    const double height = ui::Screen::main().bounds().height();
    EXPECT_EQ(screen->pickerContainer()->superview(), tabs->view());
    // On a screen 568 high the panel spans 308 to 568.
    EXPECT_EQ(screen->pickerContainer()->frame(), (gfx::Rect { 0, height - 260, 320, 260 }));
    EXPECT_GE(screen->pickerContainer()->frame().maxY(), tabs->tabBar()->frame().maxY());
    EXPECT_EQ(screen->datePicker()->datePickerMode(), ui::DatePickerMode::Date);
    EXPECT_EQ(screen->datePicker()->minimumDate(), localMoment("2015-01-01 09:00"));
    EXPECT_EQ(screen->table()->contentOffset().y, 35);
    EXPECT_FALSE(screen->maskView()->isHidden());
    EXPECT_FALSE(navigation->interactivePopGestureRecognizer()->isEnabled());

    // The wheel is moved first, so a mask tap that wrongly took over the date would leave a value
    // behind.
    screen->datePicker()->spinToDate(localMoment("2015-05-01 09:00"));
    ui::Driver::tapAt({ 160, 120 });
    testing_support::advance(1);
    EXPECT_FALSE(screen->panelUp());
    EXPECT_TRUE(screen->maskView()->isHidden());
    // Hidden means moved to just below the screen's bottom edge.
    EXPECT_EQ(screen->pickerContainer()->frame().y(), height);
    EXPECT_EQ(screen->table()->contentOffset().y, 0);
    EXPECT_TRUE(navigation->interactivePopGestureRecognizer()->isEnabled());
    EXPECT_EQ(screen->infoList()[Publish::kDate], "") << "a mask tap changes nothing";
    EXPECT_EQ(top(), screen);

    tapRow(1, 1);
    EXPECT_EQ(screen->datePicker()->datePickerMode(), ui::DatePickerMode::Time);
    // The time row scrolls 45 further than the date row, which equals the height checked for an
    // ordinary row.
    EXPECT_EQ(screen->table()->contentOffset().y, 80);
    screen->pickerDidCancel();
    testing_support::advance(1);
    EXPECT_EQ(screen->infoList()[Publish::kTime], "");
    // Confirms that the panel still delivers a value after being dismissed twice.
    choose(false, "2015-03-08 14:30");
    EXPECT_EQ(screen->infoList()[Publish::kTime], "14:30");
}

TEST_F(CareerTalkPublishTest, EmptyValueSendsNothing)
{
    fillAll();
    screen->getInputTextWithIndex("　 ", Publish::kAddress);
    screen->rightNavItemClicked();
    EXPECT_EQ(message(), "所有内容不能为空");
    // Gives a stray request time to arrive; checking at once could miss it.
    settle();
    EXPECT_TRUE(uploads().empty());
    // Longer than the second after which a successful submission closes the form.
    testing_support::advance(1.5);
    EXPECT_EQ(top(), screen);
}

TEST_F(CareerTalkPublishTest, SubmissionSendsTheValuesAsEnteredAndClosesASecondLater)
{
    fillAll(" 公司 ");
    // Proves the file exists beforehand, so its absence after the upload means it was removed.
    ASSERT_TRUE(fnd::FileManager::defaultManager().fileExists(Publish::GetTempPath()));
    ASSERT_TRUE(submitted(1));
    // Copied by value, because the vector returned here is a temporary and the part pointers below
    // need the request to stay alive.
    const auto upload = uploads().at(0);
    // The start time joins the date text and the time text with one space, and the company keeps
    // its outer spaces.
    const std::pair<const char*, const char*> fields[] = {
        { "userId", "1001" },         { "entName", " 公司 " },          { "cityCode", "2000000000" },
        { "address", "二教101" },     { "universityId", "10001" },      { "startTime", "2015-3-8 星期日 14:30" },
        { "sourceLink", "http://campus.example/talk/1" }, { "req_platform", "iOS" },
    };
    for (const auto& [name, value] : fields) {
        const auto* part = upload.part(name);
        ASSERT_NE(part, nullptr) << name;
        EXPECT_EQ(part->content, value) << name;
    }
    EXPECT_FALSE(upload.envelope.has_value()) << "no request envelope";
    const auto* file = upload.part("files");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileName, "careerTalkInfoImage.jpg");
    EXPECT_EQ(file->contentType, "image/jpeg");
    ASSERT_GT(file->content.size(), 2u);
    // JPEG data begins with the bytes FF D8.
    EXPECT_EQ(file->content.substr(0, 2), "\xFF\xD8") << "JPEG data";

    EXPECT_EQ(message(), "提交成功");
    EXPECT_FALSE(fnd::FileManager::defaultManager().fileExists(Publish::GetTempPath())) << "the file goes with the upload";
    // 0.9 and then 0.2 seconds bracket the one-second delay; the last advance lets the closing
    // transition finish.
    testing_support::advance(0.9);
    EXPECT_EQ(top(), screen);
    testing_support::advance(0.2);
    testing_support::advance(1);
    EXPECT_NE(top(), screen);
}

TEST_F(CareerTalkPublishTest, RefusedOrLostUploadKeepsTheFormToSendAgain)
{
    fillAll();
    // One failure is an answer with an error code, the other gives no answer at all; the form must
    // treat both alike.
    const Reply failures[] = { Reply::envelope(3001, "重复发布"), Reply::dropConnection() };
    std::size_t sentCount = 0;
    for (const auto& failure : failures) {
        {
            std::lock_guard lock(mutex);
            reply = failure;
        }
        ASSERT_TRUE(submitted(++sentCount));
        EXPECT_EQ(message(), "提交失败，请重试");
        EXPECT_TRUE(screen->rightNavItem()->isEnabled());
        testing_support::advance(2);
        EXPECT_EQ(top(), screen);
        EXPECT_EQ(screen->infoList()[Publish::kEntName], "星河科技");
        EXPECT_EQ(screen->infoList()[Publish::kTime], "14:30");
        // The screenshot has to outlive a failure, or the third submission would have no file to
        // attach.
        EXPECT_TRUE(fnd::FileManager::defaultManager().fileExists(Publish::GetTempPath()));
    }
    {
        std::lock_guard lock(mutex);
        reply = Reply::success();
    }
    ASSERT_TRUE(submitted(++sentCount));
    EXPECT_EQ(message(), "提交成功");
    EXPECT_NE(uploads().back().part("files"), nullptr);
}

TEST_F(CareerTalkPublishTest, SignedOutFormSendsNothing)
{
    fillAll();
    // The account is removed only after the form is full, so an empty value cannot be what stops
    // the submission.
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    screen->rightNavItemClicked();
    settle();
    EXPECT_TRUE(uploads().empty());
}

TEST_F(CareerTalkPublishTest, LeavingTheFormRemovesTheScreenshot)
{
    pickScreenshot();
    // The stored value of the screenshot row is the path of the temporary file.
    ASSERT_EQ(screen->infoList()[Publish::kScreenshot], Publish::GetTempPath().string());
    ASSERT_TRUE(fnd::FileManager::defaultManager().fileExists(Publish::GetTempPath()));
    ui::Driver::tap(*screen->leftBtn());
    testing_support::advance(1);
    EXPECT_FALSE(fnd::FileManager::defaultManager().fileExists(Publish::GetTempPath()));
}

TEST_F(CareerTalkPublishTest, FilledFormPicture)
{
    fillAll();
    EXPECT_TRUE(showsText("2015-3-8 星期日"));
    EXPECT_TRUE(showsText("北京大学"));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "career-talk-publish.png");
    // The second picture shows the time panel open over a form that is already filled.
    tapRow(1, 1);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "career-talk-publish-panel.png");
}

} // namespace
