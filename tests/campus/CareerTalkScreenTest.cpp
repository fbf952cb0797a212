/*
 * Tests the career talk search, from its date, window and cell helpers up to the whole screen with
 * filters, keyword, banner and customisation entry. The screen tests run on a virtual clock set to
 * 29 February 2024 and a loopback service that makes up talks from a total and the requested
 * window. A test opens the screen, waits for a number of searches, acts through controls or the
 * controller's methods, and compares the parameters sent with the rows shown. Each new query
 * starts again at window 1, while a pull on the footer asks for the next one. Subscription checks
 * of a signed-in user run before the first search.
 */
#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkCell.h"
#include "campus/CareerTalkDays.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkInfoCell.h"
#include "campus/CareerTalkSearch.h"
#include "campus/CareerTalkViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "core/Common.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "store/SQLiteUtil.h"
#include "tests/campus/DeviceLanguage.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace {

using loopback::Reply;

constexpr const char* kSearch = "/campusTalk/search";

// Moments read in the fixture's zone, UTC+8 without summer time.
fnd::Date at(int year, int month, int day, int hour, int minute)
{
    // Read in the zone in force at the time of the call. Tests without the screen fixture
    // therefore create a `ShanghaiTime` first, or the same components would mean another moment.
    return fnd::Calendar::current().dateFromComponents({year, month, day, hour, minute, 0});
}

