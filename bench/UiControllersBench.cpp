/*
 * Times a table and a navigation stack: reloading 1,000 rows, scrolling through them, and pushing
 * and popping a screen. The two table benchmarks share a builder that connects the table to its
 * data source and delegate, shows it in a window and lays it out once, so the first layout falls
 * outside the timing. Inside the loops, layout is requested explicitly after a reload, push or
 * pop, which makes that work part of the measured time. Each benchmark resets the application at
 * its start and end.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A job list of the client's kind: 1,000 rows of reused cells, 60 points each, in sections
// of 50 with a title each.
class JobList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSectionsInTableView(ui::TableView&) override { return 20; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 50; }
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView&, int) override { return "附近兼职"; }
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override
    {
        // A null result means there was no cell to reuse, so one is created under the same
        // identifier, which lets later calls find it. Both labels are set on either path, because
        // a reused cell still carries the text of its former row.
        auto cell = table.dequeueReusableCell("Cell");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, "Cell");
        cell->textLabel()->setText("Java开发工程师 " + std::to_string(path.row));
        cell->detailTextLabel()->setText("北京 · 5000-8000元");
        return cell;
    }
};

// Owns the data source together with the window and table, so the rows outlive the timed loop
// whatever the table itself retains.
struct Screen {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<JobList> rows = std::make_shared<JobList>();
};

Screen listScreen()
{
    ui::Application::resetForTesting();
    Screen screen;
    screen.window = ui::Window::create({0, 0, 320, 568});
    screen.table = ui::TableView::create({0, 0, 320, 568});
    screen.table->setDataSource(screen.rows);
    screen.table->setDelegate(screen.rows);
    screen.window->addSubview(screen.table);
    screen.window->makeKeyAndVisible();
    screen.window->layoutIfNeeded();
    return screen;
}

void reloadATableOf1000Rows(benchmark::State& state)
{
    Screen screen = listScreen();
    for (auto _ : state) {
        screen.table->reloadData();
        screen.table->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.table->visibleCells().size());
    }
    ui::Application::resetForTesting();
}
BENCHMARK(reloadATableOf1000Rows);

// Through the whole list a row at a time: every step retiles and reuses cells.
void scrollATableOf1000RowsToItsEnd(benchmark::State& state)
{
    Screen screen = listScreen();
    const double end = screen.table->maximumContentOffset().y;
    for (auto _ : state) {
        // A step equals the row height of 60, so about one row enters and one leaves each time.
        // The rows alone are 60,000 points high, so one iteration is roughly a thousand steps, and
        // the reported time is for the whole pass.
        for (double y = 0; y <= end; y += 60)
            screen.table->setContentOffset({0, y});
        // Returns to the top so that each iteration starts from the same offset; this jump is
        // timed too.
        screen.table->setContentOffset({0, 0});
    }
    ui::Application::resetForTesting();
}
BENCHMARK(scrollATableOf1000RowsToItsEnd)->Unit(benchmark::kMillisecond);

void pushAndPopAScreen(benchmark::State& state)
{
    ui::Application::resetForTesting();
    auto window = ui::Window::create({0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto root = ui::ViewController::create();
    root->setTitle("首页");
    auto navigation = ui::NavigationController::create(root);
    ui::ViewController::setRootViewController(*window, navigation);
    // Created once and pushed again in each iteration, so the cost of making a controller is left
    // out. The pop brings the stack back to the root, which keeps its depth the same for the next
    // push.
    auto detail = ui::ViewController::create();
    detail->setTitle("职位详情");
    for (auto _ : state) {
        navigation->pushViewController(detail, false);
        window->layoutIfNeeded();
        navigation->popViewController(false);
        window->layoutIfNeeded();
    }
    ui::Application::resetForTesting();
}
BENCHMARK(pushAndPopAScreen);

} // namespace

BENCHMARK_MAIN();
