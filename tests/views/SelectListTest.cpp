/*
 * Checks a choice list that is loaded from a property list or from the opener's records, sorted by
 * code, ticked, and left by choosing a row. A test loads the data with one of the three setters,
 * which already sort it, and show() then attaches the receiver and pushes the screen. A tapped row
 * travels back as a record of code, value and isSelect, paired with the user info that show() set.
 * Animations watch the test clock, so a push, tap or back is followed by advance(1) and
 * runUntilIdle() before its outcome is read.
 */
#include "views/SelectViewController.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/views/OpenerFrame.h"

#include <gtest/gtest.h>

#include <fstream>

using testing_support::advance;
using testing_support::runUntilIdle;

namespace {

// Stores the row and the user info of one call as a pair, so a test can check that they belong
// together and how often the receiver was called.
class Chooser : public selectValueDelegate {
public:
    void setSelectDataUserInfo(const fnd::Value& row, const fnd::Value& userInfo) override
    {
        chosen.push_back({ row, userInfo });
    }
    std::vector<std::pair<fnd::Value, fnd::Value>> chosen;
};

// The temporary stream is closed when its statement ends, so the list is complete on disk before
// the next line of a test loads it.
void writeSelectList(const std::string& name, const fnd::Value& list)
{
    const auto bytes = fnd::writePropertyList(list, fnd::PlistFormat::Xml);
    std::ofstream(testing_support::packageDir() / (name + ".plist"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> column(const fnd::Value& list, const char* key)
{
    std::vector<std::string> values;
    for (const auto& row : list)
        values.push_back(fnd::stringValue(row.at(key)));
    return values;
}

// The choice list pushed over an opener in a shown navigation frame.
class SelectListTest : public OpenerFrame {
protected:
    // The animations are tied to the clock before anything is pushed, so that advance() can carry
    // the push in show() to its end.
    void SetUp() override
    {
        ui::Application::resetForTesting();
        ui::AnimationTiming::setWatchesClock(true);
        copyPackagePictures({ "ico_slc.png" });
        showFrame();
    }

    // Expects a screen whose data is already loaded. The receiver, user info and title are set
    // before the push; the closing layout gives the table its cells, which tickedRows() then
    // reads.
    void show(const std::shared_ptr<SelectViewController>& screen)
    {
        screen->setTouchdelegate(chooser);
        screen->setUserInfo({ { "row", "degree" } });
        screen->initNavBarWithTitle("学历");
        navigation->pushViewController(screen, true);
        advance(1);
        runUntilIdle();
        window->layoutIfNeeded();
    }

    // The ticked rows as the table shows them.
    std::vector<int> tickedRows(SelectViewController& screen)
    {
        // The tick views are read and not isSelect in the data, so a row marked in the list but
        // drawn without its tick is noticed. A row for which the table has no cell is passed over.
        std::vector<int> rows;
        for (int r = 0; r < screen.tableView()->numberOfRowsInSection(0); ++r) {
            auto cell = screen.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(r, 0));
            if (cell && !cell->viewWithTag(SelectViewController::kTickTag)->isHidden())
                rows.push_back(r);
        }
        return rows;
    }

    std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();
};

// The file order is 2, 1, 4, 3, so the entry dropped is 3, and sorting the rest gives 1, 2, 4.
// Sorting first would have dropped 4 instead. In this form each record is a single pair whose key
// is the code and whose value is the text.
TEST_F(SelectListTest, WorkNatureDropsItsLastEntryInFileOrderBeforeSorting)
{
    writeSelectList("WorkNature",
        fnd::Value::array({ { { "2", "兼职" } }, { { "1", "全职" } }, { { "4", "兼职+实习" } }, { { "3", "实习" } } }));
    auto screen = SelectViewController::create();
    screen->setTableViewDataWithPlistValue("WorkNature", "2");
    show(screen);

    EXPECT_EQ(column(screen->menuList(), "code"), (std::vector<std::string> { "1", "2", "4" }));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    auto first = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(first->viewWithTag(SelectViewController::kTextTag))->text(), "全职");
    // The list does contain the code "2" that was passed in, but this way of loading ticks
    // nothing.
    EXPECT_TRUE(tickedRows(*screen).empty());
}

// The last entry in the file, code 1, survives and moves to the front, so dropping the last one is
// peculiar to WorkNature. A missing value is accepted.
TEST_F(SelectListTest, OtherPlainListsKeepEveryEntry)
{
    writeSelectList("EntScale", fnd::Value::array({ { { "3", "100-499人" } }, { { "1", "50人以下" } } }));
    auto screen = SelectViewController::create();
    screen->setTableViewDataWithPlistValue("EntScale", std::nullopt);
    EXPECT_EQ(column(screen->menuList(), "value"), (std::vector<std::string> { "50人以下", "100-499人" }));
}

// An absent value means that the opener passed none. The expected rows are positions after
// sorting, not positions in the file.
struct Tick {
    std::string name;
    std::optional<std::string> value;
    std::vector<int> ticked;
};

class SelectListTicks : public SelectListTest, public testing::WithParamInterface<Tick> { };

// The codes 4, 3, 5 are sorted to 3, 4, 5. The value "4" therefore ticks row 1, although its
// record stands first in the file.
TEST_P(SelectListTicks, RecordModesTickTheRowWhoseCodeIsTheValue)
{
    writeSelectList("Degree",
        fnd::Value::array({ { { "key", "4" }, { "value", "本科" } }, { { "key", "3" }, { "value", "大专" } },
            { { "key", "5" }, { "value", "硕士" } } }));
    auto screen = SelectViewController::create();
    screen->setTableViewDataWithPlistArrayValueWithKeyName("Degree", GetParam().value, "key");
    show(screen);
    EXPECT_EQ(column(screen->menuList(), "value"), (std::vector<std::string> { "大专", "本科", "硕士" }));
    EXPECT_EQ(tickedRows(*screen), GetParam().ticked);
}

// Only the matching code gives a tick. The other cases expect no row at all, not a default such as
// the first one.
INSTANTIATE_TEST_SUITE_P(Values, SelectListTicks,
    testing::Values(Tick { "Matching", "4", { 1 } }, Tick { "Unmatched", "9", {} }, Tick { "Missing", std::nullopt, {} },
        Tick { "Empty", "", {} }),
    [](const testing::TestParamInfo<Tick>& info) { return info.param.name; });

// One id is a number and the other a string. The string "80902" still matches the number 80902,
// both sort together by value, and each keeps its own type as the code. The text comes from
// majorName although the call names only the id's key.
TEST_F(SelectListTest, MajorsComeFromTheOpenersRecords)
{
    auto screen = SelectViewController::create();
    screen->settableViewDataValueWithKeyName(
        fnd::Value::array({ { { "majorId", 80902 }, { "majorName", "软件工程" } },
            { { "majorId", "80901" }, { "majorName", "计算机科学与技术" } } }),
        "80902", "majorId");
    ASSERT_EQ(screen->menuList().size(), 2u);
    EXPECT_EQ(screen->menuList()[0], fnd::Value({ { "code", "80901" }, { "value", "计算机科学与技术" }, { "isSelect", 0 } }));
    EXPECT_EQ(screen->menuList()[1], fnd::Value({ { "code", 80902 }, { "value", "软件工程" }, { "isSelect", 1 } }));
}

TEST_F(SelectListTest, SortingIsASelectionSortByIntegerCode)
{
    // Equal codes do not keep their order: the first "2" is exchanged with the "0" behind it.
    fnd::Value list = fnd::Value::array({ { { "code", "2" }, { "value", "a" } }, { { "code", 1 }, { "value", "b" } },
        { { "code", "2" }, { "value", "c" } }, { { "code", "x" }, { "value", "d" } } });
    // The list is sorted in place; the calls further down show that the sorted list is returned as
    // well.
    SelectViewController::sortListWith(list);
    // The code "x" counts as 0 and goes first, in exchange with "a". Then 1 is already in place,
    // and "c" and "a" are equal, so they stay as they are. A stable sort would have ended in d, b,
    // a, c.
    EXPECT_EQ(column(list, "value"), (std::vector<std::string> { "d", "b", "c", "a" }));

    fnd::Value one = fnd::Value::array({ { { "code", "7" }, { "value", "only" } } });
    // One entry and none are the edges of the sorting loops: both must come back unchanged.
    EXPECT_EQ(SelectViewController::sortListWith(one).size(), 1u);
    fnd::Value none = fnd::Value::array();
    EXPECT_TRUE(SelectViewController::sortListWith(none).empty());
}

// The list was opened with "4" ticked and row 1 is tapped. The record handed back still has
// isSelect 0, so the mark tells what the opener passed in, not what was chosen. The file's "key"
// has become "code".
TEST_F(SelectListTest, ChoosingHandsBackTheRowWithTheUserInfoAndPops)
{
    writeSelectList("Degree",
        fnd::Value::array({ { { "key", "4" }, { "value", "本科" } }, { { "key", "5" }, { "value", "硕士" } } }));
    auto screen = SelectViewController::create();
    screen->setTableViewDataWithPlistArrayValueWithKeyName("Degree", "4", "key");
    show(screen);
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->tableView(), ui::IndexPath::forRow(1, 0)));
    advance(1);
    runUntilIdle();