// Sets the process's time zone for one scope and puts the old one back. The sign in a POSIX zone
// text is reversed, so "CST-8" is eight hours ahead of UTC. `tzset` has to follow each change for
// the C library to take it up.
class ShanghaiTime {
public:
    ShanghaiTime()
    {
        // Copied into a string at once, because the pointer from `getenv` may not survive the
        // `setenv` that follows.
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
    }
    // If the variable wasn't set before, it is removed again; setting it to an empty text would be
    // another state than the one found.
    ~ShanghaiTime()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

CareerTalk talkAt(std::string start)
{
    CareerTalk talk;
    talk.setStartTime(std::move(start));
    return talk;
}

// A section is a run of neighbouring talks on one day, and merging compares a talk only with the
// last section. Talks must therefore arrive in order of time for each day to have one section.
TEST(CareerTalkDays, RunsOfOneDayFormSectionsAcrossPages)
{
    std::vector<CareerTalkDays::Section> sections;
    CareerTalkDays::merge(sections, {talkAt("2024-03-01 09:00"), talkAt("2024-03-01 14:30"), talkAt("2024-03-02 10:00")});
    // The next page starts on the last day shown: those talks join that section behind its rows.
    CareerTalkDays::merge(sections, {talkAt("2024-03-02 15:00"), talkAt("2024-03-04 08:00"), talkAt("2024-03-02 19:00")});
    // The sections are 1 March with two talks, 2 March with one from each page, 4 March, and 2
    // March once more. The last talk opens a new section because 4 March stands between.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].size(), 2u);
    ASSERT_EQ(sections[1].size(), 2u);
    EXPECT_EQ(sections[1][1].startTime(), "2024-03-02 15:00");
    EXPECT_EQ(sections[2].size(), 1u);
    EXPECT_EQ(sections[3].size(), 1u) << "a day seen again later is a new run, not an earlier section";
    EXPECT_EQ(CareerTalkDays::countOf(sections), 6u);

    CareerTalkDays::merge(sections, {});
    EXPECT_EQ(sections.size(), 4u) << "an empty page adds no empty section";
}

// Uses the helpers' default pattern, which has no seconds, unlike the service's times;
// `convertDate` is the step from one form to the other. Texts that can't be read must pass through
// without an error.
TEST(CareerTalkDays, TextsOfADay)
{
    ShanghaiTime zone;
    EXPECT_EQ(CareerTalkDays::convertDate("2024-03-01 14:30:00"), "2024-03-01 14:30");
    EXPECT_EQ(CareerTalkDays::headerText({talkAt("2024-03-01 14:30")}), "2024-03-01 周五");
    EXPECT_EQ(CareerTalkDays::headerText({talkAt("2024-03-03 08:00")}), "2024-03-03 周日");
    EXPECT_EQ(CareerTalkDays::headerText({talkAt("2024-03-09 23:59")}), "2024-03-09 周六");
    EXPECT_EQ(CareerTalkDays::timeText("2024-03-01 14:30"), "02:30 PM");
    EXPECT_EQ(CareerTalkDays::timeText("2024-03-01 00:05"), "12:05 AM");

    // A start time that does not read keeps its text, shows no time or weekday and still groups
    // by its first ten characters, cut on whole characters.
    EXPECT_EQ(CareerTalkDays::convertDate("明天下午"), "明天下午");
    // 30 February has the right form but doesn't exist, so it must not roll over into 1 March. The
    // header below keeps the day text and the blank, with no weekday behind it.
    EXPECT_EQ(CareerTalkDays::timeText("2024-02-30 10:00"), "");
    EXPECT_EQ(CareerTalkDays::headerText({talkAt("2024-02-30 10:00")}), "2024-02-30 ");
    // The ten characters are 2024年3月1日下; each Chinese character counts as one, not as its three
    // UTF-8 bytes.
    EXPECT_EQ(CareerTalkDays::dayOf(talkAt("2024年3月1日下午两点半")), "2024年3月1日下");
    // The emoji takes two UTF-16 units, the tenth and eleventh. A cut after ten would split it, so
    // it is dropped whole and nine characters remain.
    EXPECT_EQ(CareerTalkDays::dayOf(talkAt("123456789😀x")), "123456789");
    EXPECT_EQ(CareerTalkDays::dayOf(CareerTalk()), "");
}

// Pins the window of each time row at a leap day, where month and year steps go wrong most easily.
// The extra check at the end of December matters because 30 December 2024 falls in ISO week 1 of
// 2025: a pattern with the week-based year would print 2025.
TEST(CareerTalkSearchTimes, TimeRowsAt29February)
{
    ShanghaiTime zone;
    const auto now = at(2024, 2, 29, 10, 0);
    // Row 0 starts at the present moment and ends ten years on, at 28 February since 2034 has no
    // 29th. Rows 1 to 6 start at the day and end at a midnight 1, 3, 8, 15, 31 and 61 days later.
    // Row 2 thus covers 29 February, 1 March and 2 March. Row 7 asks for finished talks and has no
    // dates.
    const struct {
        int row;
        const char* start;
        const char* end;
        const char* isOver;
    } rows[] = {
        {0, "2024-02-29 10:00:00", "2034-02-28 10:00:00", "-1"},
        {1, "2024-02-29", "2024-03-01 00:00:00", "-1"},
        {2, "2024-02-29", "2024-03-03 00:00:00", "-1"},
        {3, "2024-02-29", "2024-03-08 00:00:00", "-1"},
        {4, "2024-02-29", "2024-03-15 00:00:00", "-1"},
        {5, "2024-02-29", "2024-03-31 00:00:00", "-1"},
        {6, "2024-02-29", "2024-04-30 00:00:00", "-1"},
        {7, "", "", "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        const auto window = CareerTalkSearch::timeWindow(row.row, now);
        EXPECT_EQ(window.startDate, row.start);
        EXPECT_EQ(window.endDate, row.end);
        EXPECT_EQ(window.isOver, row.isOver);
    }
    // Late on 30 December the day texts still carry the current year.
    EXPECT_EQ(CareerTalkSearch::timeWindow(1, at(2024, 12, 30, 23, 0)).startDate, "2024-12-30");

    CareerTalkSearch::Query finished;
    finished.timeIndex = 7;
    const auto parameters = CareerTalkSearch::parameters(finished, now);
    // Dates, city, university and keyword are left out of the request when they are empty, not
    // sent as empty texts. What remains is the first window, the default city mark and `isOver`.
    EXPECT_EQ(parameters, (fnd::Value{{"defaultCity", "1"}, {"startIndex", "1"}, {"endIndex", "20"}, {"isOver", "1"}}));
}

// Cells are reused, so filling one has to overwrite every text and hide the marker, or a row would
// show remains of the talk before it.
TEST(CareerTalkCells, FillResetsEveryTextAndHidesTheMarker)
{
    auto cell = CareerTalkCell::create();
    EXPECT_EQ(cell->backgroundColor(), gfx::Color::white());
    ASSERT_TRUE(cell->iconImgView());
    EXPECT_TRUE(cell->iconImgView()->isHidden());
    EXPECT_EQ(cell->iconImgView()->superview().get(), cell.get()) << "on the cell, not its content view";
    EXPECT_EQ(cell->schoolLabel()->textColor(), gfx::Color::fromRgb255(85, 85, 85));

    cell->fill("A", "02:30 PM", "北京", "清华大学");
    // Stands for a list that shows the marker on its rows. The next `fill` must hide it again.
    cell->iconImgView()->setHidden(false);
    cell->fill("B", "", "", "");
    EXPECT_EQ(cell->titleLabel()->text(), "B");
    EXPECT_EQ(cell->timeLabel()->text(), "");
    EXPECT_EQ(cell->schoolLabel()->text(), "");
    EXPECT_TRUE(cell->iconImgView()->isHidden());

    auto row = CareerTalkInfoCell::cellFromNib();
    EXPECT_EQ(row->reuseIdentifier(), "CareerTalkCell");
    row->infoLabel()->setTextColor(gfx::Color::black());
    // Laying out sets the label's colour again, so a colour given from outside lasts only until
    // the next layout.
    row->layoutSubviews();
    EXPECT_EQ(row->infoLabel()->textColor(), gfx::Color::fromRgb255(85, 85, 85));
}

// The screen in a shown navigation stack against the loopback service, at 2024-02-29 10:00 in
// Shanghai, with 北京市 stored as the located city.
class CareerTalkScreen : public ScreenFixture {
protected:
    // The base fixture comes first because it provides the sandbox, the package directory and the
    // virtual clock used below. Clock and stored city are set before any screen opens, since the
    // first request already depends on both.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({{"serviceRoot", service.baseURL()}, {"webRoot", service.url("/web")}});
        const std::filesystem::path resources = JOBCLIENT_RESOURCES_DIR;
        for (const char* name : {"University.plist", "CityCode.plist", "CareerTalkStartTime.plist"})
            std::filesystem::copy_file(resources / name, testing_support::packageDir() / name);
        std::filesystem::copy(resources / "campus", testing_support::packageDir() / "campus");
        std::filesystem::create_directories(testing_support::sandboxRoot() / "Documents");
        std::filesystem::copy_file(JOBCLIENT_PACKAGED_JOB_DB, testing_support::sandboxRoot() / "Documents" / "job.db");
        // Fixes "now", from which the time filter works out its dates. Without it the expected
        // start and end would change from day to day.
        testing_support::virtualClock()->setNow(at(2024, 2, 29, 10, 0).secondsSince1970);
        storeCity("北京市", "2000000000");

        service.on(kSearch, [this](const loopback::ReceivedRequest& request) { return answerSearch(request); });
        // The defaults for a signed-in user: the first check names a state and an address, the
        // second one a state. Tests replace the first to play a refusal or an incomplete answer.
        service.on("/campusTalk/isSubscribe", Reply::success({{"state", "0"}, {"url", "http://web/order/"}}));
        service.on("/campusTalk/isSub", Reply::success({{"state", "1"}}));
        // Reads the tier when the request comes in and not when the handler is registered, so a
        // test can upgrade the user between two taps.
        service.on("/personal/baseinfo/getVip", [this](const loopback::ReceivedRequest&) {
            return Reply::success({{"vip", std::to_string(tier.load())}});
        });
        service.onAnyOther([](const loopback::ReceivedRequest&) { return Reply::success(); });
    }

    // Lets go of the screen and moves the clock on before the service stops, so that delayed
    // replies and animations end while everything they use is still there.
    void TearDown() override
    {
        screen.reset();
        testing_support::advance(2);
        service.stop();
        SQLiteUtil::sharedInstance().closeDataBase();
        ScreenFixture::TearDown();
    }

    static void storeCity(const char* name, const char* code)
    {
        Common::setObjectToUserDefaultsWithKey(fnd::Value{{"cityName", name}, {"cityCode", code}}, "LOCATION_CITY_KEY");
    }

    static void signIn() { Common::setObjectToUserDefaultsWithKey(fnd::Value{{"userId", "42"}, {"skin", "1"}}, "UserData"); }

    // `total` talks, three a day from 1 March, paged by the request's 1-based window.
    Reply answerSearch(const loopback::ReceivedRequest& request)
    {
        // Covers `total` and `delay`, which are plain members that a test may change while a
        // search is being answered.
        std::lock_guard lock(mutex);
        const auto& parameter = request.parameter.value_or(fnd::Value::object());
        // A request without a window is read as the first one, 1 to 20.
        const long long begin = fnd::intValue(parameter.value("startIndex", fnd::Value("1")));
        const long long end = fnd::intValue(parameter.value("endIndex", fnd::Value("20")));
        fnd::Value list = fnd::Value::array();
        // With a total of 45 the window 41 to 60 ends at 45 and gives five talks; a window beyond
        // the total gives an empty list.
        for (long long i = begin; i <= std::min(end, total); ++i) {
            // Talks 1 to 3 fall on day 1, talks 19 to 21 on day 7 and talk 45 on day 15. Days
            // below 10 get a leading zero further down, as the date pattern needs two digits.
            const int day = 1 + static_cast<int>((i - 1) / 3);
            list.push_back({{"campusTalkId", std::to_string(i)},
                            {"campusTalkName", "宣讲会" + std::to_string(i)},
                            {"cityName", "北京"},
                            {"startTime", "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 14:30:00"},
                            {"universityName", "清华大学"}});
        }
        Reply reply = Reply::success({{"total", total}, {"campusTalkList", list}});
        if (delay > 0)
            reply.after(delay);
        return reply;
    }

    std::shared_ptr<CareerTalkViewController> open()
    {
        screen = push(CareerTalkViewController::create());
        return screen;
    }

    std::vector<fnd::Value> searches() const
    {
        std::vector<fnd::Value> sent;
        for (const auto& request : service.requestsFor(kSearch))
            sent.push_back(request.parameter.value_or(fnd::Value()));
        return sent;
    }

    // Waits for the request and for the window to stop loading. The count runs since the last
    // `clearRequests`, and "at least" means that a surplus request needs its own check of the
    // exact number.
    bool waitForSearches(std::size_t count)
    {
        return testing_support::runUntil([&] { return service.requestsFor(kSearch).size() >= count && !screen->window().loading(); });
    }

    // Lets a call on the worker come back and be applied.
    void settle() { testing_support::runUntilQuiet(0.3); }

    std::size_t rows() const { return CareerTalkDays::countOf(screen->careerTalkList()); }

    // Returns the part of each held log entry before the first '|'. An entry without one is
    // returned whole, and with nothing stored the list is empty.
    static std::vector<std::string> pageViews()
    {
        std::vector<std::string> codes;
        const auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
        if (held.is_array()) {
            for (const auto& item : held) {
                const auto text = item.get<std::string>();
                codes.push_back(text.substr(0, text.find('|')));
            }
        }
        return codes;
    }

    // Through the buttons' action, so that it works under the loading overlay too.
    void chooseFilter(int filter, const std::string& rowText)
    {
        // Opens the filter: 0 is the city, 1 the university, 2 the time. The clock then moves on
        // so that the opening is over before a row is chosen.
        screen->conditionBtnClick(*screen->conditionBtnArray().at(static_cast<std::size_t>(filter)));
        testing_support::advance(0.5);
        const auto& rows = screen->openFilterRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The three filters have rows of different shape. City and university rows are known
            // by their key; a time row has neither, so its first value is the text.
            const auto& row = rows[i];
            const std::string text = row.contains("cityName")         ? row["cityName"].get<std::string>()
                                     : row.contains("universityName") ? row["universityName"].get<std::string>()
                                                                      : row.begin().value().get<std::string>();
            if (text == rowText) {
                // Picks the row in the tree view itself, without a tap, so a row that is scrolled
                // out of sight can be chosen as well.
                screen->pushTreeView()->selectedAtLevelIndexPathAnimated(0, {0, static_cast<int>(i)}, false);
                return;
            }
        }
        // Ends only this helper; the calling test goes on and usually fails next at its wait for a
        // search.
        FAIL() << "no row " << rowText;
    }

