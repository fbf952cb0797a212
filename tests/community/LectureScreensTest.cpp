/*
 * Runs the lecture hall, the lecture detail and the comment input against a loopback service that
 * answers from settings a test can change. LectureScreens registers the replies, opens a screen
 * and waits until its load has ended; the tests then compare the requests received with what the
 * screen shows. Paging works by windows: a screen sends a first and last index, and the handlers
 * return the part of the list inside them. Replies arrive asynchronously, so a test waits for the
 * request and then for the screen's own busy flag before it checks a result. CommentInput builds
 * on the same fixture for the sending of comments.
 */
#include "account/UserLoginViewController.h"
#include "community/JobForumDetailViewController.h"
#include "community/JobForumViewController.h"
#include "community/PostCommentViewController.h"
#include "model/HotJobLectureList.h"
#include "model/JobComment.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "service/JobForumRequest.h"
#include "tests/web/ServiceScreenFixture.h"

#include <atomic>
#include <mutex>

using loopback::Reply;

namespace {

constexpr const char* kLectureId = "3101";
// The longest description shown whole. One more character makes the hall cut it to 58 and add
// three dots.
const std::string kSixty(60, 'a');

// The counts are what the hall tests start from: 12 on the comment button, 3 on the praise button,
// and isPraise 0, so the first praise tap is a new praise.
fnd::Value lecture(std::string description = "讲堂简介")
{
    return { { "lectureId", kLectureId }, { "lectureName", "产品经理" }, { "lectureDesc", std::move(description) },
             { "commentNum", "12" }, { "praiseNum", "3" }, { "isPraise", "0" } };
}

// Both ends are included. When `to` is below `from` the list is empty, which is how a window past
// the last comment is answered: 41 to min(60, 25) gives nothing.
fnd::Value comments(int from, int to)
{
    fnd::Value list = fnd::Value::array();
    for (int n = from; n <= to; ++n)
        list.push_back({ { "userName", "u" + std::to_string(n) }, { "commContent", "好" }, { "commentTime", "10:00" } });
    return list;
}

// The lecture screens against a loopback service: a hall with one lecture, four suited jobs,
// five industries and `hotJobs` hot jobs paged by window (none for the industry "EMPTY"), and
// a detail with `commentCount` comments paged by window. Signed in as 1001.
class LectureScreens : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        const std::filesystem::path resources(JOBCLIENT_RESOURCES_DIR);
        // The images are put in the test's package directory before a screen is created, as the
        // screens take their pictures from the package.
        std::filesystem::copy(resources / "company", testing_support::packageDir() / "company");
        for (const char* name : { "ico_goodpr.png", "ico_goodoff.png", "ico_comment.png", "userhead.jpg" })
            std::filesystem::copy_file(resources / name, testing_support::packageDir() / name);

