/*
 * Checks the list of companies that have looked at the user's résumé: its loading, the deletion of
 * entries, the swipe state and the reuse of row cells. The fixture registers the service's reply,
 * pushes the screen over a new root and waits until the HUD is gone, so a test starts with a list
 * whose reply has been handled. Deletions go through a real swipe, and the tests then compare the
 * screen's records, the table's row count, the alerts and the text for an empty list, which have
 * to agree with each other.
 */
#include "account/WhoSeeMeVC.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ServiceScreenFixture.h"
#include "tools/loopback/LoopbackService.h"
#include "views/JobCommentCell.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using loopback::Reply;

// The time is free text, which lets a test pass "昨天" as well as a full date. Without a logo the
// address is empty.
fnd::Value visit(const std::string& id, const std::string& name, const std::string& time, const std::string& logo = "")
{
    return {{"id", id}, {"entheadImages", logo}, {"entName", name}, {"createTime", time}};
}

// The list pushed over a root screen, signed in as 1001, against a loopback service.
class WhoSeeMeTest : public ServiceScreenFixture {
protected:
    // Pushes the list and waits until its reply has been handled.
    void showList(Reply reply)
    {
        // Registered before the push, because the screen asks for its list when it opens. The new
        // root on the next line gives each case of a looping test its own stack and screen.
        service.on("/who/watchResume", std::move(reply));
        showRoot(ui::ViewController::create());
        screen = push(WhoSeeMeVC::create());
        ASSERT_TRUE(testing_support::runUntil([&] { return !screen->HUD()->isShowing(); }, 5));
        testing_support::runUntilIdle();
    }

    void showVisits(const std::vector<fnd::Value>& visits)
    {
        showList(Reply::success({{"resumeVisiteds", fnd::Value(visits)}}));
    }

    // Reads the screen's records and not its cells. Tests compare the result with the table's row
    // count to see that both changed together.
    std::vector<std::string> names() const
    {
        std::vector<std::string> shown;
        for (const auto& record : screen->list())
            shown.push_back(fnd::stringValue(record["entName"]));
        return shown;
    }

    std::shared_ptr<JobCommentCell> cell(int row) const
    {
        return std::dynamic_pointer_cast<JobCommentCell>(screen->table()->cellForRowAtIndexPath({0, row}));
    }

    // Swipes the row, taps "删除" and waits for the service's answer to be handled.
    void deleteRow(int row)
    {
        // Remembered so that the wait can tell this deletion from earlier ones. The grown count
        // shows that the request arrived, and the hidden HUD that its answer was handled; the
        // count alone would end the wait too soon.
        const auto asked = service.requestsFor("/resume/delete").size();
        ASSERT_TRUE(ui::ControllerDriver::swipeToDelete(*screen->table(), {0, row}));
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return service.requestsFor("/resume/delete").size() > asked && !screen->HUD()->isShowing(); }, 5));
        testing_support::runUntilIdle();
    }

    std::shared_ptr<WhoSeeMeVC> screen;
};

TEST_F(WhoSeeMeTest, RowsShowTheCompaniesAsTheServiceGivesThem)
{
    const auto rowsBefore = trafficRows();
    showVisits({visit("1", "星辰科技有限公司", "2015-06-01 10:20"), visit("2", "蓝海证券", "昨天")});
    EXPECT_EQ(screen->title(), "谁看过我");
    const auto asked = service.requestsFor("/who/watchResume");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userId", "1001"}}));
    // Loading the list records one row of traffic. It may be written after the reply was handled,
    // hence the wait instead of a plain comparison.
    EXPECT_TRUE(testing_support::runUntil([&] { return trafficRows() == rowsBefore + 1; }, 5));

    ASSERT_EQ(screen->table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), {0, 0}), 70);
    auto first = cell(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->commentLab()->text(), "星辰科技有限公司");
    EXPECT_EQ(first->commentLab()->frame().width(), 260);
    EXPECT_EQ(first->contentLab()->text(), "查看时间：2015-06-01 10:20");
    // The time is put behind its label unparsed, so a word such as "昨天" comes through as it is.
    EXPECT_EQ(cell(1)->contentLab()->text(), "查看时间：昨天");
    EXPECT_TRUE(screen->NoDataTips()->isHidden());
    EXPECT_EQ(screen->table()->frame().y(), 64);
}

TEST_F(WhoSeeMeTest, AnEmptyListShowsTheNoDataText)
{
    showVisits({});
    EXPECT_FALSE(screen->NoDataTips()->isHidden());
    EXPECT_EQ(screen->NoDataTips()->text(), "暂无企业看过我~");
    EXPECT_TRUE(alerts().empty());
}

