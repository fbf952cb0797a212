/*
 * Drives the older job detail screen, its apply flow and the high-salary notice against a loopback
 * service whose replies are scripted by path. A test scripts its replies, pushes a screen, waits
 * until the expected requests and page state are there, then reads titles, alerts and the
 * parameters sent. A later script for a path takes the place of an earlier one, so the fixtures
 * install defaults in SetUp and a test overrides what it needs before it opens the screen or taps.
 * The screen under test is shared through a fixture member that the helpers read, so it must be
 * opened before they are used.
 */
#include "account/UserLoginViewController.h"
#include "jobs/ApplyFlow.h"
#include "jobs/JobDetailViewController.h"
#include "jobs/PaidTipsViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SelectBiographyView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewQuery.h"
#include "resume/MyPageViewController.h"
#include "search/AdvancedJobsViewController.h"
#include "tests/jobs/PostingFixture.h"
#include "tools/loopback/Reply.h"
#include "views/SharePopWindow.h"

#include <atomic>
#include <fstream>
#include <thread>

using loopback::Reply;

namespace {

// The baseline posting. Several fields are codes that the page turns into words: entType "2" is
// expected as 民营企业, entScale "3" as 150-500人 and industryType "3" as 制造业, so a change here also
// changes the expected lines of the page test.
fnd::Value olderPosting()
{
    return { { "entId", "33" }, { "jobName", "Java开发工程师" }, { "jobType", "1" }, { "entName", "云启科技有限公司" },
             { "entType", "2" }, { "entScale", "3" }, { "industryType", "3" }, { "minSalary", "6000" },
             { "maxSalary", "8000" }, { "jobDesc", "负责后台服务的设计与开发。\n熟悉 C++ 或 Java。" },
             { "publishTime", "2026-12-01" }, { "address", "重庆市渝北区星光大道 88 号" }, { "phoneNo", "13800138000" },
             { "showContactFlag", "1" } };
}

// Holds the default replies and the open screen for the detail tests. The apply and notice
// fixtures derive from it, so a changed default reaches their tests as well.
class OlderJobDetail : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        // Each picture is copied under its bare file name, so "company/btnbg_sytle03.png" lands as
        // "btnbg_sytle03.png" directly in the package directory.
        for (const char* name : { "laber4.png", "company/btnbg_sytle03.png", "company/btnbg_sytle03on.png", "btn_blue.png" })
            fnd::FileManager::defaultManager().copyItem(resources / name,
                                                        testing_support::packageDir() / std::filesystem::path(name).filename());
        // A job-type list that names "家教" and a type outside the four badges.
        const fnd::Value workNature = fnd::Value::array({ { { "1", "全职" } }, { { "6", "家教" } }, { { "7", "钟点工" } } });
        const auto bytes = fnd::writePropertyList(workNature, fnd::PlistFormat::Xml);
        // Binary mode keeps the bytes as they were encoded. The stream is a temporary, so the file
        // is flushed and closed at the end of this statement, before a screen can look for it.
        std::ofstream(testing_support::packageDir() / "WorkNature.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        service.on("/job/detail", Reply::success(olderPosting()));
        service.on("/job/iscollect", Reply::success({ { "collectFlag", "0" }, { "applyFlag", 0 }, { "usefulCount", "5" } }));
        // No test in this fixture family checks these calls, so an empty success is enough to
        // answer them.
        for (const char* quiet : { "/job/similarJob", "/job/relatedTrain", "/newresume/hasapplied", "/logs/adds",
                                   "/behavior/record" })
            service.on(quiet, Reply::success());
    }

    // Pushes a new screen and returns once its first load has ended, either with a page or with
    // the not-found state. The wait uses EXPECT because ASSERT cannot be used in a function that
    // returns a value; after a timeout the test therefore runs on with an unfinished screen.
    std::shared_ptr<JobDetailViewController> open(const std::string& jobId = "880100")
    {
        screen = JobDetailViewController::create();
        screen->setJobId(jobId);
        screen->setNavigationTitle("搜索工作");
        push(screen);
        // One opening asks for the status twice, so a single request is not yet the end of it. The
        // comparison is >= because requests from earlier openings in the same test stay in the log
        // until clearRequests is called.
        EXPECT_TRUE(waitFor([&] {
            return (screen->pageScroll() || screen->notFound()) && sent("/job/iscollect").size() >= 2
                && !screen->HUD()->isShowing();
        }));
        settle();
        return screen;
    }