        // These are the default replies. A test that needs another one registers it again for the
        // same method before it opens the screen.
        service.on(JobForumViewController::kStatusMethod, Reply::success({ { "status", "0" } }));
        service.on("/jobLecture/hotList", Reply::success({ { "hotJobLectureList", { lecture() } } }));
        service.on("/jobLecture/manJobList",
                   Reply::success({ { "manjobList",
                                      { { { "jobId", "1" }, { "jobName", "Java开发" } },
                                        { { "jobId", "2" }, { "jobName", "人力资源管理专员" } },
                                        { { "jobId", "3" }, { "jobName", "UI设计" } },
                                        { { "jobId", "4" }, { "jobName", "会计" } } } },
                                    { "platename", "适合你的职位" } }));
        service.on("/jobLecture/industryList",
                   Reply::success({ { "industryJobList",
                                      { { { "industryCode", "01" }, { "industryName", "互联网" } },
                                        { { "industryCode", "EMPTY" }, { "industryName", "房地产" } },
                                        { { "industryCode", "03" }, { "industryName", "金融" } },
                                        { { "industryCode", "04" }, { "industryName", "教育" } },
                                        { { "industryCode", "05" }, { "industryName", "医疗" } } } } }));
        // Answers with the jobs whose number lies in the requested window and not above hotJobs.
        // With 20 jobs, a window of 16 to 30 gives numbers 16 to 20, whose ids are 516 to 520.
        // Missing indexes fall back to the first window, 1 to 15.
        service.on("/jobLecture/industryJobList", [this](const loopback::ReceivedRequest& request) {
            const auto& parameter = request.parameter.value_or(fnd::Value::object());
            fnd::Value jobs = fnd::Value::array();
            std::lock_guard lock(mutex);
            if (fnd::stringValue(parameter.value("industryJobCode", fnd::Value())) != "EMPTY") {
                for (long long n = fnd::intValue(parameter.value("beginIndex", fnd::Value("1")));
                     n <= std::min(fnd::intValue(parameter.value("endIndex", fnd::Value("15"))), hotJobs); ++n)
                    jobs.push_back({ { "jobId", std::to_string(500 + n) }, { "jobName", "职位" + std::to_string(n) } });
            }
            return Reply::success({ { "industryJobList", jobs } });
        });
        service.on(JobForumDetailViewController::kDetailMethod, [this](const loopback::ReceivedRequest& request) {
            const auto& parameter = request.parameter.value_or(fnd::Value::object());
            std::lock_guard lock(mutex);
            // Checked before the reply is built, so a test can make the detail fail and work again
            // by changing one flag, without registering another handler.
            if (dropDetail)
                return Reply::dropConnection();
            const long long from = fnd::intValue(parameter.value("beginIndex", fnd::Value("1")));
            const long long to = std::min(fnd::intValue(parameter.value("endIndex", fnd::Value("20"))), commentCount);
            return Reply::withBody(Reply::kSuccessCode, "success",
                                   { { "data", detailData }, { "commentList", comments(int(from), int(to)) } });
        });
    }

    void TearDown() override
    {
        // The text measurer and the notification observers belong to the process, not to the
        // fixture. They are taken out here so that a measurer or observer set by one test does not
        // reach the next.
        gfx::TextMeasurer::setCurrent(nullptr);
        fnd::NotificationCenter::defaultCenter().removeAllObservers();
        ServiceScreenFixture::TearDown();
    }

    // Has to run before the screen is opened, because the first requests of a load already carry
    // the user id.
    static void signOut() { Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey); }

    // The parameters come in the order of the service's request list. A request without any still
    // adds a null value, so a position here matches the position of the request, which the praise
    // test uses to pick its own.
    std::vector<fnd::Value> sent(const std::string& method) const
    {
        std::vector<fnd::Value> parameters;
        for (const auto& request : service.requestsFor(method))
            parameters.push_back(request.parameter.value_or(fnd::Value()));
        return parameters;
    }

    // Names in the order in which the service lists its requests, for checking the sequence of a
    // load and not just its parts.
    std::vector<std::string> methods() const
    {
        std::vector<std::string> names;
        for (const auto& request : service.requests())
            names.push_back(request.serviceMethod);
        return names;
    }

    // Succeeds once the service has received the requests; it doesn't mean that the screen has
    // handled the replies, so callers go on to wait for a screen state. The count includes
    // requests from before the call, unless clearRequests() was used.
    bool waitFor(const std::string& method, std::size_t count)
    {
        return testing_support::runUntil([&] { return service.requestsFor(method).size() >= count; });
    }

    // The hall pushed and its load applied (or failed).
    std::shared_ptr<JobForumViewController> openHall()
    {
        // The screen is also kept in the fixture, where rowHeight() and the wait conditions find
        // it. A second call replaces it with a new hall, whose load starts afresh.
        hall = push(JobForumViewController::create());
        EXPECT_TRUE(testing_support::runUntil([&] { return !hall->loading() && !hall->HUD()->isShowing(); }));
        return hall;
    }

    // Pushes a screen over the top one and comes back: the top one appears again.
    void reappear()
    {
        navigation->pushViewController(ui::ViewController::create(), false);
        // The pushed screen's appearance is run to its end before it is popped, so the screen
        // below really disappears and appears again.
        testing_support::runUntilIdle();
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }

    // Until every worker call started so far has handed its result to the main thread and
    // that result has been handled (or dropped).
    static bool workersSettled()
    {
        // The flag is shared with both blocks and not kept on the stack: if the wait gives up
        // first, a block that runs later still writes to live memory.
        auto drained = std::make_shared<std::atomic<bool>>(false);
        fnd::DispatchQueue::global().barrierAsync(
            [drained] { fnd::DispatchQueue::main().async([drained] { *drained = true; }); });
        return testing_support::runUntil([drained] { return drained->load(); });
    }

    // Asks the hall's own height method for the first row of a section: 0 is the lecture, 1 the
    // suited jobs and 2 the hot jobs. openHall() must have run.
    double rowHeight(int section) const
    {
        return hall->tableViewHeightForRowAtIndexPath(*hall->table(), ui::IndexPath::forRow(0, section));
    }

    std::string itemTitle(BaseViewController& screen) const { return screen.rightNavItem()->title().value_or(""); }

    // Title and id are set before the push because the load starts with the appearance and sends
    // the id. The wait also ends when the load fails, so callers check what was built.
    std::shared_ptr<JobForumDetailViewController> openDetail(std::string id = "88")
    {
        detail = JobForumDetailViewController::create();
        detail->setJobTitle("产品经理");
        detail->setJobID(std::move(id));
        push(detail);
        EXPECT_TRUE(testing_support::runUntil([&] { return !detail->loadingPage() && !detail->HUD()->isShowing(); }));
        return detail;
    }

    // Gives 0 both for a table without rows and for a detail that has built no table. A test that
    // must tell them apart looks at commentTable() itself.
    int commentRows() const
    {
        return detail->commentTable() ? detail->commentTable()->numberOfRowsInSection(0) : 0;
    }

    // Held by the handlers while they read the settings below, and by tests that change those
    // settings once a screen is open.
    std::mutex mutex;
    // More than one window of 15 and less than two, so the second page is a short one of five
    // jobs.
    long long hotJobs = 20;
    // One full window of 20 and a rest of five; a third window finds nothing.
    long long commentCount = 25;
    bool dropDetail = false;
    // The praise count of 0 is chosen to show the button's plain title, without a number. The
    // short description lets a test check the least height of its view.
    fnd::Value detailData { { "jobId", "88" },       { "jobName", "产品经理" }, { "jobDesc", "短" },
                            { "commentNum", "12" }, { "praiseNum", "0" },      { "isPraise", "0" } };
    std::shared_ptr<JobForumViewController> hall;
    std::shared_ptr<JobForumDetailViewController> detail;
};

// The hall.

TEST_F(LectureScreens, HallAsksTheStatusThenLoadsInItsOrder)
{
    signOut();
    const auto trafficBefore = trafficRows();
    openHall();
    EXPECT_EQ(methods(), (std::vector<std::string> { JobForumViewController::kStatusMethod, "/jobLecture/hotList",
                                                     "/jobLecture/manJobList", "/jobLecture/industryList",
                                                     "/jobLecture/industryJobList" }));
    // A signed-out user is sent in two ways: as an empty id to the status call and as "0" to the
    // lecture list. Both forms are part of what is checked.
    EXPECT_EQ(sent(JobForumViewController::kStatusMethod), (std::vector<fnd::Value> { { { "userId", "" } } }));
    EXPECT_EQ(sent("/jobLecture/hotList"), (std::vector<fnd::Value> { { { "userId", "0" } } }));
    EXPECT_EQ(sent("/jobLecture/manJobList"),
              (std::vector<fnd::Value> { { { "beginIndex", "1" }, { "endIndex", "9" } } }));
    EXPECT_EQ(sent("/jobLecture/industryJobList"),
              (std::vector<fnd::Value> { { { "industryJobCode", "-1" }, { "beginIndex", "1" }, { "endIndex", "15" } } }));
    EXPECT_EQ(trafficRows(), trafficBefore + 5) << "the status exchange is counted with the four calls";
    EXPECT_FALSE(hall->table()->isHidden());
    EXPECT_FALSE(hall->isFirstCome());
    // The service sends five industries; the hall puts its own entry for all of them in front.
    // That shifts the service's list by one, so index 1 is the industry with code 01.
    EXPECT_EQ(hall->jobIndustyList().size(), 6u) << "全部行业 first";
    EXPECT_TRUE(showsText("　今日最受关注职位"));
    // The service's name for this job has eight characters. The button shows the first six.
    EXPECT_TRUE(showsText("人力资源管理"));

    // Loaded: a later appearance asks nothing.
    const auto asked = service.requestCount();
    // Compares the count over all methods, so a repeat of any of the five calls would be noticed.
    reappear();
    EXPECT_EQ(service.requestCount(), asked);
}

