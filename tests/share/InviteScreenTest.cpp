/*
 * Drives the invitation screen against a loopback service and checks what it asks for, shows and
 * keeps. On each appearance the screen first checks that the account has a phone, and record
 * requests follow only if it does. Records come in windows of twenty, and both a pull on the
 * footer and a return to the screen ask for the window after the rows already held. Tests queue
 * replies in pages, open the screen and wait with answered() before they look at rows or requests.
 * The last test covers the way back after a sign-in.
 */
#include "account/BindingViewController.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "share/InviteTableViewCell.h"
#include "share/InviteViewController.h"
#include "share/ShareViewController.h"
#include "tests/jobs/PostingFixture.h"

using loopback::Reply;

namespace {

constexpr const char* kRecords = "/inviteCode/getInviteRecords";
constexpr const char* kPhone = "/join/isPhoneAccount";

// Builds count records of invitations sent, with names numbered from first. Thus records(20, 21)
// stands for the second window, rows 21 to 40.
fnd::Value records(int count, int first = 1)
{
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "inviteType", "2" },
                         { "userName", "同学" + std::to_string(first + i) },
                         { "createTime", "2026-12-01 10:00" } });
    return list;
}

class InviteScreenTest : public PostingFixture {
protected:
    // The base fixture goes first because the service and the package directory used below belong
    // to it. Handlers are in place before signing in, so no request can arrive without one.
    void SetUp() override
    {
        PostingFixture::SetUp();
        fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "btn_red.png",
                                                    testing_support::packageDir() / "btn_red.png");
        // phoneReply is read when a request arrives and not when the handler is installed, so a
        // test can change it between two openings.
        service.on(kPhone, [this](const loopback::ReceivedRequest&) { return phoneReply; });
        service.on(kRecords, [this](const loopback::ReceivedRequest&) {
            // Replies are served in the order queued, one for each request. When none is left, the
            // service answers with a code and an empty list, so a test that queues nothing sees
            // the empty screen. The reply is a copy, which lets the entry be erased before it is
            // returned.
            auto reply = pages.empty() ? Reply::success({ { "inviteCode", "TOVRIS8" }, { "records", records(0) } })
                                       : pages.front();
            if (!pages.empty())
                pages.erase(pages.begin());
            return reply;
        });
        signIn("1001");
    }

    static Reply page(fnd::Value list)
    {
        return Reply::success({ { "inviteCode", "TOVRIS8" }, { "inviteCount", "3" }, { "records", std::move(list) } });
    }

    // Starts from a new root each time, so a test can open the screen repeatedly without screens
    // piling up.
    void open()
    {
        showRoot(ui::ViewController::create());
        screen = push(InviteViewController::create());
    }

    // Waits until `count` record requests have been answered and handled.
    bool answered(std::size_t count)
    {
        // The number of requests must match exactly, so one request too many fails the wait. The
        // HUD has to be gone as well, since a request is counted when it arrives, before the
        // screen has dealt with the reply.
        return waitFor([&] { return sent(kRecords).size() == count && !screen->HUD()->isShowing(); });
    }

    // Lists the begin and end of each record request in the order sent, as strings, so numbers and
    // text from the client compare alike.
    std::vector<std::pair<std::string, std::string>> windows() const
    {
        std::vector<std::pair<std::string, std::string>> asked;
        for (const auto& request : sent(kRecords))
            asked.emplace_back(fnd::stringValue(request.parameter->value("beginIndex", fnd::Value())),
                               fnd::stringValue(request.parameter->value("endIndex", fnd::Value())));
        return asked;
    }

    int rows() const { return screen->table()->numberOfRowsInSection(0); }

    std::vector<Reply> pages;
    // Status 1 lets the screen go on to load records. Status 0 sends the user to the binding
    // screen instead.
    Reply phoneReply = Reply::success({ { "status", 1 } });
    std::shared_ptr<InviteViewController> screen;
};

