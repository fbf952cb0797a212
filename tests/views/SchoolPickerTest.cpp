/*
 * Drives a two-step school picker through real taps, from the region list to the university record
 * handed back to the opener. SetUp writes the region list into the package directory and starts
 * the service that answers the university request; a test that taps a region registers its reply
 * first, because the tap sends the request. The control path is open(), then chooseRegion(), then
 * a tap in the second table, after which the tests read the recorded requests, the tables and the
 * receiver's records. The reply arrives over a socket, so results are polled with runUntil instead
 * of being read straight after a tap.
 */
#include "views/SchoolSelectViewController.h"
#include "views/SubSchoolView.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"
#include "tests/views/OpenerFrame.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

#include <fstream>

using testing_support::runUntil;
using testing_support::runUntilIdle;

namespace {

// Keeps every record in the order it came, so one comparison with an expected vector checks the
// content and the number of calls together.
class SchoolReceiver : public selectSchoolDelegate {
public:
    void setselectSchool(const fnd::Value& record) override { chosen.push_back(record); }
    std::vector<fnd::Value> chosen;
};

// Serves as both the reply and the expected list. The service returns these three whichever region
// is asked for, so the region sent has to be checked on the recorded request and not on the rows
// shown.
const fnd::Value kUniversities = fnd::Value::array({
    { { "universityId", "10001" }, { "universityName", "北京大学" }, { "regionCode", "2000000000" } },
    { { "universityId", "10003" }, { "universityName", "清华大学" }, { "regionCode", "2000000000" } },
    { { "universityId", "10004" }, { "universityName", "北京交通大学" }, { "regionCode", "2000000000" } },
});

// The whole country first, then regions, and entries that are no region: a level of 0 and
// no level at all.
const fnd::Value kCities = fnd::Value::array({
    { { "cityCode", "9000000000" }, { "cityName", "全国" }, { "level", 0 } },
    { { "cityCode", "2000000000" }, { "cityName", "北京市" }, { "level", 1 } },
    { { "cityCode", "-1" }, { "cityName", "其他地区" }, { "level", 1 } },
    { { "cityCode", "3000000000" }, { "cityName", "直辖区域" }, { "level", 0 } },
    { { "cityCode", "2100000000" }, { "cityName", "上海市" }, { "level", "1" } },
    { { "cityCode", "2200000000" }, { "cityName", "未分级" } },
});

// Opening the stream truncates, so a second call with the same name replaces the list. The stream
// is a temporary that is closed at the end of its statement, so the file is complete before the
// picker reads it.
void writePackageList(const std::string& name, const fnd::Value& list)
{
    const auto bytes = fnd::writePropertyList(list, fnd::PlistFormat::Xml);
    std::ofstream(testing_support::packageDir() / (name + ".plist"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Layout runs first so that the snapshot shows current frames. A failed ASSERT here returns from
// this helper only; the calling test is marked failed but carries on.
void writePicture(ui::Window& window, const std::string& name)
{
    window.layoutIfNeeded();
    auto png = window.snapshot(1).pngData();
    ASSERT_TRUE(png);
    testing_support::keepPicture(window.snapshot(1), name);
}

std::vector<std::string> names(const fnd::Value& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows)
        result.push_back(fnd::stringValue(row.at("cityName")));
    return result;
}

// The picker pushed over an opener, the service on loopback. The universities
// come over a socket on a thread of the picker's own.
class SchoolPickerTest : public OpenerFrame {
protected:
    // The service has to run before the package is written, because its address goes into the
    // package as serviceRoot. A failed ASSERT in SetUp keeps the test body from running.
    void SetUp() override
    {
        ui::Application::resetForTesting();
        ASSERT_TRUE(service.start());
        testing_support::writeClientPackage({ { "serviceRoot", service.baseURL() } });
        writePackageList("CityCode", kCities);
        copyPackagePictures({ "ico_slc.png", "arrow_moreoff.png", "arrow_moreon.png" });
        showFrame();
    }

    // Region and receiver are set before the push, so the picker is complete when it appears. The
    // wait asks for both the top position and hasAppeared(), since the push is animated. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<SchoolSelectViewController> open(const std::string& region, bool withReceiver = true)
    {
        auto picker = SchoolSelectViewController::create();
        picker->setAreaWith(region);
        if (withReceiver)
            picker->setSchoolDelegate(receiver);
        navigation->pushViewController(picker, true);
        EXPECT_TRUE(runUntil([&] { return navigation->topViewController() == picker && picker->hasAppeared(); }));
        window->layoutIfNeeded();
        return picker;
    }

    // Taps the region and waits for the university list.
    bool chooseRegion(SchoolSelectViewController& picker, int row)
    {
        // The row counts in the filtered region list, not in the property list. False is returned
        // when the tap itself fails, so callers wrap this in ASSERT_TRUE.
        if (!ui::ControllerDriver::tapRow(*picker.tableView(), ui::IndexPath::forRow(row, 0)))
            return false;
        // Read before any waiting: the indicator has to turn as a direct result of the tap, not
        // once the reply is in.
        EXPECT_TRUE(picker.searchActivityIndicator()->isAnimating());
        // An unhidden second view marks the end of the fetch whether it succeeded or failed, so
        // this wait also serves the failing case.
        const bool shown = runUntil([&] { return !picker.subSchoolView()->isHidden(); });
        window->layoutIfNeeded();
        return shown;
    }

    // Each test gets a new fixture object and with it a new service, so the recorded requests
    // start from none and can be counted absolutely.
    loopback::LoopbackService service { testing_support::kTestCipherKey };
    std::shared_ptr<SchoolReceiver> receiver = std::make_shared<SchoolReceiver>();
};

// Six entries go in and three come out. The whole country, the entry of level 0 and the one
// without a level are dropped, while a level given as the string "1" counts like the number 1.
// That puts 2100000000 in row 2, the row expected to be ticked.
TEST_F(SchoolPickerTest, RegionsAreTheRankedEntriesAfterTheWholeCountryWithTheOpenersTicked)
{
    auto picker = open("2100000000");
    EXPECT_EQ(names(picker->areaList()), (std::vector<std::string> { "北京市", "其他地区", "上海市" }));
    // A row is a record of its own with exactly these keys: the level is gone and isSelect is
    // added as a number.
    EXPECT_EQ(picker->areaList()[2], fnd::Value({ { "cityName", "上海市" }, { "cityCode", "2100000000" }, { "isSelect", 1 } }));
    EXPECT_EQ(fnd::intValue(picker->areaList()[0].at("isSelect")), 0);
    EXPECT_EQ(picker->title(), "选择学校地区");
    EXPECT_TRUE(picker->subSchoolView()->isHidden());
    auto ticked = picker->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0));
    EXPECT_FALSE(ticked->viewWithTag(SchoolSelectViewController::kTickTag)->isHidden());

    // Setting the region again rebuilds the marks. A code that matches no entry leaves no row
    // marked, not even the one marked before.
    picker->setAreaWith("1234");
    for (const auto& row : picker->areaList())
        EXPECT_EQ(fnd::intValue(row.at("isSelect")), 0);

    // The list is read again on each call, so the shortened file takes effect at once. The
    // whole-country entry stays out even when its own code is the one asked for.
    writePackageList("CityCode", fnd::Value::array({ kCities[0] }));
    picker->setAreaWith("9000000000");
    EXPECT_TRUE(picker->areaList().empty());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The row is a position in the filtered list, and provCode is what the service must receive for
// it.
struct Region {
    std::string name;
    int row;
    std::string provCode;
};

class SchoolPickerRegions : public SchoolPickerTest, public testing::WithParamInterface<Region> { };

// The picker is opened with 2000000000 in both cases. The second case taps another row, which
// shows that the request follows the tapped row and not the opener's region.
TEST_P(SchoolPickerRegions, ARegionAsksForItsUniversitiesAndListsThem)
{
    service.on("/dict/university/list", loopback::Reply::success(kUniversities));
    auto picker = open("2000000000");
    ASSERT_TRUE(chooseRegion(*picker, GetParam().row));

    auto asked = service.requestsFor("/dict/university/list");
    // One tap sends one request. The ASSERT also protects the index in the next check.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].parameter, fnd::Value({ { "provCode", GetParam().provCode } }));
    EXPECT_FALSE(picker->searchActivityIndicator()->isAnimating());
    EXPECT_EQ(picker->subSchoolView()->subSchoolList(), kUniversities);
    auto list = picker->subSchoolView()->tableView();
    ASSERT_EQ(list->numberOfRowsInSection(0), 3);
    auto cell = list->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(SubSchoolView::kTextTag))->text(), "清华大学");
}

