/*
 * Drives the activity list and the discover tab against a loopback service and checks what they
 * send, show and keep. The fixture answers a list request with the part of `count` generated
 * activities that falls in the requested window; its switches make replies slow, dropped or
 * refused. A test sets the switches, triggers a load and waits with loaded(n), where n is the
 * total of list requests answered since the test began, so the numbers must count up through a
 * test. The discover test at the end uses the plain service fixture, since it needs no list.
 */
#include "community/ActivityViewCell.h"
#include "community/ActivityViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/DiscoverViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "tests/web/ServiceScreenFixture.h"

#include <mutex>

using loopback::Reply;

namespace {

const std::filesystem::path kSamplePicture =
    std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / ".." / "tools" / "sample-service" / "web" / "images" / "article-1.png";

// Builds the n-th activity, counted from 1: number 3 has id 703 and a link ending in 303. Only
// number 2 is expired, so a mark on another card must have been left over from a reused cell.
fnd::Value activity(long long n, const std::string& base)
{
    return {{"id", std::to_string(700 + n)},
            {"name", "活动" + std::to_string(n)},
            {"beginTime", "2015-03-01 09:00:00"},
            {"endTime", "2015-03-31 18:00:00"},
            {"imgUrl", base + "/images/a.png"},
            {"desc", "一行介绍"},
            {"isExpired", n == 2 ? "1" : "0"},
            {"iosLink", "wenzhangxiangqing|" + std::to_string(300 + n)}};
}

// The zone against a service that lists `count` activities by window; signed in as 1001.
class ActivityZone : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "community",
                              testing_support::packageDir() / "community");
        // An unreadable file becomes empty bytes, so set-up goes on, and the tests that wait for a
        // picture are where it would show.
        const auto picture = fnd::FileManager::defaultManager().contents(kSamplePicture).value_or(fnd::Bytes{});
        service.onPath("/images/a.png", Reply::raw(std::string(picture.begin(), picture.end()), "image/png"));
        service.on(ActivityViewController::kMethod, [this](const loopback::ReceivedRequest& request) {
            std::lock_guard lock(mutex);
            // Counted before the branches below, so dropped and refused requests also advance the
            // number that loaded() waits for.
            ++answered;
            if (failNext > 0) {
                --failNext;
                return Reply::dropConnection();
            }
            if (refuse)
                return Reply::envelope(5001, "系统繁忙");
            const auto& parameter = request.parameter.value_or(fnd::Value::object());
            fnd::Value page = fnd::Value::array();
            // The window includes both ends and is cut at `count`. With 15 activities, 11 to 20
            // gives five rows and 21 to 30 gives none, which is the empty page that ends a list.
            for (long long n = fnd::intValue(parameter.value("beginIndex", fnd::Value("1")));
                 n <= std::min(fnd::intValue(parameter.value("endIndex", fnd::Value("10"))), count); ++n)
                page.push_back(activity(n, service.baseURL()));
            Reply reply = Reply::success({{"activityList", page}});
            // The delay is read when the reply is made, so setting it back to 0 afterwards leaves
            // this reply late.
            if (delay > 0)
                reply.after(delay);
            return reply;
        });
    }

    void TearDown() override
    {
        // The handler holds `this`, so traffic still on its way gets time to end before the
        // fixture goes.
        testing_support::runUntilQuiet(0.2);
        ServiceScreenFixture::TearDown();
    }

    std::vector<fnd::Value> sent() const
    {
        std::vector<fnd::Value> parameters;
        for (const auto& request : service.requestsFor(ActivityViewController::kMethod))
            parameters.push_back(request.parameter.value_or(fnd::Value()));
        return parameters;
    }

    void open()
    {
        zone = push(ActivityViewController::create());
        loaded(1);
    }

    // Until the zone has sent `requests` loads, applied the last and ended its refreshing.
    void loaded(std::size_t requests)
    {
        // First the service, then the screen: just after a trigger the screen may still look idle,
        // so its own state is not enough to show that the load took place.
        ASSERT_TRUE(testing_support::runUntil([&] {
            std::lock_guard lock(mutex);
            return answered >= requests;
        }));
        ASSERT_TRUE(testing_support::runUntil([&] {
            // The footer is asked only while there is a pull-up, because the end of the list takes
            // the pull-up away.
            return !zone->loading() && !zone->header()->isRefreshing() && (!zone->hasPullUp() || !zone->footer()->isRefreshing());
        }));
        testing_support::runUntilIdle(); // the table lays out its new rows
    }

    int rows() const { return zone->table()->numberOfRowsInSection(0); }
    std::pair<int, int> window() const { return {zone->window().begin, zone->window().end}; }
    // The exact parameters of one list request, with the bounds as strings. Comparing the whole
    // object also catches an added or missing key.
    static fnd::Value asked(int begin, int end)
    {
        return {{"beginIndex", std::to_string(begin)}, {"endIndex", std::to_string(end)}, {"type", "0"}};
    }

    std::mutex mutex;
    long long count = 15;
    double delay = 0;
    // How many coming requests to drop. The handler counts it down, so a test sets it just before
    // the load it should hit.
    int failNext = 0;
    // Unlike failNext this stays on until it is cleared.
    bool refuse = false;
    std::size_t answered = 0; // a dropped request is answered but not recorded
    std::shared_ptr<ActivityViewController> zone;
};

