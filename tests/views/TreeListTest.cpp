/*
 * Exercises a tree of tables that shows one level at full width and, after a choice, the next
 * level beside it from x = 100 on. Places answers as data source and delegate at once: the tree
 * announces a reload before it builds the new cells, and Places notes the parent row there so that
 * the cells get names that prove where they belong. The tests tap with tapRow(), let a slide
 * finish with settle(), and then compare the level, the live tables and the recorded calls. back()
 * is ignored during a slide, so settle() has to stand between steps that move from level to level.
 */
#include "views/InfiniteTreeTableView.h"
#include "views/InfiniteTreeView.h"
#include "views/UserInfoCell.h"

#include "platform/foundation/FileManager.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>


using testing_support::advance;
using testing_support::runUntilIdle;

namespace {

// Three levels of place names: five provinces, four cities under each, three districts under
// each city. Writes down what the tree asked and told.
class Places : public PushTreeViewDataSource, public PushTreeViewDelegate {
public:
    int numberOfSectionsInLevel(long) override { return 1; }
    // Counts the calls, not the rows. A test compares the count before and after a tap to prove
    // that a table was not loaded again.
    int numberOfRowsInLevelSection(long level, int) override
    {
        ++rowCounts[level];
        return level == 0 ? 5 : level == 1 ? 4 : 3;
    }
    // The text is set on new and reused cells alike, because a reused one still carries the name
    // of its earlier row.
    std::shared_ptr<ui::TableViewCell> pushTreeViewLevelIndexPath(InfiniteTreeView& tree, long level,
        const ui::IndexPath& path) override
    {
        auto cell = std::dynamic_pointer_cast<UserInfoCell>(tree.dequeueReusableCellWithIdentifier(UserInfoCell::kReuseIdentifier));
        if (!cell)
            cell = UserInfoCell::cellFromNib();
        cell->myTextLabel()->setText(name(level, path.row));
        return cell;
    }
    // The path is the chosen row in the level above the one about to load, so for level 1 it is a
    // province and for level 2 a city. Without a path, as on the way back to level 0, both numbers
    // stay as they are.
    void pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(InfiniteTreeView&, long current, long level,
        const std::optional<ui::IndexPath>& path) override
    {
        reloads.push_back({ current, level, path });
        if (path && level == 1)
            province = path->row;
        if (path && level == 2)
            city = path->row;
    }
    void pushTreeViewDidSelectedLevelIndexPath(InfiniteTreeView&, long level, const ui::IndexPath& path) override
    {
        selections.push_back({ level, path.row });
    }
    // With deepest at 2, rows of levels 0 and 1 open another table and rows of level 2 do not.
    // With 0 no row opens anything.
    bool pushTreeViewHasNextLevelCurrentLevelIndexPath(InfiniteTreeView&, long level, const ui::IndexPath&) override
    {
        return level < deepest;
    }

    // The name carries the parent's row: row 1 under province 3 is "省3市1". A district names only
    // its city, so row 0 under city 3 is "市3区0", whatever the province.
    std::string name(long level, int row) const
    {
        if (level == 0)
            return "省" + std::to_string(row);
        if (level == 1)
            return "省" + std::to_string(province) + "市" + std::to_string(row);
        return "市" + std::to_string(city) + "区" + std::to_string(row);
    }

    // Holds the level the tree was on, the one it is about to load and the parent row. The
    // defaulted comparison lets a whole history be checked in one step.
    struct Reload {
        long current;
        long level;
        std::optional<ui::IndexPath> path;
        friend bool operator==(const Reload&, const Reload&) = default;
    };
    // Tests lower this before the first tap to make a level the last one.
    long deepest = 2;
    int province = 0;
    int city = 0;
    std::map<long, int> rowCounts;
    std::vector<Reload> reloads;
    std::vector<std::pair<long, int>> selections;
};

// Only the one method a delegate must answer.
class Silent : public PushTreeViewDelegate {
public:
    // Leaves the remaining questions, heights and next level among them, to the answers the
    // delegate's base class gives.
    void pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(InfiniteTreeView&, long, long,
        const std::optional<ui::IndexPath>&) override
    {
        ++reloads;
    }
    int reloads = 0;
};

ui::IndexPath row(int r)
{
    return ui::IndexPath::forRow(r, 0);
}

class TreeListTest : public testing::Test {
protected:
    // The tree's place at y = 64 and its size of 320 by 400 are what the expected frames and the
    // sampled pixel below are worked out from. The loop is run at the end so that a test starts
    // with the first level loaded and no work pending.
    void SetUp() override
    {
        ui::Application::resetForTesting();
        ui::AnimationTiming::setWatchesClock(true);
        fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / "bgline_line.png",
            testing_support::packageDir() / "bgline_line.png");
        window = ui::Window::create();
        window->setBackgroundColor(gfx::Color::white());
        window->makeKeyAndVisible();
        tree = InfiniteTreeView::loadFromXib();
        tree->setFrame({ 0, 64, 320, 400 });
        tree->setDataSource(places);
        tree->setDelegate(places);
        window->addSubview(tree);
        runUntilIdle();
    }