    // Opens the university filter, copies the names and closes it through the hide bar's handler.
    // Nothing is chosen, so no search goes out and the request counts of the calling test stay
    // right.
    std::vector<std::string> schoolRows()
    {
        ui::Driver::tap(*screen->conditionBtnArray().at(1));
        std::vector<std::string> names;
        for (const auto& row : screen->openFilterRows())
            names.push_back(row["universityName"].get<std::string>());
        screen->hidebarTapGestureRecognizer();
        return names;
    }

    loopback::LoopbackService service{testing_support::kTestCipherKey};
    std::shared_ptr<CareerTalkViewController> screen;
    std::mutex mutex;
    // 45 talks make two full pages and one of five. Guarded by the mutex, like `delay`.
    long long total = 45;
    double delay = 0;
    // The membership tier that the service reports: with 1 the customisation entry shows the
    // upgrade popup, with 2 it leads on to the choice of universities. Atomic because its handler
    // takes no lock.
    std::atomic<int> tier{1};
};

// Compares the whole parameter, so a key too many fails just as a missing one does. The end date
// is ten years after the fixed clock, brought back to 28 February.
TEST_F(CareerTalkScreen, FirstRequestCarriesTheStoredCityAndTheDefaultWindow)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    EXPECT_EQ(searches().at(0), (fnd::Value{{"defaultCity", "1"},
                                            {"startIndex", "1"},
                                            {"endIndex", "20"},
                                            {"isOver", "-1"},
                                            {"endDate", "2034-02-28 10:00:00"},
                                            {"cityCode", "2000000000"},
                                            {"startDate", "2024-02-29 10:00:00"}}));
    const auto request = service.requestsFor(kSearch).at(0);
    EXPECT_TRUE(request.header("User-Agent").has_value());
    EXPECT_EQ(request.header("Content-Type"), "application/json; encoding=utf-8");
    EXPECT_NE(request.body.find("\n"), std::string::npos) << "the envelope goes pretty-printed";

    // The stored entry for the whole country and no stored city at all must come to the same: no
    // `cityCode` in the request and "全国" on the button.
    for (const bool wholeCountry : {true, false}) {
        SCOPED_TRACE(wholeCountry);
        service.clearRequests();
        if (wholeCountry)
            storeCity("全国", "9000000000");
        else
            Common::setObjectToUserDefaultsWithKey(nullptr, "LOCATION_CITY_KEY");
        showRoot(ui::ViewController::create());
        open();
        ASSERT_TRUE(waitForSearches(1));
        EXPECT_FALSE(searches().at(0).contains("cityCode"));
        EXPECT_EQ(screen->conditionBtnArray().at(0)->currentTitle(), "全国");
    }
}