// A dropped connection and a body that is not JSON give the same network alert, while a refusal
// stays silent. The text for an empty list is hidden in the three cases, as a failure says nothing
// about whether there were visits.
TEST_F(WhoSeeMeTest, AFailedListShowsTheNetworkAlertAndNeverTheNoDataText)
{
    struct Case {
        const char* name;
        Reply reply;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases{
        {"transport failure", Reply::dropConnection(), {"提示 / 请检查网络连接！"}},
        {"not JSON", Reply::raw("<html>busy</html>"), {"提示 / 请检查网络连接！"}},
        {"refused", Reply::envelope(3001, "X"), {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        showList(row.reply);
        EXPECT_FALSE(screen->HUD()->isShowing());
        EXPECT_EQ(alerts(), row.alerts);
        EXPECT_TRUE(screen->NoDataTips()->isHidden());
        EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
    }
}

// The row goes only after a successful answer, so a refusal or a lost connection leaves A and B in
// place. The alert " / X" has an empty title before the slash and the service's text after it.
TEST_F(WhoSeeMeTest, ADeleteChangesTheListOnlyOnceTheServiceConfirmsIt)
{
    struct Case {
        const char* name;
        Reply reply;
        std::vector<std::string> left;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases{
        {"confirmed", Reply::success({}), {"B"}, {}},
        {"refused", Reply::envelope(3001, "X"), {"A", "B"}, {" / X"}},
        {"transport failure", Reply::dropConnection(), {"A", "B"}, {"提示 / 请检查网络连接！"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this the deletions of earlier cases would still be counted, and the check for
        // exactly one request would fail from the second case on.
        service.clearRequests();
        service.on("/resume/delete", row.reply);
        showVisits({visit("71", "A", "t1"), visit("72", "B", "t2")});
        deleteRow(0);
        const auto asked = service.requestsFor("/resume/delete");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].parameter, (fnd::Value{{"id", "71"}}));
        EXPECT_EQ(names(), row.left);
        EXPECT_EQ(screen->table()->numberOfRowsInSection(0), static_cast<int>(row.left.size()));
        EXPECT_EQ(alerts(), row.alerts);
        EXPECT_TRUE(screen->NoDataTips()->isHidden());
    }
}

// The text for an empty list must also appear when the last row is deleted, not just when the
// service returns no visits.
TEST_F(WhoSeeMeTest, DeletingTheOnlyEntryShowsTheNoDataText)
{
    service.on("/resume/delete", Reply::success({}));
    showVisits({visit("71", "A", "t1")});
    deleteRow(0);
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(screen->table()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(screen->NoDataTips()->isHidden());
}

TEST_F(WhoSeeMeTest, LeavingTheScreenEndsTheSwipe)
{
    showVisits({visit("71", "A", "t1")});
    // Opens the delete button without tapping it, so the row is left in its swiped state and no
    // deletion is sent.
    ASSERT_TRUE(ui::ControllerDriver::swipeRow(*screen->table(), {0, 0}));
    ASSERT_TRUE(cell(0)->showingDeleteConfirmation());
    navigation->pushViewController(ui::ViewController::create(), false);
    testing_support::runUntilIdle();
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_FALSE(cell(0)->showingDeleteConfirmation());
    // Returning does not load the list again. The closed swipe is therefore the work of leaving
    // the screen and not a side effect of a reload.
    EXPECT_EQ(service.requestsFor("/who/watchResume").size(), 1u);
}

// Rows 0 to 19 have a logo that loads, and rows 20 to 39 one that is answered late and with 404.
// Cells that scroll out at the top are used again further down, where the old picture must be gone
// before the new request is answered.
TEST_F(WhoSeeMeTest, AReusedRowNeverShowsAnotherCompanysLogo)
{
    gfx::ImageContext drawing({8, 8}, true);
    drawing.painter().setFillColor(gfx::Color::fromRgb255(200, 0, 0));
    drawing.painter().fillRect({0, 0, 8, 8});
    const auto png = drawing.image().pngData();
    ASSERT_TRUE(png.has_value());
    service.onPath("/logo.png", Reply::raw(std::string(png->begin(), png->end()), "image/png"));
    service.onPath("/slow.png", Reply::raw("", "image/png", 404).after(2));
    std::vector<fnd::Value> visits;
    for (int i = 0; i < 40; ++i)
        visits.push_back(visit(std::to_string(i), "E" + std::to_string(i), "t",
                               service.url(i < 20 ? "/logo.png" : "/slow.png")));
    showVisits(visits);
    // Row 0 must hold its picture before the scroll; otherwise the reused cells would have nothing
    // to carry over and the test would prove nothing.
    ASSERT_TRUE(testing_support::runUntil([&] { return cell(0)->headImageView()->image().has_value(); }, 5));

    auto& table = *screen->table();
    // Jumps to the very end. At 70 points a row the 40 rows are 2800 high, so the last screenful
    // lies well within the second half, whose logos do not load.
    table.setContentOffset({0, table.contentSize().height - table.bounds().height()});
    testing_support::runUntilIdle();
    int checked = 0;
    for (const auto& shown : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<JobCommentCell>(shown);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->headImageView()->image().has_value()) << row->commentLab()->text();
        ++checked;
    }
    // Guards against a loop that saw few or no cells and so passed without checking anything.
    EXPECT_GT(checked, 5);
}

} // namespace