TEST_F(InviteScreenTest, TheFirstWindowIsAskedWithTheActivityCodeAndAPullAsksTheNext)
{
    pages = { page(records(20)), page(records(20, 21)) };
    open();
    ASSERT_TRUE(answered(1));
    // The request carries the activity code TOVRIS, while the reply brings the user's own code,
    // TOVRIS8, which is the one the screen shows.
    EXPECT_EQ(*sent(kRecords).front().parameter,
              (fnd::Value { { "userId", "1001" }, { "code", "TOVRIS" }, { "beginIndex", "1" }, { "endIndex", "20" } }));
    EXPECT_TRUE(sent(kRecords).front().parameterWasEnciphered);
    EXPECT_EQ(rows(), 20);
    // The table begins at 119, directly below the head, which starts at 64 and is 55 high, and it
    // fills the rest of the screen.
    EXPECT_EQ(screen->table()->frame(), (gfx::Rect { 0, 119, 320, ui::Screen::main().bounds().height() - 119 }));

    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(windows().back(), (std::pair<std::string, std::string> { "21", "40" }));
    EXPECT_EQ(rows(), 40);
    EXPECT_FALSE(screen->refreshFooter()->isRefreshing());
}

TEST_F(InviteScreenTest, AShortPageIsFollowedByTheRowAfterItsLastOnTheReturnFromThePanel)
{
    pages = { page(records(3)), page(records(2, 4)) };
    open();
    ASSERT_TRUE(answered(1));
    ui::Driver::tap(*ui::ViewQuery::findByText(*screen->view(), "邀请好友"));
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<ShareViewController>(top()) != nullptr; }));
    auto panel = std::dynamic_pointer_cast<ShareViewController>(top());
    EXPECT_EQ(panel->flag(), 1);
    EXPECT_EQ(panel->key(), "SHARE_CONTENT_CLIENT");

    // No pull is made here: coming back to the screen is enough to ask for more.
    navigation->popViewController(false);
    ASSERT_TRUE(answered(2));
    // The next window starts after the last row held and not at the next multiple of twenty. Three
    // rows lead to 4, and twenty rows from there end at 23.
    EXPECT_EQ(windows(), (std::vector<std::pair<std::string, std::string>> { { "1", "20" }, { "4", "23" } }));
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(sent(kPhone).size(), 2u) << "the phone is checked at each appearance";
}

TEST_F(InviteScreenTest, RowsTellWhoInvitedWhomWithTheTimeOnTheRight)
{
    pages = { page({ { { "inviteType", "1" }, { "userName", "张三" }, { "createTime", "2026-12-01 10:00" } },
                     { { "inviteType", "2" }, { "userName", "张三" }, { "createTime", "2026-12-02 11:00" } } }) };
    open();
    ASSERT_TRUE(answered(1));
    // Type 1 means the named person invited this user, and type 2 means this user invited that
    // person. Both rows use the same name, so the type alone makes the difference.
    const char* texts[] = { "已被 张三 成功邀请", "已邀请 张三" };
    for (int row = 0; row < 2; ++row) {
        auto cell = std::dynamic_pointer_cast<InviteTableViewCell>(
            screen->tableViewCellForRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(row, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->contentLab()->text(), texts[row]);
        EXPECT_EQ(cell->timeLab()->textAlignment(), gfx::TextAlignment::Right);
    }
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(*screen->table(), ui::IndexPath::forRow(0, 0)), 48);
    EXPECT_TRUE(showsText("已被 张三 成功邀请"));
    EXPECT_TRUE(showsText("2026-12-02 11:00"));
    EXPECT_TRUE(showsText("TOVRIS8"));
    // The label for an empty list is not built at all when the first reply brings rows.
    EXPECT_FALSE(screen->emptyLabel());
    testing_support::keepPicture(ui::Screen::main().snapshot(), "invitations.png");
}

