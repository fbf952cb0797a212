/*
 * Tests the personal centre screen through its views, with a loopback service answering its
 * requests. The fixture stores a signed-in user, registers a reply for each path and shows the
 * screen in a tab frame. A test then changes some replies or the stored record, makes the screen
 * appear again and reads labels, markers, alerts, the page-view log and the requests received.
 * State passes between the parts through the user defaults, the client package that names the
 * service's address, and the application's alert and sheet lists. Replies arrive asynchronously,
 * so a check comes after a wait such as settle().
 */
#include "account/BindingViewController.h"
#include "account/CollectionRecordsViewController.h"
#include "account/EditViewController.h"
#include "account/IndividualCenterViewController.h"
#include "account/MoreViewController.h"
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "company/MyBookListViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "resume/MyPageListViewController.h"
#include "service/UserRequest.h"
#include "share/ShareViewController.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"
#include "web/ShareWebViewController.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Centre = IndividualCenterViewController;

// The centre at the root of the "我" tab of a four-tab frame, against a loopback service that
// answers every call of an appearance; each test changes the answers it is about.
class PersonalCentreTest : public ScreenFixture {
protected:
    // The order matters: the service has to be running before the package is written, because
    // serviceRoot is its base URL. A failed ASSERT_TRUE here ends SetUp, and the framework then
    // skips the test body.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The tier icons are put into the client package directory. TierPhoneAndTheBindingLine
        // expects the tier icon view to hold an image.
        for (const char* name : {"usericonsliver.png", "usericongold.png"})
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                                                        testing_support::packageDir() / name);
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}});
        // The favourites counter is the sum of three of these values, 5 + 2 + 1 = 8, while the
        // follow counter shows 3 and the application counter shows 4 directly.
        service.on("/column/userOperaData", loopback::Reply::success(
            {{"attentionEnt", "3"}, {"collectionCount", "5"}, {"inviteCount", "2"}, {"remindCount", "1"}, {"ndCount", "4"}}));
        // Two messages, no viewers, no changes, tier 1.
        answerMarkers(2, 0, 0, 1);
        // Has to come after answerMarkers, which registers a getVip reply without a phone number;
        // the later registration wins. A test that calls answerMarkers again loses the phone
        // number from the reply.
        service.on("/personal/baseinfo/getVip", loopback::Reply::success({{"vip", 1}, {"phoneNo", "13800138000"}}));
        // Deliberately not "320", the version text with which VersionCheckDecidesTheMemberRow gets
        // the avatar row in place of the member row.
        service.on("/getVersion", loopback::Reply::success({{"string", "0"}}));
        signIn({{"userId", "7"}, {"userName", "13812345678"}, {"numberType", "1"}, {"phone", "13812345678"}});
    }

    // The photo album is static state shared by the tests of a process. Without the reset, a
    // picture saved by one test would still be counted in the next.
    void TearDown() override
    {
        ui::PhotoAlbum::reset();
        ScreenFixture::TearDown();
    }

    // Signs in without a login exchange, by storing the record under the user data key. The new
    // record takes the place of the old one as a whole, so fields left out are gone.
    static void signIn(fnd::Value record)
    {
        Common::setObjectToUserDefaultsWithKey(record, UserDataManager::kUserDataKey);
    }

    // Registers the replies behind the markers, the badge and the tier. The viewer and change
    // counts share the field name changeCount and differ only by path; the message count is sent
    // as text, the others as numbers. A screen that is already showing sees the new values at its
    // next appearance.
    void answerMarkers(int messages, int viewers, int changes, int tier)
    {
        service.on("/msg/msgCount", loopback::Reply::success({{"sysMsgCount", std::to_string(messages)}}));
        service.on("/resume/unreadCount", loopback::Reply::success({{"changeCount", viewers}}));
        service.on("/job/applyChangeCount", loopback::Reply::success({{"changeCount", changes}}));
        service.on("/personal/baseinfo/getVip", loopback::Reply::success({{"vip", tier}}));
    }

    // Shows the frame with the centre in tab 3 and waits for the replies of its first appearance.
    void show()
    {
        // Drops the alerts, sheets and windows of an earlier show(), so one test can call it
        // repeatedly. The user defaults and the registered replies are not touched and carry over
        // to the new screen.
        ui::Application::resetForTesting();
        window = ui::Window::create();
        tabs = ui::TabBarController::create();
        std::vector<std::shared_ptr<ui::ViewController>> roots;
        // Three empty tabs put the centre at index 3, which setSelectedIndex and meBadge() both
        // rely on.
        for (int i = 0; i < 3; ++i)
            roots.push_back(ui::NavigationController::create(ui::ViewController::create()));
        centre = Centre::create();
        navigation = ui::NavigationController::create(centre);
        roots.push_back(navigation);
        tabs->setViewControllers(roots);
        tabs->setSelectedIndex(3);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        settle();
    }

    // Calls viewWillAppear directly instead of leaving the screen and coming back. The request log
    // is emptied first, so what it holds afterwards belongs to this appearance.
    void appearAgain()
    {
        service.clearRequests();
        centre->viewWillAppear(false);
        settle();
    }

    // Until the service has answered every exchange the screen started and their results applied.
    void settle()
    {
        // Two polls in a row must see the same request count with the HUD hidden. If the first
        // poll finds 3 requests, 3 differs from 0 and it goes on; if the second finds 3 again, it
        // stops. With no requests at all, the first poll already passes.
        std::size_t seen = 0;
        testing_support::runUntil([&] {
            const auto now = service.requestCount();
            const bool still = now == seen;
            seen = now;
            return still && !centre->HUD()->isShowing();
        }, 5);
        // An unchanged count only shows that no new request came in, not that the replies have
        // been applied. This quiet period lets late replies reach the views.
        testing_support::runUntilQuiet(0.3);
    }

    // An empty optional means that the tab has no badge, which the tests tell apart from a badge
    // with text.
    std::optional<std::string> meBadge() const { return tabs->viewControllers()[3]->tabBarItem()->badgeValue(); }

    // The marker's count, or "" when it is hidden.
    std::string markerText(int tag) const
    {
        // A marker that was never created reads as "" too, so a check for "" does not prove that
        // the button exists.
        auto button = centre->marker(tag);
        return button && !button->isHidden() ? button->currentTitle() : "";
    }

    // Tests compare the whole list, so an alert shown twice or an unexpected extra one fails them
    // as well as a missing one.
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::Application::shared().alerts())
            shown.push_back(alert->title() + " / " + alert->message());
        return shown;
    }

    // The last sheet in the list is the one shown most recently; null when there is none, so
    // callers check it before pressing a button.
    static std::shared_ptr<ui::ActionSheet> frontSheet()
    {
        const auto& sheets = ui::Application::shared().actionSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }

    // A log entry starts with its page-view code, followed by '|'. An entry such as "129|..."
    // gives "129"; one without '|' is returned whole, because find gives npos and substr then
    // takes everything. The order of the log is kept, so back() is the latest entry.
    static std::vector<std::string> pageViews()
    {
        std::vector<std::string> codes;
        for (const auto& entry : fnd::UserDefaults::standard().arrayForKey("DelayLogList")) {
            const auto text = fnd::stringValue(entry);
            codes.push_back(text.substr(0, text.find('|')));
        }
        return codes;
    }

    void tapRow(int section, int row) { ui::ControllerDriver::tapRow(*centre->table(), {section, row}); }

    // Declared before tabs and centre, so it is destroyed after them and is still there while
    // these references to the screen are released.
    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<Centre> centre;
};

