#include "model/SearchJob.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "search/EntJobViewCell.h"
#include "tests/jobclient/StandInApplication.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/TestSupport.h"
#include "tools/jobclient/CommandInterpreter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Reading and driving what a screen holds out of sight: a web page's lines, a list's rows
// made as they come into sight, a mark drawn as a picture.
class ScreenDriving : public testing::Test {
protected:
    void SetUp() override
    {
        application = StandInApplication::launchFresh();
        auto navigation = std::static_pointer_cast<ui::NavigationController>(application->tabs->viewControllers()[0]);
        screen = navigation->topViewController()->view();
    }
    void TearDown() override { ui::Application::resetForTesting(); }

    int run(const std::vector<std::string>& lines)
    {
        out.str({});
        err.str({});
        CommandInterpreter interpreter(out, err);
        std::size_t next = 0;
        return interpreter.run(
            [&]() -> std::optional<std::string> {
                if (next == lines.size())
                    return std::nullopt;
                return lines[next++];
            },
            true);
    }

    // Whether the rectangle of the view's own coordinates lies inside the scroll view's bounds.
    static bool inSight(const ui::View& view, const gfx::Rect& rect, const ui::ScrollView& scrollView)
    {
        const auto there = view.convertRectToView(rect, &scrollView);
        return there.minY() >= scrollView.bounds().minY() - 0.5 && there.maxY() <= scrollView.bounds().maxY() + 0.5;
    }

    std::shared_ptr<StandInApplication> application;
    std::shared_ptr<ui::View> screen;
    std::ostringstream out;
    std::ostringstream err;
};

std::string paragraphs(int count)
{
    std::string html;
    for (int index = 1; index <= count; ++index)
        html += "<p>第" + std::to_string(index) + "段 校园招聘</p>";
    return html;
}

TEST_F(ScreenDriving, ScrollUntilBringsAPagesLineIntoSightInOneMove)
{
    // A page that scrolls itself, and a page laid out at its full height in an outer scroll view
    // (as an article's screen holds it).
    for (const bool outer : { false, true }) {
        SCOPED_TRACE(outer ? "in an outer scroll view" : "scrolling itself");
        SetUp();
        const gfx::Rect area { 0, 64, 320, 400 };
        auto page = ui::WebView::create(outer ? gfx::Rect { 0, 0, 320, 400 } : area);
        std::shared_ptr<ui::ScrollView> scroller = page->scrollView();
        if (outer) {
            scroller = ui::ScrollView::create(area);
            scroller->addSubview(page);
            screen->addSubview(scroller);
        } else {
            screen->addSubview(page);
        }
        page->loadHTMLString(paragraphs(60), "http://pages.example/");
        testing_support::runUntilIdle();
        if (outer) {
            page->setFrame({ 0, 0, 320, page->fittedHeight() });
            scroller->setContentSize({ 320, page->fittedHeight() });
            testing_support::runUntilIdle();
        }
        const auto line = page->textBox("第52段");
        const auto before = page->textBox("第51段");
        ASSERT_TRUE(line && before);
        EXPECT_GT(line->minY(), before->maxY() - 0.5) << "the line's own box, below the one before";
        EXPECT_LT(line->height(), 40);
        ASSERT_FALSE(inSight(*page->scrollView(), *line, *scroller));

        const double start = fnd::Clock::current().monotonic();
        EXPECT_EQ(run({ "scroll until 第52段" }), 0) << err.str();
        EXPECT_TRUE(inSight(*page->scrollView(), *line, *scroller)) << scroller->contentOffset().y;
        // One stroke and one settling, not a stroke for every third of the view on the way.
        EXPECT_GT(fnd::Clock::current().monotonic() - start, 0.3);
        EXPECT_LT(fnd::Clock::current().monotonic() - start, 2);

        EXPECT_EQ(run({ "scroll until 第3段", "scroll until 第99段" }), 1);
        EXPECT_NE(err.str().find("line 2: scroll until: no view showed \"第99段\""), std::string::npos) << err.str();
        TearDown();
    }
}

// Fifteen tall rows, made only as they come into sight.
struct TallRows : ui::TableViewDataSource {
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 15; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("row");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("活动" + std::to_string(path.row));
        ++made;
        return cell;
    }
    int made = 0;
};

TEST_F(ScreenDriving, ScrollUntilLooksThroughAListAViewAtATime)
{
    auto rows = std::make_shared<TallRows>();
    auto table = ui::TableView::create({ 0, 64, 320, 440 });
    table->setRowHeight(270);
    table->setDataSource(rows);
    screen->addSubview(table);
    table->reloadData();
    testing_support::runUntilIdle();

    const double start = fnd::Clock::current().monotonic();
    EXPECT_EQ(run({ "scroll until 活动13" }), 0) << err.str();
    EXPECT_TRUE(inSight(*table, { 0, 13 * 270, 320, 270 }, *table)) << table->contentOffset().y;
    EXPECT_GT(fnd::Clock::current().monotonic() - start, 0.3);
    EXPECT_LT(fnd::Clock::current().monotonic() - start, 2);

    EXPECT_EQ(run({ "scroll until 活动15" }), 1);
    EXPECT_NE(err.str().find("line 1: scroll until: no view showed \"活动15\""), std::string::npos) << err.str();
    EXPECT_LE(table->contentOffset().y, 0.5) << "the failed search ends back at the top";
}

TEST_F(ScreenDriving, AResultRowsAppliedMarkReadsAsItsLabel)
{
    copySearchPictures();
    for (const char* applied : { "1", "0" }) {
        SCOPED_TRACE(applied);
        auto job = SearchJob::create();
        job->setAttributes({ { "jobName", "文员" }, { "entName", "某公司" }, { "entId", "51200" }, { "isapplied", applied } });
        auto cell = EntJobViewCell::create();
        cell->setFrame({ 0, 100, 320, 75 });
        cell->fillSearchJob(*job, "西城区");
        screen->addSubview(cell);
        if (*applied == '1') {
            EXPECT_EQ(run({ "expect 已投递", "scroll until 已投递", "texts" }), 0) << err.str();
            EXPECT_NE(out.str().find("\n已投递\n"), std::string::npos) << out.str();
        } else {
            EXPECT_EQ(run({ "expect-not 已投递" }), 0) << err.str();
        }
        cell->removeFromSuperview();
    }
}

TEST_F(ScreenDriving, HelpListsTheCommandsAndAnUnknownCommandPointsToIt)
{
    EXPECT_EQ(run({ "help" }), 0) << err.str();
    EXPECT_EQ(out.str(), CommandInterpreter::helpText());
    EXPECT_NE(out.str().find("\n  help "), std::string::npos);
    EXPECT_EQ(run({ "hlep" }), 2);
    EXPECT_NE(err.str().find("unknown command \"hlep\" (help lists them)"), std::string::npos) << err.str();
}

} // namespace