// Loads all 45 talks in three windows. Pages don't end at day borders, so the section count and
// the size of the seventh section show whether a page was joined to the one before.
TEST_F(CareerTalkScreen, PagesGrowTheWindowUntilTheTotalAndJoinTheirDays)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    EXPECT_EQ(rows(), 20u);
    EXPECT_EQ(screen->careerTalkList().size(), 7u) << "days of three talks: the 7th day has 2 so far";
    EXPECT_FALSE(screen->footer()->isHidden());
    EXPECT_TRUE(screen->noDataView()->isHidden());

    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(waitForSearches(2));
    // Talks 21 (1 March + 6 days) joins the section of 19 and 20.
    EXPECT_EQ(screen->careerTalkList().at(6).size(), 3u);
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(waitForSearches(3));
    EXPECT_EQ(rows(), 45u);
    EXPECT_TRUE(screen->footer()->isHidden());

    std::vector<std::pair<std::string, std::string>> windows;
    for (const auto& sent : searches())
        windows.emplace_back(sent["startIndex"], sent["endIndex"]);
    EXPECT_EQ(windows, (std::vector<std::pair<std::string, std::string>>{{"1", "20"}, {"21", "40"}, {"41", "60"}}));

    // The result isn't asserted, because with the footer hidden the pull may not take place at
    // all. What counts is that no fourth search goes out.
    ui::ControllerDriver::pullUp(*screen->table());
    settle();
    EXPECT_EQ(service.requestsFor(kSearch).size(), 3u) << "nothing more to load";
    // 45 talks at three a day are 15 sections.
    EXPECT_EQ(screen->table()->numberOfSections(), 15);
    EXPECT_EQ(screen->table()->numberOfRowsInSection(6), 3);
}

