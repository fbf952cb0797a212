/*
 * Drives two paged list screens, one of job groups similar to a keyword and one of a company's
 * other jobs, against a loopback service that cuts its reply to the window asked for. A test
 * installs its handler before the push, because the screen asks for its first page without further
 * prompting, then waits for the rows and checks both the request sent and what is shown. Items are
 * built from their 1-based position, so a row's text or id tells which item it came from.
 */
#include "jobs/OtherJobViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SimilarJobViewController.h"
#include "model/JobDetails.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "search/EntJobViewCell.h"
#include "search/EntPicSearchViewController.h"
#include "tests/jobs/PostingFixture.h"

using loopback::Reply;

namespace {

// A list service of `total` items under `listKey`, cut to the 1-based window asked for.
loopback::LoopbackService::Handler windowed(int total, std::string listKey,
                                            std::function<fnd::Value(int index)> item)
{
    // Captures by copy, because the handler runs after this function has returned and its
    // arguments are gone. The window ends arrive as text, and std::stoi throws if that text is not
    // a number.
    return [=](const loopback::ReceivedRequest& request) {
        const int begin = std::stoi(request.parameter->value("beginIndex", "0"));
        const int end = std::stoi(request.parameter->value("endIndex", "0"));
        fnd::Value items = fnd::Value::array();
        // Both ends are inclusive and the end is capped at the total: with 45 items, window 41 to
        // 60 yields items 41 to 45. A window that starts past the total yields an empty array.
        for (int i = begin; i <= std::min(end, total); ++i)
            items.push_back(item(i));
        // The full total goes out with the page, not the page's own size; the screens' footers are
        // checked against it.
        return Reply::success({ { "total", total }, { listKey, items } });
    };
}

fnd::Value group(int i)
{
    return { { "name", "组" + std::to_string(i) }, { "count", std::to_string(i * 10) } };
}

fnd::Value job(int i)
{
    // Item 2 gets id 880302 and type 2 % 3 + 1 = 3, which the row tap test relies on. Item 1 alone
    // has a maximum salary of "0", the case that must read as "3000 and up" instead of a range.
    return { { "jobId", std::to_string(880300 + i) }, { "jobType", std::to_string(i % 3 + 1) },
             { "jobName", "职位" + std::to_string(i) }, { "entName", "云启科技" }, { "entAddress", "渝北区" },
             { "inValidTime", "2027-01-31" }, { "minSalary", "3000" }, { "maxSalary", i == 1 ? "0" : "5000" } };
}

class CompanionListsTest : public PostingFixture {
protected:
    // Keeps the order given by sent(), so a test can compare the whole paging sequence. The ends
    // stay text, and a request lacking one gives an empty string in its place.
    std::vector<std::pair<std::string, std::string>> windowsAsked(const std::string& method) const
    {
        std::vector<std::pair<std::string, std::string>> windows;
        for (const auto& request : sent(method))
            windows.emplace_back(request.parameter->value("beginIndex", ""), request.parameter->value("endIndex", ""));
        return windows;
    }

    static std::string labelText(ui::View& root, int tag)
    {
        auto label = std::dynamic_pointer_cast<ui::Label>(root.viewWithTag(tag));
        return label ? label->text() : "";
    }
};

TEST_F(CompanionListsTest, GroupsPageByTwentyUntilTheTotalAndThenStop)
{
    service.on("/job/similar", windowed(45, "jobgroups", group));
    auto source = JobDetails::create({ { "jobId", "880100" }, { "jobName", "Java开发" } });
    auto screen = SimilarJobViewController::initWithKey("Java开发");
    screen->setJobDetail(source);
    push(screen);
    EXPECT_EQ(screen->title(), "相似职位");
    ASSERT_TRUE(waitFor([&] { return screen->jobGroups().size() == 20; }));
    EXPECT_FALSE(screen->footer()->isHidden());
    // Compares the whole parameter object, so an extra or missing key fails as well as a wrong
    // value. The unused filters are expected as empty strings, not left out.
    EXPECT_EQ(lastParameter("/job/similar"),
              (fnd::Value { { "outJobId", "880100" }, { "key", "Java开发" }, { "workMode", "5" }, { "cityCode", "" },
                            { "industryCode", "" }, { "entTypeCode", "" }, { "updateTime", "" },
                            { "beginIndex", "1" }, { "endIndex", "20" } }));

    // One page in flight at a time: a second ask while it runs sends nothing.
    screen->BdhDtmIShZYWTJbd();
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return screen->jobGroups().size() == 40; }));
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return screen->jobGroups().size() == 45; }));
    settle();
    EXPECT_TRUE(screen->footer()->isHidden());
    screen->BdhDtmIShZYWTJbd();
    settle();
    // Four further calls led to just two further requests: one came while a page was in flight and
    // one after all 45 rows were in. The last window still ends at 60, since the screen asks for
    // full pages of twenty.
    EXPECT_EQ(windowsAsked("/job/similar"),
              (std::vector<std::pair<std::string, std::string>> { { "1", "20" }, { "21", "40" }, { "41", "60" } }));

    auto& table = *screen->table();
    table.layoutIfNeeded();
    // Rows count from 0 and items from 1, so row 2 holds group 3, whose count is 3 * 10 = 30.
    auto cell = table.cellForRowAtIndexPath({ 0, 2 });
    ASSERT_TRUE(cell);
    EXPECT_TRUE(ui::ViewQuery::findByText(*cell, "组3"));
    EXPECT_TRUE(ui::ViewQuery::findByText(*cell, "约30结果"));
}

