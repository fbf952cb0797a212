/*
 * Pushes the search screens and the city picker onto a navigation stack and checks what the user
 * would then see. A test builds a controller, sets its flags and delegate before the push, and
 * then reads titles, the search bar or the top of the stack. The picker tests also tap rows and
 * run the event loop until idle before looking at the result. A pick can show up in three places:
 * the opener's delegate, the city kept in the shared user data, and the navigation stack. That
 * user data outlives a single picker, so it is cleared before each run.
 */
#include "core/UserDataManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "search/AdvancedJobsViewController.h"
#include "search/AroundJobViewController.h"
#include "search/CityPageViewController.h"
#include "search/EntPicSearchViewController.h"
#include "search/JobRecommendedViewController.h"
#include "tests/web/ScreenFixture.h"

#include <functional>

namespace {

using SearchScreensTest = ScreenFixture;

TEST_F(SearchScreensTest, EachScreenShowsItsTitleInTheBar)
{
    // Each case holds a factory rather than a finished screen, so the controller is created inside
    // the loop, after the new root is in place.
    const TitledScreen cases[] = {
        {[] { return AdvancedJobsViewController::create(); }, "每日高薪"},
        {[] { return AroundJobViewController::create(); }, "附近工作"},
        {[] { return JobRecommendedViewController::initUserId("42"); }, "职位推荐"},
        {[] { return CityPageViewController::create(); }, "选择城市"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        showRoot(ui::ViewController::create());
        auto screen = push(c.make());
        EXPECT_TRUE(screen->isViewLoaded());
        EXPECT_EQ(screen->title(), c.title);
        EXPECT_TRUE(showsText(c.title));
        EXPECT_NE(screen->leftBtn(), nullptr) << "pushed screens carry the shared back button";
    }
}

TEST_F(SearchScreensTest, TypePresetSetsTheTypeFilterAndNoTitle)
{
    // The flags are 0 or 1 and at most one is set per row. With none set the filter reads 不限; the
    // combined type has a flag of its own and is not expressed by setting the other two.
    const struct {
        int internShip, partTime, both;
        std::string filter;
    } cases[] = {
        {0, 0, 0, "不限"},
        {1, 0, 0, "实习"},
        {0, 1, 0, "兼职"},
        {0, 0, 1, "兼职+实习"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        showRoot(ui::ViewController::create());
        auto search = EntPicSearchViewController::initWithKeyWord("");
        search->setIsInternShip(c.internShip);
        search->setIsParttime(c.partTime);
        search->setIsParttimeAndInterShip(c.both);
        push(search);
        // No title is set at all, which is different from an empty one: the search bar sits in the
        // navigation bar instead.
        EXPECT_EQ(search->title(), std::nullopt);
        EXPECT_EQ(search->typeFilterTitle(), c.filter);
        ASSERT_NE(search->searchBar(), nullptr);
        EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*search->searchBar()));
    }
}

TEST_F(SearchScreensTest, SearchFieldShowsTheKeywordAndTakesTheKeyboardOnlyWhenAskedTo)
{
    auto typing = EntPicSearchViewController::initWithKeyWord("Java");
    // Push flag 1 opens the screen ready for typing; the second half of the test uses 0, where the
    // bar must not become first responder.
    typing->setPushFlag(1);
    push(typing);
    ASSERT_NE(typing->searchBar(), nullptr);
    EXPECT_EQ(typing->strKey(), "Java");
    EXPECT_EQ(typing->searchBar()->text(), "Java");
    EXPECT_EQ(typing->searchBar()->placeholder(), "请输入职位或公司名称");
    // The bar is a direct child of the navigation bar, not of the screen's own view, so its frame
    // below is in navigation bar coordinates.
    EXPECT_EQ(typing->searchBar()->superview().get(), static_cast<ui::View*>(navigation->navigationBar().get()));
    EXPECT_EQ(typing->searchBar()->frame(), (gfx::Rect { 10, 7, 260, 30 })) << "widened while typing";
    EXPECT_TRUE(typing->searchBar()->isFirstResponder());
    EXPECT_EQ(typing->typeFilterTitle(), "不限");

    auto browsing = EntPicSearchViewController::initWithKeyWord("");
    browsing->setPushFlag(0);
    browsing->setIsInternShip(1);
    push(browsing);
    EXPECT_FALSE(browsing->searchBar()->isFirstResponder());
    // This bar spans x 40 to 310, against 10 to 270 for the typing screen.
    EXPECT_EQ(browsing->searchBar()->frame(), (gfx::Rect { 40, 7, 270, 30 }));
    EXPECT_EQ(browsing->typeFilterTitle(), "实习");
}

// Records the answers in the order they arrive, so a test can tell no answer, one answer and a
// repeated answer apart.
class CityChoice : public selectCityDelegate {
public:
    void setSelectCityWithNar(const fnd::Value& city) override { chosen.push_back(city); }
    std::vector<fnd::Value> chosen;
};

class CityPickerTest : public ScreenFixture {
protected:
    // The city table is copied into the package directory before a picker is created, and a failed
    // copy stops the test here. The kept city is reset because the user data manager is shared and
    // would carry a pick over from an earlier test.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(fnd::FileManager::defaultManager().copyItem(
            std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "CityCode.plist",
            testing_support::packageDir() / "CityCode.plist"));
        UserDataManager::sharedUserDataManager()->setSelectCityData(nullptr);
    }
};

