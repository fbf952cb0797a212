/*
 * Checks a table view against a data source that names its rows by section and number and records
 * what the table asks and tells it. The show helper builds that source and a table of 320 by 440
 * points, which at 44 points a row has room for ten rows, and lays the window out so that cells
 * exist. Tests then tap, swipe, scroll or change rows and compare the table's own account with the
 * recorded paths and the visible texts. Before rows are inserted or deleted the source's counts
 * must already be changed. Cell texts are written just when a cell is asked for, so an old text on
 * a moved cell shows that the cell was kept.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

#include <map>
#include <set>

using testing_support::advance;
using testing_support::runUntilIdle;

namespace {

using Paths = std::vector<ui::IndexPath>;

// Rows named "s-r", counts per section as given; remembers what the table asked.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Rows(std::vector<int> counts)
        : counts(std::move(counts))
    {
    }

    int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(counts.size()); }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override
    {
        // Asking for a section outside the counts throws, so a table that queries sections it was
        // not given makes the test fail.
        return counts.at(static_cast<std::size_t>(section));
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // Written down before a cell is found or made, so the list holds each request in order,
        // including those answered with a reused cell.
        asked.push_back(path);
        std::shared_ptr<ui::TableViewCell> cell;
        // The first lookup for a path adds an empty pointer to the map; the cell is then made
        // below and stored, and later requests find it.
        if (source == Source::OwnCellPerRow)
            cell = ownCells[path];
        else if (source == Source::Dequeues)
            cell = table.dequeueReusableCell("Cell");
        if (cell) {
            ++reused;
        } else {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
            made.insert(cell.get());
            everyCell.push_back(cell);
            if (source == Source::OwnCellPerRow)
                ownCells[path] = cell;
        }
        // Set on reused cells too, since a dequeued cell still carries the text of the row it
        // served before.
        cell->textLabel()->setText(std::to_string(path.section) + "-" + std::to_string(path.row));
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, int section) override
    {
        if (titled)
            return "第" + std::to_string(section) + "组";
        return std::nullopt;
    }
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override
    {
        // With lockedRow at its default of -1 no row is locked. The same field also refuses
        // selection below.
        return editable && path.row != lockedRow;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table, ui::TableViewCellEditingStyle style,
        const ui::IndexPath& path) override
    {
        commits.push_back(path);
        if (style == ui::TableViewCellEditingStyle::Delete) {
            // The count goes down before the table is told, so that the source already agrees with
            // the table once the row is gone, for example 4 rows left of 5.
            --counts.at(static_cast<std::size_t>(path.section));
            table.deleteRowsAtIndexPaths({path});
        }
    }

    std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override
    {
        return "删除";
    }
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override
    {
        if (path.row == lockedRow)
            return std::nullopt;
        return path;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { selected.push_back(path); }
    void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { deselected.push_back(path); }
    void tableViewWillBeginEditingRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { editingBegan.push_back(path); }
    void tableViewDidEndEditingRowAtIndexPath(ui::TableView&, const std::optional<ui::IndexPath>& path) override
    {
        // An ending without a path is recorded as -1, -1, which no real row has, so it still
        // counts as an event.
        editingEnded.push_back(path.value_or(ui::IndexPath{-1, -1}));
    }

    std::vector<int> counts;
    bool titled = false;
    bool editable = true;
    int lockedRow = -1;
    Paths asked;
    Paths commits;
    Paths selected;
    Paths deselected;
    Paths editingBegan;
    Paths editingEnded;
    // Plain pointers, used to compare identity and never followed; they do not keep a cell alive.
    std::set<const ui::TableViewCell*> made;
    int reused = 0;

    // How the source comes by its cells: from the table's queue, built anew every time, or its
    // own cell for each row, kept and handed out again as a static screen does.
    enum class Source { Dequeues, BuildsFresh, OwnCellPerRow };
    Source source = Source::Dequeues;
    std::map<ui::IndexPath, std::shared_ptr<ui::TableViewCell>> ownCells;
    // Weak pointers, so that the reuse test can count the cells still held elsewhere without
    // holding them itself.
    std::vector<std::weak_ptr<ui::TableViewCell>> everyCell;
};

class TableViewTest : public UiTest {
protected:
    // The source mode is set before the table gets its data source, so the first cells are already
    // made in that way. The layout pass at the end lets a test look at cells straight away.
    // Calling this again replaces both members, but the old table stays in the window until it is
    // removed.
    void show(std::vector<int> counts, ui::TableViewStyle style = ui::TableViewStyle::Plain,
        Rows::Source source = Rows::Source::Dequeues)
    {
        rows = std::make_shared<Rows>(std::move(counts));
        rows->source = source;
        table = ui::TableView::create({0, 0, 320, 440}, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
    }

    std::vector<std::string> visibleTexts()
    {
        std::vector<std::string> texts;
        for (const auto& cell : table->visibleCells())
            texts.push_back(cell->textLabel()->text());
        return texts;
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<ui::TableView> table;
};

TEST_F(TableViewTest, ReportsTheRowsItsDataSourceDeclaresAndAsksForNoOthers)
{
    show({2, 3, 1});

    EXPECT_EQ(table->numberOfSections(), 3);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 3);
    EXPECT_EQ(table->numberOfRowsInSection(2), 1);
    // Section 3 does not exist; the table answers 0 by itself, as the source would throw for that
    // index.
    EXPECT_EQ(table->numberOfRowsInSection(3), 0);
    EXPECT_EQ(rows->asked, (Paths{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 0}}));
    // Two rows of section 0 and two of section 1 lie above, so the row starts at 4 * 44 = 176.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), (gfx::Rect{0, 44 * 4, 320, 44}));
    EXPECT_EQ(table->contentSize().height, 44 * 6);
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 44 * 4 + 5}), (ui::IndexPath{1, 2}));
    // Six rows end at 264, so the point at 269 lies below the last one and belongs to no row.
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 44 * 6 + 5}));
}

TEST_F(TableViewTest, OnlyRowsInViewHaveCells)
{
    show({100});
    // The table is 440 high and a row 44, which gives exactly ten rows, and the other ninety are
    // not asked for.
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(rows->asked.size(), 10u);
    EXPECT_EQ(visibleTexts().front(), "0-0");
}

TEST_F(TableViewTest, TappingARowSelectsItAndTellsTheDelegateWithItsPath)
{
    show({2, 3, 1});

    ASSERT_TRUE(ui::ControllerDriver::tapRow(*table, {1, 2}));
    EXPECT_EQ(rows->selected, (Paths{{1, 2}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{1, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({1, 2})->isSelected());

    // Another row takes the selection; the first is told it lost it.
    ui::ControllerDriver::tapRow(*table, {0, 1});
    EXPECT_EQ(rows->deselected, (Paths{{1, 2}}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (Paths{{0, 1}}));
    // Both rows are in view, so the old cell still exists and has to lose its selected look as
    // well.
    EXPECT_FALSE(table->cellForRowAtIndexPath({1, 2})->isSelected());

    // Deselecting from code tells nobody.
    table->deselectRowAtIndexPath({0, 1}, true);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(rows->deselected.size(), 1u);
}

TEST_F(TableViewTest, TheDelegateCanRefuseASelection)
{
    show({3});
    rows->lockedRow = 1;
    ui::ControllerDriver::tapRow(*table, {0, 1});
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // Row 2 is not locked, so this time the refusal can come only from the table's own setting.
    table->setAllowsSelection(false);
    ui::ControllerDriver::tapRow(*table, {0, 2});
    EXPECT_TRUE(rows->selected.empty());
}

TEST_F(TableViewTest, CellsThatScrollAwayAreDequeuedForNewRows)
{
    show({100});
    // A copy, because the set in the source grows while the table scrolls.
    const auto firstCells = rows->made;

    ui::ControllerDriver::scrollBy(*table, {0, 1000});

    EXPECT_GT(rows->reused, 0);
    for (const auto& cell : table->visibleCells())
        EXPECT_TRUE(rows->made.count(cell.get()));
    // At offset 1000 the view reaches from row 22, cut at the top, to row 32. That is eleven rows
    // instead of ten, so a few more cells may be made, but not one for each row passed.
    EXPECT_LE(rows->made.size(), firstCells.size() + 2);
    EXPECT_EQ(visibleTexts().front(), "0-" + std::to_string(1000 / 44));
    EXPECT_EQ(table->dequeueReusableCell("Unknown"), nullptr);
}

// Whatever way the source comes by its cells, the reuse queue holds no more than the most cells
// shown at once, and never a cell that is shown: that one would be handed out for a second row.
TEST_F(TableViewTest, TheReuseQueueHoldsNoCellShownAndNoMoreThanTheMostShownAtOnce)
{
    using Source = Rows::Source;
    // Ten rows of 44 points, and one more cut at the edges while scrolling.
    const std::size_t mostShown = 440 / 44 + 1;
    // Each way of supplying cells gets a table and a source of its own; the trace tells which one
    // failed.
    for (const auto source : {Source::Dequeues, Source::BuildsFresh, Source::OwnCellPerRow}) {
        SCOPED_TRACE(static_cast<int>(source));
        show({100}, ui::TableViewStyle::Plain, source);
        // The strokes aim at the offsets 2000, 1000, 4000 and 0, while the largest offset is 100 *
        // 44 - 440 = 3960. Going both ways makes cells leave and return at either edge.
        for (const double step : {2000.0, -1000.0, 3000.0, -4000.0})
            ui::ControllerDriver::scrollBy(*table, {0, step});
        ASSERT_EQ(visibleTexts().front(), "0-0");
        // A shorter table leaves cells queued that no row took again; the rows shown then come back
        // on a reload, each through the queue or past it.
        table->setFrame({0, 0, 320, 220});
        window->layoutIfNeeded();
        table->reloadData();
        window->layoutIfNeeded();

        const auto shown = table->visibleCells();
        ASSERT_EQ(shown.size(), 5u);
        // A set drops duplicates, so it is smaller than the list if one cell stands on two rows.
        const std::set<std::shared_ptr<ui::TableViewCell>> shownSet(shown.begin(), shown.end());
        EXPECT_EQ(shownSet.size(), shown.size()) << "one cell on two rows";
        // In the third mode the source's own map keeps its cells alive, so counting living cells
        // would say nothing about the table. In the others at most 5 shown and 11 queued may
        // remain, 16 in all.
        if (source != Source::OwnCellPerRow) {
            const auto alive = std::count_if(rows->everyCell.begin(), rows->everyCell.end(),
                [](const auto& cell) { return !cell.expired(); });
            EXPECT_LE(static_cast<std::size_t>(alive), shown.size() + mostShown) << "cells made and still held";
        }
        std::size_t queued = 0;
        // Taking cells out is how the queue is counted, so this has to come after the checks on
        // living cells. The break ends the loop should the queue hand out cells without end.
        while (auto cell = table->dequeueReusableCell("Cell")) {
            EXPECT_FALSE(shownSet.count(cell)) << "a shown cell still queued";
            if (++queued > 2 * rows->everyCell.size())
                break;
        }
        EXPECT_LE(queued, mostShown);
        // The next pass adds another table to the same window, so this one has to go first.
        table->removeFromSuperview();
    }
}

TEST_F(TableViewTest, RegisteredFactoriesMakeCellsWhenTheQueueIsEmpty)
{
    show({1});
    int made = 0;
    table->registerCellFactory("MainCell", [&](const std::string& identifier) {
        ++made;
        return ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, identifier);
    });
    // The form that takes a path falls back on the registered factory, and passes it the
    // identifier. An identifier that was not registered still gives null.
    auto cell = table->dequeueReusableCell("MainCell", {0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(cell->reuseIdentifier(), std::optional<std::string>("MainCell"));
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Subtitle);
    EXPECT_EQ(table->dequeueReusableCell("Nothing", {0, 0}), nullptr);

    table->registerCellClass<ui::TableViewCell>("Plain");
    EXPECT_EQ(table->dequeueReusableCell("Plain", {0, 0})->reuseIdentifier(), std::optional<std::string>("Plain"));
}

TEST_F(TableViewTest, SwipeToDeleteAsksTheDataSourceToCommitAndShowsOneRowFewer)
{
    show({5});

    ASSERT_TRUE(ui::ControllerDriver::swipeRow(*table, {0, 2}));
    // Held on to here because the button belongs to this cell, and the tap below takes its row
    // away.
    auto cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell->deleteConfirmationButton());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), "删除");
    EXPECT_EQ(rows->editingBegan, (Paths{{0, 2}}));
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), (ui::IndexPath{0, 2}));

    // The tap makes the table call the source's commit method, which lowers the count and then has
    // the table delete the row.
    ui::Driver::tap(*cell->deleteConfirmationButton());

    EXPECT_EQ(rows->commits, (Paths{{0, 2}}));
    EXPECT_EQ(rows->editingEnded, (Paths{{0, 2}}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    // The last two cells keep their old texts, which shows that they were moved up and not asked
    // for again. Old row 3 now starts at 2 * 44 = 88.
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0-0", "0-1", "0-3", "0-4"}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).y(), 88);
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
}

TEST_F(TableViewTest, ATapElsewherePutsTheDeleteButtonAwayWithoutSelecting)
{
    show({5});
    ui::ControllerDriver::swipeRow(*table, {0, 1});
    ASSERT_TRUE(table->indexPathShowingDeleteConfirmation());

    // This tap is used up by putting the button away, so row 4 is not selected by it.
    ui::ControllerDriver::tapRow(*table, {0, 4});

    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_TRUE(rows->commits.empty());
    EXPECT_EQ(rows->editingEnded, (Paths{{0, 1}}));
}

TEST_F(TableViewTest, RowsThatCannotBeEditedOfferNoDeleteButton)
{
    show({5});
    rows->lockedRow = 3;
    // The result says that the swipe was carried out, not that a button came up; the next line
    // checks the button.
    EXPECT_TRUE(ui::ControllerDriver::swipeRow(*table, {0, 3}));
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
    // Row 1 may be edited, so here it is the table's editing mode that keeps the swipe from
    // bringing up a button.
    table->setEditing(true);
    ui::ControllerDriver::swipeRow(*table, {0, 1});
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
    EXPECT_FALSE(ui::ControllerDriver::swipeToDelete(*table, {0, 1}));
    EXPECT_TRUE(rows->commits.empty());
}

TEST_F(TableViewTest, InsertedRowsMoveTheCellsBelowThem)
{
    show({3});
    // Kept in order to compare the cell itself later, as equal texts would not prove that it is
    // the same one.
    auto second = table->cellForRowAtIndexPath({0, 1});
    table->selectRowAtIndexPath(ui::IndexPath{0, 2}, false);

    // Three rows and one new one make four; the count has to change before the table is told of
    // the insertion.
    rows->counts[0] = 4;
    table->insertRowsAtIndexPaths({{0, 0}});

    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), second);
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 3}));
    // The new cell is asked for as row 0 and reads 0-0, while the three moved cells keep their
    // texts, so 0-0 appears twice.
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0-0", "0-0", "0-1", "0-2"}));
}

TEST_F(TableViewTest, ReloadingAsksAgainAndClearsTheSelection)
{
    show({3});
    table->selectRowAtIndexPath(ui::IndexPath{0, 1}, false);
    // Drops the requests of the first layout, so the list below holds just what the reload asked
    // for.
    rows->asked.clear();
    rows->counts = {1, 1};

    table->reloadData();

    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"0-0", "1-0"}));
    EXPECT_EQ(rows->asked, (Paths{{0, 0}, {1, 0}}));
}

TEST_F(TableViewTest, APlainSectionHeaderStaysInViewWhileItsRowsScroll)
{
    show({30, 30});
    rows->titled = true;
    // The titles were switched on after the table had been laid out, so it has to ask again before
    // it has headers.
    table->reloadData();
    window->layoutIfNeeded();
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_TRUE(ui::ViewQuery::findByText(*header, "第0组"));
    EXPECT_EQ(header->frame().height(), table->sectionHeaderHeight());

    // Section 0 has 30 * 44 = 1320 points of rows, so 300 is well inside it. The header's frame is
    // in content coordinates, and a y of 300 means the upper edge of the view.
    table->setContentOffset({0, 300});
    EXPECT_EQ(header->frame().y(), 300);

    // Once the next section comes up, it pushes the header away.
    const gfx::Rect second = table->rectForHeaderInSection(1);
    table->setContentOffset({0, second.y()});
    EXPECT_EQ(table->headerViewForSection(1)->frame().y(), second.y());
    EXPECT_LE(header->frame().maxY(), second.y());
}

TEST_F(TableViewTest, ScrollingToARowBringsItToTheAskedPosition)
{
    show({50});
    table->scrollToRowAtIndexPath({0, 20}, ui::TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 20 * 44);
    table->scrollToRowAtIndexPath({0, 49}, ui::TableViewScrollPosition::Top, false);
    // Row 49 starts at 2156, but the content of 2200 points lets a view of 440 scroll no further
    // than 1760.
    EXPECT_EQ(table->contentOffset().y, 50 * 44 - 440);
    table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::None, true);
    // The scroll is animated, so the offset is reached only after the clock has moved.
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, TheTablesHeaderAndFooterViewsFrameItsSections)
{
    show({2, 1});
    table->setTableHeaderView(ui::View::create({0, 0, 100, 50}));
    table->setTableFooterView(ui::View::create({0, 0, 100, 30}));
    table->layoutIfNeeded();

    // The header was made 100 wide; the table stretches it to its own width of 320 and keeps the
    // height of 50.
    EXPECT_EQ(table->tableHeaderView()->frame(), (gfx::Rect{0, 0, 320, 50}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 50);
    // Three rows of 44 follow the header, so the footer starts at 50 + 132 = 182 and the content
    // ends at 212.
    EXPECT_EQ(table->tableFooterView()->frame(), (gfx::Rect{0, 50 + 3 * 44, 320, 30}));
    EXPECT_EQ(table->contentSize().height, 50 + 3 * 44 + 30);
}

TEST_F(TableViewTest, SeparatorsAreDrawnInTheirColourFromTheirInset)
{
    show({3});
    const gfx::Color line = gfx::Color::fromRgb255(255, 0, 0);
    table->setSeparatorColor(line);
    table->setSeparatorInset({0, 40, 0, 0});
    auto picture = window->snapshot(2);
    // At scale 2 the first row covers the pixel rows 0 to 87, and its separator is in the last of
    // them. The inset of 40 points puts x = 60 on the line and x = 20 before it.
    const int lineRow = 2 * 44 - 1;
    EXPECT_EQ(picture.colorAt(2 * 60, lineRow), line);
    EXPECT_EQ(picture.colorAt(2 * 20, lineRow), gfx::Color::white());
    // A plain table without a footer view lines the room below its rows too.
    EXPECT_EQ(picture.colorAt(2 * 60, 2 * 5 * 44 - 1), line);

    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // A picture does not follow later changes, so a new one is needed to see the separators gone.
    picture = window->snapshot(2);
    EXPECT_EQ(picture.colorAt(2 * 60, lineRow), gfx::Color::white());
}

TEST_F(TableViewTest, CellStylesPlaceTheirLabels)
{
    auto value = ui::TableViewCell::create(ui::TableViewCellStyle::Value1, "v");
    // This cell is in no table, so the test has to give it a size and ask for its layout itself.
    value->setFrame({0, 0, 320, 44});
    value->textLabel()->setText("城市");
    value->detailTextLabel()->setText("北京");
    value->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    value->layoutIfNeeded();
    EXPECT_EQ(value->textLabel()->frame().x(), 15);
    EXPECT_LT(value->textLabel()->frame().maxX(), value->detailTextLabel()->frame().x());
    // The detail ends before the disclosure arrow.
    EXPECT_NEAR(value->detailTextLabel()->frame().maxX(), 320 - 33 - 15, 0.5);

    auto subtitle = ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, "s");
    subtitle->setFrame({0, 0, 320, 60});
    subtitle->textLabel()->setText("产品经理");
    subtitle->detailTextLabel()->setText("北京 · 5000-8000");
    subtitle->layoutIfNeeded();
    // The small tolerance allows for rounding in the text heights.
    EXPECT_LE(subtitle->textLabel()->frame().maxY(), subtitle->detailTextLabel()->frame().y() + 0.01);

    // A cell made without naming a style has no detail label, so code that sets one has to check
    // the pointer or choose a style that has it.
    EXPECT_FALSE(ui::TableViewCell::create()->detailTextLabel());
}

} // namespace