TEST(PersonalCentreTexts, CountsNamesAndCovers)
{
    // The cap starts above 999, so 999 stays as it is and 1000 becomes "999+". Null gives an empty
    // text, and text that is no number passes through unchanged.
    const std::pair<fnd::Value, std::string> counts[] = {
        {999, "999"}, {1000, "999+"}, {"12", "12"}, {fnd::Value(), ""}, {"abc", "abc"}};
    for (const auto& [count, text] : counts)
        EXPECT_EQ(Centre::countText(count), text) << count.dump();
    // The cap applies to the total: 500 + 400 + 99 = 999 is shown in full, and one more gives
    // "999+". Numbers and numeric text can be mixed. Null counts as zero, so three nulls give "0",
    // where countText gives "" for one.
    EXPECT_EQ(Centre::sumText(500, "400", 99), "999");
    EXPECT_EQ(Centre::sumText(500, "400", 100), "999+");
    EXPECT_EQ(Centre::sumText(fnd::Value(), fnd::Value(), fnd::Value()), "0");

    // The first four characters and those from the eighth on are kept, with **** between them.
    // "12345" therefore loses its 5, and a short or empty name still gets the four stars.
    // Positions are characters, not bytes: the eight-character Chinese name keeps its first four
    // and its last.
    const std::pair<const char*, const char*> names[] = {
        {"13812345678", "1381****5678"}, {"12345", "1234****"}, {"123", "123****"}, {"", "****"},
        {"学生一二三四五六", "学生一二****六"}};
    for (const auto& [name, masked] : names)
        EXPECT_EQ(Centre::maskedUserName(name), masked) << name;

    // A showName that is not empty wins over the rest. Otherwise numberType decides: "1" masks the
    // userName, "2" takes the second argument, and "3" gives an empty text here.
    EXPECT_EQ(Centre::displayName({{"showName", "小李"}, {"numberType", "1"}, {"userName", "13812345678"}}, "qq"), "小李");
    EXPECT_EQ(Centre::displayName({{"showName", ""}, {"numberType", "1"}, {"userName", "13812345678"}}, "qq"),
              "1381****5678");
    EXPECT_EQ(Centre::displayName({{"numberType", "2"}, {"userName", "x"}}, "企鹅"), "企鹅");
    EXPECT_EQ(Centre::displayName({{"numberType", "3"}, {"userName", "x"}}, "企鹅"), "");

    // Numbers and numeric text are both accepted, with or without ".jpg". 12 is still valid while
    // 0 and 13 are not; those and text that is no number fall back to "1.jpg".
    const std::pair<fnd::Value, const char*> covers[] = {
        {"5", "5.jpg"}, {"5.jpg", "5.jpg"}, {12, "12.jpg"}, {"13", "1.jpg"}, {"0", "1.jpg"}, {"x", "1.jpg"}};
    for (const auto& [background, cover] : covers)
        EXPECT_EQ(Centre::coverName(background), cover) << background.dump();
}