// Walks 15 activities through the windows 1 to 10, 11 to 20 and 21 to 30. The empty third page is
// what ends the list.
TEST_F(ActivityZone, PagesAppendUntilAnEmptyPageEndsTheList)
{
    const auto rowsBefore = trafficRows();
    open();
    EXPECT_EQ(zone->title(), "活动专区");
    EXPECT_EQ(zone->table()->frame(), (gfx::Rect{0, 64, 320, ui::Screen::main().bounds().height() - 64}));
    EXPECT_EQ(sent().at(0), asked(1, 10));
    EXPECT_EQ(rows(), 10);
    ASSERT_NE(zone->lableFooter(), nullptr);
    EXPECT_EQ(zone->lableFooter()->text(), "松开载入更多");
    EXPECT_EQ(zone->lableFooter()->frame().size, (gfx::Size{320, 40}));
    EXPECT_TRUE(zone->hasPullUp());
    EXPECT_TRUE(zone->NoDataTips()->isHidden());
    EXPECT_TRUE(testing_support::runUntil([&] { return trafficRows() > rowsBefore; })) << "the exchange is counted";

    ASSERT_TRUE(ui::ControllerDriver::pullUp(*zone->table()));
    loaded(2);
    EXPECT_EQ(sent().at(1), asked(11, 20));
    EXPECT_EQ(rows(), 15);

    zone->BdhDtmIShZYWTJbd();
    loaded(3);
    EXPECT_EQ(sent().at(2), asked(21, 30));
    EXPECT_EQ(rows(), 15);
    EXPECT_EQ(zone->lableFooter()->text(), "无更多活动");
    EXPECT_FALSE(zone->hasPullUp()) << "no pull-up after the end";
    EXPECT_EQ(window(), std::make_pair(21, 30)) << "the window waits for a page with rows";
    EXPECT_TRUE(zone->NoDataTips()->isHidden());
    EXPECT_EQ(zone->table()->tableFooterView(), zone->lableFooter());
}

// An empty first page shows the label and marks the end. The pull-down must undo both, and three
// rows are enough to bring the pull-up back although the page is not full.
TEST_F(ActivityZone, AnEmptyFirstPageSaysSoUntilAPageBringsRows)
{
    count = 0;
    open();
    EXPECT_FALSE(zone->NoDataTips()->isHidden());
    EXPECT_EQ(zone->NoDataTips()->text(), "暂无活动~");
    EXPECT_TRUE(showsText("暂无活动~"));
    EXPECT_EQ(zone->lableFooter()->text(), "无更多活动");
    EXPECT_FALSE(zone->hasPullUp());

    count = 3;
    ASSERT_TRUE(ui::ControllerDriver::pullDown(*zone->table()));
    loaded(2);
    EXPECT_EQ(sent().at(1), asked(1, 10)) << "the end mark went with the pull-down";
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(zone->NoDataTips()->isHidden());
    EXPECT_EQ(zone->lableFooter()->text(), "松开载入更多");
    EXPECT_TRUE(zone->hasPullUp());
}

// Two pages move the window to 21 to 30. A pull-down during the third load must go back to 1 to
// 10, and the late reply must neither add its five rows nor move the window.
TEST_F(ActivityZone, PullDownStartsOverAtOnceAndIgnoresTheOlderWindow)
{
    count = 25;
    open();
    zone->BdhDtmIShZYWTJbd();
    loaded(2);
    ASSERT_EQ(rows(), 20);

    // A next page is on its way when the pull-down starts.
    delay = 0.4;
    zone->BdhDtmIShZYWTJbd();
    // A second call while the first load is out. The total of four requests below shows that it
    // sent nothing.
    zone->BdhDtmIShZYWTJbd();
    // Waits until the service has the third request, so that the delay goes with it and the reload
    // after it is answered quickly.
    ASSERT_TRUE(testing_support::runUntil([&] { return sent().size() == 3; }));
    delay = 0;
    zone->header()->beginRefreshing();
    EXPECT_EQ(rows(), 0) << "the old rows go at once";
    loaded(4);
    testing_support::runUntilQuiet(0.6); // the older window's reply is handled by now
    EXPECT_EQ(sent().size(), 4u) << "one load at a time";
    EXPECT_EQ(sent().back(), asked(1, 10));
    EXPECT_EQ(rows(), 10);
    EXPECT_EQ(window(), std::make_pair(11, 20));
}

