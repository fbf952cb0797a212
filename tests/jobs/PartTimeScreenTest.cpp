/*
 * Drives the two-page posting screen, with its job page, company page and action bar, against
 * scripted service replies. A test calls serve() to script the posting, the similar jobs, the
 * courses and the user's state, then open() to push the screen, and usually loaded() to wait for
 * the page and both strip requests. The posting leads the way: the strips are asked for with its
 * job name and id, and their replies then set the layout below the text. The request log and the
 * screen are shared by the helpers, so a test that opens the screen again clears the log first.
 */
#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "jobs/OtherJobViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SimilarJobViewController.h"
#include "jobs/ViewRemmonRecourse.h"
#include "model/JobDetails.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "share/ShareViewController.h"
#include "tests/jobs/PostingFixture.h"
#include "web/ShareWebViewController.h"

#include <tuple>

using loopback::Reply;

namespace {

// Returns a complete, valid posting with some keys changed. A null value takes the key out instead
// of storing null: { "isValid", nullptr } gives a posting without the key, { "isValid", "0" } one
// with another value.
fnd::Value partTimeScreenPosting(const fnd::Value& changes = fnd::Value::object())
{
    fnd::Value job {
        { "jobId", "880100" }, { "jobType", "1" }, { "jobName", "Java开发" }, { "isDoubleChoose", "0" },
        { "updateTime", "2026-12-12 08:00:00" }, { "isValid", "1" }, { "auditStatus", "1" }, { "minSalary", "3000" },
        { "maxSalary", "5000" }, { "entId", "33" }, { "entName", "云启科技" }, { "entLocationFullName", "重庆市" },
        { "jobNum", "5" }, { "entContactpPerson", "李老师" }, { "showContactFlag", "0" },
        { "phoneNo", "023-6866 1234" }, { "locationDetail", "金开大道" }, { "descjob", "写代码" },
        { "otherJobNum", "3" }, { "industryType", "3" }, { "entType", "2" }, { "entScale", "1" },
        { "entDesc", "一家做云服务的公司" },
    };
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null())
            job.erase(key);
        else
            job[key] = value;
    }
    return job;
}

// The total and the number of rows are independent, so a reply can announce 8 jobs and carry 5.
// Row i has the id 880200 + i. The first row has a maximum salary of "0", which the list is
// expected to show as 面议; the others show 7000元/月.
fnd::Value similarRows(int total, int rows)
{
    fnd::Value groups = fnd::Value::array();
    for (int i = 0; i < rows; ++i)
        groups.push_back({ { "id", std::to_string(880200 + i) }, { "name", "相似" + std::to_string(i) },
                           { "maxsalary", i == 0 ? "0" : "7000" } });
    return { { "total", total }, { "jobgroups", groups } };
}

// Course i has the id 5100 + i, and its button on the page has the tag 300 + i, so tag 301 belongs
// to course 5101.
fnd::Value courses(int count)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "id", std::to_string(5100 + i) }, { "name", "课程" + std::to_string(i) },
                         { "pichorizontal", "/images/course.png" } });
    return { { "total", count }, { "jobList", list } };
}

// Keeps the scripting, opening and waiting apart, so a test can override a reply after serve() or
// act between open() and loaded().
class PostingScreenTest : public PostingFixture {
protected:
    // Scripts the four replies a full page needs. It also sets the user's state, so a test with a
    // state of its own must register that after calling serve(), or it is overwritten.
    void serve(const fnd::Value& job = partTimeScreenPosting(), const fnd::Value& similar = similarRows(8, 5),
               const fnd::Value& courseList = courses(6))
    {
        service.on("/job/detail", Reply::success(job));
        service.on("/job/similarJob", Reply::success(similar));
        service.on("/job/relatedTrain", Reply::success(courseList));
        service.on("/newresume/hasapplied", Reply::success({ { "applied", 0 }, { "collected", 0 }, { "usefulNum", "7" } }));
    }

    // Returns right after the push, without waiting, which lets a test act while replies are still
    // on their way. The type is set so that a test can check that loading does not change it.
    std::shared_ptr<PartTimeViewController> open(const std::string& jobId = "880100")
    {
        screen = PartTimeViewController::create();
        screen->setTypeID(2);
        screen->setJobID(jobId);
        push(screen);
        return screen;
    }