TEST_F(PersonalCentreTest, AppearanceFillsCountersNameTierAndCover)
{
    // Same user as in SetUp but with a background, so that the cover differs from the fallback
    // "1.jpg".
    signIn({{"userId", "7"}, {"userName", "13812345678"}, {"numberType", "1"}, {"background", "3"}});
    show();
    EXPECT_EQ(centre->countLabel(Centre::kFollowCountTag)->text(), "3");
    EXPECT_EQ(centre->countLabel(Centre::kFavouriteCountTag)->text(), "8");
    EXPECT_EQ(centre->countLabel(Centre::kApplyCountTag)->text(), "4");
    EXPECT_EQ(centre->userName()->text(), "1381****5678");
    EXPECT_EQ(centre->coverShown(), "3.jpg");
    EXPECT_NE(pageViews(), std::vector<std::string>{});
    EXPECT_EQ(pageViews().front(), "7");
    // The version goes out as a request parameter; it is the same text that the version check test
    // has the service return.
    const auto asked = service.requestsFor("/personal/baseinfo/getVip");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(fnd::stringValue((*asked.front().parameter)["iosversion"]), "320");

    // Counts of 1000 and more are capped, the favourites after summing.
    service.on("/column/userOperaData", loopback::Reply::success(
        {{"attentionEnt", 1000}, {"collectionCount", 500}, {"inviteCount", 400}, {"remindCount", 100}, {"ndCount", "999"}}));
    appearAgain();
    EXPECT_EQ(centre->countLabel(Centre::kFollowCountTag)->text(), "999+");
    // 500 + 400 + 100 = 1000. None of the three parts reaches the cap alone, so only capping after
    // the addition gives this text.
    EXPECT_EQ(centre->countLabel(Centre::kFavouriteCountTag)->text(), "999+");
    EXPECT_EQ(centre->countLabel(Centre::kApplyCountTag)->text(), "999");
}

// One screen goes through all the rows, so a row also checks that what the row before it showed is
// taken away again.
TEST_F(PersonalCentreTest, MarkersAndTheTabBadge)
{
    struct Case {
        int messages, viewers, changes, tier;
        std::optional<std::string> badge;
        std::string applyMarker, messageMarker, viewerMarker;
    };
    // The badge is messages plus application changes, and the changes count only at tier 2 here: 2
    // + 3 = 5 in the first row, but 1 + 0 = 1 in the last, where the tier is 1. Viewers have a
    // marker of their own and never enter the badge: 5 viewers in the second row leave it at 5. A
    // sum of zero removes the badge.
    const Case cases[] = {
        {2, 0, 3, 2, "5", "3", "2", ""},
        {2, 5, 3, 2, "5", "3", "2", "5"},
        {0, 0, 3, 1, std::nullopt, "", "", ""},
        {1, 0, 3, 1, "1", "", "1", ""},
    };
    show();
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.messages) + "/" + std::to_string(row.viewers) + "/" + std::to_string(row.changes)
                     + "/" + std::to_string(row.tier));
        answerMarkers(row.messages, row.viewers, row.changes, row.tier);
        appearAgain();
        EXPECT_EQ(meBadge(), row.badge);
        EXPECT_EQ(markerText(Centre::kApplyMarkerTag), row.applyMarker);
        EXPECT_EQ(markerText(Centre::kMessageMarkerTag), row.messageMarker);
        EXPECT_EQ(markerText(Centre::kViewerMarkerTag), row.viewerMarker);
    }
    // The worker asks in the order of the marker step.
    std::vector<std::string> order;
    // appearAgain() cleared the log, so only the last row's requests are left. That row has tier
    // 1, which shows that the change count is requested even when it is not displayed.
    for (const auto& request : service.requests())
        if (request.serviceMethod == "/resume/unreadCount" || request.serviceMethod == "/job/applyChangeCount")
            order.push_back(request.serviceMethod);
    EXPECT_EQ(order, (std::vector<std::string>{"/resume/unreadCount", "/job/applyChangeCount"}));
}

