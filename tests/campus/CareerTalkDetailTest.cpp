/*
 * Drives a talk detail page, the detail page opened from the campus list and an error-report form,
 * with a loopback service answering their requests. Each of the three fixtures pushes its
 * controller, waits until the expected requests have gone out, then checks labels, request
 * parameters and alerts. The service handlers read fixture fields when a request arrives, so a
 * test changes the next answer by assigning a field before the action that sends it. Stored user
 * defaults, such as the user record, decide whether an action proceeds or asks for sign-in, so
 * tests write them before tapping. Two plain tests check the static rules without pushing a
 * screen.
 */
#include "account/BindingViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CampusTalkViewController.h"
#include "campus/CareerTalkDetailCell.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/MistakeInfoViewController.h"
#include "core/Common.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "share/ShareViewController.h"
#include "tests/jobs/PostingFixture.h"

#include <atomic>
#include <memory>

using loopback::Reply;

namespace {

// Both detail fixtures answer this path, one by looking up the requested id and the other with its
// single record.
constexpr const char* kDetail = "/campusTalk/detail";
constexpr const char* kCorrelation = "/campusTalk/correlation";
constexpr const char* kShareText = "/inviteCode/getShareText";
constexpr const char* kRemind = "/campusTalk/setRemind";
constexpr const char* kCollect = "/campusTalk/collect";
constexpr const char* kPhone = "/join/isPhoneAccount";

// The result is fixed at the moment of the call, so the clock must be set first. The format has no
// smaller unit than seconds, so a fraction in the argument is lost.
std::string timeFromNow(double seconds)
{
    return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(fnd::Date::now().addingSeconds(seconds));
}

// Builds a complete detail record. The default start lies three days ahead, beyond the 24 hours
// from which the reminder button shows, so a test gets that button unless it overrides startTime.
fnd::Value talk(const std::string& id, fnd::Value changes = fnd::Value::object())
{
    fnd::Value record { { "campusTalkId", id },       { "campusTalkName", "星河科技宣讲会" },
                        { "startTime", timeFromNow(3 * 86400) }, { "entName", "星河科技" },
                        { "cityName", "北京" },        { "universityName", "北京大学" },
                        { "campusTalkAddr", "二教" },   { "isRemind", "0" },
                        { "isCollect", "0" },           { "authorType", "0" },
                        { "authorName", "" } };
    // Merged after the defaults, so a given key replaces its default and the others stay:
    // talk("A12", { cityName: "上海" }) moves the city but keeps "北京大学" as the university.
    for (const auto& [key, value] : changes.items())
        record[key] = value;
    return record;
}

// Builds the related-talks reply. The first id is the non-numeric "A12" and the rest count up from
// 101, so related(3) holds A12, 101 and 102. An id handled as a number would fail on the first
// entry.
fnd::Value related(int count)
{
    // Starting from an array keeps related(0) an empty list with total 0 instead of a null value.
    fnd::Value list = fnd::Value::array();
    for (int i = 0; i < count; ++i)
        list.push_back({ { "campusTalkId", i == 0 ? "A12" : std::to_string(100 + i) },
                         { "campusTalkName", "相关" + std::to_string(i) } });
    return { { "total", count }, { "campusTalkList", list } };
}

class CareerTalkDetailTest : public PostingFixture {
protected:
    // The clock is set right after the base set-up, because the default records and the prize
    // dates are computed from it later. The fixed moment lies a little over three days before the
    // 2026-06-01 14:30 start that one test uses, so the reminder button is due there too.
    void SetUp() override
    {
        PostingFixture::SetUp();
        testing_support::virtualClock()->setNow(1780000000);
        // Looks the id up when the request arrives. An id that a test did not put in details still
        // gets a full default record under that same id, so a test lists just the talks whose
        // fields matter. The fallbacks cover a request without parameters or without an id.
        service.on(kDetail, [this](const loopback::ReceivedRequest& request) {
            const auto id = fnd::stringValue(request.parameter.value_or(fnd::Value::object()).value("campusTalkId", fnd::Value("")));
            const auto found = details.find(id);
            return Reply::success(found != details.end() ? found->second : talk(id));
        });
        service.on(kCorrelation, [this](const loopback::ReceivedRequest&) { return Reply::success(correlation); });
        service.on(kShareText, [this](const loopback::ReceivedRequest&) { return Reply::success({ { "content", prizeUntil } }); });
        service.on(kPhone, [this](const loopback::ReceivedRequest&) { return phoneReply; });
        // Echoes the requested op back as the new state, so a cancel with op "0" is answered with
        // state "0" and the screen can switch its label from the reply.
        service.on(kRemind, [](const loopback::ReceivedRequest& request) {
            return Reply::success({ { "state", request.parameter.value_or(fnd::Value::object()).value("op", fnd::Value("")) } });
        });
        service.on(kCollect, [this](const loopback::ReceivedRequest&) { return collectReply; });
        // The presence of this key marks the coach mark as already closed. Without it the mark
        // would open over the page and keep the prize badge hidden; the coach-mark test removes
        // the key again for that reason.
        Common::setStringToUserDefaultsWithKey("", CareerTalkDetailViewController::kTipsCloseKey);
    }

    // Undoes the screen scale that the share test sets on the shared device, which would otherwise
    // carry over into later tests.
    void TearDown() override
    {
        fnd::Device::current().reset();
        PostingFixture::TearDown();
    }