    // The clock setting is shared by the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override
    {
        ui::AnimationTiming::reset();
        ui::Application::resetForTesting();
    }

    // Gives null for a level whose table is not live, for example level 0 while levels 1 and 2 are
    // shown.
    std::shared_ptr<InfiniteTreeTableView> table(long level) { return tree->tableViewOfLevel(level); }

    // A person's tap on the row where it shows: a table on the left is covered from x = 100 on.
    void tapRow(long level, int r)
    {
        auto shown = table(level);
        ASSERT_TRUE(shown) << "no table of level " << level;
        // Layout comes before the row's rectangle is read, since a table that was just moved or
        // reloaded may still have old positions. The rectangle is then converted to window
        // coordinates, which the driver taps in.
        tree->layoutIfNeeded();
        const gfx::Rect rect = shown->convertRectToView(shown->rectForRowAtIndexPath(row(r)), nullptr);
        ASSERT_FALSE(rect.isEmpty());
        // A table at x = 0 may be full width or half covered, and 50 hits it in both cases. The
        // middle of a 320 wide table is 160, which would land on the table beside it.
        const double x = shown->frame().origin.x == 0 ? 50 : ui::Driver::screenCenter(*shown).x;
        ASSERT_TRUE(ui::Driver::tapAt({ x, rect.origin.y + rect.height() / 2 }));
    }

    // Goes a little beyond the duration, so the slide is over and not just at its last moment, and
    // then runs the work that its end has queued.
    void settle()
    {
        advance(InfiniteTreeView::kAnimationDuration + 0.01);
        runUntilIdle();
    }

    std::shared_ptr<Places> places = std::make_shared<Places>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<InfiniteTreeView> tree;
};

// The choice is kept and reported, but no reload is announced. The single table keeps the full
// width and the divider stays hidden.
TEST_F(TreeListTest, ARowWithoutNextLevelIsOnlyRememberedAndReported)
{
    places->deepest = 0;
    tapRow(0, 2);
    runUntilIdle();

    EXPECT_EQ(places->selections, (std::vector<std::pair<long, int>> { { 0, 2 } }));
    EXPECT_TRUE(places->reloads.empty());
    EXPECT_EQ(tree->selectedIndexPathAtLevel(0), row(2));
    EXPECT_EQ(tree->level(), 0);
    EXPECT_FALSE(tree->isAnimating());
    ASSERT_EQ(tree->liveTables().size(), 1u);
    EXPECT_EQ(table(0)->frame(), tree->bounds());
    EXPECT_TRUE(tree->lineView()->isHidden());
}