TEST_F(PersonalCentreTest, TheMainLoopRunsWhileTheMarkerCountsAreAsked)
{
    // The delay has to stay longer than the 0.9 seconds allowed for the timer below, or the ticks
    // would no longer be checked while the reply is outstanding.
    service.on("/resume/unreadCount", loopback::Reply::success({{"changeCount", 5}}).after(1.0));
    show();
    service.clearRequests();
    std::atomic<int> ticks{0};
    // At 0.05 seconds a tick, three ticks need about 0.15 seconds, well inside the limit of 0.9.
    // They can only happen if the main loop keeps running.
    auto timer = fnd::Timer::scheduled(0.05, true, [&](fnd::Timer&) { ++ticks; });
    centre->viewWillAppear(false);
    // Waits for the request to reach the service, because the delay of its reply starts there and
    // not at viewWillAppear.
    ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor("/resume/unreadCount").empty(); }, 5));
    // The clock moves in step with real time while the reply is held.
    EXPECT_TRUE(testing_support::waitFor([&] { return ticks >= 3; }, 0.9, 0.9)) << "the timer fired while the reply was held";
    EXPECT_TRUE(testing_support::runUntil([&] { return markerText(Centre::kViewerMarkerTag) == "5"; }, 5));
    // The timer repeats and its callback refers to the local counter, so it has to stop before the
    // counter goes out of scope.
    timer->invalidate();
}

// Tier 1 shows the icon and the label, tier 2 the icon alone. The binding line follows the phone
// number in the getVip reply: it shows 13800138000 although the stored record holds 13812345678.
TEST_F(PersonalCentreTest, TierPhoneAndTheBindingLine)
{
    show();
    EXPECT_FALSE(centre->vipIcon()->isHidden());
    EXPECT_TRUE(centre->vipIcon()->image().has_value());
    EXPECT_FALSE(centre->vipLabel()->isHidden());
    EXPECT_EQ(centre->bindingAccount()->text(), "13800138000");
    EXPECT_FALSE(centre->bindingIcon()->isHidden());
    ui::Driver::tap(*centre->bindingAccount());
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), centre) << "a bound phone opens nothing";

    // The reply has no phoneNo, which turns the binding line back to its unbound text and makes a
    // tap on it open the binding screen. The tier is sent as text this time and is read like the
    // number.
    service.on("/personal/baseinfo/getVip", loopback::Reply::success({{"vip", "2"}}));
    appearAgain();
    EXPECT_FALSE(centre->vipIcon()->isHidden());
    EXPECT_TRUE(centre->vipLabel()->isHidden());
    EXPECT_EQ(centre->bindingAccount()->text(), Centre::kUnboundText);
    EXPECT_TRUE(centre->bindingIcon()->isHidden());
    ui::Driver::tap(*centre->bindingAccount());
    testing_support::runUntilQuiet(0.5);
    auto binding = std::dynamic_pointer_cast<BindingViewController>(navigation->topViewController());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->flag(), 1);
}

TEST_F(PersonalCentreTest, VersionCheckDecidesTheMemberRow)
{
    // The same text as the client's own version, which stores "yes" under isCheck and replaces the
    // member row with the avatar row.
    service.on("/getVersion", loopback::Reply::success({{"string", "320"}}));
    show();
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("isCheck"), "yes");
    EXPECT_EQ(centre->list()[1], "更换头像");
    EXPECT_TRUE(showsText("更换头像"));
    tapRow(1, 1);
    // Appearing logs page views as well, so only the last two entries are compared. The size check
    // comes first because end() - 2 is not valid on a shorter list.
    auto codes = pageViews();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(codes.end() - 2, codes.end()), (std::vector<std::string>{"128", "123"}));
    ASSERT_NE(frontSheet(), nullptr);
    EXPECT_EQ(frontSheet()->tag(), Centre::kAvatarSheetTag);
    EXPECT_EQ(frontSheet()->buttonTitleAtIndex(0), "查看大头像");
    frontSheet()->pressButtonAtIndex(frontSheet()->cancelButtonIndex());
    testing_support::runUntilIdle();

    // Another version text: the member row and the upgrade page.
    service.on("/getVersion", loopback::Reply::success({{"string", "3200"}}));
    // "3200" starts with "320", so this also shows that the texts are compared as a whole and not
    // by prefix. The second show() builds a new screen that has to work the row out again.
    show();
    EXPECT_EQ(fnd::UserDefaults::standard().stringForKey("isCheck"), "no");
    EXPECT_EQ(centre->list()[1], "会员等级");
    EXPECT_FALSE(centre->table()->viewWithTag(Centre::kHotTag)->isHidden());
    tapRow(1, 1);
    testing_support::runUntilQuiet(0.5);
    EXPECT_NE(std::dynamic_pointer_cast<UpgradeViewController>(navigation->topViewController()), nullptr);
    // Opening the upgrade page stores this key. The hot mark was visible before the tap and is
    // hidden once the centre has appeared again.
    EXPECT_TRUE(fnd::UserDefaults::standard().objectForKey("HotIconClose").has_value());
    navigation->popViewController(false);
    settle();
    EXPECT_TRUE(centre->table()->viewWithTag(Centre::kHotTag)->isHidden());
}