TEST_F(ActivityZone, TransportFailuresAlertAndEndTheRefreshing)
{
    open();
    failNext = 1;
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*zone->table()));
    loaded(2);
    EXPECT_EQ(alerts(), std::vector<std::string>{"提示 / 请检查网络连接！"});
    auto alert = ui::Application::shared().alerts().back();
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(rows(), 10) << "the rows stay";
    EXPECT_EQ(window(), std::make_pair(11, 20));
    // Cleared so that the next failure leaves one alert and not two.
    alert->dismissWithClickedButtonIndex(0, false);

    // A refused pull-down: the list it emptied stays empty, its strip goes, the first window waits.
    failNext = 1;
    zone->header()->beginRefreshing();
    loaded(3);
    EXPECT_EQ(alerts().size(), 1u);
    ui::Application::shared().alerts().back()->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(zone->header()->isRefreshing());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(window(), std::make_pair(1, 10));
    EXPECT_TRUE(zone->NoDataTips()->isHidden()) << "not known to be empty";

    // Here the service is reachable and answers with an error code, which the screen treats
    // differently from a lost connection.
    refuse = true;
    zone->header()->beginRefreshing();
    loaded(4);
    EXPECT_FALSE(zone->header()->isRefreshing()) << "a refusal ends the refreshing too";
    EXPECT_TRUE(alerts().empty()) << "a refusal shows nothing";
}

// A row is 220 plus the description plus 10, with the description capped at 40. One line gives 220
// + 16.8 + 10 = 246.8, the long text 220 + 40 + 10 = 270.
TEST_F(ActivityZone, RowsAreAsHighAsTheirDescriptionUpToTwoLines)
{
    // Fixed metrics make the line height 16.8 whatever fonts the machine has. The measurer is
    // global, so the end of the test clears it.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    const double line = 1.2 * 14;
    std::string longText;
    for (int i = 0; i < 60; ++i)
        longText += "活动";
    // The measure answers in single precision.
    EXPECT_NEAR(ActivityViewController::rowHeightFor({{"desc", "短"}}), 220 + line + 10, 1e-4);
    EXPECT_NEAR(ActivityViewController::rowHeightFor({{"desc", longText}}), 270, 1e-4);

    auto cell = ActivityViewCell::create();
    cell->fill({{"desc", longText}}, ActivityViewController::descriptionHeight({{"desc", longText}}));
    EXPECT_EQ(cell->descLab()->frame(), (gfx::Rect{20, cell->bigImageView()->frame().maxY() + 5, 284, 40}));
    EXPECT_EQ(cell->descLab()->numberOfLines(), 2);
    cell->fill({{"desc", "短"}}, line);
    EXPECT_NEAR(cell->descLab()->frame().height(), line, 1e-4);
    gfx::TextMeasurer::setCurrent(nullptr);
}

TEST_F(ActivityZone, CardsShowTheirDatesMarkAndPictureAndForgetThemOnReuse)
{
    // Each date is cut to ten characters, not bytes, and the two are joined with two dashes. A
    // shorter one such as 2015-3 stays whole, and an empty one leaves its side blank.
    const struct {
        const char* begin;
        const char* end;
        const char* shown;
    } spans[] = {
        {"2015-03-01 09:00:00", "2015-03-31 18:00:00", "2015-03-01--2015-03-31"},
        {"2015-01-05 09:00:00", "2015-3", "2015-01-05--2015-3"},
        {"", "二〇一五年三月三十一日下午", "--二〇一五年三月三十一"},
    };
    for (const auto& span : spans)
        EXPECT_EQ(ActivityViewCell::dateSpan(span.begin, span.end), span.shown);

    auto cell = ActivityViewCell::create();
    EXPECT_EQ(cell->activityTimeLab()->text(), "活动时间：");
    EXPECT_EQ(cell->titleLab()->font(), gfx::Font::helveticaBold(17));
    // Only the value 1, as text or number, shows the mark. Hidden cases follow shown ones, so a
    // cell that does not clear its mark is caught. A null here means a record without the key.
    const struct {
        fnd::Value expired;
        bool shown;
    } marks[] = {{"1", true}, {nullptr, false}, {1, true}, {"0", false}, {"2", false}, {"1", true}, {"", false}};
    for (const auto& mark : marks) {
        fnd::Value record{{"name", "甲"}};
        if (!mark.expired.is_null())
            record["isExpired"] = mark.expired;
        cell->fill(record, 17);
        EXPECT_EQ(!cell->isExpired()->isHidden(), mark.shown) << mark.expired;
    }
    EXPECT_TRUE(cell->isExpired()->image().has_value()) << "the mark is drawn";

    cell->fill(activity(1, service.baseURL()), 17);
    // The picture must have arrived before the next fill can prove that it is taken away.
    ASSERT_TRUE(testing_support::runUntil([&] { return cell->bigImageView()->image().has_value(); }));
    cell->fill({{"name", "乙"}}, 17);
    EXPECT_FALSE(cell->bigImageView()->image().has_value()) << "no picture left from the last card";
    EXPECT_EQ(cell->titleLab()->text(), "乙");
    EXPECT_EQ(cell->timeLab()->text(), "--");
}

