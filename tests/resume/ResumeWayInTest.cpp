/*
 * Follows the ways into the resume screens: a link in a web page that opens the overview, and list
 * rows that open the editors. For the link, two local servers run side by side, the fixture's own
 * in the part of the web host and a second one whose pages must not be able to open anything. For
 * the lists, entries are written to user defaults before a list comes into view, and the test then
 * reads the list and the fields of the editor it opens. Row 0 of a list adds an entry, and the
 * rows after it change a cached one.
 */
#include "platform/ui/WebView.h"
#include "resume/AddTeacViewController.h"
#include "resume/AddWorkViewController.h"
#include "resume/MyPageViewController.h"
#include "resume/SumeWebView.h"
#include "resume/TeachViewController.h"
#include "resume/WorkViewController.h"
#include "tests/resume/ResumeFixture.h"

namespace {

using loopback::Reply;

// The address is put into the attribute unescaped, so it must not contain a double quote.
std::string pageLinking(const std::string& address)
{
    return "<html><head><title>我的简历</title></head><body><a href=\"" + address + "\">编辑简历</a></body></html>";
}

class ResumeWayInTest : public ResumeFixture {
protected:
    void SetUp() override
    {
        ResumeFixture::SetUp();
        // Signed out, the page loads its address as set, without a ticket.
        Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
        ASSERT_TRUE(otherHost.start());
    }
    void TearDown() override
    {
        otherHost.stop();
        ResumeFixture::TearDown();
    }

    std::shared_ptr<SumeWebView> openPage(const std::string& address)
    {
        auto page = SumeWebView::create();
        page->setUrlWithFlagsOff(address);
        open(page);
        // The web view and its request are tested for null before the loading state, since the
        // wait can begin before they exist. A plain expectation is used because a fatal assertion
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(waitFor([&] { return page->web() && page->web()->request() && !page->web()->isLoading(); }));
        return page;
    }

    loopback::LoopbackService otherHost { testing_support::kTestCipherKey };
};

TEST_F(ResumeWayInTest, OnlyTheWholeCommandFromAPageOfTheWebHostOpensTheOverview)
{
    struct Case {
        const char* name;
        bool webHost;
        const char* link;
        bool opens;
    };
    // The command name must match as a whole, so "toColumnX" opens nothing although it begins with
    // a known command. A query is cut off before the comparison, so "toColumn?x=1" counts as
    // "toColumn".
    for (const Case& c : { Case { "web host", true, "objc://toColumn", true },
                           Case { "other host", false, "objc://toColumn", false },
                           Case { "longer command", true, "objc://toColumnX", false },
                           Case { "with a query", true, "objc://toColumn?x=1", true } }) {
        SCOPED_TRACE(c.name);
        restart();
        auto& host = c.webHost ? service : otherHost;
        host.onPath("/resume/mynewresume", Reply::raw(pageLinking(c.link)));
        auto page = openPage(host.url("/resume/mynewresume"));
        // Taken before the tap, to compare with the request afterwards.
        const auto shown = page->web()->request()->url;
        ASSERT_TRUE(page->web()->tapLink("编辑简历"));
        settle(0.5);
        // A command is never loaded as a page.
        EXPECT_EQ(page->web()->request()->url, shown);
        // Signed out, the overview asks for the sign-in over itself.
        std::shared_ptr<MyPageViewController> overview;
        // Looks through the whole stack, because the overview need not be the top screen.
        for (const auto& screen : navigation->viewControllers()) {
            if (auto found = std::dynamic_pointer_cast<MyPageViewController>(screen))
                overview = found;
        }
        EXPECT_EQ(overview != nullptr, c.opens);
        if (overview) {
            EXPECT_TRUE(overview->hidesBottomBarWhenPushed());
            EXPECT_EQ(overview->title(), "个人简历");
        }
    }
}

TEST_F(ResumeWayInTest, TheListsShowTheCachedEntriesAndOpenTheEditorsInTheirModes)
{
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array({ { { "eduId", "501" }, { "universityName", "北京理工大学" },
                                                                 { "enrolDate", "2012-09-01" },
                                                                 { "graduateDate", "2016-07-01" } } }),
        "QoUserEduData");
    Common::setObjectToUserDefaultsWithKey(
        fnd::Value::array({ { { "workId", "701" }, { "entName", "星辰" }, { "startDate", "2015-07-01" } } }),
        "QoUserWorkData");
    auto education = open(TeachViewController::create());
    // One cached entry plus the row for adding makes 2.
    EXPECT_EQ(education->teachList().size(), 2u);

    tapRow(education->tableView(), 0);
    auto added = std::dynamic_pointer_cast<AddTeacViewController>(top());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->title(), "添加");
    EXPECT_EQ(added->actionType(), "add");
    navigation->popViewController(false);
    settle(0.1);
    tapRow(education->tableView(), 1);
    auto changed = std::dynamic_pointer_cast<AddTeacViewController>(top());
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->title(), "修改");
    EXPECT_EQ(changed->actionType(), "modify");
    EXPECT_EQ(changed->eduId(), "501");
    // Built from the years of the two cached dates, 2012-09-01 and 2016-07-01.
    EXPECT_EQ(shownValue(changed->tableView(), 2), "2012-2016");
    // Two pops are needed, one for the editor and one for the education list below it.
    navigation->popViewController(false);
    navigation->popViewController(false);
    settle(0.1);

    // A list shows what the cache holds when it comes into view again.
    Common::setObjectToUserDefaultsWithKey(fnd::Value::array(), "QoUserWorkData");
    auto work = open(WorkViewController::create());
    // With an empty cache just the row for adding is left.
    EXPECT_EQ(work->workList().size(), 1u);
    // Written while the list is already open. The size of 2 is expected only after the editor has
    // been opened and popped, when the list comes back into view.
    Common::setObjectToUserDefaultsWithKey(
        fnd::Value::array({ { { "workId", "701" }, { "entName", "星辰" }, { "startDate", "2015-07-01" } } }),
        "QoUserWorkData");
    tapRow(work->tableView(), 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<AddWorkViewController>(top()));
    EXPECT_EQ(top()->title(), "添加");
    navigation->popViewController(false);
    settle(0.1);
    EXPECT_EQ(work->workList().size(), 2u);
    tapRow(work->tableView(), 1);
    auto workEditor = std::dynamic_pointer_cast<AddWorkViewController>(top());
    ASSERT_TRUE(workEditor);
    EXPECT_EQ(workEditor->title(), "修改");
    EXPECT_EQ(workEditor->workId(), "701");
    // The cached "2015-07-01" reaches the editor as year and month, without the day.
    EXPECT_EQ(workEditor->startDate(), "2015年07月");
}

} // namespace