    // The partTimeScreenPosting is drawn and both strips have had their replies.
    bool loaded()
    {
        // The counts must be exactly one, so a second opening in the same test needs
        // clearRequests() first or this never becomes true. The comma expression runs settle()
        // after a successful wait only and still yields true.
        return waitFor([&] {
            return screen->jobScroll() && sent("/job/similarJob").size() == 1 && sent("/job/relatedTrain").size() == 1
                && !screen->HUD()->isShowing();
        }) && (settle(), true);
    }

    // Gives false for a page that was never built, so a check that a text is missing also passes
    // without a page. It looks at the label's own hidden flag and not at whether the label is
    // scrolled into view.
    bool pageShows(const std::shared_ptr<ui::ScrollView>& page, const std::string& text) const
    {
        auto found = page ? ui::ViewQuery::findByText(*page, text) : nullptr;
        return found && !found->isHidden();
    }

    // The button must exist, as it is not checked for null; a missing title gives "".
    std::string title(const std::shared_ptr<ui::Button>& button) const
    {
        return button->titleForState(ui::ControlState::Normal).value_or("");
    }

    // Keeps the screen alive after it is popped, which the last part of the failure test needs in
    // order to look at it.
    std::shared_ptr<PartTimeViewController> screen;
};

TEST_F(PostingScreenTest, AppearanceSignedOutLoadsThePostingItsStripsAndNoUserState)
{
    serve();
    open();
    ASSERT_TRUE(loaded());

    EXPECT_EQ(screen->title(), "详情");
    EXPECT_EQ(screen->typeID(), 2) << "kept as the opener set it";
    EXPECT_EQ(lastParameter("/job/detail"), (fnd::Value { { "jobId", "880100" } }));
    // The user's state is not asked for without a signed-in user, which is why the useful button
    // below has no number although serve() scripts a 7.
    EXPECT_TRUE(sent("/newresume/hasapplied").empty());
    // The search key is the job name from the posting, so this request cannot go out before the
    // detail has arrived. The index range is sent as strings and covers the first five rows.
    EXPECT_EQ(lastParameter("/job/similarJob"),
              (fnd::Value { { "key", "Java开发" }, { "outJobId", "880100" }, { "beginIndex", "1" }, { "endIndex", "5" } }));
    const auto courseParameter = lastParameter("/job/relatedTrain");
    // The type is checked apart from the value: this call sends the job id and the count as
    // integers, while the similar-jobs call sends strings.
    EXPECT_TRUE(courseParameter["jobid"].is_number_integer());
    EXPECT_EQ(courseParameter["jobid"], 880100);
    EXPECT_TRUE(courseParameter["count"].is_number_integer());
    EXPECT_EQ(courseParameter["count"], 4);

    EXPECT_FALSE(screen->bottomView()->isHidden());
    EXPECT_EQ(title(screen->throwBtn()), "投递简历");
    EXPECT_EQ(title(screen->helpBtn()), "有用");
    EXPECT_EQ(title(screen->btnCollect()), "收藏");
    EXPECT_TRUE(showsText("工作详情 | 公司介绍"));
    EXPECT_TRUE(pageShows(screen->jobScroll(), "3000-5000元/月"));
    EXPECT_TRUE(pageShows(screen->jobScroll(), "2026-12-12"));
    EXPECT_TRUE(pageShows(screen->jobScroll(), "5人"));
    // The posting has a phone number but showContactFlag "0". The state table below changes entId
    // to "1" with the same flag, and there the number is shown.
    EXPECT_FALSE(pageShows(screen->jobScroll(), "023-6866 1234")) << "company 33 does not show its phone";
    EXPECT_EQ(screen->contentTextView()->text(), "岗位职责： \n写代码");
    EXPECT_TRUE(pageShows(screen->entScroll(), "制造业"));
    EXPECT_TRUE(pageShows(screen->entScroll(), "一家做云服务的公司"));
    // The job page lies inside the paging view, so the two origins are added to get its place on
    // the screen.
    EXPECT_EQ(screen->jobScroll()->frame().origin.y + screen->scroll()->frame().origin.y, PartTimeViewController::kPageTop);
    // Two pages side by side, each 320 wide.
    EXPECT_EQ(screen->scroll()->contentSize().width, 640);

    // The page switch and the paging view keep step.
    screen->segmentForTitle()->setSelectedSegmentIndex(1);
    // Called by hand because setting the index from code stands for the user's choice but does not
    // announce it. The advance afterwards lets the scroll come to its end before the offset is
    // read.
    screen->segmentChange();
    testing_support::advance(1);
    EXPECT_EQ(screen->scroll()->contentOffset().x, 320);
    screen->scroll()->setContentOffset({ 0, 0 });
    // The other direction: the offset is set as if the user had swiped back, and the end of the
    // scroll must move the segment to 0.
    screen->scrollViewDidEndDecelerating(*screen->scroll());
    EXPECT_EQ(screen->segmentForTitle()->selectedSegmentIndex(), 0);
}