    // A missing button gives "(none)" and a button without a title gives "", so a failed
    // comparison tells the two apart and a null button is not dereferenced.
    std::string title(const std::shared_ptr<ui::Button>& button) const
    {
        return button ? button->titleForState(ui::ControlState::Normal).value_or("") : "(none)";
    }
    // Reads the title of the right bar item, which carries the favourite state: 收藏 when not saved,
    // 已收藏 when saved. The screen must be open, as it is dereferenced without a check.
    std::string favourite() const
    {
        auto item = screen->navigationItem().rightBarButtonItem();
        return item ? item->title().value_or("") : "(none)";
    }

    // A strong reference, so a popped screen lives on until the next open() replaces it. A test
    // about the end of a screen's life must not store it here.
    std::shared_ptr<JobDetailViewController> screen;
};

// Opens the page once per row with a varied posting and checks which buttons, badge and fact lines
// result. Columns a row does not aim at repeat the baseline values, so a side effect of the
// changed field also shows up.
TEST_F(OlderJobDetail, ThePageShowsWhatThePostingGives)
{
    // The order matters: without() addresses lines by index, where 1 is the scale, 2 the industry
    // and 5 the address.
    const std::vector<std::string> full { "性质：民营企业", "规模：150-500人", "行业：制造业", "薪资待遇：6000-8000元/月",
                                          "发布时间：2026-12-01", "地址：重庆市渝北区星光大道 88 号" };
    // Copies the full list and changes one line. With a replacement the line is rewritten, so
    // without(1, "规模：") keeps the label with no value; with nullopt the line is taken out, as for
    // an empty address.
    auto without = [&full](std::size_t index, std::optional<std::string> replacement) {
        auto lines = full;
        if (replacement)
            lines[index] = *replacement;
        else
            lines.erase(lines.begin() + static_cast<long>(index));
        return lines;
    };
    const struct Case {
        const char* name;
        fnd::Value changes;
        // Keys erased after the changes are merged in, so that a row can tell an absent key from
        // an odd value. The difference shows with entId: "0" takes the apply button away, while a
        // posting without the key keeps it.
        std::vector<const char*> removed;
        bool apply;
        bool phone;
        // An empty name stands for a posting without a badge, and the badge view is then expected
        // to hold no image.
        std::string badge;
        std::vector<std::string> lines;
    } cases[] = {
        { "a company posting", fnd::Value::object(), {}, true, true, "laber1", full },
        { "entId 0", { { "entId", "0" } }, {}, false, true, "laber1", full },
        { "entId absent", fnd::Value::object(), { "entId" }, true, true, "laber1", full },
        { "contact hidden", { { "showContactFlag", "0" } }, {}, true, false, "laber1", full },
        { "no phone number", { { "phoneNo", "" } }, {}, true, false, "laber1", full },
        { "家教", { { "jobType", "6" } }, {}, true, true, "laber4", full },
        { "a type without a badge", { { "jobType", "7" } }, {}, true, true, "", full },
        { "empty address", { { "address", "" } }, {}, true, true, "laber1", without(5, std::nullopt) },
        { "scale absent", fnd::Value::object(), { "entScale" }, true, true, "laber1", without(1, "规模：") },
        { "industry absent", fnd::Value::object(), { "industryType" }, true, true, "laber1", without(2, "行业：未知") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root puts the new screen on a new stack, apart from the one the previous row
        // pushed.
        showRoot(ui::ViewController::create());
        fnd::Value detail = olderPosting();
        detail.update(c.changes);
        for (const char* key : c.removed)
            detail.erase(key);
        service.on("/job/detail", Reply::success(detail));
        open();
        EXPECT_EQ(screen->throwBtn() != nullptr, c.apply);
        EXPECT_EQ(screen->phoneBtn() != nullptr, c.phone);
        EXPECT_EQ(screen->badgeName(), c.badge);
        EXPECT_EQ(screen->badge()->image().has_value(), !c.badge.empty());
        // Checked in each row, so the one without a badge proves that the job name does not move
        // left into the free space.
        EXPECT_EQ(screen->jobNameLabel()->frame().x(), 45) << "the title keeps its place";
        EXPECT_EQ(screen->factLines(), c.lines);
        for (const auto& line : c.lines)
            EXPECT_TRUE(showsText(line)) << line;
        EXPECT_EQ(title(screen->helpBtn()), "有用 5");
        EXPECT_EQ(favourite(), "收藏");
    }
    EXPECT_EQ(lastParameter("/job/detail"), (fnd::Value { { "jobId", "880100" } }));
    // Nobody is signed in here, and the status call still goes out, with an empty userId instead
    // of leaving the key out.
    EXPECT_EQ(lastParameter("/job/iscollect"), (fnd::Value { { "jobId", "880100" }, { "userId", "" } }));
}

// Holds the reply back to look at the time in between: the overlay must be up, the page not yet
// built, and the test's own thread free to run. It pushes the screen itself because open() would
// wait for a page that cannot come yet.
TEST_F(OlderJobDetail, ThePostingLoadsOnAWorkerUnderTheOverlay)
{
    // Atomic because the handler polls it while the test thread goes on and sets it.
    std::atomic<bool> release { false };
    // Kept in an optional so that reset() can end the hold in the middle of the test, once the
    // reply has been released.
    std::optional<testing_support::WorkHold> holding(std::in_place);
    service.on("/job/detail", [&](const loopback::ReceivedRequest&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::success(olderPosting());
    });
    screen = JobDetailViewController::create();
    screen->setJobId("880100");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return sent("/job/detail").size() == 1; }));
    // Gives the main loop time to run while the reply is still held, so the two checks below
    // describe a lasting state and not the first moment after the push.
    settle(0.2);
    EXPECT_TRUE(screen->HUD()->isShowing()) << "the main thread runs on while the posting is on its way";
    EXPECT_FALSE(screen->pageScroll());
    release = true;
    holding.reset();
    ASSERT_TRUE(waitFor([&] { return screen->pageScroll() && !screen->HUD()->isShowing(); }));
}

