/*
 * Drives the activity, forum, article, Discover and sharing screens through a test harness and
 * checks what a user would see after opening them or tapping a row. The first fixture needs no
 * server; DiscoverRowsTest adds a loopback service and starts signed out. Its row test reads two
 * logs after a tap: page views kept in the user defaults and behaviour records received by the
 * service. A ticking clock installed around the tap gives those logs different times, so their
 * order can be compared.
 */
#include "account/UserLoginViewController.h"
#include "assessment/JobExamViewController.h"
#include "community/ActivityViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/DiscoverViewController.h"
#include "community/JobForumViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/IndexPath.h"
#include "tests/support/ClientPackage.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/web/ServiceScreenFixture.h"
#include "web/ShareWebViewController.h"

#include <atomic>
#include <functional>

namespace {

using CommunityScreensTest = ScreenFixture;

TEST_F(CommunityScreensTest, EachScreenShowsItsTitle)
{
    // The cases hold factories, not screens, so a screen is built when its case is run. The
    // article gets its id and flag inside the factory, before it can be shown.
    const TitledScreen cases[] = {
        {[] { return ActivityViewController::create(); }, "活动专区"},
        {[] { return JobForumViewController::create(); }, "职位讲堂"},
        {[] {
             auto article = ArticleDetailViewController::create();
             article->setArticleID("A-55");
             article->setFlag(1);
             return article;
         },
            "详情"},
    };
    expectTitles(cases);
}

// The device version is shared state that the screen reads, so it is set before each screen is
// created. Under 6.1 the table starts at 0; under 8.0 it starts at 64 and is 568 - 50 - 64 = 454
// high.
TEST_F(CommunityScreensTest, DiscoverIsATabRootMenuWithoutABackButton)
{
    fnd::Device::current().setSystemVersion("6.1");
    auto older = DiscoverViewController::create();
    showRoot(older);
    EXPECT_EQ(older->table()->frame().y(), 0);
    fnd::Device::current().setSystemVersion("8.0");

    auto discover = DiscoverViewController::create();
    showRoot(discover);
    EXPECT_EQ(discover->table()->frame(), gfx::Rect(0, 64, 320, 568 - 50 - 64));
    EXPECT_EQ(discover->title(), "发现");
    EXPECT_EQ(discover->leftBtn(), nullptr);
    for (const char* text : {"发现", "活动专区", "精彩活动，就在这里", "职业测评", "企业点评", "企业薪资", "汇集企业实际薪资"})
        EXPECT_TRUE(showsText(text)) << text;
}

// A clock that moves a second each time it is read, so the times that two records carry tell
// which was made first.
class TickingClock final : public fnd::Clock {
public:
    explicit TickingClock(fnd::Clock& inner) : inner_(inner) { }
    // The count is added before it is raised: the first read gives the inner time, the second that
    // time plus 1, the third plus 2. It is mutable because now() is const, and atomic so that
    // reads from several threads still get different values.
    double now() const override { return inner_.now() + ticks_++; }
    double monotonic() const override { return inner_.monotonic(); }
    void sleepFor(double seconds) override { inner_.sleepFor(seconds); }
    bool isVirtual() const override { return true; }

private:
    fnd::Clock& inner_;
    mutable std::atomic<long long> ticks_ = 0;
};

class DiscoverRowsTest : public ServiceScreenFixture {
protected:
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        // Without stored user data the rows run as for a signed-out user, which the sign-in case
        // below depends on.
        Common::removeAnyFromUserDefaults(UserDataManager::kUserDataKey);
        service.on("/behavior/record", loopback::Reply::success());
    }

    // Taps the row with the ticking clock in place, and the harness's own clock back after.
    bool tapRowTicking(ui::TableView& table, const ui::IndexPath& row)
    {
        // The destructor runs after tapRow has returned its result, on whichever path the function
        // is left, so the ticking clock covers the tap and nothing later.
        struct Restore {
            ~Restore()
            {
                // This shared_ptr has an empty owner and merely points at the harness's clock, so
                // dropping it never deletes that clock.
                fnd::Clock::install(std::shared_ptr<fnd::Clock>(std::shared_ptr<void>(), testing_support::virtualClock()));
            }
        } restore;
        fnd::Clock::install(std::make_shared<TickingClock>(*testing_support::virtualClock()));
        return ui::ControllerDriver::tapRow(table, row);
    }