TEST_F(PostingScreenTest, SignedInTheUsersStateTitlesTheBar)
{
    signIn("42");
    serve();
    // Registered after serve(), which would otherwise put back the state of a user who has neither
    // applied nor saved.
    service.on("/newresume/hasapplied", Reply::success({ { "applied", 1 }, { "collected", 1 }, { "usefulNum", "7" } }));
    open();
    ASSERT_TRUE(loaded());
    // loaded() does not look at the user's state, so its arrival is awaited separately through the
    // title it changes.
    ASSERT_TRUE(waitFor([&] { return title(screen->btnCollect()) == "已收藏"; }));

    EXPECT_EQ(lastParameter("/newresume/hasapplied"), (fnd::Value { { "jobId", "880100" }, { "userId", "42" } }));
    EXPECT_EQ(title(screen->throwBtn()), "已投递");
    EXPECT_FALSE(screen->throwBtn()->isEnabled());
    EXPECT_EQ(title(screen->helpBtn()), "有用 7");
}

// The favourite button adds or removes according to its present state and is disabled while a call
// runs. Failures change neither the title nor the enabled state afterwards, which lets the failure
// rows follow one another on the same open screen.
TEST_F(PostingScreenTest, FavouriteAddsRemovesAndReportsRefusalsAndFailures)
{
    signIn("42");
    serve();
    // The delay keeps the call open long enough to see the button disabled.
    service.on("/job/collect", Reply::success().after(0.3));
    service.on("/partTime/cancle", Reply::success());
    open();
    ASSERT_TRUE(loaded());

    ui::Driver::tap(*screen->btnCollect());
    EXPECT_FALSE(screen->btnCollect()->isEnabled()) << "disabled while its call runs";
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "正确/收藏成功");
    EXPECT_EQ(title(screen->btnCollect()), "已收藏");
    EXPECT_TRUE(screen->btnCollect()->isEnabled());
    EXPECT_EQ(lastParameter("/job/collect"), (fnd::Value { { "jobId", "880100" }, { "userId", "42" } }));

    ui::Driver::tap(*screen->btnCollect());
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "正确/取消收藏成功");
    EXPECT_EQ(title(screen->btnCollect()), "收藏");
    EXPECT_EQ(lastParameter("/partTime/cancle")["jobType"], "0");

    struct Failure {
        Reply reply;
        std::string alert;
    };
    // A refusal shows the service's own message; a dropped connection and a body that cannot be
    // read share the network message.
    const Failure failures[] = {
        { Reply::envelope(3001, "X"), "提示/X" },
        { Reply::dropConnection(), "提示/请检查网络连接！" },
        { Reply::raw("<html>busy</html>"), "提示/请检查网络连接！" },
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.alert);
        service.on("/job/collect", failure.reply);
        ui::Driver::tap(*screen->btnCollect());
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), failure.alert);
        EXPECT_EQ(title(screen->btnCollect()), "收藏");
        EXPECT_TRUE(screen->btnCollect()->isEnabled());
    }
}