// An error envelope instead of a posting leads to a message on the page itself. The three buttons
// and the bar item are absent rather than disabled, and no alert comes up.
TEST_F(OlderJobDetail, NoPostingShowsTheNotFoundStateWithNothingToActOn)
{
    service.on("/job/detail", Reply::envelope(4004, "职位不存在"));
    open();
    EXPECT_TRUE(screen->notFound());
    EXPECT_TRUE(showsText("数据不存在~"));
    EXPECT_FALSE(screen->throwBtn());
    EXPECT_FALSE(screen->phoneBtn());
    EXPECT_FALSE(screen->helpBtn());
    EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());
    EXPECT_FALSE(shownAlert());
}

// Opening sends two status requests, and coming back from another screen sends the third. That
// reply must switch favourite and apply, but not the useful count: it says 9 and the button stays
// at 5.
TEST_F(OlderJobDetail, TheStatusOnEachAppearanceSetsFavouriteAndApplied)
{
    open();
    EXPECT_TRUE(screen->throwBtn()->isEnabled());
    service.on("/job/iscollect", Reply::success({ { "collectFlag", "1" }, { "applyFlag", 1 }, { "usefulCount", "9" } }));
    // Covering the screen and uncovering it again makes it appear a second time without building a
    // new one.
    push(ui::ViewController::create());
    navigation->popViewController(false);
    ASSERT_TRUE(waitFor([&] { return sent("/job/iscollect").size() == 3 && favourite() == "已收藏"; }));
    EXPECT_EQ(title(screen->throwBtn()), "已投递");
    EXPECT_TRUE(screen->throwBtn()->isSelected());
    EXPECT_FALSE(screen->throwBtn()->isEnabled());
    EXPECT_EQ(title(screen->helpBtn()), "有用 5") << "only the page build reads the count";
}