TEST_F(LectureScreens, AnAppearanceDuringALoadStartsNothing)
{
    // The delay holds the load open in its second call, which gives the test time to make the hall
    // appear again while loading() is still true.
    service.on("/jobLecture/hotList", Reply::success({ { "hotJobLectureList", { lecture() } } }).after(0.3));
    hall = push(JobForumViewController::create());
    ASSERT_TRUE(waitFor("/jobLecture/hotList", 1));
    ASSERT_TRUE(hall->loading());
    reappear();
    ASSERT_TRUE(testing_support::runUntil([&] { return !hall->loading() && !hall->HUD()->isShowing(); }));
    // One status call and one lecture call in total show that the second appearance joined the
    // running load and did not queue another behind it.
    EXPECT_EQ(service.requestsFor(JobForumViewController::kStatusMethod).size(), 1u);
    EXPECT_EQ(service.requestsFor("/jobLecture/hotList").size(), 1u);
    EXPECT_FALSE(hall->isFirstCome());
}

// Subscribe, praise and comment each need a user. Signed out, they lead to the sign-in with the
// hall as its delegate, and neither the praise nor the subscribe request goes out.
TEST_F(LectureScreens, SignedOutActionsOpenTheSignIn)
{
    signOut();
    openHall();
    const std::function<void()> actions[] = { [&] { hall->rightNavItemClicked(); },
                                              [&] { ui::Driver::tap(*hall->praiseBtm()); },
                                              [&] { ui::Driver::tap(*hall->commentBtm()); } };
    for (const auto& action : actions) {
        action();
        testing_support::runUntilIdle();
        auto signIn = std::dynamic_pointer_cast<UserLoginViewController>(navigation->topViewController());
        ASSERT_NE(signIn, nullptr);
        EXPECT_EQ(signIn->delegate(), hall);
        // The hall has to be on top again before the next action, since each action is judged by
        // the screen it puts there.
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
    EXPECT_TRUE(service.requestsFor("/jobLecture/praise").empty());
    EXPECT_TRUE(service.requestsFor("/like/subJobLecture").empty());
}

// The status answer decides the title of the navigation item but not whether the hall loads: even
// a refusal with code 3001 leaves the plain title and lets the other calls follow.
TEST_F(LectureScreens, StatusSetsTheItemAndAnyAnswerLoads)
{
    const struct {
        Reply reply;
        const char* title;
    } cases[] = {
        { Reply::success({ { "status", "1" } }), "已订阅" },
        { Reply::success({ { "status", "0" } }), "订阅" },
        { Reply::envelope(3001, "忙"), "订阅" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        service.clearRequests();
        service.on(JobForumViewController::kStatusMethod, c.reply);
        // A new root takes the previous hall off the stack, and the requests were cleared above,
        // so the single hot job request counted below belongs to this case.
        showRoot(ui::ViewController::create());
        openHall();
        EXPECT_EQ(itemTitle(*hall), c.title);
        EXPECT_EQ(service.requestsFor("/jobLecture/industryJobList").size(), 1u);
    }
}

// Lengths are counted in UTF-16 units, in which one of these emoji takes two. A cut that would
// fall inside a character moves back to its start, so the result can be shorter than the limit.
TEST_F(LectureScreens, DescriptionsAndJobNamesAreCutInWholeCharacters)
{
    const std::string emoji = "😀";
    // In the third description 57 letters, the emoji and two letters make 61 units, one too many.
    // The cut at 58 would halve the emoji, so 57 letters remain before the dots.
    const struct {
        std::string text;
        std::string shown;
    } descriptions[] = {
        { kSixty, kSixty },
        { kSixty + "b", std::string(58, 'a') + "..." },
        { std::string(57, 'a') + emoji + "bc", std::string(57, 'a') + "..." },
    };
    for (const auto& c : descriptions)
        EXPECT_EQ(JobForumViewController::shownDescription(c.text), c.shown) << c.text;
    // Seven UTF-16 units or more: the first six, no mark of the cut, never inside a character.
    const struct {
        std::string name;
        std::string shown;
    } names[] = {
        { "人力资源管理", "人力资源管理" },
        { "人力资源管理专", "人力资源管理" },
        { "人力资源管" + emoji, "人力资源管" },
        { "Java开发", "Java开发" },
        { "前端" + emoji + "开发工程师", "前端" + emoji + "开发" },
        { "前端👩\u200d💻开发工程师", "前端" },
    };
    for (const auto& c : names)
        EXPECT_EQ(JobForumViewController::shownJobName(c.name), c.shown) << c.name;

    // The screen's tags, suited and hot jobs alike.
    service.on("/jobLecture/manJobList",
               Reply::success({ { "manjobList",
                                  { { { "jobId", "1" }, { "jobName", "前端开发工程师" } },
                                    { { "jobId", "2" }, { "jobName", "Java开发工程师" } },
                                    { { "jobId", "3" }, { "jobName", "人力资源管理" } },
                                    { { "jobId", "4" }, { "jobName", "会计" } } } },
                                { "platename", "适合你的职位" } }));
    service.on("/jobLecture/industryJobList",
               Reply::success({ { "industryJobList",
                                  { { { "jobId", "501" }, { "jobName", "iOS开发工程师" } },
                                    { { "jobId", "502" }, { "jobName", "人力资源管理专员" } } } } }));
    openHall();
    // A missing view or one that is not a button gives a readable text, so the comparison fails
    // with a message instead of the test crashing on a null pointer.
    auto tag = [&](int tagNumber) {
        auto button = std::dynamic_pointer_cast<ui::Button>(hall->table()->viewWithTag(tagNumber));
        return button ? button->currentTitle() : std::string("(no button)");
    };
    // The buttons of a list are numbered upwards from its base tag, in the order in which the
    // service sent the jobs.
    EXPECT_EQ(tag(JobForumViewController::kSuitedJobTag), "前端开发工程");
    EXPECT_EQ(tag(JobForumViewController::kSuitedJobTag + 1), "Java开发");
    EXPECT_EQ(tag(JobForumViewController::kSuitedJobTag + 2), "人力资源管理");
    EXPECT_EQ(tag(JobForumViewController::kHotJobTag), "iOS开发工");
    EXPECT_EQ(tag(JobForumViewController::kHotJobTag + 1), "人力资源管理");
}

TEST_F(LectureScreens, RowHeightsFollowTheDescriptionAndTheButtonRows)
{
    // Fixed metrics make the measured height independent of the fonts on the machine. They are
    // installed before the hall opens, so its first layout uses them too.
    gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    hotJobs = 4;
    openHall();
    // The sum is 16.8 + 103 = 119.8.
    EXPECT_NEAR(rowHeight(0), 14 * 1.2 + 103, 0.5) << "one line of description";
    // Four jobs fill two rows of buttons at 40 each. Suited jobs add 55 for a height of 135, hot
    // jobs add 75 for 155, the larger part holding the industry bar.
    EXPECT_DOUBLE_EQ(rowHeight(1), 2 * 40 + 55) << "four suited jobs";
    EXPECT_DOUBLE_EQ(rowHeight(2), 2 * 40 + 75) << "four hot jobs";
    EXPECT_EQ(hall->table()->numberOfSections(), 3);

    // A suited list of its heading alone, or empty: the heading height; the empty one also
    // shows the empty label.
    const struct {
        fnd::Value data;
        bool emptyLabel;
    } suited[] = {
        { { { "manjobList", fnd::Value::array() }, { "platename", "适合你的职位" } }, false },
        { { { "manjobList", fnd::Value::array() } }, true },
    };
    for (const auto& c : suited) {
        SCOPED_TRACE(c.data.dump());
        service.on("/jobLecture/manJobList", Reply::success(c.data));
        showRoot(ui::ViewController::create());
        openHall();
        // Without buttons the sum is 0 * 40 + 55. The two cases differ in platename alone: a
        // heading without jobs still counts as content, and the label appears when that is absent
        // as well.
        EXPECT_DOUBLE_EQ(rowHeight(1), 55);
        EXPECT_EQ(showsText(JobForumViewController::kNoDataText), c.emptyLabel);
    }
}

// A lecture list without entries is not a failure. The hall keeps a lecture object whose texts
// read as empty, so code that uses hotJobLecture() after a load finds no null here, and the jobs
// below are shown as usual.
TEST_F(LectureScreens, AnEmptyLectureListGivesAnEmptyLectureAndTheRestShows)
{
    service.on("/jobLecture/hotList", Reply::success({ { "hotJobLectureList", fnd::Value::array() } }));
    openHall();
    ASSERT_NE(hall->hotJobLecture(), nullptr);
    EXPECT_EQ(hall->hotJobLecture()->textForKey("lectureName"), "");
    EXPECT_FALSE(showsText(JobForumViewController::kNoDataText));
    EXPECT_FALSE(hall->table()->isHidden());
    EXPECT_TRUE(alerts().empty());
}

// Tried with the first call of a load and with one from its middle: in both cases the table stays
// hidden as a whole, so a partly loaded hall is never shown.
TEST_F(LectureScreens, ARefusedConnectionAlertsAndTheNextAppearanceLoadsAgain)
{
    for (const char* failing : { JobForumViewController::kStatusMethod, "/jobLecture/manJobList" }) {
        SCOPED_TRACE(failing);
        service.clearRequests();
        service.on(failing, Reply::dropConnection());
        showRoot(ui::ViewController::create());
        openHall();
        EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请检查网络连接！" });
        EXPECT_FALSE(showsText(JobForumViewController::kNoDataText));
        EXPECT_TRUE(hall->table()->isHidden());
        // isFirstCome() stays true after a failure. A hall that has loaded has it false and asks
        // nothing when it appears again, as the first hall test shows.
        EXPECT_TRUE(hall->isFirstCome());

        // The method that failed gets a working reply in the shape that belongs to it: a status,
        // or a job list with its heading. This also leaves the status call working for the second
        // round.
        service.on(failing, Reply::success(std::string(failing) == JobForumViewController::kStatusMethod
                                               ? fnd::Value { { "status", "0" } }
                                               : fnd::Value { { "manjobList", { { { "jobId", "1" } } } },
                                                              { "platename", "X" } }));
        reappear();
        ASSERT_TRUE(testing_support::runUntil([&] { return !hall->loading() && !hall->HUD()->isShowing(); }));
        EXPECT_FALSE(hall->isFirstCome());
        EXPECT_FALSE(hall->table()->isHidden());
    }
}

TEST_F(LectureScreens, AnIndustryLoadsItsFirstPageKeepingTheBarsOffsetAndSelection)
{
    openHall();
    hall->hotJobScroll()->setContentOffset({ 40, 0 });
    // Tag offset 0 is the hall's own entry for all industries, so offset 1 is code 01.
    ASSERT_TRUE(ui::Driver::tap(*hall->hotJobScroll()->viewWithTag(JobForumViewController::kIndustryTag + 1)));
    // The load made the first request for hot jobs, so the tap is the second. Its window starts
    // again at 1, and the list is replaced: 15 jobs, not 30.
    ASSERT_TRUE(waitFor("/jobLecture/industryJobList", 2));
    ASSERT_TRUE(testing_support::runUntil([&] { return !hall->HUD()->isShowing(); }));
    EXPECT_EQ(sent("/jobLecture/industryJobList").back(),
              fnd::Value({ { "industryJobCode", "01" }, { "beginIndex", "1" }, { "endIndex", "15" } }));
    EXPECT_EQ(hall->hotJobList().size(), 15u);
    EXPECT_EQ(hall->currentIndusty(), 1);
    EXPECT_EQ(hall->currentOffSet(), 40);
    EXPECT_DOUBLE_EQ(hall->hotJobScroll()->contentOffset().x, 40) << "the rebuilt bar";
    // Choosing an industry rebuilds the bar, so the button is looked up again by its tag. One
    // fetched before the tap could be a view no longer on the screen.
    auto chosen = std::dynamic_pointer_cast<ui::Button>(
        hall->hotJobScroll()->viewWithTag(JobForumViewController::kIndustryTag + 1));
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(hall->hotJobScroll()->viewWithTag(JobForumViewController::kIndustryLineTag + 1)->backgroundColor(),
              gfx::Color::fromRgb255(255, 0, 100));

    // An industry without hot jobs, chosen from the end of a long list: the bar alone, and
    // the table back within its shorter content.
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*hall->table()));
    ASSERT_TRUE(testing_support::runUntil([&] { return hall->hotJobList().size() == 20 && !hall->hotJobFooter()->isRefreshing(); }));
    auto& table = *hall->table();
    // Starting from the very end makes the offset too large as soon as the jobs are gone. Without
    // a correction the table would be left showing the space below its content.
    table.setContentOffset(table.maximumContentOffset());
    ASSERT_GT(table.contentOffset().y, 0);
    ASSERT_TRUE(ui::Driver::tap(*hall->hotJobScroll()->viewWithTag(JobForumViewController::kIndustryTag + 2)));
    // Counting from the start: the load, the first industry, the footer, and now the industry
    // without jobs.
    ASSERT_TRUE(waitFor("/jobLecture/industryJobList", 4));
    ASSERT_TRUE(testing_support::runUntil([&] { return hall->currentIndusty() == 2 && hall->hotJobList().empty(); }));
    testing_support::runUntilIdle();
    // The bar keeps its 75 when no row of buttons follows it, so the user can still choose another
    // industry.
    EXPECT_DOUBLE_EQ(rowHeight(2), 75);
    EXPECT_LE(table.contentOffset().y, table.maximumContentOffset().y);
    EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*hall->hotJobScroll()));
    EXPECT_EQ(hall->table()->viewWithTag(JobForumViewController::kHotJobTag), nullptr);
    EXPECT_NE(hall->hotJobScroll(), nullptr);
}