// Row 1 holds the code "-1", which must go out as an empty provCode; row 0 sends its code as it
// stands.
INSTANTIATE_TEST_SUITE_P(Codes, SchoolPickerRegions,
    testing::Values(Region { "ItsOwnCode", 0, "2000000000" }, Region { "MinusOneAsksWithAnEmptyCode", 1, "" }),
    [](const testing::TestParamInfo<Region>& info) { return info.param.name; });

// An envelope with code 3001 counts as a failure, yet the second view still opens. It has no rows,
// the indicator is stopped and hidden, and the picker stays on top so another region can be tried.
TEST_F(SchoolPickerTest, AFailedFetchShowsAnEmptyList)
{
    service.on("/dict/university/list", loopback::Reply::envelope(3001, "暂无数据"));
    auto picker = open("");
    ASSERT_TRUE(chooseRegion(*picker, 0));
    EXPECT_EQ(picker->subSchoolView()->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(picker->searchActivityIndicator()->isAnimating());
    EXPECT_TRUE(picker->searchActivityIndicator()->isHidden());
    EXPECT_EQ(navigation->topViewController(), picker);
}

// Row 2 is the third record, "10004". The receiver must get it whole, regionCode included, and
// exactly once before the opener is back on top.
TEST_F(SchoolPickerTest, ChoosingAUniversityHandsBackItsRecordAndPops)
{
    service.on("/dict/university/list", loopback::Reply::success(kUniversities));
    auto picker = open("2000000000");
    ASSERT_TRUE(chooseRegion(*picker, 0));
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker->subSchoolView()->tableView(), ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(receiver->chosen, (std::vector<fnd::Value> { kUniversities[2] }));
}

TEST_F(SchoolPickerTest, WithoutAReceiverChoosingKeepsTheScreenOpen)
{
    service.on("/dict/university/list", loopback::Reply::success(kUniversities));
    auto picker = open("2000000000", false);
    ASSERT_TRUE(chooseRegion(*picker, 0));
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*picker->subSchoolView()->tableView(), ui::IndexPath::forRow(0, 0)));
    // Nothing is expected to happen, so there is no condition to poll for; the loop is run dry
    // instead, to give a wrong pop the time to show.
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), picker);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(SchoolPickerTest, BothStepsLookRight)
{
    fnd::FileManager::defaultManager().removeItem(testing_support::packageDir() / "CityCode.plist");
    fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "CityCode.plist",
        testing_support::packageDir() / "CityCode.plist");
    service.on("/dict/university/list", loopback::Reply::success(kUniversities));
    auto picker = open("2000000000");
    // The test list gives only three regions, so more than 20 proves that the client's own list
    // was read in its place.
    ASSERT_GT(picker->areaList().size(), 20u);
    EXPECT_EQ(fnd::stringValue(picker->areaList()[0].at("cityName")), "北京市");
    writePicture(*window, "school-regions.png");
    ASSERT_TRUE(chooseRegion(*picker, 0));
    writePicture(*window, "school-universities.png");
    // The second step covers the region table exactly, so no part of the first step shows beside
    // it.
    EXPECT_EQ(picker->subSchoolView()->frame(), picker->tableView()->frame());
}

} // namespace