    // The pushed record carries just an id and a name, so the other facts a test sees come from
    // the detail reply. Calling it again replaces screen, and helpers such as rows() and loaded()
    // then look at the new controller.
    std::shared_ptr<CareerTalkDetailViewController> open(const std::string& id = "T1")
    {
        CareerTalk record;
        record.setCareerTalkId(id);
        record.setCareerTalkName("星河科技宣讲会");
        screen = push(CareerTalkDetailViewController::initWithCaeerTalk(record));
        return screen;
    }

    // Waits for the given number of related-talks requests and for the progress display to go,
    // then lets the remaining work settle; the comma expression discards the result of settle()
    // and yields true. The count runs on until the requests are cleared, so a reload inside the
    // same screen needs loaded(2), as loaded(1) would be met by the first load.
    bool loaded(std::size_t correlations = 1)
    {
        return waitFor([&] { return sent(kCorrelation).size() >= correlations && !screen->HUD()->isShowing(); })
            && (settle(), true);
    }

    // Seven rows are fixed and the related talks follow from index 7, so three related talks make
    // ten rows.
    int rows() { return screen->table()->numberOfRowsInSection(0); }

    // Asks the controller for the cell directly, so a row can be checked even if it is scrolled
    // out of view. A cell of another type gives null.
    std::shared_ptr<CareerTalkDetailCell> row(int index)
    {
        return std::dynamic_pointer_cast<CareerTalkDetailCell>(
            screen->tableViewCellForRowAtIndexPath(*screen->table(), { 0, index }));
    }

    // The badge is a direct subview of the window, not of the screen's own view, so it has to be
    // found by its tag. Null means that no badge is attached; a hidden badge is still returned.
    std::shared_ptr<ui::ImageView> badgeOnWindow() const
    {
        for (const auto& subview : window->subviews())
            if (subview->tag() == CareerTalkDetailViewController::kShareImageTag)
                return std::dynamic_pointer_cast<ui::ImageView>(subview);
        return nullptr;
    }

