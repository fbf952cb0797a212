/*
 * Pulls a table up and down and checks how the refresh footer and header start, hold their strip
 * in view and let go. The fixture's table is 440 points high over 20 rows of 44 points, so its
 * content is 880 points and its lowest resting offset 440. A pull starts a refresh through
 * `onBeginRefreshing`, which lasts until `endRefreshing`; advancing the clock then lets the list
 * settle before offsets are read.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTest.h"

using testing_support::advance;

namespace {

class Twenty : public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath&) override
    {
        auto cell = table.dequeueReusableCell("Cell");
        return cell ? cell : ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    }
    // Public so that a test can change the length of the list; the table must then reload.
    int rows = 20;
};

class RefreshTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table = ui::TableView::create({0, 0, 320, 440});
        table->setDataSource(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
    }

    std::shared_ptr<Twenty> rows = std::make_shared<Twenty>();
    std::shared_ptr<ui::TableView> table;
};

TEST_F(RefreshTest, APullUpCallsTheFootersActionOnceUntilItEnds)
{
    auto footer = ui::RefreshFooter::create();
    footer->attachToScrollView(table);
    std::vector<ui::RefreshView*> calls;
    footer->onBeginRefreshing = [&](ui::RefreshView& view) { calls.push_back(&view); };

    ui::ControllerDriver::pullUp(*table);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front(), footer.get());
    EXPECT_TRUE(footer->isRefreshing());
    // The footer stays in view below the last row while it refreshes.
    EXPECT_EQ(table->contentOffset().y, 20 * 44 + ui::RefreshView::stripHeight - 440);
    EXPECT_TRUE(ui::ViewQuery::findByText(*table, footer->title(ui::RefreshState::Refreshing)));

    // A refresh is still running, so this pull must not call the action again.
    ui::ControllerDriver::pullUp(*table);
    EXPECT_EQ(calls.size(), 1u);

    footer->endRefreshing();
    advance(1);
    // 20 * 44 - 440 = 440: the last row is back at the bottom edge, with no room left for the
    // strip.
    EXPECT_EQ(table->contentOffset().y, 20 * 44 - 440);
    ui::ControllerDriver::pullUp(*table);
    EXPECT_EQ(calls.size(), 2u);

    footer->endRefreshing();
    // Detaching directly after the end, before the clock moves, must still take the footer off the
    // table and give back its bottom inset.
    footer->detach();
    advance(1);
    ui::ControllerDriver::pullUp(*table);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_FALSE(footer->superview());
    EXPECT_EQ(table->contentInset().bottom, 0);
}

TEST_F(RefreshTest, AShortPullDoesNotRefresh)
{
    auto header = ui::RefreshHeader::create();
    header->attachToScrollView(table);
    int calls = 0;
    header->onBeginRefreshing = [&](ui::RefreshView&) { ++calls; };

    // Moves the list 60 points past its top, too short a pull to start a refresh; it must then
    // spring back to 0.
    ui::ControllerDriver::scrollBy(*table, {0, -60});
    advance(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(header->state(), ui::RefreshState::Idle);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshTest, APullDownShowsTheHeaderWhileItRefreshes)
{
    auto header = ui::RefreshHeader::create();
    header->attachToScrollView(table);
    int calls = 0;
    header->onBeginRefreshing = [&](ui::RefreshView&) { ++calls; };
    // At offset 0 the header lies just above the visible area, its lower edge on the top of the
    // first row.
    EXPECT_EQ(header->frame(), (gfx::Rect{0, -ui::RefreshView::stripHeight, 320, ui::RefreshView::stripHeight}));

    ASSERT_TRUE(ui::ControllerDriver::pullDown(*table));
    EXPECT_EQ(calls, 1);
    // The top inset makes the strip's height a resting position, so the list stays at a negative
    // offset with the header showing.
    EXPECT_EQ(table->contentInset().top, ui::RefreshView::stripHeight);
    EXPECT_EQ(table->contentOffset().y, -ui::RefreshView::stripHeight);

    header->endRefreshing();
    advance(1);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshTest, APullUpOnALongListCrossesItAtOnce)
{
    rows->rows = 10000;
    // The table was laid out with 20 rows in SetUp, so it has to ask for the count again. 10000
    // rows come to 440000 points, a thousand screenfuls.
    table->reloadData();
    auto footer = ui::RefreshFooter::create();
    footer->attachToScrollView(table);
    int calls = 0;
    footer->onBeginRefreshing = [&](ui::RefreshView&) { ++calls; };
    const double start = fnd::Clock::current().monotonic();
    ASSERT_TRUE(ui::ControllerDriver::pullUp(*table));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(table->contentOffset().y, 10000 * 44 + ui::RefreshView::stripHeight - 440);
    // Strokes take the clock's time: a few of them, not one for every screenful of rows.
    EXPECT_LT(fnd::Clock::current().monotonic() - start, 3);
}

TEST_F(RefreshTest, AnEndScheduledOnTheClockLetsTheListBePulledAgain)
{
    // As a list screen does: load the next page, end refreshing a second later if the
    // screen still exists.
    auto footer = ui::RefreshFooter::create();
    footer->attachToScrollView(table);
    // The pointer's lifetime stands for the screen's and its value counts the loads. The callback
    // dereferences it, so no refresh may begin after the reset below.
    auto screen = std::make_shared<int>(0);
    footer->onBeginRefreshing = [&, weakScreen = std::weak_ptr<int>(screen)](ui::RefreshView& view) {
        ++*screen;
        std::weak_ptr<ui::View> weakView = view.sharedView();
        // The weak screen goes along as the owner of the delayed call: once it has expired, the
        // call is dropped. The view is held weakly too, so a waiting call does not keep the footer
        // alive.
        fnd::RunLoop::main().performAfter(1.0, weakScreen, [weakView] {
            if (auto refreshing = std::dynamic_pointer_cast<ui::RefreshView>(weakView.lock()))
                refreshing->endRefreshing();
        });
    };

    ui::ControllerDriver::pullUp(*table);
    EXPECT_TRUE(footer->isRefreshing());
    advance(1.0);
    EXPECT_FALSE(footer->isRefreshing());
    ui::ControllerDriver::pullUp(*table);
    EXPECT_EQ(*screen, 2);

    // With the screen gone the end never comes.
    screen.reset();
    // The second refresh was due to end after one second; two pass, and it is still running
    // because its owner has gone.
    advance(2.0);
    EXPECT_TRUE(footer->isRefreshing());
}

} // namespace