TEST_F(CityPickerTest, PickingACityAnswersTheOpenerKeepsItAndReturns)
{
    auto picker = CityPageViewController::create();
    auto opener = std::make_shared<CityChoice>();
    picker->setTouchdelegate(opener);
    picker->setIsUserCity(true);
    push(picker);
    // Row 1 is read and tapped below, so the list needs at least two entries; the assertion stops
    // the test before at(1) could fail.
    ASSERT_GT(picker->cityList().size(), 1u);
    // Copied before the tap, so the later comparisons do not depend on what the picker does to its
    // list.
    const fnd::Value expected = picker->cityList().at(1);
    EXPECT_TRUE(showsText(fnd::stringValue(expected["cityName"])));

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker->table(), ui::IndexPath::forRow(1, 0)));
    // Lets the work started by the tap finish before the answer and the stack are checked.
    testing_support::runUntilIdle();
    ASSERT_EQ(opener->chosen.size(), 1u);
    EXPECT_EQ(opener->chosen[0], expected);
    EXPECT_EQ(UserDataManager::sharedUserDataManager()->selectCityData(), expected);
    // The front of the stack is the root, so finding it on top proves that the picker was popped.
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
}

// Without a delegate a tap is accepted but has no effect on the stack or the kept city. The user
// city flag is left unset here; the table test below repeats this with the flag on.
TEST_F(CityPickerTest, PickingWithoutAnOpenerStaysAndKeepsNoCity)
{
    auto picker = push(CityPageViewController::create());
    ASSERT_GT(picker->cityList().size(), 0u);
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker->table(), ui::IndexPath::forRow(0, 0)));
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), picker);
    EXPECT_TRUE(UserDataManager::sharedUserDataManager()->selectCityData().is_null());
}