    // Detail replies by talk id; ids that are absent get the default record.
    std::map<std::string, fnd::Value> details;
    fnd::Value correlation = related(3);
    // Long past by default, so no badge appears unless a test moves the date ahead before opening
    // the screen.
    std::string prizeUntil = "2000-01-01 00:00:00";
    // Status 1 lets the reminder flow go on, so a test that is not about the phone check need not
    // set it.
    Reply phoneReply = Reply::success({ { "status", 1 } });
    Reply collectReply = Reply::success();
    std::shared_ptr<CareerTalkDetailViewController> screen;
};

// The limit is inclusive and a start that cannot be read as a date counts as not due: 23 h 59 min
// hides the button, exactly 24 h shows it, and a start one hour ago hides it.
TEST(CareerTalkDetailRules, ReminderShowsOnlyFromTwentyFourWholeHoursAhead)
{
    // No fixture runs here, so the clock is set by hand, and before the table, whose entries call
    // timeFromNow() while it is built.
    testing_support::virtualClock()->setNow(1780000000);
    const struct {
        std::string start;
        bool shown;
    } cases[] = {
        { timeFromNow(23 * 3600 + 59 * 60), false },
        { timeFromNow(24 * 3600), true },
        { timeFromNow(-3600), false },
        { "明天下午", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(CareerTalkDetailViewController::displaySetRemind(c.start), c.shown);
    }
    // Index 2 gives the same pink that a stored skin of "3" gives in the cancel test. Values
    // outside the range, below or above, fall back to the default blue instead of failing.
    EXPECT_EQ(CareerTalkDetailViewController::skinColor(2), gfx::Color::fromRgb255(255, 0, 131));
    EXPECT_EQ(CareerTalkDetailViewController::skinColor(-1), gfx::Color::fromRgb255(0, 187, 218));
    EXPECT_EQ(CareerTalkDetailViewController::skinColor(7), gfx::Color::fromRgb255(0, 187, 218));
}

// Covers the whole first load: the parameters of the three requests, the ten rows (seven fixed and
// three related), the notice and the reminder button.
TEST_F(CareerTalkDetailTest, FirstShowingFillsTheRowsTheNoticeAndTheRelatedTalks)
{
    details["T1"] = talk("T1", { { "authorType", "1" }, { "authorName", "小王" }, { "startTime", "2026-06-01 14:30:00" } });
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(screen->title(), "详情");
    EXPECT_EQ(lastParameter(kDetail), (fnd::Value { { "userId", "" }, { "campusTalkId", "T1" } }));
    EXPECT_EQ(lastParameter(kShareText), (fnd::Value { { "key", "CLIENT_SHARE_ENTDATE" } }));
    EXPECT_EQ(lastParameter(kCorrelation), (fnd::Value { { "campusId", "T1" } }));
    EXPECT_EQ(rows(), 10);
    // The row drops the seconds of the "2026-06-01 14:30:00" that the service sent.
    EXPECT_EQ(row(1)->infoLabel()->text(), "2026-06-01 14:30");
    EXPECT_EQ(row(2)->infoLabel()->text(), "星河科技");
    EXPECT_EQ(row(5)->titleLabel()->text(), "举办地点");
    // Row 7 is the first one after the fixed rows, so it shows entry 0 of the related list.
    EXPECT_EQ(row(7)->titleLabel()->text(), "相关0");
    EXPECT_EQ(screen->recentlyLabel()->text(), "北京最近宣讲会");

    // A published talk names its author in the highlight colour.
    const auto& notice = screen->kindlyReminderLabel()->attributedText();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text(), "温馨提示：该信息由Corvana用户 小王 发布，仅供参考，以学校实际发布信息为准。");
    EXPECT_EQ(notice->lineSpacing(), 3);
    // Attributes are indexed in UTF-16 units, not bytes. The prefix is 19 units long but 41 bytes
    // in UTF-8, so a byte length would point far past the author's name. Index 19 is the first
    // character of the name, and index 0 is checked next to prove that the colour does not cover
    // the whole notice.
    EXPECT_EQ(notice->attributesAt(fnd::utf16Length("温馨提示：该信息由Corvana用户 ")).color, gfx::Color::fromRgb255(108, 203, 204));
    EXPECT_NE(notice->attributesAt(0).color, gfx::Color::fromRgb255(108, 203, 204));
    EXPECT_FALSE(screen->remindBtn()->isHidden()) << "three days ahead";
    EXPECT_EQ(screen->remindLabel()->text(), "设置提示");
    EXPECT_EQ(sent(kShareText).size(), 1u);
}

// Choosing a related talk loads it into the same controller, so whatever the first talk left
// behind must be replaced: the rows, the city line and the notice. The second talk has no related
// ones, which would expose rows kept from the first.
TEST_F(CareerTalkDetailTest, RelatedTalksFillAtMostThreeRowsAndReloadInPlace)
{
    correlation = related(5);
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(rows(), 10) << "five related talks fill three rows";
    EXPECT_EQ(screen->correlationList().at(0).at("campusTalkId"), "A12");

    // Both replies are prepared before the row is selected, because the handlers read them as soon
    // as the reload asks.
    correlation = related(0);
    details["A12"] = talk("A12", { { "cityName", "上海" }, { "authorType", "0" } });
    const auto depth = navigation->viewControllers().size();
    screen->tableViewDidSelectRowAtIndexPath(*screen->table(), { 0, 7 });
    // Two, because the first load's request is still counted.
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(lastParameter(kDetail).at("campusTalkId"), "A12") << "the id as text";
    EXPECT_EQ(navigation->viewControllers().size(), depth) << "no screen pushed";
    EXPECT_EQ(sent(kShareText).size(), 1u) << "the share-prize date only once";
    EXPECT_EQ(screen->careerTalk().careerTalkId(), "A12");
    // Ten rows must shrink to the seven fixed ones; appending to the old list or keeping it would
    // leave more.
    EXPECT_EQ(rows(), 7) << "exactly seven rows after a talk with three";
    EXPECT_EQ(screen->recentlyLabel()->text(), "上海近期暂无其他宣讲会");
    EXPECT_EQ(screen->kindlyReminderLabel()->text(),
              "温馨提示：少数宣讲会场次可能临时调整，您可以提前与相关企业或学校联系确认。");
}

// The four actions are the reminder, the star, sharing and the error report. The screen must be
// the sign-in controller's delegate in every case, and no phone check, reminder or collect request
// may go out.
TEST_F(CareerTalkDetailTest, SignedOutEveryActionAsksForSignInAndSendsNothing)
{
    open();
    ASSERT_TRUE(loaded());
    const std::function<void()> actions[] = {
        [&] { screen->remindBtnClick(); },
        [&] { screen->rightNavItemClicked(); },
        [&] { screen->shareBtnClick(); },
        [&] { screen->errorBtnClick(); },
    };
    for (const auto& action : actions) {
        action();
        testing_support::advance(1);
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(top());
        ASSERT_TRUE(signIn);
        EXPECT_EQ(signIn->delegate(), screen);
        // Takes the sign-in screen away again and lets the pop finish, so that the next action
        // starts with the detail page on top.
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
    // Gives a late request time to arrive before the lists are checked for being empty.
    settle();
    EXPECT_TRUE(sent(kPhone).empty());
    EXPECT_TRUE(sent(kRemind).empty());
    EXPECT_TRUE(sent(kCollect).empty());
}

// Runs the cancel flow once per stored skin: phone check, then the reminder request with op "0",
// then an alert that goes away by itself. The label's text and colour are checked after the flow
// has ended.
TEST_F(CareerTalkDetailTest, CancellingAReminderShowsAPassingAlertAndTheSkinColouredLabel)
{
    for (const auto& [skin, colour] : std::vector<std::pair<std::string, gfx::Color>> {
             { "3", gfx::Color::fromRgb255(255, 0, 131) }, { "", gfx::Color::fromRgb255(0, 187, 218) } }) {
        SCOPED_TRACE(skin);
        // Drops the requests of the previous pass; otherwise loaded() would be met by the old
        // related-talks request.
        service.clearRequests();
        fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", skin } });
        details["T1"] = talk("T1", { { "isRemind", "1" } });
        // A fresh root takes the previous pass's detail page out of the way before the next one is
        // pushed.
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        EXPECT_EQ(screen->remindLabel()->text(), "取消提示");

        screen->remindBtnClick();
        // Checked straight after the tap, before any reply is waited for, so the button must be
        // disabled by the click itself and not by the answer.
        EXPECT_FALSE(screen->remindBtn()->isEnabled()) << "no second tap while the flow runs";
        ASSERT_TRUE(waitFor([&] { return screen->alert() != nullptr; }));
        EXPECT_EQ(lastParameter(kPhone), (fnd::Value { { "userId", "42" } }));
        EXPECT_EQ(lastParameter(kRemind), (fnd::Value { { "campusId", "T1" }, { "userId", "42" }, { "op", "0" } }));
        EXPECT_EQ(screen->alert()->message(), "取消提醒成功！");
        EXPECT_EQ(screen->alert()->numberOfButtons(), 0);
        // The alert has no button to press, so only time can dismiss it; 2.1 seconds must be
        // enough.
        testing_support::advance(2.1);
        EXPECT_FALSE(screen->alert()->isVisible());
        EXPECT_EQ(screen->remindLabel()->text(), "设置提示");
        EXPECT_EQ(screen->remindLabel()->textColor(), colour);
        EXPECT_TRUE(screen->remindBtn()->isEnabled());
    }
}

// The phone check has three outcomes. A reply with status 0 and no phone leads to binding, a phone
// number or status 1 leads on to the reminder, and a lost or unreadable reply shows the network
// alert and does neither. A phone number outweighs status 0, as the fourth case shows.
TEST_F(CareerTalkDetailTest, ThePhoneCheckDecidesBetweenBindingTheAlertAndTheReminder)
{
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "1" } });
    const struct {
        const char* name;
        Reply reply;
        bool binding;
        bool reminded;
    } cases[] = {
        { "no phone", Reply::success({ { "status", 0 } }), true, false },
        { "transport failure", Reply::dropConnection(), false, false },
        { "not JSON", Reply::raw("<html>"), false, false },
        { "phone, status 0", Reply::success({ { "status", 0 }, { "phone", "13800138000" } }), false, true },
        { "phone, status 1", Reply::success({ { "status", 1 } }), false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        phoneReply = c.reply;
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        screen->remindBtnClick();
        // The phone request alone is no proof that the flow is over, because the reminder request
        // follows it. The progress display must go first, and settling lets a chained request
        // arrive before it is counted.
        ASSERT_TRUE(waitFor([&] { return !sent(kPhone).empty() && !screen->HUD()->isShowing(); }));
        settle();
        auto binding = std::dynamic_pointer_cast<BindingViewController>(top());
        EXPECT_EQ(binding != nullptr, c.binding);
        if (binding) {
            EXPECT_EQ(binding->flag(), 1);
        }
        EXPECT_EQ(sent(kRemind).size(), c.reminded ? 1u : 0u);
        // The branches exclude each other: a failed check must show the network alert, and a
        // reminder that was sent must show its own message. The default record has isRemind "0",
        // so the tap sets a reminder here.
        if (!c.binding && !c.reminded) {
            EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
        } else if (c.reminded) {
            ASSERT_TRUE(screen->alert());
            EXPECT_EQ(screen->alert()->message(), "提醒设置成功！");
        }
    }
}