// At most one search runs at a time. A pull during a load is ignored, but a new query takes over:
// it empties the list, starts at 1, and the reply it overtook must not add rows.
TEST_F(CareerTalkScreen, OneSearchInFlight)
{
    delay = 0.4;
    open();
    ui::ControllerDriver::pullUp(*screen->table());
    // Called directly as well, since the pull on the table may be held back before it reaches the
    // controller. The controller itself has to refuse a second load.
    screen->BdhDtmIShZYWTJbd();
    ASSERT_TRUE(waitForSearches(1));
    EXPECT_EQ(service.requestsFor(kSearch).size(), 1u) << "a pull during a load sends nothing";

    // A new query while page two loads: the list empties at once and the old reply is dropped.
    ui::ControllerDriver::pullUp(*screen->table());
    // Page two must really be on its way before the filter changes, or there would be no old reply
    // to drop.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kSearch).size() == 2; }));
    {
        std::lock_guard lock(mutex);
        total = 2;
        delay = 0;
    }
    chooseFilter(2, "三天内");
    // Checked before any waiting, so it shows that the list is emptied by the choice and not by
    // the reply.
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(screen->table()->numberOfSections(), 0);
    ASSERT_TRUE(waitForSearches(3));
    settle();
    // Two rows are all of the new total. Had the held-back page been applied, there would be talks
    // 21 to 40 besides.
    EXPECT_EQ(rows(), 2u);
    EXPECT_EQ(searches().at(2)["startIndex"], "1");
    EXPECT_TRUE(screen->window().atEnd()) << "two of two";
    settle();
    EXPECT_EQ(rows(), 2u) << "the dropped page never arrives";
}

// Takes the screen through a dropped connection, a refusal and an empty result. The first two keep
// the rows; only the first raises an alert. An empty result is a valid answer, so it does replace
// the list with the picture.
TEST_F(CareerTalkScreen, FailuresKeepWhatIsShown)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    service.on(kSearch, Reply::dropConnection());
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*screen->table()));
    ASSERT_TRUE(testing_support::runUntil([&] { return !ui::Application::shared().alerts().empty(); }));
    const auto alert = ui::Application::shared().alerts().front();
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "请检查网络连接！");
    EXPECT_EQ(rows(), 20u);
    // The begin stays at 21, so the next pull repeats the failed page.
    EXPECT_EQ(screen->window().next().begin, 21);
    // The alert is closed here so that the refusal below can be checked for raising none.
    ui::Driver::pressAlertButton("确定");
    testing_support::advance(1.5); // the footer ends its refreshing

    service.on(kSearch, Reply::envelope(3001, "refused"));
    ui::ControllerDriver::pullUp(*screen->table());
    // Waits for exactly the third search: the first page, the dropped one and the refused one.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kSearch).size() == 3 && !screen->window().loading(); }));
    EXPECT_TRUE(ui::Application::shared().alerts().empty()) << "a refusal shows nothing";
    EXPECT_EQ(rows(), 20u);
    EXPECT_FALSE(screen->table()->isHidden());

    // No talks at all: the picture replaces the list; rows coming back hide it again.
    service.on(kSearch, Reply::success({{"total", 0}, {"campusTalkList", fnd::Value::array()}}));
    chooseFilter(2, "今天");
    ASSERT_TRUE(waitForSearches(4));
    settle();
    EXPECT_FALSE(screen->noDataView()->isHidden());
    EXPECT_TRUE(screen->table()->isHidden());
    // Puts the paging handler back, as `on` replaces the answer for a path until the next call.
    service.on(kSearch, [this](const loopback::ReceivedRequest& request) { return answerSearch(request); });
    chooseFilter(2, "默认");
    ASSERT_TRUE(waitForSearches(5));
    settle();
    EXPECT_TRUE(screen->noDataView()->isHidden());
    EXPECT_FALSE(screen->table()->isHidden());
}