// The pickers' rows: 北京市 (row 0) is picked whole despite its cities; 河北省 (row 2) opens
// its cities; 台湾省 (row 31) has none.
TEST_F(CityPickerTest, PicksAnswerByTheLevelRulesAndKeepTheCityOnlyForUserCityOpeners)
{
    using Step = std::function<void(CityPageViewController&)>;
    // Builds a step to be run later, so the row is captured by value. A failing ASSERT inside a
    // step leaves only that step, and the case's remaining steps and checks still run.
    auto tap = [](int row) -> Step {
        return [row](CityPageViewController& picker) {
            ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker.table(), ui::IndexPath::forRow(row, 0)));
            testing_support::runUntilIdle();
        };
    };
    // Picks from the second list, which must already be showing, so in a case this step has to
    // follow a tap that opens a province.
    auto tapCity = [](int row) -> Step {
        return [row](CityPageViewController& picker) {
            ASSERT_FALSE(picker.subCityView()->isHidden());
            ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker.subCityView()->tableView(), ui::IndexPath::forRow(row, 0)));
            testing_support::runUntilIdle();
        };
    };
    // Back works one level at a time: after tap(2), the first call leaves the picker on the stack
    // and the second call pops it.
    auto back = [](CityPageViewController& picker) {
        picker.PopViewController();
        testing_support::runUntilIdle();
    };
    // One run of the picker: the flags it is opened with, the steps, and the state expected after
    // the last step. An empty answer means that the delegate must not be called, and a row with
    // kept set must also name an answer, because the check on the kept city reads it.
    const struct Case {
        const char* name;
        bool userCity;
        bool delegate;
        std::vector<Step> steps;
        std::optional<std::string> answer; // the cityName answered
        bool kept;
        bool left;
        std::string title;
    } cases[] = {
        { "whole pick", false, true, { tap(0) }, "北京市", false, true, "选择城市" },
        { "whole pick, user city", true, true, { tap(0) }, "北京市", true, true, "选择城市" },
        { "province opens its cities", false, true, { tap(2) }, std::nullopt, false, false, "河北省" },
        { "second level, not kept", false, true, { tap(2), tapCity(0) }, "石家庄市", false, true, "河北省" },
        { "second level, user city", true, true, { tap(2), tapCity(0) }, "石家庄市", true, true, "河北省" },
        { "no cities, not kept", false, true, { tap(31) }, "台湾省", false, true, "选择城市" },
        { "no cities, user city", true, true, { tap(31) }, "台湾省", true, true, "选择城市" },
        { "back keeps the province title", false, true, { tap(2), back }, std::nullopt, false, false, "河北省" },
        { "second back leaves unanswered", false, true, { tap(2), back, back }, std::nullopt, false, true, "河北省" },
        { "no delegate stays", true, false, { tap(31) }, std::nullopt, false, false, "选择城市" },
        { "no delegate, second level stays", true, false, { tap(2), tapCity(0) }, std::nullopt, false, false, "河北省" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The kept city is shared between cases, so one left by a user city case would make the
        // next case look as if it had kept its own.
        UserDataManager::sharedUserDataManager()->setSelectCityData(nullptr);
        showRoot(ui::ViewController::create());
        auto picker = CityPageViewController::create();
        // Created even when it is not attached, so that cases without a delegate can check that
        // its list stayed empty.
        auto opener = std::make_shared<CityChoice>();
        if (c.delegate)
            picker->setTouchdelegate(opener);
        picker->setIsUserCity(c.userCity);
        push(picker);
        for (const auto& step : c.steps)
            step(*picker);
        if (c.answer) {
            ASSERT_EQ(opener->chosen.size(), 1u);
            EXPECT_EQ(opener->chosen[0]["cityName"], *c.answer);
        } else {
            EXPECT_TRUE(opener->chosen.empty());
        }
        const auto kept = UserDataManager::sharedUserDataManager()->selectCityData();
        EXPECT_EQ(!kept.is_null(), c.kept);
        if (c.kept) {
            EXPECT_EQ(kept["cityName"], *c.answer);
        }
        // The title is checked whether or not the picker has left. Once a province was opened its
        // name stays as the title, even after going back.
        EXPECT_EQ(navigation->topViewController() != picker, c.left);
        EXPECT_EQ(picker->title(), c.title);
    }
}

// Row numbers used in these tests, such as 2 and 31, count within this list of 34 level-one
// entries, so a change in its contents or order also changes what the other tests tap.
TEST_F(CityPickerTest, TheFirstListHoldsLevelOneWithoutTheWholeCountry)
{
    auto picker = push(CityPageViewController::create());
    ASSERT_EQ(picker->cityList().size(), 34u);
    for (const auto& entry : picker->cityList()) {
        EXPECT_EQ(fnd::intValue(entry["level"]), 1);
        EXPECT_NE(entry["cityCode"], "9000000000");
    }
    EXPECT_EQ(picker->tableViewHeightForRowAtIndexPath(*picker->table(), { 0, 0 }), 44);
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker->table(), ui::IndexPath::forRow(2, 0)));
    testing_support::runUntilIdle();
    // Both flags are expected to be set once a province with cities has been opened.
    EXPECT_TRUE(picker->isTwoLevel());
    EXPECT_TRUE(picker->isSelectLevel());
    EXPECT_TRUE(showsText("石家庄市"));
    EXPECT_EQ(picker->subCityView()->subCityList().size(), 11u);
    // The picture is only stored for a person to look at; no check depends on it.
    testing_support::keepPicture(ui::Screen::main().snapshot(), "city-picker-second-level.png");
}

} // namespace