// The second window runs from 16 to 30, and the five jobs it finds are added to the fifteen
// already there.
TEST_F(LectureScreens, TheFooterAppendsTheNextFifteen)
{
    hotJobs = 20;
    openHall();
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*hall->table()));
    ASSERT_TRUE(waitFor("/jobLecture/industryJobList", 2));
    ASSERT_TRUE(testing_support::runUntil([&] { return !hall->hotJobFooter()->isRefreshing(); }));
    EXPECT_EQ(sent("/jobLecture/industryJobList").back(),
              fnd::Value({ { "industryJobCode", "-1" }, { "beginIndex", "16" }, { "endIndex", "30" } }));
    EXPECT_EQ(hall->hotJobList().size(), 20u);
    // The window moves on by its full size and not by the number of jobs received: 1, 16, then 31,
    // although the list ends at 20.
    EXPECT_EQ(hall->window().begin, 31);
}

// The item's title is the state: it decides whether the tap subscribes or unsubscribes. A refusal,
// a body that is no valid reply and a dropped connection all count as failures and leave the title
// as it was.
TEST_F(LectureScreens, SubscribingTellsTheOutcomeAndOnlySuccessChangesTheItem)
{
    const struct {
        const char* before;
        Reply reply;
        const char* method;
        const char* message;
        const char* after;
    } cases[] = {
        { "订阅", Reply::success(), "/like/subJobLecture", "订阅成功！", "已订阅" },
        { "订阅", Reply::envelope(3001, "不行"), "/like/subJobLecture", "订阅失败！", "订阅" },
        { "订阅", Reply::raw("<html>busy</html>"), "/like/subJobLecture", "订阅失败！", "订阅" },
        { "已订阅", Reply::success(), "/like/unsubJobLecture", "取消订阅成功！", "订阅" },
        { "已订阅", Reply::dropConnection(), "/like/unsubJobLecture", "取消订阅失败！", "已订阅" },
    };
    openHall();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.message);
        // Clears the alerts of the previous case, since the list below must hold exactly one.
        ui::Application::resetForTesting();
        service.on(c.method, c.reply);
        hall->setRightNavBtmTitle(c.before);
        // The same method serves several cases and its requests add up, so the count is compared
        // with the one taken before the tap.
        const auto before = service.requestsFor(c.method).size();
        // Calling the handler directly goes past the item's disabled state. One request after two
        // calls shows that the handler itself ignores the second while the first is running.
        hall->rightNavItemClicked();
        hall->rightNavItemClicked();
        EXPECT_FALSE(hall->rightNavItem()->isEnabled()) << "no second tap while the call runs";
        ASSERT_TRUE(testing_support::runUntil([&] { return !hall->subscribing(); }));
        EXPECT_EQ(service.requestsFor(c.method).size(), before + 1);
        EXPECT_EQ(sent(c.method).back(), fnd::Value({ { "userId", "1001" } }));
        EXPECT_EQ(alerts(), std::vector<std::string> { std::string("提示 / ") + c.message });
        EXPECT_EQ(itemTitle(*hall), c.after);
    }
}