// A pending search must not keep the closed screen alive or touch it when its reply comes.
TEST_F(CareerTalkScreen, NoReplyReachesAClosedScreen)
{
    delay = 0.5;
    open();
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor(kSearch).size() == 1; }));
    std::weak_ptr<CareerTalkViewController> weak = screen;
    screen->PopViewController();
    // Drops the fixture's own reference. After this only the navigation stack, an animation or the
    // pending call could still hold the screen.
    screen.reset();
    // Passes the half second of delay, so the reply has come in before the weak pointer is
    // checked.
    testing_support::advance(1);
    settle();
    settle();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
}

TEST_F(CareerTalkScreen, RowsShowTwelveHourTimesUnderTheirDayAndOpenTheTalk)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    settle();
    EXPECT_TRUE(showsText("2024-03-01 周五"));
    auto cell = std::dynamic_pointer_cast<CareerTalkCell>(screen->table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), "宣讲会1");
    EXPECT_TRUE(cell->iconImgView()->isHidden());

    // Section 1 is 2 March with talks 4 to 6, so its row 1 is talk 5.
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->table(), {1, 1}));
    testing_support::advance(1);
    auto detail = std::dynamic_pointer_cast<CareerTalkDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->careerTalk().careerTalkId(), "5");
    // The seconds are gone: this screen converts the start times when it reads a page, and the
    // detail screen receives the converted text.
    EXPECT_EQ(detail->careerTalk().startTime(), "2024-03-02 14:30");
    navigation->popViewController(false);
    testing_support::advance(1);
    settle();
    EXPECT_EQ(service.requestsFor(kSearch).size(), 1u) << "coming back does not reload";
}

// The period of the day follows the device's language, although the rest of the screen is Chinese
// either way.
TEST_F(CareerTalkScreen, TheTimeShowsTheDevicesDayPeriod)
{
    const struct {
        const char* lang;
        const char* time;
    } devices[] = {{"zh_CN.UTF-8", "02:30 下午"}, {"en_US.UTF-8", "02:30 PM"}};
    for (const auto& device : devices) {
        SCOPED_TRACE(device.lang);
        // Has to live through opening the screen and reading the cell, as the time text is made in
        // between. The previous language comes back at the end of each round.
        DeviceLanguage language(device.lang);
        showRoot(ui::ViewController::create());
        service.clearRequests();
        open();
        ASSERT_TRUE(waitForSearches(1));
        auto cell = std::dynamic_pointer_cast<CareerTalkCell>(screen->table()->cellForRowAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->timeLabel()->text(), device.time);
    }
}

// Walks through the rules of the keyword field in order: an empty keyword asks for input and sends
// nothing, the text is limited to 20 UTF-16 units, return searches, and the clear button searches
// again without a keyword.
TEST_F(CareerTalkScreen, KeywordRules)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    auto& field = *screen->searchTextField();

    // Typing an empty text only puts the cursor into the field, which brings up the mask.
    ASSERT_TRUE(ui::Driver::typeText(field, ""));
    EXPECT_FALSE(screen->maskView()->isHidden());
    screen->textFieldShouldReturn(field);
    ASSERT_EQ(ui::Application::shared().alerts().size(), 1u);
    EXPECT_EQ(ui::Application::shared().alerts().front()->message(), "请输入关键词");
    ui::Driver::pressAlertButton("确定");
    settle();
    EXPECT_EQ(service.requestsFor(kSearch).size(), 1u);

    field.insertText("北京大学北京大学北京大学北京大学北京大学北京大学北");
    EXPECT_EQ(fnd::utf16Length(field.text()), 20u) << "a 25-character paste keeps 20";
    field.setText("北京大学");
    // Four characters plus 24 letters of composition are 28 units. Cutting now would break into
    // the text the input method is still working on, so the limit applies at the commit.
    ui::Driver::compose("qinghuadaxueqinghuadaxue");
    EXPECT_GT(fnd::utf16Length(field.text()), 20u) << "not cut during a composition";
    ui::Driver::commitComposition();
    EXPECT_LE(fnd::utf16Length(field.text()), 20u);

    field.setText("北京大学");
    ASSERT_TRUE(ui::Driver::pressReturn());
    ASSERT_TRUE(waitForSearches(2));
    const auto keyword = searches().at(1);
    EXPECT_EQ(keyword["keyWord"], "北京大学");
    // Only the search on opening sends "1" here; the searches the user starts from the keyword
    // field send "0", with or without a keyword.
    EXPECT_EQ(keyword["defaultCity"], "0");
    EXPECT_EQ(keyword["startIndex"], "1");
    EXPECT_TRUE(screen->maskView()->isHidden());
    const auto views = pageViews();
    EXPECT_NE(std::find(views.begin(), views.end(), "103"), views.end());

    ASSERT_TRUE(ui::Driver::typeText(field, ""));
    field.pressClearButton();
    ASSERT_TRUE(waitForSearches(3));
    const auto cleared = searches().at(2);
    EXPECT_FALSE(cleared.contains("keyWord"));
    EXPECT_EQ(cleared["startIndex"], "1");
    EXPECT_EQ(cleared["endIndex"], "20");
    EXPECT_EQ(cleared["defaultCity"], "0");
}