// This star has no removing state. The talk starts as collected, the tap still sends the add
// request, and the star stays selected whether the service accepts, refuses or cannot be reached.
TEST_F(CareerTalkDetailTest, TheStarAlwaysAddsAndTellsTheOutcome)
{
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "1" } });
    details["T1"] = talk("T1", { { "isCollect", "1" } });
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(screen->collectnBtn()->isSelected());
    const struct {
        const char* name;
        Reply reply;
        std::string alert;
    } cases[] = {
        { "kept", Reply::success(), "正确/收藏成功" },
        { "refused", Reply::envelope(3001, "已经收藏过了"), "提示/已经收藏过了" },
        { "transport failure", Reply::dropConnection(), "提示/请检查网络连接！" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        collectReply = c.reply;
        // Two taps in a row, with nothing run between them: the second must be dropped while the
        // first request is under way, which is why one request is expected below.
        screen->rightNavItemClicked();
        screen->rightNavItemClicked();
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(sent(kCollect).size(), 1u) << "a selected star still sends, and only once while it runs";
        EXPECT_EQ(lastParameter(kCollect), (fnd::Value { { "campusId", "T1" }, { "userId", "42" } }));
        EXPECT_EQ(answerAlert(), c.alert);
        EXPECT_TRUE(screen->collectnBtn()->isSelected());
        EXPECT_TRUE(screen->collectnBtn()->isEnabled());
    }
}

// Sharing writes a picture of the screen to a file and hands the talk's facts to the share panel.
// It runs at two screen scales to show that the crop is measured in points and the file in pixels.
TEST_F(CareerTalkDetailTest, ShareWritesTheCroppedScreenAsJpegAndConfiguresThePanel)
{
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "1" } });
    for (const double scale : { 2.0, 3.0 }) {
        SCOPED_TRACE(scale);
        // Set before the page is opened, so that the page and its picture use the same scale.
        fnd::Device::current().setScreenScale(scale);
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(loaded());
        screen->shareBtnClick();
        testing_support::advance(1);
        const auto bytes = fnd::FileManager::defaultManager().contents(Common::GetScrrenPath());
        ASSERT_TRUE(bytes);
        // A fatal check, because the bytes are indexed next. FF D8 is the start marker of a JPEG
        // stream.
        ASSERT_GE(bytes->size(), 3u);
        EXPECT_EQ((*bytes)[0], 0xFF);
        EXPECT_EQ((*bytes)[1], 0xD8);
        const auto picture = gfx::Image::decode(*bytes);
        ASSERT_TRUE(picture);
        // The crop takes 103 points off a 320 by 568 screen and leaves 465. At scale 2 that is 640
        // by 930 pixels, at scale 3 it is 960 by 1395.
        EXPECT_EQ(picture->pixelWidth(), static_cast<int>(320 * scale));
        EXPECT_EQ(picture->pixelHeight(), static_cast<int>((568 - 103) * scale));

        auto share = std::dynamic_pointer_cast<ShareViewController>(top());
        ASSERT_TRUE(share);
        EXPECT_EQ(share->dicParama(),
                  (fnd::Value { { "userid", "42" }, { "type", "8" }, { "activityid", "T1" }, { "channel", "1" } }));
        EXPECT_TRUE(share->isSeminar());
        EXPECT_EQ(share->isUpLoadImage(), 1);
        EXPECT_EQ(share->key(), "CLIENT_SHARE_COMPUS");
        EXPECT_EQ(share->flag(), 1);
        EXPECT_EQ(share->company(), "星河科技");
        EXPECT_EQ(share->school(), "北京大学");
        EXPECT_EQ(share->ifUserId(), 1);
        // Built from the university in angle brackets followed by the talk's name.
        EXPECT_EQ(share->sharContent(), "<北京大学>星河科技宣讲会");
    }
}