TEST_F(PersonalCentreTest, EachEntryOpensItsScreenAndLogsItsPageView)
{
    show();
    // One row for each entry: the action, the page-view code it logs and a test of the opened
    // screen. Where a screen is given values by the centre, the test checks those along with its
    // type.
    const struct {
        const char* name;
        std::function<void()> tap;
        const char* code;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> isItsScreen;
    } entries[] = {
        { "resumes", [&] { tapRow(1, 0); }, "129",
          [](const auto& screen) { return std::dynamic_pointer_cast<MyPageListViewController>(screen) != nullptr; } },
        { "share", [&] { tapRow(1, 2); }, "132",
          [](const auto& screen) {
              auto share = std::dynamic_pointer_cast<ShareViewController>(screen);
              return share && share->key() == "CLIENT_IF_CONTENT" && share->shareClass() == "individualcenter";
          } },
        { "settings", [&] { tapRow(2, 0); }, "133",
          [](const auto& screen) {
              auto more = std::dynamic_pointer_cast<MoreViewController>(screen);
              return more && more->userId() == "7";
          } },
        { "followed", [&] { centre->commonBtnClick(1); }, "126",
          [](const auto& screen) { return std::dynamic_pointer_cast<MyBookListViewController>(screen) != nullptr; } },
        { "favourites", [&] { centre->commonBtnClick(2); }, "125",
          [](const auto& screen) { return std::dynamic_pointer_cast<CollectionRecordsViewController>(screen) != nullptr; } },
        { "applications", [&] { centre->commonBtnClick(3); }, "127",
          [](const auto& screen) { return std::dynamic_pointer_cast<DeliverRecordViewController>(screen) != nullptr; } },
        { "profile", [&] { centre->editDataBtnClick(); }, "124",
          [](const auto& screen) {
              auto edit = std::dynamic_pointer_cast<EditViewController>(screen);
              return edit && edit->rightBtnType() == 1;
          } },
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        entry.tap();
        // The screen right above the centre: it may push a screen of its own when it appears.
        ASSERT_TRUE(testing_support::runUntil([&] { return navigation->viewControllers().size() >= 2; }, 5));
        // Index 0 is the centre itself, so index 1 is the screen the entry opened, even if that
        // one has already pushed another on top.
        const auto opened = navigation->viewControllers()[1];
        EXPECT_TRUE(entry.isItsScreen(opened));
        EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
        ASSERT_FALSE(pageViews().empty());
        EXPECT_EQ(pageViews().back(), entry.code);
        // Going back to the root removes both the opened screen and anything it pushed. A screen
        // left over would satisfy the size check for the next entry at once.
        navigation->popToRootViewController(false);
        settle();
    }
}

// The phone check comes first and decides what follows: status 0 gives an alert and no token
// request, status 1 asks for the token and opens the URL in its reply.
TEST_F(PersonalCentreTest, OnlineServiceAsksForAPhoneThenOpensThePage)
{
    service.on("/join/isPhoneAccount", loopback::Reply::success({{"status", 0}}));
    show();
    tapRow(1, 3);
    settle();
    ASSERT_EQ(alerts(), (std::vector<std::string>{"提示 / 请先绑定手机号码！"}));
    EXPECT_TRUE(service.requestsFor("/getToken").empty());
    // Confirming the alert leads to the binding screen, which is popped again so that the second
    // tap starts from the centre.
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
    testing_support::runUntilQuiet(0.5);
    EXPECT_NE(std::dynamic_pointer_cast<BindingViewController>(navigation->topViewController()), nullptr);
    navigation->popViewController(false);
    settle();

    service.on("/join/isPhoneAccount", loopback::Reply::success({{"status", 1}}));
    service.on("/getToken", loopback::Reply::success({{"url", service.url("/touch/kefu")}}));
    tapRow(1, 3);
    settle();
    // Exactly one request, since the refused tap sent none. The parameters are compared as a
    // whole, so an extra or missing field fails. The user name goes out masked, but the mobile
    // number is the full one from the stored record.
    const auto tokens = service.requestsFor("/getToken");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(*tokens.front().parameter, (fnd::Value{{"userId", "7"}, {"userName", "1381****5678"},
                                                     {"mobile", "13812345678"}, {"source", "011"}}));
    auto page = std::dynamic_pointer_cast<ShareWebViewController>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->url(), service.url("/touch/kefu"));
    EXPECT_EQ(page->NavTitle(), "在线客服");
    EXPECT_EQ(page->isOrginURL(), "1");
    EXPECT_EQ(page->isPassPort(), "0");
}

TEST_F(PersonalCentreTest, SignedOutAfterASessionResetsEverythingAndPushesTheSignIn)
{
    // Values that light all three markers: the change marker needs tier 2, and the badge becomes 2
    // + 3 = 5. Signing out then has something to clear in each place checked below.
    answerMarkers(2, 5, 3, 2);
    show();
    ASSERT_EQ(meBadge(), std::optional<std::string>("5"));
    Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
    appearAgain();
    for (int tag : {Centre::kFollowCountTag, Centre::kFavouriteCountTag, Centre::kApplyCountTag})
        EXPECT_TRUE(centre->countLabel(tag)->isHidden());
    for (int tag : {Centre::kMessageMarkerTag, Centre::kApplyMarkerTag, Centre::kViewerMarkerTag})
        EXPECT_EQ(markerText(tag), "");
    EXPECT_TRUE(centre->vipIcon()->isHidden());
    EXPECT_TRUE(centre->vipLabel()->isHidden());
    EXPECT_EQ(centre->bindingAccount()->text(), Centre::kUnboundText);
    EXPECT_EQ(meBadge(), std::nullopt);
    // appearAgain() emptied the log, so zero means that an appearance without a user record sends
    // nothing, not even the version check.
    EXPECT_EQ(service.requestCount(), 0u);
    auto login = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->flag(), 1);
}