// A successful mark raises the count by one and leaves the button disabled; a refusal or a lost
// connection leaves the count and enables the button again. Without a count the title is a bare
// 有用, which becomes 有用 1.
TEST_F(OlderJobDetail, UsefulNeedsNoSignInAndCountsOnlyAfterTheServiceTookIt)
{
    const struct Case {
        const char* name;
        fnd::Value status;
        Reply reply;
        std::string before;
        std::string after;
        bool enabledAfter;
        // Title and message joined by a slash, the form answerAlert returns. The refused row
        // expects the general network text, not the 稍后再试 that the service sent.
        std::string alert;
    } cases[] = {
        { "no count yet", { { "collectFlag", "0" } }, Reply::success(), "有用", "有用 1", false, "成功/感谢你的赞美！" },
        { "a count", { { "usefulCount", "5" } }, Reply::success(), "有用 5", "有用 6", false, "成功/感谢你的赞美！" },
        { "refused", { { "usefulCount", "5" } }, Reply::envelope(3001, "稍后再试"), "有用 5", "有用 5", true,
          "提示/请检查网络连接！" },
        { "dropped", { { "usefulCount", "5" } }, Reply::dropConnection(), "有用 5", "有用 5", true,
          "提示/请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        service.on("/job/iscollect", Reply::success(c.status));
        service.on("/job/mark", c.reply);
        open();
        // Cleared after the opening so that the number of marks checked below belongs to this row
        // alone.
        service.clearRequests();
        EXPECT_EQ(title(screen->helpBtn()), c.before);
        ui::Driver::tap(*screen->helpBtn());
        EXPECT_FALSE(screen->helpBtn()->isEnabled()) << "disabled while the mark is on its way";
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), c.alert);
        EXPECT_EQ(title(screen->helpBtn()), c.after);
        EXPECT_EQ(screen->helpBtn()->isEnabled(), c.enabledAfter);
        EXPECT_EQ(lastParameter("/job/mark"), (fnd::Value { { "jobId", "880100" } }));
        // The second tap shows what the enabled state is worth: after a success the disabled
        // button sends nothing and the total stays 1, after a failure the retry makes it 2.
        ui::Driver::tap(*screen->helpBtn());
        settle();
        EXPECT_EQ(sent("/job/mark").size(), c.enabledAfter ? 2u : 1u);
        EXPECT_TRUE(top() == screen) << "no sign-in asked";
        // In the failing rows the second tap brings up another alert; answering it keeps it from
        // being taken for the next row's.
        answerAlert();
    }
}

// At a height of 568 the content is as high as the view; at 667 it is 100 higher, that is 767.
TEST_F(OlderJobDetail, ContentHeightFollowsTheScreenHeight)
{
    for (const double height : { 568.0, 667.0 }) {
        SCOPED_TRACE(height);
        // The size has to be set before the root and the screen are created, so that both are laid
        // out for it.
        fnd::Device::current().setScreenSize(320, height);
        showRoot(ui::ViewController::create());
        open();
        const double viewHeight = screen->view()->bounds().height();
        EXPECT_EQ(viewHeight, height);
        EXPECT_EQ(screen->pageScroll()->contentSize().height, height == 568 ? viewHeight : viewHeight + 100);
    }
}

// One handler serves both directions and picks the call from the current state: /job/collect when
// the posting is not saved, /partTime/cancle when it is. The title changes with a success and
// stays as it was after a failure.
TEST_F(OlderJobDetail, FavouriteAddsThenRemovesAndShowsRefusals)
{
    signIn("42");
    service.on("/job/collect", Reply::success());
    service.on("/partTime/cancle", Reply::success());
    open();
    screen->rightNavItemClicked();
    EXPECT_FALSE(screen->rightNavItem()->isEnabled()) << "no second favourite while one runs";
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "正确/收藏成功");
    EXPECT_EQ(favourite(), "已收藏");
    EXPECT_EQ(lastParameter("/job/collect"), (fnd::Value { { "jobId", "880100" }, { "userId", "42" } }));
    // The same call as above now removes the favourite, because the first one left the state at
    // 已收藏.
    screen->rightNavItemClicked();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "提示/取消收藏成功");
    EXPECT_EQ(favourite(), "收藏");
    EXPECT_EQ(lastParameter("/partTime/cancle"),
              (fnd::Value { { "jobId", "880100" }, { "userId", "42" }, { "jobType", "0" } }));

    const struct Case {
        const char* name;
        Reply reply;
        std::string alert;
    } failures[] = {
        { "refused", Reply::envelope(3002, "收藏数量已达上限"), "提示/收藏数量已达上限" },
        { "dropped", Reply::dropConnection(), "提示/请检查网络连接！" },
        { "unreadable", Reply::raw("<html>busy</html>"), "提示/请检查网络连接！" },
    };
    // The rows share one open screen. That works because each failure leaves the title at 收藏 and
    // the item enabled, which is where the next row starts. A refusal shows the service's own
    // text; a dropped or unreadable reply shows the network text.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        service.on("/job/collect", c.reply);
        screen->rightNavItemClicked();
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), c.alert);
        EXPECT_EQ(favourite(), "收藏");
        EXPECT_TRUE(screen->rightNavItem()->isEnabled());
    }
}