// The count goes from 7 to 8 after a success and the button stays disabled, so a posting is marked
// once. After a failure it shows 7 again and may be tapped once more; the service's "busy" is not
// shown, the network text is.
TEST_F(PostingScreenTest, UsefulCountsOnlyAfterTheServiceTookIt)
{
    struct Case {
        Reply reply;
        std::string title;
        bool enabled;
        std::string alert;
    };
    const Case cases[] = {
        { Reply::success(), "有用 8", false, "成功/感谢你的赞美！" },
        { Reply::envelope(3001, "busy"), "有用 7", true, "提示/请检查网络连接！" },
        { Reply::dropConnection(), "有用 7", true, "提示/请检查网络连接！" },
    };
    signIn("42");
    serve();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.title + " " + row.alert);
        // Needed in each round because loaded() waits for exactly one request per strip.
        service.clearRequests();
        service.on("/job/mark", row.reply);
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        // The count comes with the user's state, which may arrive after the strips. A tap before
        // that would not start from 7.
        ASSERT_TRUE(waitFor([&] { return title(screen->helpBtn()) == "有用 7"; }));

        ui::Driver::tap(*screen->helpBtn());
        EXPECT_FALSE(screen->helpBtn()->isEnabled());
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(title(screen->helpBtn()), row.title);
        EXPECT_EQ(screen->helpBtn()->isEnabled(), row.enabled);
        EXPECT_EQ(answerAlert(), row.alert);
        EXPECT_EQ(lastParameter("/job/mark"), (fnd::Value { { "jobId", "880100" } }));
    }
}

// Favourite, useful and phone each lead to the sign-in screen and send nothing before it. The
// useful button differs here from the older detail screen, where it works without a sign-in.
TEST_F(PostingScreenTest, SignedOutActionsAskForSignInFirst)
{
    serve();
    // The actions take the screen as a parameter because each round opens a new one.
    for (const auto& action : std::vector<std::function<void(PartTimeViewController&)>> {
             [](PartTimeViewController& s) { ui::Driver::tap(*s.btnCollect()); },
             [](PartTimeViewController& s) { ui::Driver::tap(*s.helpBtn()); },
             [](PartTimeViewController& s) { s.phoneBtnEvent(); } }) {
        service.clearRequests();
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        action(*screen);
        testing_support::advance(1);
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(top());
        ASSERT_TRUE(signIn);
        EXPECT_EQ(signIn->delegate(), screen);
        EXPECT_TRUE(sent("/job/collect").empty());
        EXPECT_TRUE(sent("/job/mark").empty());
        EXPECT_FALSE(shownAlert());
    }
}

// Each row changes the posting and names what must be seen: the action bar, the no-data label, and
// texts present on or absent from the two pages. A posting without isValid counts as expired, like
// one with "0". An empty company name makes the company page say 暂无公司介绍~ and leave out the
// description, even though the posting has one.
TEST_F(PostingScreenTest, PostingStates)
{
    struct Case {
        std::string name;
        // Given to serve() as the whole data. The "no data" row passes null, so the call succeeds
        // but carries no posting.
        fnd::Value data;
        bool bar;
        std::string noData; // "" when the no-data label stays hidden
        std::vector<std::string> jobTexts;
        std::vector<std::string> companyTexts;
        std::vector<std::string> companyMissing;
    };
    const Case cases[] = {
        { "removed", partTimeScreenPosting({ { "auditStatus", "8" } }), false, "该职位不存在~", { "Java开发" }, { "云启科技" }, {} },
        { "expired", partTimeScreenPosting({ { "isValid", "0" } }), false, "", { "该职位已过期" }, {}, {} },
        { "validity missing", partTimeScreenPosting({ { "isValid", nullptr } }), false, "", { "该职位已过期" }, {}, {} },
        { "no data", nullptr, false, "数据不存在~", {}, {}, {} },
        { "no information rows",
          partTimeScreenPosting({ { "entName", "" }, { "entLocationFullName", nullptr }, { "jobNum", nullptr },
                    { "entContactpPerson", nullptr }, { "locationDetail", nullptr } }),
          true, "", { "Java开发" }, { "暂无公司介绍~" }, { "一家做云服务的公司" } },
        { "no other jobs", partTimeScreenPosting({ { "otherJobNum", "0" } }), true, "", {}, { "云启科技" }, { "该公司其它职位" } },
        { "other jobs", partTimeScreenPosting(), true, "", {}, { "该公司其它职位" }, {} },
        { "phone shown for company 1", partTimeScreenPosting({ { "entId", "1" } }), true, "", { "023-6866 1234" }, {}, {} },
        { "club activity", partTimeScreenPosting({ { "isDoubleChoose", "1" }, { "jobNum", "abc" } }), true, "", { "若干" }, {}, {} },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.clearRequests();
        serve(row.data);
        showRoot(ui::ViewController::create());
        open();
        // loaded() does not fit here: it needs a job page and both strip requests, and the row
        // without data gives no job page. The detail request and the closed overlay are there in
        // each state.
        ASSERT_TRUE(waitFor([&] { return sent("/job/detail").size() == 1 && !screen->HUD()->isShowing(); }));
        settle();
        EXPECT_EQ(screen->bottomView()->isHidden(), !row.bar);
        EXPECT_EQ(screen->NoDataTips()->isHidden(), row.noData.empty());
        if (!row.noData.empty()) {
            EXPECT_EQ(screen->NoDataTips()->text(), row.noData);
            EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*screen->NoDataTips()));
        }
        // The picture belongs to a removed posting alone; an expired or missing one has the hidden
        // bar in common with it but not the picture.
        EXPECT_EQ(screen->notExistImage() != nullptr, row.name == "removed");
        EXPECT_FALSE(screen->btnShare()->isHidden()) << "the share button stays in every state";
        for (const auto& text : row.jobTexts)
            EXPECT_TRUE(pageShows(screen->jobScroll(), text)) << text;
        for (const auto& text : row.companyTexts)
            EXPECT_TRUE(pageShows(screen->entScroll(), text)) << text;
        for (const auto& text : row.companyMissing)
            EXPECT_FALSE(pageShows(screen->entScroll(), text)) << text;
        // The row's jobNum of "abc" is not a number and shows as 若干. Besides that, two pictures of
        // 33 by 18 are looked for by their size.
        if (row.name == "club activity") {
            const auto pictures = ui::ViewQuery::findAllOfClass<ui::ImageView>(*screen->jobScroll());
            EXPECT_EQ(std::count_if(pictures.begin(), pictures.end(),
                                    [](const auto& p) { return p->frame().size == gfx::Size { 33, 18 }; }),
                      2);
        }
    }
}