TEST_F(ActivityZone, ScrolledCardsShowOnlyTheirOwnMark)
{
    count = 20;
    open();
    zone->BdhDtmIShZYWTJbd();
    loaded(2);
    ui::ControllerDriver::scrollBy(*zone->table(), {0, 2000});
    testing_support::runUntilIdle();
    for (const auto& visible : zone->table()->visibleCells()) {
        auto card = std::dynamic_pointer_cast<ActivityViewCell>(visible);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(!card->isExpired()->isHidden(), card->titleLab()->text() == "活动2") << card->titleLab()->text();
    }
    ui::ControllerDriver::scrollBy(*zone->table(), {0, -2000});
    ASSERT_TRUE(testing_support::runUntil([&] {
        // The cell can be null until the row is laid out again, hence the check before its picture
        // is asked for.
        auto first = std::dynamic_pointer_cast<ActivityViewCell>(zone->table()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0)));
        return first && first->bigImageView()->image().has_value();
    }));
    testing_support::keepPicture(ui::Screen::main().snapshot(), "activity-zone.png");
}

// Row 2 is the third activity, so its link leads to article 303. No row may stay selected
// afterwards.
TEST_F(ActivityZone, ATapRoutesTheRowsLink)
{
    open();
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*zone->table(), ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController() != zone; }));
    auto article = std::dynamic_pointer_cast<ArticleDetailViewController>(navigation->topViewController());
    ASSERT_NE(article, nullptr);
    EXPECT_EQ(article->articleID(), "303");
    EXPECT_FALSE(zone->table()->indexPathForSelectedRow().has_value());
}

TEST_F(ActivityZone, NoReplyReachesAClosedZone)
{
    delay = 0.4;
    zone = push(ActivityViewController::create());
    ASSERT_TRUE(testing_support::runUntil([&] { return sent().size() == 1; }));
    // The test gives up its own reference below, so this one shows whether a pending load or
    // callback still keeps the screen alive.
    std::weak_ptr<ActivityViewController> gone = zone;
    navigation->popViewController(false);
    zone.reset();
    // Longer than the delay of 0.4, so the reply has come in before the checks run.
    testing_support::runUntilQuiet(0.8);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(alerts().empty());
}

// The discover tab against the service.

using DiscoverTab = ServiceScreenFixture;

// The address is asked for once, with empty parameters. With the service stopped, a second tab
// must still end its waiting, show no alert and open the activity zone from its first row.
TEST_F(DiscoverTab, AsksForItsActiveAddressOnceAndWorksWithoutIt)
{
    service.on(DiscoverViewController::kActiveUrlMethod, Reply::success({{"activeUrl", "https://a.example/x"}}));
    auto discover = DiscoverViewController::create();
    showRoot(discover);
    ASSERT_TRUE(testing_support::runUntil([&] { return !discover->waiting(); }));
    EXPECT_EQ(discover->activeUrl(), "https://a.example/x");
    const auto sent = service.requestsFor(DiscoverViewController::kActiveUrlMethod);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameter.value_or(nullptr), fnd::Value::object());
    EXPECT_EQ(discover->table()->separatorInset(), (gfx::EdgeInsets{0, 52, 0, 0}));

    service.stop();
    auto offline = DiscoverViewController::create();
    showRoot(offline);
    ASSERT_TRUE(testing_support::runUntil([&] { return !offline->waiting(); }));
    EXPECT_TRUE(alerts().empty());
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*offline->table(), ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController() != offline; }));
    EXPECT_NE(std::dynamic_pointer_cast<ActivityViewController>(navigation->topViewController()), nullptr);
}

} // namespace