// The badge hangs on the window, so the screen has to hide it when the table scrolls, show it
// again at the top and remove it on leaving. It would otherwise stay above whatever comes next.
TEST_F(CareerTalkDetailTest, SharePrizeBadgeFollowsScrollingAndLeavesWithTheScreen)
{
    // One minute ahead is enough to count as running; set before opening because the date is asked
    // for while the page loads.
    prizeUntil = timeFromNow(60);
    open();
    ASSERT_TRUE(loaded());
    auto badge = badgeOnWindow();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->frame(), (gfx::Rect { 210, 50, 80, 40 }));

    screen->table()->setContentOffset({ 0, 30 });
    EXPECT_TRUE(badge->isHidden());
    screen->table()->setContentOffset({ 0, 0 });
    EXPECT_FALSE(badge->isHidden());

    navigation->popViewController(false);
    testing_support::runUntilIdle();
    // Searches the window again instead of using badge, which still holds the view alive after it
    // has been removed.
    EXPECT_FALSE(badgeOnWindow());

    // A date already past shows nothing.
    prizeUntil = timeFromNow(-60);
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(badgeOnWindow());
}

// The badge is created while the coach mark is open, but hidden. Closing the mark reveals it and
// stores the key, and the second opening finds that key and shows no mark.
TEST_F(CareerTalkDetailTest, CoachMarkShowsOnceAndHoldsTheBadgeBack)
{
    fnd::UserDefaults::standard().removeObjectForKey(CareerTalkDetailViewController::kTipsCloseKey);
    prizeUntil = timeFromNow(60);
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(screen->tipsView());
    ASSERT_TRUE(badgeOnWindow());
    EXPECT_TRUE(badgeOnWindow()->isHidden());
    // A tap sent through the driver at a screen point, not a direct call to a handler, so the mark
    // itself must be what receives it.
    ui::Driver::tapAt({ 160, 300 });
    testing_support::runUntilIdle();
    EXPECT_FALSE(screen->tipsView());
    EXPECT_FALSE(badgeOnWindow()->isHidden());
    EXPECT_EQ(Common::objectFromUserDefaults(CareerTalkDetailViewController::kTipsCloseKey), fnd::Value(""));

    showRoot(ui::ViewController::create());
    open();
    EXPECT_FALSE(screen->tipsView());
}

// The campus-list detail.

class CampusTalkTest : public PostingFixture {
protected:
    // Adding and removing share one configurable reply, and the detail answer is the same record
    // whatever id is asked for.
    void SetUp() override
    {
        PostingFixture::SetUp();
        service.on(kDetail, [this](const loopback::ReceivedRequest&) { return Reply::success(record); });
        service.on("/campusTalk/collect", [this](const loopback::ReceivedRequest&) { return collectReply; });
        service.on("/partTime/cancle", [this](const loopback::ReceivedRequest&) { return collectReply; });
    }

    // The id is set before the push, because the detail request goes out when the screen appears
    // and has to carry "C7".
    std::shared_ptr<CampusTalkViewController> open()
    {
        screen = CampusTalkViewController::create();
        screen->setTypeID(0);
        screen->setCampusTalkID("C7");
        screen->setCampusTalkTitle("列表里的名字");
        push(screen);
        return screen;
    }

    // Counts detail requests, one for each appearance of the screen, so a test that comes back to
    // the page waits for two.
    bool loaded(std::size_t count = 1)
    {
        return waitFor([&] { return sent(kDetail).size() >= count && !screen->HUD()->isShowing(); }) && (settle(), true);
    }

    // The empty contact fields and the empty content are deliberate: such facts get no line on the
    // page, which leaves four lines by default.
    fnd::Value record { { "campusTalkId", "C7" },    { "campusTalkName", "星河科技宣讲会" }, { "infoSource", "就业网" },
                        { "startTime", "2026-06-01 14:30:00" }, { "cityName", "北京" },   { "entName", "星河科技" },
                        { "contactPerson", "" },     { "contactPhone", "" },             { "campusTalkAddr", "二教" },
                        { "campusTalkContent", "" }, { "isCollect", "0" } };
    Reply collectReply = Reply::success();
    std::shared_ptr<CampusTalkViewController> screen;
};