// Long salaries must stay complete, by a smaller font and not by cutting the text. The font may go
// from 18 points down to 60 percent of that, 10.8 points.
TEST_F(PostingScreenTest, TheSalaryShowsWholeInItsFontShrunkToTheLabel)
{
    for (const auto& [minimum, maximum, shown] : { std::tuple { "3000", "5000", "3000-5000元/月" },
             std::tuple { "20000", "30000", "20000-30000元/月" }, std::tuple { "100000", "150000", "100000-150000元/月" } }) {
        SCOPED_TRACE(shown);
        service.clearRequests();
        serve(partTimeScreenPosting({ { "minSalary", minimum }, { "maxSalary", maximum } }));
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        const auto label = std::dynamic_pointer_cast<ui::Label>(ui::ViewQuery::findByText(*screen->jobScroll(), shown));
        ASSERT_NE(label, nullptr);
        // The font after shrinking. The text is measured in it, so the width check is about what
        // is drawn and not about the font first set.
        const gfx::Font font = label->displayedFont();
        EXPECT_LE(gfx::TextMeasurer::current()->sizeOfLine(shown, font).width, label->bounds().width());
        EXPECT_GE(font.pointSize, 18 * 0.6);
        EXPECT_LE(font.pointSize, 18);
    }
}

// The strips stack below the tips label, courses first and similar jobs under them, and the page
// ends 10 below the last one. If a strip is empty it is hidden and the other moves to its place.
TEST_F(PostingScreenTest, StripsTakeTheirHeightsAndPlacesFromTheCurrentPosting)
{
    struct Case {
        int total, rows, courses;
        double height;
    };
    // The heights follow 30 plus 45 for each row: 5 rows give 255, 3 give 165 and 2 give 120. The
    // last 0 is not compared, because that row has no similar jobs and takes the other branch.
    const Case cases[] = { { 8, 5, 0, 255 }, { 8, 3, 0, 165 }, { 2, 2, 6, 120 }, { 0, 0, 1, 0 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.total) + " similar, " + std::to_string(row.courses) + " courses");
        service.clearRequests();
        serve(partTimeScreenPosting(), similarRows(row.total, row.rows), courses(row.courses));
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        const auto& strip = screen->similarJobTableView();
        const auto& remmon = screen->viewRemmon();
        EXPECT_EQ(strip->isHidden(), row.total == 0);
        EXPECT_EQ(remmon->isHidden(), row.courses == 0);
        EXPECT_EQ(remmon->frame().origin.y, screen->tipsLabelBottom() + 10);
        if (row.total > 0) {
            EXPECT_EQ(strip->frame().size.height, row.height);
            EXPECT_EQ(strip->numberOfRowsInSection(0), std::min(row.rows, 5));
            // Sits 20 below the courses, or 20 below the tips label when there are none.
            EXPECT_EQ(strip->frame().origin.y, row.courses ? remmon->frame().maxY() + 20 : screen->tipsLabelBottom() + 20);
            EXPECT_EQ(screen->jobScroll()->contentSize().height, strip->frame().maxY() + 10);
        } else {
            EXPECT_EQ(screen->jobScroll()->contentSize().height, remmon->frame().maxY() + 10);
        }
    }

    // Six courses show four, two to a row.
    service.clearRequests();
    serve();
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(screen->arrrecmmonRecourse().size(), 4u);
    // On a screen 320 wide a side is (320 - 40) / 2 = 140. Button 3 is in the second column and
    // second row, so it starts at x = 160 + 10 = 170 and y = 150 + 35 = 185.
    const double side = (ui::Screen::main().bounds().width() - 40) / 2;
    for (int i = 0; i < 4; ++i) {
        auto button = screen->viewRemmon()->viewWithTag(300 + i);
        ASSERT_TRUE(button) << i;
        EXPECT_EQ(button->frame().origin, (gfx::Point { (side + 20) * (i % 2) + 10, (side + 10) * (i / 2) + 35 }));
        EXPECT_TRUE(button->viewWithTag(100 + i));
    }
    EXPECT_FALSE(screen->viewRemmon()->viewWithTag(304));
    EXPECT_TRUE(ui::ViewQuery::findByText(*screen->viewRemmon(), "推荐课程"));
    EXPECT_TRUE(ui::ViewQuery::findByText(*screen->similarJobTableView(), "面议"));
    EXPECT_TRUE(ui::ViewQuery::findByText(*screen->similarJobTableView(), "7000元/月"));
}