// Type 1 is sent while the button is not selected and type 2 while it is. A success turns the
// state over and takes the count from the reply, where 0 is shown as an empty title.
TEST_F(LectureScreens, PraiseSendsItsTypeByTheButtonsStateAndShowsTheCount)
{
    openHall();
    const struct {
        const char* count;
        const char* type;
        bool selected;
        const char* title;
    } steps[] = { { "5", "1", true, "5" }, { "0", "2", false, "" } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.type);
        service.on("/jobLecture/praise", Reply::success({ { "praiseNum", step.count } }));
        const auto before = service.requestsFor("/jobLecture/praise").size();
        ui::Driver::tap(*hall->praiseBtm());
        ui::Driver::tap(*hall->praiseBtm());
        EXPECT_FALSE(hall->praiseBtm()->isEnabled()) << "no second tap while the call runs";
        ASSERT_TRUE(testing_support::runUntil([&] { return !hall->praising(); }));
        EXPECT_EQ(service.requestsFor("/jobLecture/praise").size(), before + 1);
        // The number of earlier requests is also the index of this step's request.
        EXPECT_EQ(sent("/jobLecture/praise").at(before),
                  fnd::Value({ { "lectureId", kLectureId }, { "userId", "1001" }, { "praiseType", step.type } }));
        EXPECT_EQ(hall->praiseBtm()->isSelected(), step.selected);
        EXPECT_EQ(hall->praiseBtm()->currentTitle(), step.title);
        // A rebuilt row shows the same.
        hall->table()->reloadData();
        testing_support::runUntilIdle();
        EXPECT_EQ(hall->praiseBtm()->isSelected(), step.selected);
    }
    service.on("/jobLecture/praise", Reply::envelope(3001, "x"));
    ui::Driver::tap(*hall->praiseBtm());
    ASSERT_TRUE(testing_support::runUntil([&] { return !hall->praising(); }));
    // The last step left the button unselected, so a state changed in spite of the refusal would
    // show here as selected.
    EXPECT_FALSE(hall->praiseBtm()->isSelected()) << "a failure changes nothing";
}