TEST_F(TreeListTest, ARowWithNextLevelSlidesItsTableBesideTheParentOverTheClock)
{
    tapRow(0, 3);

    // The announcement comes with the tap itself: from level 0 to level 1, with row 3 as the
    // parent.
    EXPECT_EQ(places->reloads, (std::vector<Places::Reload> { { 0, 1, row(3) } }));
    EXPECT_EQ(tree->level(), 1);
    auto child = table(1);
    ASSERT_TRUE(child);
    // The frame is already the final one while the slide is still running. The width is what is
    // left of the tree: 320 - 100 = 220.
    EXPECT_EQ(child->frame(), (gfx::Rect { 100, 0, 220, 400 }));
    EXPECT_FALSE(child->isHidden());
    EXPECT_TRUE(tree->isAnimating());
    // 0.29 seconds is still inside the slide and 0.31 is past it, which holds the duration close
    // to 0.3.
    advance(0.29);
    EXPECT_TRUE(tree->isAnimating());
    advance(0.02);
    runUntilIdle();
    EXPECT_FALSE(tree->isAnimating());
    EXPECT_FALSE(tree->lineView()->isHidden());
    EXPECT_EQ(tree->lineView()->frame(), (gfx::Rect { 100, 0, 1, 400 }));
    // The divider has to be the last subview, or a table would be drawn over it.
    EXPECT_EQ(tree->subviews().back(), tree->lineView());
    EXPECT_EQ(table(0)->frame().origin.x, 0);

    auto cell = child->cellForRowAtIndexPath(row(1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().width(), 220);
    EXPECT_EQ(std::dynamic_pointer_cast<UserInfoCell>(cell)->myTextLabel()->text(), "省3市1");
}

// The delegate hears of both taps, hence two announcements. The data source is not asked again,
// the table and its frame stay the same, and nothing slides.
TEST_F(TreeListTest, TappingTheRowThatOpenedTheShownLevelAgainReloadsNothing)
{
    tapRow(0, 1);
    settle();
    auto child = table(1);
    const gfx::Rect before = child->frame();
    // Taken after settle(), so the calls made for the first load are already included.
    const int counted = places->rowCounts[1];

    tapRow(0, 1);
    runUntilIdle();

    EXPECT_EQ(places->reloads.size(), 2u);
    EXPECT_EQ(places->reloads.back(), (Places::Reload { 0, 1, row(1) }));
    EXPECT_EQ(places->rowCounts[1], counted);
    EXPECT_EQ(table(1), child);
    EXPECT_EQ(child->frame(), before);
    EXPECT_FALSE(tree->isAnimating());
    EXPECT_EQ(tree->level(), 1);
}

// Level 1 is the last here, so the tap on row 2 is only remembered. Choosing province 4 then fills
// the same table with new cities without a slide, and the remembered city is dropped because it
// belonged to province 1.
TEST_F(TreeListTest, AnotherLeftRowReloadsTheRightTableInPlaceAndForgetsDeeperChoices)
{
    places->deepest = 1;
    tapRow(0, 1);
    settle();
    auto child = table(1);
    tapRow(1, 2);
    ASSERT_EQ(tree->selectedIndexPathAtLevel(1), row(2));

    tapRow(0, 4);
    EXPECT_FALSE(tree->isAnimating());
    runUntilIdle();

    EXPECT_EQ(table(1), child);
    EXPECT_EQ(child->frame(), (gfx::Rect { 100, 0, 220, 400 }));
    EXPECT_EQ(tree->selectedIndexPathAtLevel(1), std::nullopt);
    EXPECT_EQ(tree->selectedIndexPathAtLevel(0), row(4));
    EXPECT_EQ(std::dynamic_pointer_cast<UserInfoCell>(child->cellForRowAtIndexPath(row(0)))->myTextLabel()->text(), "省4市0");
    // The table was reused, so the row chosen under the old province must not still look selected.
    EXPECT_FALSE(child->cellForRowAtIndexPath(row(2))->isSelected());

    tree->back();
    settle();
    EXPECT_EQ(tree->level(), 0);
    EXPECT_EQ(tree->liveTables().size(), 1u);
}

// The call in mid-slide changes neither the level nor the number of announcements, and it is not
// made up for later: after settle() the child is still there.
TEST_F(TreeListTest, BackIsIgnoredWhileALevelSlides)
{
    tapRow(0, 0);
    ASSERT_TRUE(tree->isAnimating());
    tree->back();
    EXPECT_EQ(tree->level(), 1);
    EXPECT_EQ(places->reloads.size(), 1u);
    settle();
    EXPECT_EQ(tree->level(), 1);
    EXPECT_FALSE(table(1)->isHidden());
}

// Goes down to level 2 and back twice, so that three tables have been in use before the full-width
// list returns.
TEST_F(TreeListTest, BackFromTheFirstLevelRestoresTheFullWidthListWithItsChoice)
{
    tapRow(0, 2);
    settle();
    tapRow(1, 1);
    settle();
    tree->back();
    settle();
    ASSERT_EQ(tree->level(), 1);

    tree->back();
    // Going back is announced at once, before the slide has ended, and without a parent row.
    EXPECT_EQ(places->reloads.back(), (Places::Reload { 1, 0, std::nullopt }));
    settle();

    EXPECT_EQ(tree->level(), 0);
    EXPECT_EQ(tree->currentReloadDataLevel(), 0);
    ASSERT_EQ(tree->liveTables().size(), 1u);
    auto list = table(0);
    EXPECT_EQ(list->frame(), tree->bounds());
    EXPECT_TRUE(tree->lineView()->isHidden());
    // Of the three tables one is live again and two wait for reuse.
    EXPECT_EQ(tree->spareCount(), 2u);
    EXPECT_EQ(tree->selectedIndexPathAtLevel(1), std::nullopt);
    tree->layoutIfNeeded();
    auto chosen = list->cellForRowAtIndexPath(row(2));
    ASSERT_TRUE(chosen);
    // The choice of level 0 outlived the trip to level 2, and the cell is laid out to the full 320
    // again. The choice made in level 1 is forgotten.
    EXPECT_TRUE(chosen->isSelected());
    EXPECT_EQ(chosen->frame().width(), 320);
    EXPECT_FALSE(list->cellForRowAtIndexPath(row(1))->isSelected());
}

// Only two tables are live at a time. On level 2 the first table is gone, the second has moved to
// x = 0 and the third takes its place on the right. Going back brings level 0 in again with row 1
// still selected.
TEST_F(TreeListTest, ThreeLevelsReuseTheSameThreeTablesAndPopBackToTwo)
{
    tapRow(0, 1);
    settle();
    tapRow(1, 3);
    settle();

    EXPECT_EQ(tree->level(), 2);
    ASSERT_EQ(tree->liveTables().size(), 2u);
    EXPECT_EQ(table(0), nullptr);
    EXPECT_EQ(table(1)->frame().origin.x, 0);
    EXPECT_EQ(table(2)->frame(), (gfx::Rect { 100, 0, 220, 400 }));
    EXPECT_EQ(std::dynamic_pointer_cast<UserInfoCell>(table(2)->cellForRowAtIndexPath(row(0)))->myTextLabel()->text(), "市3区0");

    tree->back();
    settle();
    EXPECT_EQ(tree->level(), 1);
    ASSERT_EQ(tree->liveTables().size(), 2u);
    EXPECT_EQ(table(0)->frame(), tree->bounds());
    EXPECT_EQ(table(1)->frame(), (gfx::Rect { 100, 0, 220, 400 }));
    EXPECT_FALSE(tree->lineView()->isHidden());
    EXPECT_EQ(tree->lineView()->frame().origin.x, 100);
    tree->layoutIfNeeded();
    EXPECT_TRUE(table(0)->cellForRowAtIndexPath(row(1))->isSelected());
}

// A choice made in code is reported like a tap. Without animation the child, its frame and the
// divider are final on return, with no help from the clock. This holds for that one push only; the
// following tap slides again.
TEST_F(TreeListTest, AChoiceMadeInCodeWithoutAnimationPushesAtOnceAndTheNextPushSlidesAgain)
{
    tree->selectedAtLevelIndexPathAnimated(0, row(2), false);

    EXPECT_EQ(places->selections, (std::vector<std::pair<long, int>> { { 0, 2 } }));
    EXPECT_FALSE(tree->isAnimating());
    EXPECT_EQ(tree->level(), 1);
    EXPECT_EQ(table(1)->frame(), (gfx::Rect { 100, 0, 220, 400 }));
    EXPECT_FALSE(tree->lineView()->isHidden());
    EXPECT_EQ(tree->lineView()->frame().origin.x, 100);

    tapRow(1, 0);
    EXPECT_TRUE(tree->isAnimating());
    settle();
    EXPECT_EQ(tree->level(), 2);
}

// The table has to be reloaded after the delegate is changed, so that the heights are asked for
// anew.
TEST_F(TreeListTest, WithoutHeightAnswersHeadersAreTwentyAndRowsFiftyFive)
{
    auto silent = std::make_shared<Silent>();
    tree->setDelegate(silent);
    tree->reloadData();
    tree->layoutIfNeeded();
    EXPECT_EQ(table(0)->rectForRowAtIndexPath(row(0)).height(), 55);
    EXPECT_EQ(table(0)->rectForHeaderInSection(0).height(), 20);

    // This delegate gives no answer about a next level, so the tap opens none and announces
    // nothing.
    tapRow(0, 0);
    EXPECT_EQ(silent->reloads, 0);
    EXPECT_EQ(tree->level(), 0);
}

// Level 1 is the last here, so the second tap only selects a row and the picture shows one
// selected row in each list.
TEST_F(TreeListTest, RendersTwoLevelsSideBySide)
{
    places->deepest = 1;
    tapRow(0, 1);
    settle();
    tapRow(1, 2);
    window->layoutIfNeeded();
    auto png = window->snapshot(1).pngData();
    ASSERT_TRUE(png);
    testing_support::keepPicture(window->snapshot(1), "tree-list.png");
    // The divider is drawn between the two lists.
    auto picture = window->snapshot(1);
    // The divider is one point wide at x = 100 of the tree. With the tree starting at y = 64, 264
    // is halfway down its 400 points.
    EXPECT_EQ(picture.colorAt(100, 64 + 200), gfx::Color::fromRgb255(221, 221, 221));
}

} // namespace