    // The page views held until the location is known: code and time.
    static std::vector<std::pair<std::string, std::string>> pageViews()
    {
        std::vector<std::pair<std::string, std::string>> views;
        for (const auto& entry : fnd::UserDefaults::standard().arrayForKey("DelayLogList")) {
            const auto text = entry.get<std::string>();
            // An entry is split at its first bar. An entry without one would appear whole in both
            // halves, because npos + 1 wraps to 0.
            const auto bar = text.find('|');
            views.emplace_back(text.substr(0, bar), text.substr(bar + 1));
        }
        return views;
    }

    // The behaviour records the service received: code and time.
    std::vector<std::pair<std::string, std::string>> behaviours() const
    {
        std::vector<std::pair<std::string, std::string>> records;
        for (const auto& request : service.requestsFor("/behavior/record"))
            if (request.parameter)
                if (const auto* logs = fnd::member(*request.parameter, "logs"))
                    records.emplace_back(logs->value("type", ""), logs->value("operateTime", ""));
        return records;
    }
};

TEST_F(DiscoverRowsTest, DiscoverRowsOpenTheirScreensAndLogTheirCodes)
{
    const auto webPage = [&](const std::string& path) {
        // The path is copied because the returned function outlives the parameter it came from.
        return [&, path](ui::ViewController& top) {
            auto* page = dynamic_cast<ShareWebViewController*>(&top);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->url(), service.url(path));
            for (const auto& flag : {page->isCheckLogin(), page->isShowNav(), page->NavTitle(), page->isPassPort(),
                                     page->isOrginURL()})
                EXPECT_EQ(flag, "0");
        };
    };
    const struct {
        int section, row;
        std::string code;
        bool behaviour;
        std::function<void(ui::ViewController&)> opened;
    } cases[] = {
        {0, 0, "115", false, [](ui::ViewController& top) { EXPECT_TRUE(dynamic_cast<ActivityViewController*>(&top)); }},
        {1, 0, "62", false,
            [&](ui::ViewController& top) {
                auto* login = dynamic_cast<UserLoginViewController*>(&top);
                ASSERT_TRUE(login);
                // The sign-in reports back to the Discover screen at the root of the stack, not to
                // the navigation controller.
                EXPECT_EQ(login->delegate(), navigation->viewControllers().front());
            }},
        {1, 1, "144", true, webPage("/Salary/commentindex")},
        {1, 2, "145", true, webPage("/salary/salaryIndex")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Both logs are emptied before each case, so the single entry expected later can come from
        // this tap alone.
        fnd::UserDefaults::standard().removeObjectForKey("DelayLogList");
        service.clearRequests();
        auto discover = DiscoverViewController::create();
        showRoot(discover);
        ASSERT_TRUE(tapRowTicking(*discover->table(), ui::IndexPath::forRow(c.row, c.section)));
        testing_support::advance(1);
        auto top = navigation->topViewController();
        ASSERT_NE(top, discover);
        c.opened(*top);
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());

        const auto views = pageViews();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].first, c.code);
        if (!c.behaviour) {
            // Nothing signals that a record was not sent, so pending work is run out before the
            // list is checked to be empty.
            testing_support::runUntilIdle();
            EXPECT_TRUE(behaviours().empty());
            continue;
        }
        ASSERT_TRUE(testing_support::runUntil([&] { return behaviours().size() == 1; }, 10));
        EXPECT_EQ(behaviours()[0].first, c.code);
        // The times are compared as text. The ticking clock makes them differ even though the
        // harness's own clock may not move during the tap.
        EXPECT_LT(behaviours()[0].second, views[0].second) << "the behaviour is recorded before the page view";
    }
}

// The counterpart of the signed-out case above: with a stored userId, row 0 of section 1 opens the
// assessments instead of the sign-in.
TEST_F(CommunityScreensTest, DiscoverOpensTheAssessmentsOnlyForASignedInUser)
{
    Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}}, UserDataManager::kUserDataKey);
    auto discover = DiscoverViewController::create();
    showRoot(discover);
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*discover->table(), ui::IndexPath::forRow(0, 1)));
    testing_support::advance(1);
    EXPECT_NE(std::dynamic_pointer_cast<JobExamViewController>(navigation->topViewController()), nullptr);
}

TEST_F(CommunityScreensTest, ArticleKeepsWhatTheRouterGaveIt)
{
    auto article = ArticleDetailViewController::create();
    EXPECT_EQ(article->flag(), 0);
    article->setArticleID("A-55");
    article->setFlag(1);
    // Pushing runs the screen's loading and appearance, which must not put the flag back to its
    // default of 0 or clear the id.
    push(article);
    EXPECT_EQ(article->articleID(), "A-55");
    EXPECT_EQ(article->flag(), 1);
}

} // namespace