TEST_F(CampusTalkTest, PageShowsThePresentFactsOnceAndAppearancesAskAgain)
{
    // Wide enough to fill the title's full 270 by 40 box, twice the 20-point height of a short
    // title. The badge then sits at a fixed place instead of following the text.
    record["campusTalkName"] = std::string(40, 'W');
    // The first reply held until the screen was looked at without it, however quick the push.
    auto held = std::make_shared<std::atomic<bool>>(true);
    // Used as a scope guard, not as an owner: the deleter frees nothing, it opens the gate and
    // wakes the handler. If a check ends the test early, the handler would otherwise stay blocked.
    // The flag itself belongs to held, which is declared first and so outlives the guard.
    const std::unique_ptr<std::atomic<bool>, void (*)(std::atomic<bool>*)> releaseAtEnd(held.get(), [](std::atomic<bool>* h) {
        *h = false;
        h->notify_all();
    });
    // Takes the place of the handler from SetUp. It runs outside the test's own thread, since it
    // blocks while the test goes on, and it captures held by value so that the flag lives as long
    // as the handler does.
    service.on(kDetail, [this, held](const loopback::ReceivedRequest&) {
        // Blocks only while the flag is true. The flag is never set again, so the later detail
        // request is answered at once.
        held->wait(true);
        return Reply::success(record);
    });
    open();
    EXPECT_FALSE(screen->rightNavItem()->isEnabled()) << "waits for the detail";
    *held = false;
    // The value is changed before the wake-up, because a woken wait looks at the value again and
    // would go back to sleep if it were still true.
    held->notify_all();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(lastParameter(kDetail), (fnd::Value { { "campusTalkId", "C7" }, { "userId", "" } }));
    // The two lists run in parallel: entry i of one is the caption for entry i of the other. A
    // fact that is skipped must be missing from both, or every later caption would stand beside
    // the wrong value.
    EXPECT_EQ(screen->actuallyItemList(), (std::vector<std::string> { "举办时间：", "举办城市：", "举办公司：", "举办地点：" }));
    EXPECT_EQ(screen->contentList(), (std::vector<std::string> { "2026-06-01 14:30:00", "北京", "星河科技", "二教" }));
    EXPECT_TRUE(screen->introductionHeader()->isHidden());
    EXPECT_EQ(screen->titleLabel()->frame().size, (gfx::Size { 270, 40 }));
    EXPECT_EQ(screen->badgeView()->frame().origin, (gfx::Point { 275, 79 }));
    EXPECT_TRUE(screen->rightNavItem()->isEnabled());
    EXPECT_EQ(screen->rightNavItem()->title(), "收藏");

    // Coming back asks again but builds no second page; the item follows the new reply.
    const auto views = screen->scroll()->subviews().size();
    // Changed before the blank screen is popped, because coming back sends the request that reads
    // it. The unchanged subview count shows that the page was refilled and not built a second
    // time.
    record["isCollect"] = "1";
    navigation->pushViewController(ui::ViewController::create(), false);
    testing_support::runUntilIdle();
    navigation->popViewController(false);
    ASSERT_TRUE(loaded(2));
    EXPECT_EQ(screen->scroll()->subviews().size(), views);
    EXPECT_EQ(screen->rightNavItem()->title(), "已收藏");
}

// A title on one line is 20 points high, and the badge starts 5 points after its right edge. The
// contact person adds a fifth line to the four default ones, and the content brings its header
// into view.
TEST_F(CampusTalkTest, ShortTitleCarriesItsBadgeBesideItAndContentShowsItsHeader)
{
    record["campusTalkContent"] = "公司介绍";
    record["contactPerson"] = "李老师";
    open();
    ASSERT_TRUE(loaded());
    const auto title = screen->titleLabel()->frame();
    EXPECT_EQ(title.height(), 20);
    EXPECT_EQ(screen->badgeView()->frame().origin, (gfx::Point { title.maxX() + 5, 80 }));
    EXPECT_FALSE(screen->introductionHeader()->isHidden());
    EXPECT_EQ(screen->actuallyItemList().size(), 5u);
    EXPECT_EQ(screen->contentTextView()->text(), "公司介绍");
}