// Lets the similar jobs come late in one round and the courses in the other, and compares the
// finished layouts. Since one strip is placed under the other, a layout that only looked at the
// strip just received would differ between the rounds.
TEST_F(PostingScreenTest, EitherReplyOrderGivesOneLayout)
{
    std::vector<gfx::Rect> layouts;
    for (const char* late : { "/job/similarJob", "/job/relatedTrain" }) {
        SCOPED_TRACE(late);
        service.clearRequests();
        serve();
        // Replaces just the late reply after serve() has scripted both, with the same content and
        // half a second of delay.
        service.on(late, Reply::success(std::string(late) == "/job/similarJob" ? similarRows(8, 5) : courses(6)).after(0.5));
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        // loaded() counts requests, not replies, so the delayed strip may still be hidden when it
        // returns.
        ASSERT_TRUE(waitFor([&] { return !screen->similarJobTableView()->isHidden() && !screen->viewRemmon()->isHidden(); }));
        layouts.push_back(screen->similarJobTableView()->frame());
        // The content height is put into a rectangle so that one list holds both measures: entries
        // 0 and 1 come from the first round, 2 and 3 from the second.
        layouts.push_back({ 0, 0, 0, screen->jobScroll()->contentSize().height });
    }
    // Fatal on purpose, as the comparisons below index up to 3.
    ASSERT_EQ(layouts.size(), 4u);
    EXPECT_EQ(layouts[0], layouts[2]);
    EXPECT_EQ(layouts[1], layouts[3]);
}