TEST_F(OlderJobDetail, SignedOutFavouritePhoneAndApplyOpenTheSignInScreen)
{
    open();
    // Wrapped in std::function because each lambda has its own type and a braced list needs a
    // single one.
    for (const auto& act : { std::function<void()>([&] { screen->rightNavItemClicked(); }),
                             std::function<void()>([&] { ui::Driver::tap(*screen->phoneBtn()); }),
                             std::function<void()>([&] { ui::Driver::tap(*screen->throwBtn()); }) }) {
        service.clearRequests();
        act();
        testing_support::runUntilIdle();
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(top());
        ASSERT_TRUE(signIn);
        // The detail screen is the delegate of the sign-in screen, which gives the sign-in a way
        // back to the page that asked for it.
        EXPECT_EQ(signIn->delegate(), screen);
        EXPECT_TRUE(sent("/job/collect").empty());
        EXPECT_TRUE(sent("/newresume/exist").empty());
        EXPECT_FALSE(shownAlert());
        // Goes back to the detail screen so that the next action starts from the same place.
        navigation->popViewController(false);
        settle();
    }
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

TEST_F(OlderJobDetail, ThePhoneAsksFirstAndDialsOnlyASafeNumber)
{
    const struct Case {
        std::string number;
        // Empty when the number must be refused: no alert and no opened address.
        std::optional<std::string> address;
    } cases[] = {
        { "13800138000", "tel://13800138000" },
        { "138-0013 8000", "tel://138-0013%208000" },
        { "1380;rm", std::nullopt },
    };
    signIn("42");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        showRoot(ui::ViewController::create());
        fnd::Value detail = olderPosting();
        detail["phoneNo"] = c.number;
        service.on("/job/detail", Reply::success(detail));
        open();
        ASSERT_TRUE(screen->phoneBtn());
        ui::Driver::tap(*screen->phoneBtn());
        testing_support::runUntilIdle();
        if (!c.address) {
            EXPECT_FALSE(shownAlert());
            EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
            continue;
        }
        EXPECT_TRUE(ui::Application::shared().openedURLs().empty()) << "nothing dialled before the answer";
        // The question shows the number as the posting gives it; the encoding appears in the
        // opened address only. Button 1 is the one that dials.
        EXPECT_EQ(answerAlert(1), "提示/是否拨打" + c.number);
        EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string> { *c.address }));
    }
}

// Adds a signed-in user and a successful reply for each step of the application, so that a test
// has to override just the step it wants to fail.
class OlderJobApply : public OlderJobDetail {
protected:
    void SetUp() override
    {
        OlderJobDetail::SetUp();
        service.on("/newresume/exist", Reply::success({ { "result", 1 } }));
        // The id is a number here and is expected as the string "9001" in the application request.
        service.on("/newresume/list", Reply::success({ { "resumeList", { { { "id", 9001 }, { "name", "李明的简历" } } } } }));
        service.on("/newresume/iscompleted", Reply::success({ { "result", 1 } }));
        service.on("/newresume/applyjob", Reply::success());
        service.on("/personal/baseinfo/getVip", Reply::success({ { "vip", 1 } }));
        signIn("42");
    }

    // Taps apply and chooses the first resume of the pop-up.
    void applyWithFirstResume()
    {
        ui::Driver::tap(*screen->throwBtn());
        EXPECT_FALSE(screen->throwBtn()->isEnabled()) << "disabled while the flow runs";
        std::shared_ptr<SelectBiographyView> choice;
        // The pop-up sits in a shared window that is hidden while unused, so both the window's
        // visibility and the type of its view are checked. The lambda stores what it finds in
        // choice for the steps after the wait.
        ASSERT_TRUE(waitFor([&] {
            auto window = SharePopWindow::sharedWindow();
            choice = window->isHidden() ? nullptr : std::dynamic_pointer_cast<SelectBiographyView>(window->view());
            return choice != nullptr;
        }));
        // A failed ASSERT leaves this helper only, not the test that called it; the caller's own
        // wait for an alert then fails too.
        ASSERT_FALSE(choice->arrSelectBiography().empty());
        ui::Driver::tap(*choice->arrSelectBiography().front());
        auto send = ui::ViewQuery::findByText(*choice, "投递");
        ASSERT_TRUE(send);
        ui::Driver::tap(*send);
        testing_support::runUntilIdle();
    }