    ASSERT_EQ(chooser->chosen.size(), 1u);
    EXPECT_EQ(chooser->chosen[0].first, fnd::Value({ { "code", "5" }, { "value", "硕士" }, { "isSelect", 0 } }));
    EXPECT_EQ(chooser->chosen[0].second, fnd::Value({ { "row", "degree" } }));
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SelectListTest, WithoutAReceiverATapStaysAndTheBackControlSendsNothing)
{
    writeSelectList("Degree", fnd::Value::array({ { { "key", "4" }, { "value", "本科" } } }));
    auto screen = SelectViewController::create();
    screen->setTableViewDataWithPlistArrayValueWithKeyName("Degree", "4", "key");
    show(screen);
    // show() always attaches the receiver, so it can be taken away only afterwards.
    screen->setTouchdelegate({});
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*screen->tableView(), ui::IndexPath::forRow(0, 0)));
    advance(1);
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), screen);

    // With the receiver attached again, a call made by the back control would be recorded. The
    // empty list at the end also shows that the earlier tap was not delivered late.
    screen->setTouchdelegate(chooser);
    ASSERT_TRUE(ui::ControllerDriver::tapBack(*navigation));
    advance(1);
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), root);
    EXPECT_TRUE(chooser->chosen.empty());
}

// Uses the client's own degree list, so it also shows that this list has exactly one entry with
// code 4.
TEST_F(SelectListTest, TheListLooksRight)
{
    fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "Degree.plist",
        testing_support::packageDir() / "Degree.plist");
    auto screen = SelectViewController::create();
    screen->setTableViewDataWithPlistArrayValueWithKeyName("Degree", "4", "key");
    show(screen);
    auto png = window->snapshot(1).pngData();
    ASSERT_TRUE(png);
    testing_support::keepPicture(window->snapshot(1), "select-list.png");
    auto ticked = tickedRows(*screen);
    // Needed before ticked[0] is used, and it catches a list in which two rows match.
    ASSERT_EQ(ticked.size(), 1u);
    auto cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(ticked[0], 0));
    auto tick = std::dynamic_pointer_cast<ui::ImageView>(cell->viewWithTag(SelectViewController::kTickTag));
    // A tick view can be unhidden and still have no picture, so the image is checked apart from
    // the visibility.
    EXPECT_TRUE(tick->image().has_value());
    EXPECT_EQ(tick->frame(), (gfx::Rect { 296, 14, 13, 13.5 }));
}

} // namespace