// A similar job loads into the same screen, while a course and the "all" button push a new one.
// The depth of the stack, taken before the first tap, tells the two kinds apart.
TEST_F(PostingScreenTest, StripTapsReloadInPlaceOpenTheGroupsOrTheCoursePage)
{
    serve();
    open();
    ASSERT_TRUE(loaded());
    const auto depth = navigation->viewControllers().size();

    // The strip lies below the visible part of the page; its delegate hears the tap.
    screen->tableViewDidSelectRowAtIndexPath(*screen->similarJobTableView(), { 0, 1 });
    // Row 1 of the strip has the id 880201. The scripted detail still says 880100, so the checks
    // that follow prove that the screen keeps the id of the tapped row and uses it for the next
    // strip request.
    ASSERT_TRUE(waitFor([&] { return sent("/job/detail").size() == 2; }));
    EXPECT_EQ(lastParameter("/job/detail"), (fnd::Value { { "jobId", "880201" } }));
    EXPECT_EQ(screen->JobID(), "880201");
    ASSERT_TRUE(waitFor([&] { return sent("/job/relatedTrain").size() == 2; }));
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), depth) << "nothing is pushed";
    EXPECT_EQ(lastParameter("/job/similarJob")["outJobId"], "880201");

    // The reload brings the courses in again; the tap has to wait until there are four to choose
    // from.
    ASSERT_TRUE(waitFor([&] { return screen->arrrecmmonRecourse().size() == 4; }));
    // Tag 301 stands for the second course, whose id 5101 ends the address checked below.
    screen->viewRemmon()->didSelectBtn(301);
    testing_support::advance(1);
    auto page = std::dynamic_pointer_cast<ShareWebViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url(), service.baseURL() + "/touch/zt/pxpd/js/5101");
    for (const auto& flag : { page->isCheckLogin(), page->isShowNav(), page->NavTitle(), page->isPassPort(), page->isOrginURL() })
        EXPECT_EQ(flag, "0");
    navigation->popViewController(false);
    testing_support::runUntilIdle();

    // Taken before the button is used, to show that the list screen gets the very posting on
    // display and not one loaded anew.
    const auto shown = screen->jobDetail();
    screen->allBtnClicked();
    testing_support::advance(1);
    auto similar = std::dynamic_pointer_cast<SimilarJobViewController>(top());
    ASSERT_TRUE(similar);
    EXPECT_EQ(similar->jobKey(), "Java开发");
    EXPECT_EQ(similar->jobDetail(), shown);
    EXPECT_TRUE(similar->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    testing_support::runUntilIdle();

}

// The other-jobs screen takes the company id, the job it was opened from and the company name from
// the current posting. The row is looked up first because it is shown only when the posting counts
// other jobs.
TEST_F(PostingScreenTest, CompanyPageOpensTheCompanysOtherJobs)
{
    serve();
    open();
    ASSERT_TRUE(loaded());
    auto row = ui::ViewQuery::findByText(*screen->entScroll(), "该公司其它职位");
    ASSERT_TRUE(row);
    screen->otherJobBtnClicked();
    testing_support::advance(1);
    auto others = std::dynamic_pointer_cast<OtherJobViewController>(top());
    ASSERT_TRUE(others);
    EXPECT_EQ(others->entId(), "33");
    EXPECT_EQ(others->outJobId(), "880100");
    EXPECT_EQ(others->title(), "其它职位（云启科技）");
}

// The picture leaves out the top 114 points and is saved at two pixels per point: a screen of 320
// by 568 gives 640 by 908. The text to share is made of the job name in angle brackets and the
// company name.
TEST_F(PostingScreenTest, ShareSavesTheScreenBelowThePageSwitchAndOpensThePanel)
{
    serve();
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(screen->btnShare()->superview());
    ui::Driver::tap(*screen->btnShare());
    testing_support::advance(1);

    const auto bytes = fnd::FileManager::defaultManager().contents(Common::GetScrrenPath());
    ASSERT_TRUE(bytes);
    // Makes sure that there are two bytes before they are read; FF D8 is how a JPEG begins.
    ASSERT_GE(bytes->size(), 2u);
    EXPECT_EQ((*bytes)[0], 0xFF) << "a JPEG";
    EXPECT_EQ((*bytes)[1], 0xD8);
    const auto picture = gfx::Image::decode(*bytes);
    ASSERT_TRUE(picture);
    const auto screenSize = ui::Screen::main().bounds().size;
    EXPECT_EQ(picture->pixelWidth(), static_cast<int>(screenSize.width * 2));
    EXPECT_EQ(picture->pixelHeight(), static_cast<int>((screenSize.height - 114) * 2));

    auto share = std::dynamic_pointer_cast<ShareViewController>(top());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->key(), "CLIENT_SHARE_COMPUS");
    EXPECT_EQ(share->flag(), 1);
    EXPECT_EQ(share->ifUserId(), 1);
    EXPECT_EQ(share->isUpLoadImage(), 1);
    EXPECT_EQ(share->sharContent(), "<Java开发>云启科技");
    EXPECT_TRUE(screen->btnShare()->isHidden()) << "hidden while another screen is on top";
}