// The hall learns the new count while it is covered by the comment input, so the button already
// shows it when the user returns. Comments that belong to something else must leave it alone.
TEST_F(LectureScreens, TheCommentCountFollowsCommentsOnTheHotLectureOnly)
{
    openHall();
    EXPECT_EQ(hall->commentBtm()->currentTitle(), "12");
    // Each count is read beside its icon, not over it, with the title inset of 14 centring it
    // in the room right of the inset.
    ASSERT_EQ(hall->praiseBtm()->currentTitle(), "3");
    for (const auto& [button, icon] : { std::pair{ hall->commentBtm(), hall->commentImage() },
                                        std::pair{ hall->praiseBtm(), hall->praseImage() } }) {
        SCOPED_TRACE(button->currentTitle());
        EXPECT_EQ(button->titleEdgeInsets().left, 14);
        const auto title = button->titleRect();
        // The title is centred between the inset and the right edge. A button 60 wide, for
        // example, would have its title centred at 14 + 46 / 2 = 37.
        EXPECT_NEAR(title.midX(), 14 + (button->bounds().width() - 14) / 2, 0.5);
        // Both rectangles are converted to one common space before they are compared, because each
        // is given in the coordinates of its own view.
        EXPECT_GT(button->convertRectToView(title, nullptr).x(), icon->convertRectToView(icon->bounds(), nullptr).maxX());
    }
    // Two rounds show that the hall still follows the count after its first update.
    for (const char* count : { "13", "14" }) {
        service.on("/jobLecture/addComment", Reply::success({ { "commentNum", count } }));
        ui::Driver::tap(*hall->commentBtm());
        testing_support::runUntilIdle();
        auto input = std::dynamic_pointer_cast<PostCommentViewController>(navigation->topViewController());
        ASSERT_NE(input, nullptr);
        // The input gets the hot lecture's id, the signed-in user and type 4, with which the
        // comment is sent as one on a lecture.
        EXPECT_EQ(input->lectureId(), kLectureId);
        EXPECT_EQ(input->userId(), "1001");
        EXPECT_EQ(input->type(), "4");
        ASSERT_TRUE(ui::Driver::typeText(*input->commentView(), "好"));
        input->rightNavItemClicked();
        ASSERT_TRUE(testing_support::runUntil([&] { return !input->sending(); }));
        ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
        testing_support::runUntilIdle();
        EXPECT_EQ(navigation->topViewController(), hall);
        EXPECT_EQ(hall->commentBtm()->currentTitle(), count);
    }
    // Another lecture and an article are not this lecture.
    service.on("/jobLecture/addComment", Reply::success({ { "commentNum", "99" } }));
    service.on("/ent/articleComment", Reply::success({ { "commentNum", "98" } }));
    // The first call has the right type with another lecture's id, the second the right id with an
    // article's type. If the hall compared the id alone, its count would become 98.
    ASSERT_TRUE(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("好", "3999", "1001", "4"));
    ASSERT_TRUE(JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType("好", kLectureId, "1001", "26"));
    testing_support::runUntilIdle();
    EXPECT_EQ(hall->commentBtm()->currentTitle(), "14");
}

// The detail receives the job's full name although the button shows it cut to six characters, so
// the title must come from the data and not from the button.
TEST_F(LectureScreens, RowsAndButtonsOpenTheirLecture)
{
    openHall();
    const struct {
        std::function<void()> tap;
        const char* title;
        const char* id;
    } cases[] = {
        { [&] { ui::ControllerDriver::tapRow(*hall->table(), ui::IndexPath::forRow(0, 0)); }, "产品经理", kLectureId },
        { [&] { ui::Driver::tap(*hall->table()->viewWithTag(JobForumViewController::kSuitedJobTag + 1)); },
          "人力资源管理专员", "2" },
        { [&] { ui::Driver::tap(*hall->table()->viewWithTag(JobForumViewController::kHotJobTag + 2)); }, "职位3",
          "503" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.tap();
        testing_support::runUntilIdle();
        auto opened = std::dynamic_pointer_cast<JobForumDetailViewController>(navigation->topViewController());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->jobTitle(), c.title);
        EXPECT_EQ(opened->jobID(), c.id);
        EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
        // The detail's load is finished before the screen is popped, so it can't run on into the
        // next case.
        ASSERT_TRUE(testing_support::runUntil([&] { return !opened->loadingPage(); }));
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

// A hall that is closed during its load must be released at once. The load itself is not
// cancelled: its remaining calls still go out, and the results find no hall to go to.
TEST_F(LectureScreens, NoReplyReachesAClosedHall)
{
    service.on("/jobLecture/hotList", Reply::success({ { "hotJobLectureList", { lecture() } } }).after(0.3));
    hall = push(JobForumViewController::create());
    ASSERT_TRUE(waitFor("/jobLecture/hotList", 1));
    std::weak_ptr<JobForumViewController> gone = hall;
    navigation->popViewController(false);
    // The fixture holds a reference besides the navigation stack. Both have to go before the weak
    // pointer can expire, and if the running load owned the hall it would stay alive.
    hall.reset();
    testing_support::runUntilIdle();
    EXPECT_TRUE(gone.expired());
    // The load finishes on its worker and its result is dropped.
    ASSERT_TRUE(waitFor("/jobLecture/industryJobList", 1));
    ASSERT_TRUE(workersSettled());
    EXPECT_TRUE(alerts().empty());
}

// The detail.

TEST_F(LectureScreens, DetailLoadsTwentyAndTheFooterTheNextWithUserZeroSignedOut)
{
    signOut();
    openDetail();
    // The first page sends an empty user id for a signed-out user, while the footer's request
    // below sends "0".
    EXPECT_EQ(sent(JobForumDetailViewController::kDetailMethod),
              (std::vector<fnd::Value> { { { "jobId", "88" }, { "userId", "" }, { "beginIndex", "1" },
                                          { "endIndex", "20" }, { "lectureType", "4" } } }));
    EXPECT_EQ(commentRows(), 20);
    EXPECT_EQ(detail->window().begin, 21);
    EXPECT_EQ(detail->commentBtm()->currentTitle(), "评论 12");
    EXPECT_EQ(detail->praiseBtm()->currentTitle(), "赞");
    ASSERT_TRUE(detail->commentFooter());

    ASSERT_TRUE(ui::ControllerDriver::pullUp(*detail->scroll()));
    ASSERT_TRUE(waitFor(JobForumDetailViewController::kDetailMethod, 2));
    // The service has 25 comments, so the window from 21 to 40 brings five more.
    ASSERT_TRUE(testing_support::runUntil([&] { return commentRows() == 25; }));
    EXPECT_EQ(sent(JobForumDetailViewController::kDetailMethod).back(),
              fnd::Value({ { "jobId", "88" }, { "userId", "0" }, { "beginIndex", "21" }, { "endIndex", "40" },
                           { "lectureType", "4" } }));
    // The scroll view has to grow with the table. Otherwise the rows just added would lie beyond
    // the end of the content and could not be reached.
    EXPECT_DOUBLE_EQ(detail->scroll()->contentSize().height, detail->commentTable()->frame().maxY());

    // An empty page leaves the window.
    ASSERT_TRUE(testing_support::runUntil([&] { return !detail->commentFooter()->isRefreshing(); }));
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*detail->scroll()));
    ASSERT_TRUE(waitFor(JobForumDetailViewController::kDetailMethod, 3));
    ASSERT_TRUE(testing_support::runUntil([&] { return !detail->commentFooter()->isRefreshing(); }));
    // The short second page moved the window from 21 to 41. The third page brought nothing, so the
    // window stays there and the next pull asks for the same range again.
    EXPECT_EQ(detail->window().begin, 41);
    EXPECT_EQ(commentRows(), 25);
}