    // Keeps the resume calls in the order they came in and drops others, such as the getVip call
    // that SetUp also scripts. This lets a test compare the whole sequence at once.
    std::vector<std::string> flowMethods() const
    {
        std::vector<std::string> names;
        for (const auto& request : service.requests())
            if (request.serviceMethod.starts_with("/newresume/"))
                names.push_back(request.serviceMethod);
        return names;
    }
};

TEST_F(OlderJobApply, ASignedInApplicationRunsTheResumeStepsAndEndsApplied)
{
    open();
    // Removes the requests of the opening, so the list compared below starts with the tap on
    // apply.
    service.clearRequests();
    applyWithFirstResume();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "成功/投递成功！请耐心等候消息!");
    EXPECT_EQ(flowMethods(), (std::vector<std::string> { "/newresume/exist", "/newresume/list", "/newresume/iscompleted",
                                                         "/newresume/applyjob" }));
    EXPECT_EQ(lastParameter("/newresume/applyjob"),
              (fnd::Value { { "jobId", "880100" }, { "userId", "42" }, { "resumeId", "9001" } }));
    EXPECT_EQ(title(screen->throwBtn()), "已投递");
    EXPECT_TRUE(screen->throwBtn()->isSelected());
    EXPECT_FALSE(screen->throwBtn()->isEnabled());
    EXPECT_FALSE(screen->view()->viewWithTag(ApplyFlow::kSuccessCardTag)) << "the older screen's own message only";
}

// One refusal is treated apart: the text that asks for a complete resume is shown in a shorter
// wording and followed by the resume overview. Another refusal is shown as it came and the detail
// screen stays on top. In both cases the apply button returns to its first state, ready for
// another try.
TEST_F(OlderJobApply, ARefusalShowsItsTextAndTheResumeTextLeadsToTheResumeOverview)
{
    const struct Case {
        const char* name;
        std::string refusal;
        std::string alert;
        bool overview;
    } cases[] = {
        { "resume text", "请到Corvana网站完善你的简历后再申请！", "提示/请完善你的简历后再申请！", true },
        { "another text", "该职位已停止招聘", "提示/该职位已停止招聘", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showRoot(ui::ViewController::create());
        service.on("/newresume/applyjob", Reply::envelope(3005, c.refusal));
        // The overview checks for a resume as it comes on screen.
        service.on("/resume/existcheck", Reply::success({ { "isExist", "1" } }));
        open();
        applyWithFirstResume();
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), c.alert);
        settle();
        EXPECT_EQ(std::dynamic_pointer_cast<MyPageViewController>(top()) != nullptr, c.overview);
        EXPECT_EQ(title(screen->throwBtn()), "投递简历");
        EXPECT_TRUE(screen->throwBtn()->isEnabled());
    }
}

// Pops the screen while its request is still open and then waits past the reply. The expired weak
// pointer proves that the pending request does not keep the screen alive, and the missing alert
// that the failure is not reported for it.
TEST_F(OlderJobDetail, AReplyAfterTheScreenClosedNeverReachesIt)
{
    service.on("/job/detail", Reply::dropConnection().after(0.3));
    std::weak_ptr<JobDetailViewController> gone;
    {
        // A local pointer in its own block instead of the fixture's member, which would hold the
        // screen and keep the weak pointer from expiring.
        auto closing = JobDetailViewController::create();
        closing->setJobId("880100");
        push(closing);
        gone = closing;
        navigation->popViewController(false);
    }
    // One second is well past the 0.3 seconds the reply is delayed.
    settle(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(shownAlert());
}

TEST_F(OlderJobDetail, TheDetailAsAPersonSeesIt)
{
    signIn("42");
    open();
    for (const char* text : { "工作详情", "返回", "收藏", "Java开发工程师", "云启科技有限公司", "详细信息", "电话申请",
                              "投递简历", "有用 5" })
        EXPECT_TRUE(showsText(text)) << text;
    EXPECT_EQ(screen->descriptionView()->frame().height(), 135);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "older-job-detail.png");
}

// Builds on the detail fixture because the notice asks for the same /job/detail and may open the
// same detail screen, whose replies are then already scripted.
class HighSalaryNotice : public OlderJobDetail {
protected:
    // The text must match the pattern in full, as the parsed date is dereferenced without a check.
    static double secondsOf(const std::string& text)
    {
        return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").dateFromString(text)->secondsSince1970;
    }