TEST_F(InviteScreenTest, AnEmptyListShowsTheHeadAndTheInvitationToInviteOnce)
{
    // Nothing is queued, so the service falls back to its empty list.
    open();
    ASSERT_TRUE(answered(1));
    ASSERT_TRUE(screen->headView());
    EXPECT_EQ(screen->headView()->frame(), (gfx::Rect { 0, 64, 320, 55 }));
    EXPECT_TRUE(showsText("我的邀请码："));
    EXPECT_TRUE(showsText("TOVRIS8"));
    EXPECT_TRUE(showsText(InviteViewController::kEmptyText));

    // Another empty reply (after a return) builds nothing twice; rows then hide the label.
    pages = { page(records(0)), page(records(1)) };
    // Pushing a screen and popping it makes the invitation screen appear again, which sends the
    // second request.
    navigation->pushViewController(ui::ViewController::create(), false);
    navigation->popViewController(false);
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(ui::ViewQuery::findAllByText(*screen->view(), InviteViewController::kEmptyText).size(), 1u);
    EXPECT_EQ(ui::ViewQuery::findAllByText(*screen->view(), "我的邀请码：").size(), 1u);
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(rows(), 1);
    // The label was built by the earlier empty replies, so once a row arrives it is hidden and not
    // removed.
    EXPECT_TRUE(screen->emptyLabel()->isHidden());
}

TEST_F(InviteScreenTest, FailuresKeepTheRowsAndTheWindow)
{
    // One reply for each step: a full page, a refusal from the service, a lost connection, and the
    // page that finally succeeds.
    pages = { page(records(20)), Reply::envelope(3001, "忙"), Reply::dropConnection(), page(records(20, 21)) };
    open();
    ASSERT_TRUE(answered(1));
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(alertCount(), 0u) << "a refusal shows nothing";
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered(3));
    // A lost connection raises an alert, unlike the refusal before it, and neither touches the
    // twenty rows already shown.
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_EQ(rows(), 20);
    screen->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(answered(4));
    // The window moves on only with a successful reply. After the first page the client asks for
    // 21 to 40 three times, until the third attempt brings the rows.
    EXPECT_EQ(windows(), (std::vector<std::pair<std::string, std::string>> {
                             { "1", "20" }, { "21", "40" }, { "21", "40" }, { "21", "40" } }));
    EXPECT_EQ(rows(), 40);
}

TEST_F(InviteScreenTest, ThePhoneCheckDecidesBeforeAnythingLoads)
{
    struct Case {
        const char* name;
        Reply reply;
        bool binding;
        const char* alert;
    };
    const Case cases[] = {
        { "no phone", Reply::success({ { "status", 0 } }), true, nullptr },
        { "refused", Reply::dropConnection(), false, "提示/请检查网络连接！" },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Without this, the phone request of the earlier case would satisfy the wait below before
        // the new screen had asked anything.
        service.clearRequests();
        phoneReply = row.reply;
        open();
        ASSERT_TRUE(waitFor([&] {
            // The binding screen and the alert are waited for only in the case that expects them;
            // for the other case those conditions hold at once.
            return !sent(kPhone).empty() && !screen->HUD()->isShowing()
                && (!row.binding || std::dynamic_pointer_cast<BindingViewController>(top()))
                && (!row.alert || alertCount() > 0);
        }));
        if (row.alert) {
            EXPECT_EQ(answerAlert(), row.alert);
        }
        // In both cases the phone check ends the matter, so no record request may have gone out.
        EXPECT_TRUE(sent(kRecords).empty());
    }
}

TEST_F(InviteScreenTest, InvitationAfterASignInReturnsThreeScreensDownClampedToTheRoot)
{
    struct Case {
        std::size_t below; // screens under the invitation screen
        bool isInviteCode;
        std::size_t left;  // screens after its back button
    };
    // With 4 screens below there are 5 in all, and going back three leaves 2; with 5 below, 6
    // become 3. With 2 below, three steps back would leave none, so the root stays and the count
    // is 1. Without the invite code flag it is an ordinary step back, from 5 to 4.
    const Case cases[] = { { 4, true, 2 }, { 5, true, 3 }, { 2, true, 1 }, { 4, false, 4 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.below);
        showRoot(ui::ViewController::create());
        // Counts from 1 because the root is already one of the screens below.
        for (std::size_t i = 1; i < row.below; ++i)
            push(ui::ViewController::create());
        auto invite = InviteViewController::create();
        invite->setIsInviteCode(row.isInviteCode ? 1 : 0);
        push(invite);
        EXPECT_TRUE(showsText("邀请记录"));
        invite->PopViewController();
        ASSERT_TRUE(waitFor([&] { return navigation->viewControllers().size() == row.left; }));
    }
}

} // namespace