// The expected heights fit the text plus 41, with a least height of 60: 30 gives 71, 19 gives 60,
// and 18 would give 59 but is raised to 60.
TEST_F(LectureScreens, CommentRowHeightsFollowTheMeasuredText)
{
    const struct {
        double measured;
        double row;
    } cases[] = { { 18, 60 }, { 19, 60 }, { 30, 71 } };
    auto comment = JobComment::create();
    comment->setUserName("u");
    comment->setCommContent("c");
    for (const auto& c : cases) {
        // The wanted height is divided by 15, so that text of size 15 measures exactly that high:
        // 30 becomes a factor of 2.
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>(
            gfx::FixedMetricTextMeasurer::Metrics { 0.5, 1.0, c.measured / 15 }));
        EXPECT_DOUBLE_EQ(JobForumDetailViewController::commentRowHeight(*comment), c.row) << c.measured;
    }
}

TEST_F(LectureScreens, AFirstReplyWithoutCommentsBuildsNoTableALaterOneDoes)
{
    // The window 1 to 0 is empty, so the first reply carries the lecture without comments.
    commentCount = 0;
    openDetail();
    ASSERT_NE(detail->jobDescribe(), nullptr);
    // The description is a single character, so the height comes from the least value of 100 and
    // not from the text.
    EXPECT_GE(detail->jobDescribe()->frame().height(), 100);
    EXPECT_EQ(detail->commentTable(), nullptr);
    EXPECT_EQ(detail->commentFooter(), nullptr);
    EXPECT_DOUBLE_EQ(detail->scroll()->contentSize().height, detail->jobDescribe()->frame().maxY());

    {
        // The detail is already open, so the settings are changed under the lock that the handler
        // takes.
        std::lock_guard lock(mutex);
        commentCount = 2;
        detailData["commentNum"] = "0";
    }
    reappear();
    ASSERT_TRUE(testing_support::runUntil([&] { return commentRows() == 2; }));
    EXPECT_NE(detail->commentFooter(), nullptr);
    // The reply says 0 comments and carries two. The button and the header follow the number in
    // the reply, while the rows follow the list.
    EXPECT_EQ(detail->commentBtm()->currentTitle(), "评论 0");
    EXPECT_EQ(detail->tableViewTitleForHeaderInSection(*detail->commentTable(), 0), "评论(0)");
}

TEST_F(LectureScreens, AnAppearanceEmptiesTheCommentsAtOnceAndReloads)
{
    openDetail();
    ASSERT_EQ(commentRows(), 20);
    // Called directly so that the state can be read before a reply is handled. The old rows must
    // go when the window returns to 1; otherwise the reloaded page would be added to them.
    detail->viewWillAppear(false);
    EXPECT_EQ(commentRows(), 0);
    EXPECT_EQ(detail->window().begin, 1);
    ASSERT_TRUE(testing_support::runUntil([&] { return commentRows() == 20; }));
    EXPECT_EQ(detail->window().begin, 21);
}

TEST_F(LectureScreens, DetailFailuresHideTheOverlay)
{
    dropDetail = true;
    openDetail();
    EXPECT_FALSE(detail->HUD()->isShowing());
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 请检查网络连接！" });
    // No view for the description is built when the connection fails, in contrast to a successful
    // reply without a lecture, which shows a text and raises no alert.
    EXPECT_EQ(detail->jobDescribe(), nullptr);

    ui::Application::resetForTesting();
    dropDetail = false;
    service.on(JobForumDetailViewController::kDetailMethod,
               Reply::withBody(Reply::kSuccessCode, "success", { { "data", nullptr } }));
    showRoot(ui::ViewController::create());
    openDetail();
    EXPECT_TRUE(showsText(JobForumDetailViewController::kNoLectureText));
    EXPECT_TRUE(alerts().empty());
}

// Starts from a lecture the user has already praised, so the tap takes the praise back with type
// 2. The count comes as a number here and as text in other replies; both must be understood.
TEST_F(LectureScreens, DetailPraiseSelectedSendsTwoAndZeroShowsThePlainTitle)
{
    {
        std::lock_guard lock(mutex);
        detailData["isPraise"] = "1";
        detailData["praiseNum"] = "1";
    }
    openDetail();
    EXPECT_TRUE(detail->praiseBtm()->isSelected());
    EXPECT_EQ(detail->praiseBtm()->currentTitle(), "赞 1");
    service.on("/jobLecture/praise", Reply::success({ { "praiseNum", 0 } }));
    ui::Driver::tap(*detail->praiseBtm());
    ASSERT_TRUE(waitFor("/jobLecture/praise", 1));
    ASSERT_TRUE(testing_support::runUntil([&] { return detail->praiseBtm()->isEnabled(); }));
    // The detail sends its job id under the name lectureId.
    EXPECT_EQ(sent("/jobLecture/praise").back(),
              fnd::Value({ { "lectureId", "88" }, { "userId", "1001" }, { "praiseType", "2" } }));
    EXPECT_FALSE(detail->praiseBtm()->isSelected());
    EXPECT_EQ(detail->praiseBtm()->currentTitle(), "赞");
}

// The comment input.

class CommentInput : public LectureScreens {
protected:
    // The target defaults to "4" for lectures and articles alike; the type decides which service
    // method gets it. The new root shown first is the screen that a successful send returns to.
    std::shared_ptr<PostCommentViewController> openInput(const char* type, const char* target = "4")
    {
        input = PostCommentViewController::create();
        input->setLectureId(target);
        input->setUserId("1001");
        input->setType(type);
        showRoot(ui::ViewController::create());
        return push(input);
    }

    std::string counter() const { return input->wordLimitNum()->text(); }

    // Needs openInput() first. The wait also ends at once if the input refuses the text, since
    // sending() then never becomes true. An assertion failing here leaves this helper, not the
    // test that called it.
    void send()
    {
        input->rightNavItemClicked();
        ASSERT_TRUE(testing_support::runUntil([&] { return !input->sending(); }));
    }

    std::shared_ptr<PostCommentViewController> input;
};