// Four situations in one test, each on a fresh root: the posting fails, the side requests fail, an
// older reply comes in last, and the screen is gone before its reply. Just the first of them
// raises an alert.
TEST_F(PostingScreenTest, FailuresAndLateRepliesLeaveTheScreenSound)
{
    // A failed partTimeScreenPosting says so once and lets the overlay go; the others stay silent.
    service.on("/job/detail", Reply::dropConnection());
    open();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    settle();
    EXPECT_EQ(alertCount(), 1u);
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_FALSE(screen->HUD()->isShowing());

    signIn("42");
    serve();
    // Registered after serve(), whose replies would otherwise succeed. The posting itself still
    // loads, so a failed strip stays hidden and no alert is counted.
    service.on("/newresume/hasapplied", Reply::dropConnection());
    service.on("/job/relatedTrain", Reply::dropConnection());
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(waitFor([&] { return sent("/job/relatedTrain").size() == 1 && !screen->HUD()->isShowing(); }));
    settle();
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_TRUE(screen->viewRemmon()->isHidden());

    // Only the latest partTimeScreenPosting counts.
    service.clearRequests();
    // Answers by the job id asked for: job 1 gets the name 甲 after 0.8 seconds, another job gets 乙
    // at once, so the older request is the last to be answered.
    service.on("/job/detail", [](const loopback::ReceivedRequest& request) {
        const bool first = request.parameter && request.parameter->value("jobId", "") == "1";
        return first ? Reply::success(partTimeScreenPosting({ { "jobName", "甲" } })).after(0.8)
                     : Reply::success(partTimeScreenPosting({ { "jobName", "乙" } }));
    });
    showRoot(ui::ViewController::create());
    open("1");
    ASSERT_TRUE(waitFor([&] { return sent("/job/detail").size() == 1; }));
    screen->setJobID("2");
    // Starts a second load with the id just set, while the first is still waiting for its reply.
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return screen->jobDetail() != nullptr; }));
    // Longer than the 0.8 seconds of the first reply, so the name is read after the late one has
    // come in and had its chance to replace the newer posting.
    settle(1.2);
    EXPECT_EQ(fnd::stringValue(screen->jobDetail()->jobName()), "乙");

    // Nothing reaches a screen that has left its stack.
    service.clearRequests();
    // Delayed so that the pop comes before the reply. The screen object is still held by the
    // fixture, and after a full second it must have neither a posting nor a page.
    service.on("/job/detail", Reply::success(partTimeScreenPosting()).after(0.5));
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(waitFor([&] { return sent("/job/detail").size() == 1; }));
    navigation->popViewController(false);
    settle(1.0);
    EXPECT_FALSE(screen->jobDetail());
    EXPECT_FALSE(screen->jobScroll());
}

// The number is asked about even though this page does not show it. Button 0 dismisses the
// question and button 1 dials, with the space encoded as %20. A number with a semicolon gets no
// question at all.
TEST_F(PostingScreenTest, PhoneOffersACheckedNumberAndDialsOnlyWhenAsked)
{
    signIn("42");
    serve();
    open();
    ASSERT_TRUE(loaded());
    screen->phoneBtnEvent();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    // The tag marks the alert as the phone question, apart from the other alerts of this screen.
    EXPECT_EQ(alert->tag(), PartTimeViewController::kPhoneAlertTag);
    EXPECT_EQ(answerAlert(0), "提示/是否拨打023-6866 1234");
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    screen->phoneBtnEvent();
    answerAlert(1);
    EXPECT_EQ(ui::Application::shared().openedURLs(), (std::vector<std::string> { "tel://023-6866%201234" }));

    service.clearRequests();
    serve(partTimeScreenPosting({ { "phoneNo", "023;reboot" } }));
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(loaded());
    screen->phoneBtnEvent();
    EXPECT_FALSE(shownAlert());
}

} // namespace