// A record with an empty userId is not the same as no record: no sign-in screen is pushed, and the
// version check is the only request allowed.
TEST_F(PersonalCentreTest, ARecordOfAQQAccountBeingBoundAsksNothing)
{
    signIn({{"userId", ""}, {"skin", ""}, {"background", "1.jpg"}});
    show();
    EXPECT_EQ(navigation->topViewController(), centre);
    for (const auto& request : service.requests())
        EXPECT_EQ(request.serviceMethod, "/getVersion");
}

TEST_F(PersonalCentreTest, RepliesForAnotherUserOrAGoneScreenChangeNothing)
{
    show();
    // The late reply will carry 9 follows and tier 2, which hides the label. The screen must start
    // with another count and a visible label, or a wrongly applied reply would go unnoticed.
    const std::string followsBefore = centre->countLabel(Centre::kFollowCountTag)->text();
    ASSERT_NE(followsBefore, "9");
    ASSERT_FALSE(centre->vipLabel()->isHidden()) << "a silver tier";
    // The next replies are held until the first user has gone.
    std::atomic<bool> released { false };
    std::optional<testing_support::WorkHold> holding(std::in_place);
    // Declared last, so it is destroyed first. If an assertion ends the test early, the replies
    // still waiting are let go before holding and released are destroyed.
    struct Release {
        std::atomic<bool>& flag;
        ~Release()
        {
            flag = true;
            flag.notify_all();
        }
    } releaseAtTheEnd { released };
    // Builds a handler that blocks inside the service until released becomes true, then answers
    // with its own copy of the data. Once the flag is set, later requests pass without waiting.
    auto heldReply = [&released](fnd::Value data) {
        return [&released, data](const loopback::ReceivedRequest&) {
            released.wait(false);
            return loopback::Reply::success(data);
        };
    };
    service.on("/column/userOperaData", heldReply({{"attentionEnt", "9"}}));
    service.on("/personal/baseinfo/getVip", heldReply({{"vip", "2"}}));
    // Clears the requests of the first appearance, so that the wait below can only be met by the
    // two held ones.
    service.clearRequests();
    centre->viewWillAppear(false);
    ASSERT_TRUE(testing_support::runUntil([&] {
        return !service.requestsFor("/column/userOperaData").empty() && !service.requestsFor("/personal/baseinfo/getVip").empty();
    }));
    // The user has to change after both requests have arrived and before they are answered.
    // Earlier, they would belong to the new user; later, the replies would be applied rightly.
    signIn({{"userId", "8"}, {"showName", "新同学"}});
    released = true;
    released.notify_all();
    holding.reset();
    testing_support::runUntilQuiet();
    EXPECT_EQ(centre->countLabel(Centre::kFollowCountTag)->text(), followsBefore);
    EXPECT_FALSE(centre->vipLabel()->isHidden()) << "not the gold tier of a reply for the first user";

    // A screen that has gone takes nothing either.
    std::weak_ptr<Centre> gone = centre;
    // The delay keeps this reply outstanding while the references to the screen are dropped below.
    // The getVip handler is still the held one, but released is true by now, so it answers at
    // once.
    service.on("/column/userOperaData", loopback::Reply::success({{"attentionEnt", "9"}}).after(0.3));
    centre->viewWillAppear(false);
    ui::Application::resetForTesting();
    window.reset();
    tabs.reset();
    navigation.reset();
    centre.reset();
    // 0.8 seconds outlasts the 0.3 of the delayed reply. The weak pointer then shows that the
    // outstanding request has not kept the screen alive.
    testing_support::runUntilQuiet(0.8);
    EXPECT_TRUE(gone.expired());
}

// Three requests of one appearance fail, yet a single alert is expected. The first show() ran with
// good replies, so the 3 and the phone number checked at the end are values from before the
// failure.
TEST_F(PersonalCentreTest, ATransportFailureShowsOneNetworkAlert)
{
    show();
    service.on("/column/userOperaData", loopback::Reply::dropConnection());
    service.on("/msg/msgCount", loopback::Reply::dropConnection());
    service.on("/personal/baseinfo/getVip", loopback::Reply::dropConnection());
    appearAgain();
    EXPECT_EQ(alerts(), (std::vector<std::string>{"提示 / 请检查网络连接！"}));
    EXPECT_EQ(centre->countLabel(Centre::kFollowCountTag)->text(), "3") << "views keep their state";
    EXPECT_EQ(centre->bindingAccount()->text(), "13800138000");
}

// The avatar.