// The limit is 500 UTF-16 units, and the counter shows the same units. Text that runs over is cut
// at the limit, or before it if the limit falls inside a character.
TEST_F(CommentInput, TheCounterAndTheLimitKeepWholeCharacters)
{
    openInput("4");
    EXPECT_EQ(counter(), "0/500");
    EXPECT_TRUE(input->commentView()->isFirstResponder());
    EXPECT_TRUE(input->commentView()->frame() == gfx::Rect(10, 74, 300, 98));
    EXPECT_TRUE(input->wordLimitNum()->frame() == gfx::Rect(210, 175, 80, 20));

    // In the second case the emoji covers units 500 and 501, so it goes, and the "y" after it does
    // not move up into the free place. The family takes 8 units and the flag 4: 496 + 8 and 498 +
    // 4 are too long, while 496 + 4 fits exactly.
    const struct {
        std::string pasted;
        std::size_t kept;
    } cases[] = {
        { std::string(600, 'x'), 500 },
        { std::string(499, 'x') + "😀" + "y", 499 },
        { std::string(12, 'x'), 12 },
        // A joined family emoji or a flag across the limit goes whole, leaving no lone half.
        { std::string(496, 'x') + "\U0001F468\u200D\U0001F469\u200D\U0001F467", 496 },
        { std::string(498, 'x') + "\U0001F1E8\U0001F1F3", 498 },
        { std::string(496, 'x') + "\U0001F1E8\U0001F1F3", 500 },
    };
    for (const auto& c : cases) {
        input->commentView()->setText(std::string());
        // Inserted like a paste and not set as a whole, so that the text passes the input's own
        // limit. The field is emptied first because the limit counts what is already there.
        input->commentView()->insertText(c.pasted);
        EXPECT_EQ(fnd::utf16Length(input->commentView()->text()), c.kept);
        EXPECT_EQ(counter(), std::to_string(c.kept) + "/500");
    }
}

TEST_F(CommentInput, AKeyTypesAWholeCharacterAtTheLimit)
{
    // A keyboard sends a joined family emoji whole: past the limit it goes whole, and what was
    // typed before it stays.
    openInput("4");
    // Four emoji of two units and three joiners make 11 units. After 499 units it can't fit, and
    // no part of it may stay behind.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    ASSERT_TRUE(ui::Driver::typeText(std::string(498, 'x') + "y" + family));
    EXPECT_EQ(input->commentView()->text(), std::string(498, 'x') + "y");
    EXPECT_EQ(counter(), "499/500");
}

TEST_F(CommentInput, EmptyIsRefusedAndBlanksAreSent)
{
    openInput("4");
    // The empty text is stopped on the screen itself, before a request is made.
    send();
    EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 评论不能为空" });
    EXPECT_TRUE(service.requestsFor("/jobLecture/addComment").empty());

    service.on("/jobLecture/addComment", Reply::success({ { "commentNum", "3" } }));
    // Blanks are not trimmed before the check, so three spaces count as a comment and are sent.
    ASSERT_TRUE(ui::Driver::typeText(*input->commentView(), "   "));
    send();
    EXPECT_EQ(sent("/jobLecture/addComment").size(), 1u);
}

// Type 4 sends to the lecture method and type 26 to the article method, and the names of the id
// and type parameters change with it. The target and the text are the same in both cases.
TEST_F(CommentInput, EachTypeGoesToItsTargetAndSuccessReturnsToTheOpener)
{
    const struct {
        const char* type;
        const char* method;
        fnd::Value parameter;
    } cases[] = {
        { "4", "/jobLecture/addComment",
          { { "lectureId", "4" }, { "commContent", "很有用" }, { "userId", "1001" }, { "lectureType", "4" } } },
        { "26", "/ent/articleComment",
          { { "articleId", "4" }, { "commContent", "很有用" }, { "userId", "1001" }, { "articleType", "26" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ui::Application::resetForTesting();
        service.on(c.method, Reply::success({ { "commentNum", "13" } }));
        std::vector<fnd::Value> told;
        auto token = fnd::NotificationCenter::defaultCenter().addObserverForName(
            JobForumRequest::kCommentNumChargeNotification, [&](const fnd::Notification& note) {
                told.push_back(*std::static_pointer_cast<fnd::Value>(note.object));
                // Fixes the order of a success: observers hear of the new count first, and the
                // alert follows. A screen behind the input is thus up to date before the user can
                // return to it.
                EXPECT_TRUE(alerts().empty()) << "told before the success alert";
            });
        openInput(c.type);
        auto opener = navigation->viewControllers().front();
        ASSERT_TRUE(ui::Driver::typeText(*input->commentView(), "很有用"));
        // Called twice directly instead of through send(), so that the disabled item can be
        // checked while the first call is still running. The comparison with a single request
        // below shows that the second call did nothing.
        input->rightNavItemClicked();
        input->rightNavItemClicked();
        EXPECT_FALSE(input->rightNavItem()->isEnabled()) << "no second tap while sending";
        ASSERT_TRUE(testing_support::runUntil([&] { return !input->sending(); }));
        EXPECT_EQ(sent(c.method), (std::vector<fnd::Value> { c.parameter }));
        EXPECT_EQ(told, (std::vector<fnd::Value> { "13" }));
        EXPECT_EQ(alerts(), std::vector<std::string> { "提示 / 评论成功" });
        // The input stays open until the alert is confirmed; the button is what returns to the
        // opener.
        ASSERT_TRUE(ui::Driver::pressAlertButton("确定"));
        testing_support::runUntilIdle();
        EXPECT_EQ(navigation->topViewController(), opener);
        service.clearRequests();
    }
}

// A refusal shows the service's own message and a dropped connection shows the general network
// text. The screen stays open with its item enabled, so the user can try again.
TEST_F(CommentInput, AFailedSendShowsWhyAndKeepsTheText)
{
    const struct {
        Reply reply;
        const char* message;
    } cases[] = {
        { Reply::envelope(3001, "X"), "X" },
        { Reply::dropConnection(), "请检查网络连接！" },
    };
    // The text is typed once for both cases. The second send works because the first failure kept
    // it; an emptied field would bring the alert for empty comments instead.
    openInput("4");
    ASSERT_TRUE(ui::Driver::typeText(*input->commentView(), "写得好"));
    for (const auto& c : cases) {
        ui::Application::resetForTesting();
        service.on("/jobLecture/addComment", c.reply);
        send();
        EXPECT_EQ(alerts(), std::vector<std::string> { std::string("提示 / ") + c.message });
        EXPECT_EQ(input->commentView()->text(), "写得好");
        EXPECT_TRUE(input->rightNavItem()->isEnabled());
        EXPECT_EQ(navigation->topViewController(), input);
    }
}

} // namespace
