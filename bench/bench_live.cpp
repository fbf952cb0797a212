#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/jobclient/LiveScreen.h"
#include "tools/jobclient/ScreenReader.h"
#include "bench/LibpngPass.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// One frame of the live page against one `shot`, on a full screen: a bar, a tab bar and a list
// of postings filling the rest, at the screen's scale.
namespace {

struct Postings : ui::TableViewDataSource {
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCell("posting");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Subtitle, "posting");
        cell->textLabel()->setText("渝北区奶茶店兼职店员 " + std::to_string(path.row));
        cell->detailTextLabel()->setText("蜜语茶饮（龙湖店） · 3000-5000元/月 · 重庆市渝北区龙溪街道");
        return cell;
    }
};

class FullScreen {
public:
    FullScreen()
    {
        auto list = ui::ViewController::create();
        list->navigationItem().setTitle("附近兼职");
        table_ = ui::TableView::create({ 0, 0, 320, 568 });
        table_->setDataSource(rows_);
        list->view()->addSubview(table_);
        auto tabs = ui::TabBarController::create();
        std::vector<std::shared_ptr<ui::ViewController>> pages { ui::NavigationController::create(list) };
        for (const char* title : { "发现", "职业指导", "我" }) {
            auto page = ui::ViewController::create();
            page->tabBarItem()->setTitle(title);
            pages.push_back(page);
        }
        pages.front()->tabBarItem()->setTitle("首页");
        tabs->setViewControllers(pages);
        window_ = ui::Window::create();
        ui::ViewController::setRootViewController(*window_, tabs);
        window_->makeKeyAndVisible();
        fnd::RunLoop::main().runUntilIdle();
    }
    ~FullScreen()
    {
        window_.reset();
        ui::Application::resetForTesting();
    }

    // The list moves by a row, through this many pictures in turn.
    static constexpr int pictures = 14;

    // A different picture each time, laid out as a person would see it before a shot.
    void change()
    {
        offset_ = (offset_ + 44) % (44 * pictures);
        table_->setContentOffset({ 0, static_cast<double>(offset_) });
        window_->layoutIfNeeded();
    }

private:
    std::shared_ptr<Postings> rows_ = std::make_shared<Postings>();
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::Window> window_;
    int offset_ = 0;
};

void BM_ShotOfAFullScreen(benchmark::State& state)
{
    FullScreen screen;
    const auto file = std::filesystem::temp_directory_path() / "bench-live-shot.png";
    double shots = 0;
    double bytes = 0;
    for (auto _ : state) {
        // Scrolling and laying out the list is no part of a shot, nor is the look at the size of
        // the last one.
        state.PauseTiming();
        if (shots > 0)
            bytes += static_cast<double>(std::filesystem::file_size(file));
        screen.change();
        state.ResumeTiming();
        if (!ScreenReader::writeScreenshot(file)) {
            state.SkipWithError("the screenshot was not written");
            break;
        }
        ++shots;
    }
    if (shots > 0)
        state.counters["bytes"] = (bytes + static_cast<double>(std::filesystem::file_size(file))) / shots;
    std::filesystem::remove(file);
}
BENCHMARK(BM_ShotOfAFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor of a `shot`: one libpng level-1 pass over the same screens' pixels (the same
// pictures in the same turn), already laid out as RGB rows. Beyond it a shot draws the screen,
// turns its premultiplied pixels into rows and writes the file.
void BM_LibpngPassOfAFullScreen(benchmark::State& state)
{
    FullScreen screen;
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int picture = 0; picture < FullScreen::pictures; ++picture) {
        screen.change();
        const gfx::Image shot = ui::Screen::main().snapshot();
        width = shot.pixelWidth();
        height = shot.pixelHeight();
        std::vector<std::uint8_t>& rgb = pictures.emplace_back();
        rgb.reserve(shot.pixels().size() * 3);
        for (std::uint32_t pixel : shot.pixels()) {
            rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
            rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
            rgb.push_back(static_cast<std::uint8_t>(pixel));
        }
    }
    std::size_t next = 0;
    double passes = 0;
    double bytes = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t>& rgb = pictures[next];
        next = (next + 1) % pictures.size();
        std::vector<std::uint8_t> out;
        if (!libpng_pass::encodeLevel1(rgb.data(), width, height, PNG_FILTER_SUB, &out)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(out);
        ++passes;
        bytes += static_cast<double>(out.size());
    }
    if (passes > 0)
        state.counters["bytes"] = bytes / passes;
}
BENCHMARK(BM_LibpngPassOfAFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rendered, compared with the last frame, encoded, and fetched by a page over loopback.
void BM_LiveFrameOfAFullScreen(benchmark::State& state)
{
    FullScreen screen;
    auto live = LiveScreen::start(0, [](const std::string&) { return std::string(); });
    if (!live) {
        state.SkipWithError("the live screen cannot listen");
        return;
    }
    httplib::Client page("127.0.0.1", live->port());
    const std::string frame = "/frame.png?token=" + live->token();
    for (auto _ : state) {
        screen.change();
        const auto bytes = live->publishFrame(true);
        auto reply = page.Get(frame.c_str());
        if (bytes == 0 || !reply || reply->status != 200 || reply->body.size() != bytes) {
            state.SkipWithError("no frame reached the page");
            break;
        }
    }
}
BENCHMARK(BM_LiveFrameOfAFullScreen)->Unit(benchmark::kMillisecond);

// A look at an idle screen: nothing ran, nothing is rendered.
void BM_LiveTickOfAnIdleScreen(benchmark::State& state)
{
    FullScreen screen;
    auto live = LiveScreen::start(0, [](const std::string&) { return std::string(); });
    if (!live) {
        state.SkipWithError("the live screen cannot listen");
        return;
    }
    live->tick();
    const auto frames = live->frameNumber();
    for (auto _ : state)
        live->tick();
    if (live->frameNumber() != frames)
        state.SkipWithError("an idle screen made frames");
}
BENCHMARK(BM_LiveTickOfAnIdleScreen);

} // namespace

BENCHMARK_MAIN();