class AvatarTest : public PersonalCentreTest {
protected:
    // Goes through the user's steps: button 1 of the avatar sheet brings up the photo sheet, whose
    // button 1 opens the picker. The front sheet is looked up again after each press, because the
    // second sheet takes the place of the first. The function returns void, as the ASSERT macros
    // require.
    void pickPicture()
    {
        centre->userHeadImageDidClicked();
        ASSERT_NE(frontSheet(), nullptr);
        frontSheet()->pressButtonAtIndex(1);
        testing_support::runUntilIdle();
        ASSERT_EQ(frontSheet()->tag(), Centre::kPhotoSheetTag);
        frontSheet()->pressButtonAtIndex(1);
        testing_support::runUntil([] { return ui::ImagePickerController::visiblePicker() != nullptr; }, 2);
        auto picker = ui::ImagePickerController::visiblePicker();
        ASSERT_NE(picker, nullptr);
        // A person picks once the chooser has come up.
        testing_support::runUntilQuiet(0.6);
        EXPECT_TRUE(picker->allowsEditing());
        // The picture is wider than it is high on purpose: the square crop of 40 x 30 has a width
        // of 30, which the tests can tell from the original.
        ASSERT_TRUE(picker->finishPickingImage(gfx::Image::filled(gfx::Color::fromRgb255(200, 40, 40), {40, 30})));
    }

    // Seeing the request only proves that the upload was sent; the quiet period after it leaves
    // time for the reply to be handled.
    void waitForUpload()
    {
        ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor("personal/upload/avatar").empty(); }, 5));
        testing_support::runUntilQuiet(0.5);
    }

    static fnd::Bytes storedAvatar()
    {
        return fnd::dataBytes(Common::objectFromUserDefaults(UserRequest::kHeadImageKey));
    }

    // A missing file gives empty bytes, so a comparison with the uploaded content fails instead of
    // the test breaking off.
    static fnd::Bytes tempFile()
    {
        return fnd::FileManager::defaultManager().contents(Centre::GetTempPath()).value_or(fnd::Bytes());
    }
};

TEST_F(AvatarTest, APickedPictureIsUploadedAtOnceAndShown)
{
    show();
    service.onPath("/personal/upload/avatar", loopback::Reply::success());
    pickPicture();
    waitForUpload();
    const auto uploads = service.requestsFor("personal/upload/avatar");
    ASSERT_EQ(uploads.size(), 1u);
    // The body has the same json part before and after the file.
    const auto& parts = uploads.front().parts;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].name, "json");
    EXPECT_EQ(parts[1].name, "file");
    EXPECT_EQ(parts[2].name, "json");
    EXPECT_EQ(parts[0].content, parts[2].content);
    EXPECT_EQ(parts[1].fileName, std::optional<std::string>("headimagemodify.png"));
    EXPECT_EQ(parts[1].contentType, "image/png");
    // The escape ends after 89 because P is not a hexadecimal digit, so the literal is the four
    // bytes that open a PNG file.
    EXPECT_EQ(parts[1].content.substr(0, 4), "\x89PNG");
    EXPECT_EQ(fnd::stringValue((*uploads.front().parameter)["userId"]), "7");
    EXPECT_EQ(Centre::GetTempPath().filename(), "headimagemodify.png");
    // The temporary file, the uploaded part and the stored avatar must be the same bytes, so the
    // picture is encoded once and not again for each place.
    const auto file = tempFile();
    EXPECT_EQ(std::string(file.begin(), file.end()), parts[1].content);
    EXPECT_EQ(storedAvatar(), file);
    ASSERT_NE(centre->finishHUD(), nullptr);
    EXPECT_EQ(centre->finishHUD()->labelText(), "上传头像完成");
    EXPECT_EQ(centre->userHeadImageView()->image()->size().width, 30) << "the square crop is shown";
    EXPECT_TRUE(alerts().empty());

    // Saving from the viewer saves the avatar shown.
    centre->saveImageToPhotos(*UserRequest::getUserImage());
    testing_support::runUntilIdle();
    ASSERT_EQ(ui::PhotoAlbum::savedImages().size(), 1u);
    EXPECT_EQ(ui::PhotoAlbum::savedImages().front().size().width, 30);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"提示 / 保存图片成功"}));
}

TEST_F(AvatarTest, ARefusedOrFailedUploadKeepsTheOldAvatar)
{
    // A refusal by the service and a lost connection end alike: the upload alert appears and not
    // the general network one, and the old avatar stays.
    const loopback::Reply replies[] = {loopback::Reply::envelope(3001, "no"), loopback::Reply::dropConnection()};
    for (const auto& reply : replies) {
        show();
        // Three bytes that are no picture but are easy to recognise: finding them again afterwards
        // proves that the store was not written.
        Common::setObjectToUserDefaultsWithKey(fnd::makeData({1, 2, 3}), UserRequest::kHeadImageKey);
        service.onPath("/personal/upload/avatar", reply);
        service.clearRequests();
        pickPicture();
        waitForUpload();
        EXPECT_EQ(alerts(), (std::vector<std::string>{"提示 / 上传头像失败！"}));
        EXPECT_EQ(storedAvatar(), (fnd::Bytes{1, 2, 3}));
        EXPECT_EQ(centre->finishHUD(), nullptr);
    }
}