// The choices depend on each other: a new city changes the list of universities and resets a
// chosen one. The tests follow the sequence of requests, so each choice must send exactly one
// search.
TEST_F(CareerTalkScreen, FilterChoices)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    // The located city is 北京, so the university filter offers its universities without any choice
    // having been made.
    const auto beijing = schoolRows();
    ASSERT_EQ(beijing.size(), 10u) << "不限 and the nine universities of 北京";
    EXPECT_EQ(beijing.front(), "不限");
    EXPECT_EQ(beijing.at(3), "清华大学");

    chooseFilter(1, "清华大学");
    ASSERT_TRUE(waitForSearches(2));
    EXPECT_EQ(searches().at(1)["university"], "10003");
    EXPECT_EQ(screen->conditionBtnArray().at(1)->currentTitle(), "清华大学");

    chooseFilter(0, "上海市");
    ASSERT_TRUE(waitForSearches(3));
    EXPECT_EQ(screen->conditionBtnArray().at(1)->currentTitle(), "不限");
    // Keeping the old university would combine 上海 with a university of 北京 and find nothing. The
    // button's title and the request have to drop it together.
    EXPECT_FALSE(searches().at(2).contains("university"));
    EXPECT_EQ(searches().at(2)["cityCode"], "2100000000");
    EXPECT_EQ(schoolRows().size(), 6u);

    chooseFilter(0, "全国");
    ASSERT_TRUE(waitForSearches(4));
    EXPECT_FALSE(searches().at(3).contains("cityCode"));
    // Without a city the filter has as many rows as the university list has entries.
    EXPECT_EQ(schoolRows().size(), Common::getPlistData("University").size());

    chooseFilter(2, "已结束");
    ASSERT_TRUE(waitForSearches(5));
    EXPECT_EQ(searches().at(4)["isOver"], "1");
    // Finished talks are asked for by `isOver` alone; the dates of the earlier window must not
    // stay in the request.
    EXPECT_FALSE(searches().at(4).contains("startDate"));
    EXPECT_EQ(screen->conditionBtnArray().at(2)->currentTitle(), "已结束");

    ui::Driver::tap(*screen->conditionBtnArray().at(0));
    EXPECT_FALSE(screen->pushTreeView()->isHidden());
    ui::Driver::tap(*screen->hidebarView());
    settle();
    EXPECT_TRUE(screen->pushTreeView()->isHidden());
    EXPECT_TRUE(screen->hidebarView()->isHidden());
    EXPECT_EQ(service.requestsFor(kSearch).size(), 5u) << "the hide bar sends nothing";
}

// Closing the banner moves the list up by the banner's height and stores a mark in the user
// defaults. A screen opened later finds the mark, builds no banner and starts at the higher place
// at once.
TEST_F(CareerTalkScreen, AClosedBannerStaysClosed)
{
    open();
    ASSERT_TRUE(screen->bannerView());
    const double withBanner = screen->careerTalkView()->frame().minY();
    screen->closeBtnClick();
    EXPECT_EQ(screen->careerTalkView()->frame().minY(), withBanner - CareerTalkViewController::kBannerHeight);
    EXPECT_EQ(Common::objectFromUserDefaults("AdvertisementClose"), fnd::Value(""));

    showRoot(ui::ViewController::create());
    open();
    EXPECT_FALSE(screen->bannerView());
    EXPECT_EQ(screen->careerTalkView()->frame().minY(), withBanner - CareerTalkViewController::kBannerHeight);
}

// Without a user there is nothing to check, so the sign-in comes up and no subscription request is
// sent. The bar button must stay enabled, or the entry would be dead on return.
TEST_F(CareerTalkScreen, SignedOutTheCustomisationEntryAsksForASignIn)
{
    open();
    ASSERT_TRUE(waitForSearches(1));
    screen->rightNavItemClicked();
    testing_support::advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController()));
    EXPECT_TRUE(screen->rightNavItem()->isEnabled());
    EXPECT_TRUE(service.requestsFor("/campusTalk/isSubscribe").empty());
}