// Here the button does toggle: its state picks the add path or the remove path, and its title
// changes after a success only. A failed request leaves the title as it was.
TEST_F(CampusTalkTest, FavouriteAddsThenRemovesAndAFailureChangesNothing)
{
    fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "1" } });
    open();
    ASSERT_TRUE(loaded());
    screen->rightNavItemClicked();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "正确/收藏成功");
    EXPECT_EQ(screen->rightNavItem()->title(), "已收藏");
    EXPECT_EQ(lastParameter("/campusTalk/collect").at("campusId"), "C7");

    screen->rightNavItemClicked();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "正确/取消收藏成功");
    EXPECT_EQ(screen->rightNavItem()->title(), "收藏");
    // Removing goes through a path outside /campusTalk, and jobType "2" is sent along with it.
    EXPECT_EQ(lastParameter("/partTime/cancle").at("jobType"), "2");

    // A lost connection and a reply that is not JSON end in the same network alert. The title
    // stays at "收藏", so each further tap is again an attempt to add.
    for (Reply failure : { Reply::dropConnection(), Reply::raw("oops") }) {
        collectReply = failure;
        screen->rightNavItemClicked();
        ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
        EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
        EXPECT_EQ(screen->rightNavItem()->title(), "收藏");
    }
    collectReply = Reply::envelope(3002, "收藏夹已满");
    screen->rightNavItemClicked();
    ASSERT_TRUE(waitFor([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(answerAlert(), "提示/收藏夹已满");
    testing_support::keepPicture(ui::Screen::main().snapshot(), "campus-talk-detail.png");
}

// The error report.

TEST(MistakeInfoRules, OptionsAndTheChecksInOrder)
{
    // Options are written as positions counted from 1, each followed by a comma, the last one
    // included: the first and third give "1,3,". With none chosen the text is empty, which is what
    // checkForm() reports first.
    EXPECT_EQ(MistakeInfoViewController::optionsText({ true, false, true, false }), "1,3,");
    EXPECT_EQ(MistakeInfoViewController::optionsText({ true, true, true, true }), "1,2,3,4,");
    EXPECT_EQ(MistakeInfoViewController::optionsText({ false, false, false, false }), "");

    const std::string five = "五个字正好";
    // Repeats a character of three UTF-8 bytes, so the limits are seen to count characters: 200 of
    // them are 600 bytes and still pass, and four are 12 bytes and still fail.
    const auto chars = [](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += "字";
        return text;
    };
    // The order of the checks is options, content, source, and the first problem wins: the first
    // row has no content either, yet only the missing option is reported. The hint text and pure
    // white space, including the wide space U+3000, count as no content. Lengths are taken after
    // trimming, so the row with four characters between two spaces is too short although it has
    // six in all. The source may be empty, but if given it needs 5 to 200 characters.
    const struct {
        std::string options;
        std::string content;
        std::string source;
        std::optional<std::string> problem;
    } cases[] = {
        { "", "", "", "请至少选择一项问题" },
        { "1,", MistakeInfoViewController::kHint, "", "请填写正确信息" },
        { "1,", " \t\u3000\n", "", "请填写正确信息" },
        { "1,", chars(4), "", "正确信息字数在5~200个字之间" },
        { "1,", chars(201), "", "正确信息字数在5~200个字之间" },
        { "1,", "\u3000" + chars(4) + " ", "", "正确信息字数在5~200个字之间" },
        { "1,", five, "", std::nullopt },
        { "1,", chars(200), "", std::nullopt },
        { "1,", five, chars(201), "信息来源不得大于200个字" },
        { "1,", five, chars(4), "信息来源不得小于5个字" },
        { "1,", five, chars(5), std::nullopt },
        { "1,", five, chars(200), std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content + "|" + c.source);
        EXPECT_EQ(MistakeInfoViewController::checkForm(c.options, c.content, c.source), c.problem);
    }
}

// Opens the report form for talk "T1" as a signed-in user and reads back what was uploaded, part
// by part.
class MistakeInfoTest : public PostingFixture {
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        fnd::UserDefaults::standard().setObject("UserData", { { "userId", "42" }, { "skin", "3" } });
        service.onPath(MistakeInfoViewController::kPath, [this](const loopback::ReceivedRequest&) { return reply; });
        showRoot(ui::ViewController::create());
        screen = MistakeInfoViewController::create();
        screen->setCampusId("T1");
        screen->setCampTalkName("星河科技宣讲会");
        push(screen);
    }

    // Puts the picker's shared sources back to their defaults before the base fixture is taken
    // down.
    void TearDown() override
    {
        ui::ImagePickerController::resetSources();
        PostingFixture::TearDown();
    }

    // The smallest valid form: the first option and a content text. The option button is a toggle,
    // so a second call on the same screen would clear the option again.
    void fill(const std::string& content)
    {
        screen->errorBtnClick(*screen->errorBtnList().at(0));
        screen->errorView()->setText(content);
    }

    // Goes the user's way to a picture: button, action sheet, photo library, picker. The fatal
    // checks here end this helper only, not the test that called it.
    void pick()
    {
        screen->picBtnClick();
        testing_support::runUntilIdle();
        auto sheets = ui::Application::shared().actionSheets();
        ASSERT_FALSE(sheets.empty());
        sheets.back()->pressButtonAtIndex(1);
        testing_support::advance(1);
        auto picker = ui::ImagePickerController::visiblePicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
        EXPECT_TRUE(picker->allowsEditing());
        // The original is 40 by 30 and the edited picture 10 by 10, so the width of the uploaded
        // file tells which of the two was sent.
        picker->finishPickingImage(gfx::Image::filled(gfx::Color::fromRgb255(200, 40, 40), { 40, 30 }, 1),
                                   gfx::Image::filled(gfx::Color::white(), { 10, 10 }, 1));
        testing_support::advance(1);
    }

    // Returns copies. A pointer taken from one of these requests is valid only as long as the copy
    // it came from.
    std::vector<loopback::ReceivedRequest> uploads() const
    {
        std::vector<loopback::ReceivedRequest> found;
        for (const auto& request : service.requests())
            if (request.path == MistakeInfoViewController::kPath)
                found.push_back(request);
        return found;
    }

    // Wants exactly one upload, so a second attempt in the same test must clear the recorded
    // requests first, or the count goes to two and the wait fails.
    bool sentOne()
    {
        return waitFor([&] { return uploads().size() == 1 && shownAlert() != nullptr; });
    }

    Reply reply = Reply::success();
    std::shared_ptr<MistakeInfoViewController> screen;
};

TEST_F(MistakeInfoTest, LayoutAndToggles)
{
    EXPECT_EQ(screen->title(), "有误信息上报");
    EXPECT_EQ(screen->questionLabel()->text(), "您发现星河科技宣讲会信息有什么问题?");
    // Three characters, "您发现", stand before the talk's name, so index 3 is the first one in the
    // highlight colour.
    EXPECT_EQ(screen->questionLabel()->attributedText()->attributesAt(3).color, gfx::Color::fromRgb255(63, 191, 190));
    EXPECT_EQ(screen->errorView()->text(), MistakeInfoViewController::kHint);
    EXPECT_EQ(screen->errorView()->frame(), (gfx::Rect { 0, 244, 320, 100 }));
    EXPECT_EQ(screen->commitBtn()->frame(), (gfx::Rect { 20, 518, 280, 40 }));
    auto& option = *screen->errorBtnList().at(2);
    // Two clicks bring the option back to unselected, which also leaves the form without a choice
    // for the commit at the end of this test.
    screen->errorBtnClick(option);
    EXPECT_TRUE(option.isSelected());
    screen->errorBtnClick(option);
    EXPECT_FALSE(option.isSelected());

    // The hint is text, cleared when editing starts and put back when nothing was typed.
    screen->textViewDidBeginEditing(*screen->errorView());
    EXPECT_EQ(screen->errorView()->text(), "");
    screen->textViewDidEndEditing(*screen->errorView());
    EXPECT_EQ(screen->errorView()->text(), MistakeInfoViewController::kHint);
    // Kept from before editing, because the view moves up by 100 points for the source field and
    // must return to exactly this position.
    const double top = screen->view()->frame().origin.y;
    screen->textFieldDidBeginEditing(*screen->sourceField());
    EXPECT_EQ(screen->view()->frame().origin.y, top - 100);
    screen->textFieldDidEndEditing(*screen->sourceField());
    EXPECT_EQ(screen->view()->frame().origin.y, top);

    // Nothing is chosen at this point, so the first check stops the report and no upload is made.
    screen->commitBtnClick();
    EXPECT_EQ(answerAlert(), "提示/请至少选择一项问题");
    EXPECT_TRUE(uploads().empty());
}

// Follows a full report from picking to popping. The temporary picture file exists from the pick
// on and must be gone once the report has been accepted and the form has closed.
TEST_F(MistakeInfoTest, ReportWithAPictureGoesAsJpegAndPops)
{
    pick();
    EXPECT_EQ(screen->isUploadFile(), 1);
    ASSERT_TRUE(screen->cancelImageBtn());
    EXPECT_TRUE(std::filesystem::exists(MistakeInfoViewController::GetTempPath()));
    fill("时间改到下午三点");
    // Third option, added to the first one chosen by fill(); together they are sent as "1,3,".
    screen->errorBtnClick(*screen->errorBtnList().at(2));
    screen->sourceField()->setText("学校就业网");
    screen->commitBtnClick();
    EXPECT_FALSE(screen->commitBtn()->isEnabled()) << "no second tap while sending";
    ASSERT_TRUE(sentOne());
    // Kept as a named copy because file below points into it; a pointer taken from a temporary
    // request would dangle after its statement.
    const auto upload = uploads().front();
    EXPECT_EQ(upload.part("userId")->content, "42");
    EXPECT_EQ(upload.part("campusId")->content, "T1");
    EXPECT_EQ(upload.part("options")->content, "1,3,");
    EXPECT_EQ(upload.part("content")->content, "时间改到下午三点");
    EXPECT_EQ(upload.part("source")->content, "学校就业网");
    const auto* file = upload.part("imgs");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->fileName, "errorImage.jpg");
    EXPECT_EQ(file->contentType, "image/jpeg");
    const auto picture = gfx::Image::decode(std::span(reinterpret_cast<const std::uint8_t*>(file->content.data()), file->content.size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 40) << "the original, not the edited square";
    EXPECT_EQ(answerAlert(), "正确/添加成功!");
    testing_support::advance(1);
    EXPECT_NE(top(), screen);
    EXPECT_FALSE(std::filesystem::exists(MistakeInfoViewController::GetTempPath()));
}

// Deleting the picture must also take it out of the upload, while the source part is still sent
// although nothing was typed. A refusal and a lost connection both keep the form open with its
// text, so the user can send again.
TEST_F(MistakeInfoTest, APictureDeletedAgainIsNotSentAndARefusalKeepsTheForm)
{
    pick();
    screen->cancelImageBtnClick();
    EXPECT_EQ(screen->isUploadFile(), 0);
    EXPECT_FALSE(screen->cancelImageBtn());
    // Exactly five characters, the shortest content that passes the check.
    fill("地点在二教");
    reply = Reply::envelope(3003, "重复上报");
    screen->commitBtnClick();
    ASSERT_TRUE(sentOne());
    EXPECT_EQ(uploads().front().part("imgs"), nullptr);
    EXPECT_EQ(uploads().front().part("source")->content, "");
    EXPECT_EQ(answerAlert(), "提示/重复上报");
    EXPECT_EQ(top(), screen);
    EXPECT_EQ(screen->errorView()->text(), "地点在二教");
    EXPECT_TRUE(screen->commitBtn()->isEnabled());

    // The form still holds its option and text, so it is sent again without fill(), which would
    // switch the option off.
    reply = Reply::dropConnection();
    service.clearRequests();
    screen->commitBtnClick();
    ASSERT_TRUE(sentOne());
    EXPECT_EQ(answerAlert(), "提示/请检查网络连接！");
    EXPECT_EQ(top(), screen);
    testing_support::keepPicture(ui::Screen::main().snapshot(), "mistake-info.png");
}

// Leaving without sending must remove the temporary picture too, since no upload follows that
// could do it.
TEST_F(MistakeInfoTest, LeavingUnsentRemovesThePicture)
{
    pick();
    ASSERT_TRUE(std::filesystem::exists(MistakeInfoViewController::GetTempPath()));
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(MistakeInfoViewController::GetTempPath()));
    EXPECT_TRUE(uploads().empty());
}

} // namespace