TEST_F(AvatarTest, RestoringTheDefault)
{
    struct Case {
        loopback::Reply reply;
        const char* text;
        bool removed;
    };
    const Case cases[] = {
        {loopback::Reply::success(), "删除成功", true},
        {loopback::Reply::envelope(3001, "no"), "删除失败", false},
        {loopback::Reply::dropConnection(), "删除失败", false},
    };
    show();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        // Stored again for each row, because the successful first row removes it and the failing
        // rows have to show that it stays.
        Common::setObjectToUserDefaultsWithKey(fnd::makeData({1, 2, 3}), UserRequest::kHeadImageKey);
        service.on("/personal/ease/avatar", row.reply);
        service.clearRequests();
        centre->deleteHeadImage();
        auto confirm = ui::Application::shared().alerts().back();
        EXPECT_EQ(confirm->title(), "恢复默认头像");
        // Button 1 confirms; button 0 is the refusal tried at the end.
        confirm->pressButtonAtIndex(1);
        ASSERT_TRUE(testing_support::runUntil([&] { return centre->HUD()->labelText() == row.text; }, 5));
        EXPECT_TRUE(centre->HUD()->isShowing());
        EXPECT_EQ(Common::objectFromUserDefaults(UserRequest::kHeadImageKey).is_null(), row.removed);
        EXPECT_EQ(fnd::stringValue((*service.requestsFor("/personal/ease/avatar").front().parameter)["userId"]), "7");
        // The HUD has to go away without any action, and the next row starts with it hidden.
        EXPECT_TRUE(testing_support::runUntil([&] { return !centre->HUD()->isShowing(); }, 2));
    }
    // "否" sends nothing.
    service.clearRequests();
    centre->deleteHeadImage();
    ui::Application::shared().alerts().back()->pressButtonAtIndex(0);
    testing_support::runUntilQuiet(0.3);
    EXPECT_TRUE(service.requestsFor("/personal/ease/avatar").empty());
}

// A picture with the pixels for it fills the screen's width, a smaller one is shown no larger than
// its pixels bear; the default avatar is drawn at the screen's width rather than blown up.
TEST_F(AvatarTest, TheViewerOpensOnTheWindowAtASizeThePictureBearsAndATapClosesIt)
{
    // The service of a picture is judged at two pixels to a point: 960 pixels are enough for the
    // full 320, and 400 give 200. The 40-pixel thumbnail comes out at 68.5 and not at 20. The
    // default case must stay first, since a stored photo remains in the user defaults for the rows
    // after it.
    const struct {
        const char* name;
        std::optional<gfx::Size> stored; // in pixels; none keeps the default avatar
        double width;
    } cases[] = { { "the default", std::nullopt, 320 }, { "a large photo", gfx::Size { 960, 720 }, 320 },
                  { "a photo of 400 pixels", gfx::Size { 400, 400 }, 200 }, { "a thumbnail", gfx::Size { 40, 40 }, 68.5 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.stored) {
            const auto photo = gfx::Image::filled(gfx::Color::fromRgb255(200, 40, 40), *row.stored);
            Common::setObjectToUserDefaultsWithKey(fnd::makeData(*photo.pngData()), UserRequest::kHeadImageKey);
        }
        show();
        centre->userHeadImageDidClicked();
        frontSheet()->pressButtonAtIndex(0);
        // Until the viewer has faded in over the window.
        EXPECT_TRUE(testing_support::runUntil([&] {
            // The viewer is added to the window itself, above the tab frame, so it is the last
            // subview. Before it exists, the last subview has no view with the image tag and the
            // wait goes on.
            const auto front = window->subviews().back();
            return front->viewWithTag(Centre::kViewerImageTag) && front->alpha() == 1;
        }, 10));
        auto backdrop = window->subviews().back();
        auto picture = backdrop->viewWithTag(Centre::kViewerImageTag);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->superview(), backdrop);
        EXPECT_DOUBLE_EQ(backdrop->alpha(), 1);
        EXPECT_DOUBLE_EQ(picture->frame().width(), row.width);
        const auto shown = std::dynamic_pointer_cast<ui::ImageView>(picture)->image();
        ASSERT_TRUE(shown.has_value());
        if (!row.stored) {
            // 640 is the width of 320 at two pixels to a point.
            EXPECT_GE(shown->pixelWidth(), 640) << "the default is drawn with the screen's pixels";
        }
        // The middle of a window 320 wide, whatever the width of the picture.
        EXPECT_DOUBLE_EQ(picture->frame().midX(), 160);
        // The tap goes to the backdrop and not to the picture. The local pointer keeps the
        // backdrop alive after its removal, so its superview can still be read.
        ui::Driver::tap(*backdrop);
        EXPECT_TRUE(testing_support::runUntil([&] { return backdrop->superview() == nullptr; }, 10)) << "the tap closes it";
    }
}

} // namespace