// Goes through the entry for both tiers and through every way to leave the popup. The bar button
// is disabled while the check runs and while the popup is up, and each way out has to enable it
// again.
TEST_F(CareerTalkScreen, CustomisationEntryByTier)
{
    signIn();
    tier = 2;
    open();
    ASSERT_TRUE(waitForSearches(1));
    screen->rightNavItemClicked();
    // Checked right after the tap and before any reply: a second tap during the check would
    // otherwise start another one.
    EXPECT_FALSE(screen->rightNavItem()->isEnabled());
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController() != screen; }));
    auto choice = std::dynamic_pointer_cast<SelectUniversityViewController>(navigation->topViewController());
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->isFromCustom());
    EXPECT_TRUE(screen->rightNavItem()->isEnabled());
    navigation->popViewController(false);
    testing_support::advance(1);

    tier = 1;
    // Looks the popup up by its tag on each call, so the same expression serves for its coming and
    // its going. A stored pointer would hide that it was removed.
    const auto popup = [&] { return screen->view()->viewWithTag(111); };
    screen->rightNavItemClicked();
    ASSERT_TRUE(testing_support::runUntil([&] { return popup() != nullptr; }));
    EXPECT_TRUE(showsText("定制您关心学校的最新宣讲会是金领会员特权，升级后可永久免费使用"));
    EXPECT_FALSE(screen->rightNavItem()->isEnabled());
    ui::Driver::tap(*ui::ViewQuery::findByText(*popup(), "返回"));
    EXPECT_FALSE(popup());
    EXPECT_TRUE(screen->rightNavItem()->isEnabled());

    screen->rightNavItemClicked();
    ASSERT_TRUE(testing_support::runUntil([&] { return popup() != nullptr; }));
    ui::Driver::tapAt({10, 500});
    EXPECT_FALSE(popup()) << "a tap on the dimming layer";

    screen->rightNavItemClicked();
    ASSERT_TRUE(testing_support::runUntil([&] { return popup() != nullptr; }));
    ui::Driver::tap(*ui::ViewQuery::findByText(*popup(), "选择您所关心的学校"));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController() != screen; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<UpgradeViewController>(navigation->topViewController()));
    navigation->popViewController(false);
    testing_support::advance(1);
    // Going to the upgrade doesn't close the popup, so the user finds the offer again on return,
    // and the bar button stays disabled with it.
    EXPECT_TRUE(popup()) << "still there on return";
    EXPECT_FALSE(screen->rightNavItem()->isEnabled());

    tier = 2; // upgraded meanwhile
    // The popup's button asks for the tier afresh and doesn't rely on the answer that opened the
    // popup. The new tier therefore leads to the universities and closes the popup.
    ui::Driver::tap(*ui::ViewQuery::findByText(*popup(), "选择您所关心的学校"));
    ASSERT_TRUE(testing_support::runUntil([&] { return navigation->topViewController() != screen; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<SelectUniversityViewController>(navigation->topViewController()));
    EXPECT_FALSE(popup());
    EXPECT_TRUE(screen->rightNavItem()->isEnabled());
}

// Covers three answers to the first check: a full one, a refusal and a success without a state.
// The checks count as answered only when a state was stored; until then each appearance of the
// screen asks again.
TEST_F(CareerTalkScreen, SubscriptionChecksRunBeforeTheFirstLoadUntilAnswered)
{
    signIn();
    open();
    ASSERT_TRUE(waitForSearches(1));
    const auto sent = service.requests();
    std::vector<std::string> order;
    for (const auto& request : sent)
        order.push_back(request.serviceMethod);
    ASSERT_GE(order.size(), 3u);
    // Compares only the first three requests, because others may follow the search in any number.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"/campusTalk/isSubscribe", "/campusTalk/isSub", kSearch}));
    EXPECT_EQ(sent.at(0).parameter, (fnd::Value{{"userId", "42"}, {"productCodes", "2,3"}}));
    EXPECT_EQ(sent.at(1).parameter, (fnd::Value{{"userId", "42"}}));
    EXPECT_EQ(screen->isSubscribe(), "0");
    EXPECT_EQ(screen->isCustomize(), "1");
    EXPECT_EQ(screen->customizeUrl(), "http://web/order/");

    service.clearRequests();
    // Plays a return to the screen without pushing another one over it.
    screen->viewDidAppear(false);
    settle();
    EXPECT_TRUE(service.requestsFor("/campusTalk/isSubscribe").empty()) << "answered once: not asked again";

    // Refused: customisation off, no second check, and asked again at the next appearance.
    service.on("/campusTalk/isSubscribe", Reply::envelope(3001, "no", {{"url", "http://web/other/"}}));
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor(kSearch).empty(); }));
    EXPECT_TRUE(service.requestsFor("/campusTalk/isSub").empty());
    EXPECT_EQ(screen->isCustomize(), "0");
    // The address is taken over from a refusal too, while the state stays empty, and that empty
    // state is what makes the next appearance ask again.
    EXPECT_EQ(screen->customizeUrl(), "http://web/other/");
    EXPECT_EQ(screen->isSubscribe(), "");
    screen->viewDidAppear(false);
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/campusTalk/isSubscribe").size() == 2; }));

    // A success that names no state stores none, so the checks still run at the next appearance.
    service.on("/campusTalk/isSubscribe", Reply::success({{"url", "http://web/order/"}}));
    service.clearRequests();
    showRoot(ui::ViewController::create());
    open();
    ASSERT_TRUE(testing_support::runUntil([&] { return !service.requestsFor(kSearch).empty(); }));
    // The second check follows any successful first one, even one without a state. Only a refusal
    // skips it.
    EXPECT_EQ(service.requestsFor("/campusTalk/isSub").size(), 1u);
    EXPECT_EQ(screen->isSubscribe(), "");
    screen->viewDidAppear(false);
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/campusTalk/isSubscribe").size() == 2; }));
}

} // namespace