TEST_F(CompanionListsTest, AFailedPageKeepsTheRowsAndIsAskedAgain)
{
    service.on("/job/similar", windowed(45, "jobgroups", group));
    auto screen = push(SimilarJobViewController::initWithKey("Java开发"));
    ASSERT_TRUE(waitFor([&] { return screen->jobGroups().size() == 20; }));
    EXPECT_EQ(lastParameter("/job/similar")["outJobId"], "") << "no source posting";

    struct Failure {
        Reply reply;
        std::string alert;
    };
    // A refusal by the service shows the service's own message, while a dropped connection shows
    // the fixed network text.
    const Failure failures[] = {
        { Reply::envelope(3001, "服务繁忙"), "提示/服务繁忙" },
        { Reply::dropConnection(), "提示/请检查网络连接！" },
    };
    // Both failures hit the same screen in turn, so the second one also proves that the first did
    // not leave paging blocked.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.alert);
        service.on("/job/similar", failure.reply);
        screen->BdhDtmIShZYWTJbd();
        ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), failure.alert);
        EXPECT_EQ(screen->jobGroups().size(), 20u);
        // The start of the next window moves on only with a successful page. Were it advanced when
        // asking, the retry below would skip items 21 to 40.
        EXPECT_EQ(screen->beginIndex(), 21);
        EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 20);
    }
    service.on("/job/similar", windowed(45, "jobgroups", group));
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitFor([&] { return screen->jobGroups().size() == 40; }));
    EXPECT_EQ(windowsAsked("/job/similar").back(), (std::pair<std::string, std::string> { "21", "40" }));
}

TEST_F(CompanionListsTest, AGroupOpensTheSearchForThatGroup)
{
    service.on("/job/similar", windowed(3, "jobgroups", group));
    for (const bool withSource : { true, false }) {
        SCOPED_TRACE(withSource);
        // A fresh root gives the second pass its own stack, so top() cannot find the search screen
        // left by the first.
        showRoot(ui::ViewController::create());
        auto source = JobDetails::create({ { "jobId", "880100" } });
        auto screen = SimilarJobViewController::initWithKey("Java开发");
        if (withSource)
            screen->setJobDetail(source);
        push(screen);
        ASSERT_TRUE(waitFor([&] { return screen->jobGroups().size() == 3; }));
        EXPECT_TRUE(screen->footer()->isHidden()) << "the first page held the whole total";
        ui::ControllerDriver::tapRow(*screen->table(), { 0, 1 });
        testing_support::advance(1);
        auto search = std::dynamic_pointer_cast<EntPicSearchViewController>(top());
        ASSERT_TRUE(search);
        // The group's name travels as the job name, and the keyword that opened this screen must
        // not be carried into the search.
        EXPECT_EQ(search->strKey(), "");
        EXPECT_EQ(search->jobNames(), "组2");
        EXPECT_TRUE(search->isRestCondition());
        // The source posting is handed on as the same object, and a screen opened without one
        // passes null.
        EXPECT_EQ(search->jobDetail(), withSource ? source : nullptr);
        EXPECT_TRUE(search->hidesBottomBarWhenPushed());
    }
}

TEST_F(CompanionListsTest, OtherJobsListTheCompanysJobsAndOpenTheirPostings)
{
    service.on("/ent/hotJobList", windowed(25, "jobs", job));
    auto screen = OtherJobViewController::initEntIdWithOutJobId("33", "880100");
    screen->setEntName("云启科技");
    push(screen);
    EXPECT_EQ(screen->title(), "其它职位（云启科技）");
    EXPECT_TRUE(showsText("其它职位（云启科技）"));
    ASSERT_TRUE(waitFor([&] { return screen->jobs().size() == 20; }));
    EXPECT_EQ(lastParameter("/ent/hotJobList"),
              (fnd::Value { { "entId", "33" }, { "outJobId", "880100" }, { "beginIndex", "1" }, { "endIndex", "20" } }));
    EXPECT_FALSE(screen->footer()->isHidden());

    auto& table = *screen->table();
    table.layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<EntJobViewCell>(table.cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "EntJobCell");
    EXPECT_EQ(cell->jobName()->text(), "职位1");
    EXPECT_EQ(cell->entName()->text(), "云启科技");
    EXPECT_EQ(cell->adress()->text(), "渝北区");
    EXPECT_EQ(cell->time()->text(), "2027-01-31");
    EXPECT_EQ(cell->salary()->text(), "3000元以上/月");
    EXPECT_FALSE(cell->tagImage()->image()) << "company lists show no type badge";
    EXPECT_TRUE(cell->checkTag()->isHidden());
    EXPECT_TRUE(cell->isAppliedImageView()->isHidden());

    ui::ControllerDriver::tapRow(table, { 0, 1 });
    testing_support::advance(1);
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(top());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->JobID(), "880302");
    // This list hands the posting's type on unchanged.
    EXPECT_EQ(posting->typeID(), 3);
    EXPECT_TRUE(posting->hidesBottomBarWhenPushed());
}

} // namespace