    // Uses another job id than open(), so a check on 770300 cannot be met by the detail tests'
    // default. It returns without waiting.
    std::shared_ptr<PaidTipsViewController> openNotice()
    {
        notice = PaidTipsViewController::create();
        notice->setJobId("770300");
        push(notice);
        return notice;
    }

    std::shared_ptr<PaidTipsViewController> notice;
};

// The expiry must lie strictly after the current time. With the clock at 2026-12-14 08:00:00, one
// second later opens the detail and the same second does not. A bare date counts from the start of
// its day, so 2026-12-14 is already over while 2026-12-15 is still to come. A missing or
// unreadable expiry, or a missing posting, leads to the list.
TEST_F(HighSalaryNotice, ALaterExpiryOpensTheDetailAndAnyOtherTheHighPayList)
{
    service.on("/job/recommand", Reply::success({ { "jobList", fnd::Value::array() } }));
    const struct Case {
        const char* name;
        std::optional<fnd::Value> expireTime; // nothing: no detail at all
        bool detail;
    } cases[] = {
        { "a later date", fnd::Value("2026-12-15"), true },
        { "a later time", fnd::Value("2026-12-14 08:00:01"), true },
        { "an earlier date", fnd::Value("2026-12-14"), false },
        { "the same second", fnd::Value("2026-12-14 08:00:00"), false },
        { "empty", fnd::Value(""), false },
        { "unreadable", fnd::Value("明天下午"), false },
        { "absent", fnd::Value(), false },
        { "no detail", std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, since time may have moved on while the previous row ran.
        testing_support::virtualClock()->setNow(secondsOf("2026-12-14 08:00:00"));
        showRoot(ui::ViewController::create());
        service.clearRequests();
        fnd::Value detail = olderPosting();
        // Separates three cases: a value goes into the posting, a null value leaves the key out,
        // and an empty optional makes the service answer with an error envelope two lines below.
        if (c.expireTime && !c.expireTime->is_null())
            detail["expireTime"] = *c.expireTime;
        service.on("/job/detail", c.expireTime ? Reply::success(detail) : Reply::envelope(4004, "不存在"));
        openNotice();
        ui::Driver::tap(*notice->retryBtn());
        EXPECT_TRUE(notice->searchActivityIndicator()->isAnimating());
        // The clock stands still until the answer is in, so "the same second" is exact.
        ASSERT_TRUE(testing_support::runUntil([&] { return top() != notice; }, 10));
        EXPECT_FALSE(notice->searchActivityIndicator()->isAnimating());
        EXPECT_EQ(lastParameter("/job/detail"), (fnd::Value { { "jobId", "770300" } }));
        if (c.detail) {
            auto opened = std::dynamic_pointer_cast<JobDetailViewController>(top());
            ASSERT_TRUE(opened);
            EXPECT_EQ(opened->jobId(), "770300");
            EXPECT_EQ(opened->navigationTitle(), "高薪职位");
        } else {
            // The top may first be the list screen, so this waits for the posting screen above it.
            // The stack then ends with the list and the posting, which is why the list is looked
            // for at size - 2.
            ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<PartTimeViewController>(top()) != nullptr; }));
            const auto& stack = navigation->viewControllers();
            ASSERT_GE(stack.size(), 2u);
            EXPECT_TRUE(std::dynamic_pointer_cast<AdvancedJobsViewController>(stack[stack.size() - 2]));
            EXPECT_EQ(std::dynamic_pointer_cast<PartTimeViewController>(top())->JobID(), "770300");
        }
        EXPECT_FALSE(shownAlert());
        settle();
    }
}

TEST_F(HighSalaryNotice, TheNoticeAsAPersonSeesIt)
{
    for (const double height : { 568.0, 480.0 }) {
        SCOPED_TRACE(height);
        fnd::Device::current().setScreenSize(320, height);
        showRoot(ui::ViewController::create());
        openNotice();
        for (const char* text : { "高薪职位", "查看本条信息需要付费1元，", "现在可以享受短期免费服务", "免费查看" })
            EXPECT_TRUE(showsText(text)) << text;
        EXPECT_FALSE(showsText("高薪查看用户提醒")) << "the bar shows no title text";
        // The button moves up by 60 on the shorter screen, from 250 to 190.
        EXPECT_EQ(notice->retryBtn()->frame().y(), height == 568 ? 250 : 190);
        if (height == 568)
            testing_support::keepPicture(ui::Screen::main().snapshot(), "high-salary-notice.png");
    }
}

} // namespace
