/*
 * Times three kinds of UI work on trees built in code: finding the view under a point, drawing a
 * filled screen, and binding a picture to an image view. The two builders reset the application,
 * fill a 320 by 568 window and make it key and visible; the benchmark then holds the returned
 * pointer for the whole run. Setup stays ahead of the timed loop, so only the loop body is
 * measured. The application and the image loader are shared by the whole process, so each
 * benchmark resets the one it used before it returns.
 */
#include "bench/BenchFolder.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// A list screen: 50 rows of a cell with 9 views inside (500 views in all).
std::shared_ptr<ui::Window> listScreen()
{
    ui::Application::resetForTesting();
    auto window = ui::Window::create({0, 0, 320, 568});
    for (int row = 0; row < 50; ++row) {
        auto cell = ui::View::create({0, row * 60.0, 320, 60});
        auto content = ui::View::create({0, 0, 320, 59});
        cell->addSubview(content);
        for (int item = 0; item < 7; ++item) {
            // Parts are 40 wide at a step of 44, which leaves 4 points between neighbours that
            // belong to no part. Item 6 ends at 10 + 264 + 40 = 314, still inside the 320 of the
            // row.
            auto part = ui::View::create({10 + item * 44.0, 5, 40, 49});
            part->setUserInteractionEnabled(item % 2 == 0);
            content->addSubview(part);
        }
        window->addSubview(cell);
    }
    window->makeKeyAndVisible();
    return window;
}

void hitTestInATreeOf500Views(benchmark::State& state)
{
    auto window = listScreen();
    int step = 0;
    for (auto _ : state) {
        // Fixed strides spread the points over the tree and repeat the same sequence in each run.
        // Step 1 gives (37, 53), on item 0 of row 0; step 2 gives (74, 106), on item 1 of row 1,
        // which has interaction off. The rows span 3000 points but the window is 568 high, so step
        // 11, at y 583, is the first to fall below its frame.
        const gfx::Point point{static_cast<double>((step * 37) % 320), static_cast<double>((step * 53) % 3000)};
        benchmark::DoNotOptimize(window->hitTest(point));
        ++step;
    }
    ui::Application::resetForTesting();
}
BENCHMARK(hitTestInATreeOf500Views);

// A job list as it shows: a bar with a title, then cards with a title, company, salary and
// a button, 100 views in all.
std::shared_ptr<ui::Window> jobScreen()
{
    ui::Application::resetForTesting();
    auto window = ui::Window::create({0, 0, 320, 568});
    window->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    auto bar = ui::View::create({0, 0, 320, 64});
    bar->setBackgroundColor(gfx::Color::fromRgb255(0, 153, 252));
    auto title = ui::Label::create({0, 20, 320, 44});
    title->setText("推荐职位");
    title->setTextAlignment(gfx::TextAlignment::Center);
    title->setTextColor(gfx::Color::white());
    title->setFont(gfx::Font::helveticaBold(18));
    bar->addSubview(title);
    window->addSubview(bar);
    // Starts with the window, the bar and its title; a card then adds itself and five subviews.
    // The loop runs while six more still fit: 3 + 16 * 6 = 99, so it stops after 16 cards.
    int views = 3;
    for (int row = 0; views + 6 <= 100; ++row) {
        // Row 11 starts at 70 + 484 = 554 and crosses the window's bottom edge at 568; rows 12 to
        // 15 lie wholly below it.
        auto card = ui::View::create({8, 70 + row * 44.0, 304, 40});
        card->setBackgroundColor(gfx::Color::white());
        card->setCornerRadius(4);
        card->setBorderWidth(0.5);
        card->setBorderColor(gfx::Color::fromRgb255(223, 223, 223));
        auto job = ui::Label::create({8, 2, 180, 18});
        job->setText("Java开发工程师 " + std::to_string(row + 1));
        job->setFont(gfx::Font::helvetica(14));
        auto company = ui::Label::create({8, 20, 180, 16});
        company->setText("北京星河软件技术有限公司");
        company->setFont(gfx::Font::helvetica(11));
        company->setTextColor(gfx::Color::gray());
        auto salary = ui::Label::create({190, 2, 60, 18});
        salary->setText("8000-12000");
        salary->setFont(gfx::Font::helvetica(11));
        salary->setTextColor(gfx::Color::fromRgb255(255, 102, 0));
        auto apply = ui::Button::create(ui::ButtonType::Custom, {254, 8, 44, 24});
        apply->setTitle("申请");
        apply->titleLabel()->setFont(gfx::Font::helvetica(12));
        apply->setBackgroundImage(gfx::Image::filled(gfx::Color::fromRgb255(40, 180, 90)));
        apply->setCornerRadius(3);
        apply->setClipsToBounds(true);
        auto dot = ui::View::create({0, 0, 3, 40});
        dot->setBackgroundColor(gfx::Color::fromRgb255(0, 153, 252));
        for (auto& view : std::vector<std::shared_ptr<ui::View>>{job, company, salary, apply, dot})
            card->addSubview(view);
        window->addSubview(card);
        views += 6;
    }
    window->makeKeyAndVisible();
    return window;
}

void renderAScreenOf100Views(benchmark::State& state)
{
    auto window = jobScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::Screen::main().snapshot(2));
    ui::Application::resetForTesting();
}
BENCHMARK(renderAScreenOf100Views)->Unit(benchmark::kMillisecond);

// Binding pictures to a list's image views while `state.range(0)` bindings are already held,
// as a reply with that many banners or rows makes: the cost of one binding must not grow with
// them. The fetcher never answers, so only the binding is measured.
void bindAPictureAmongManyBindings(benchmark::State& state)
{
    // The loader looks for each picture in the caches folder: a folder of the bench's own.
    const BenchFolder folder("ui");
    fnd::Sandbox::setRoot(folder.path());
    auto& loader = ui::ImageLoader::shared();
    loader.reset();
    loader.setFetcher([](const std::string&, std::function<void(std::optional<fnd::Bytes>)>) {});
    const auto held = static_cast<std::size_t>(state.range(0));
    // Keeps the image views alive through the timed loop, so the bindings made for them belong to
    // live views.
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (std::size_t i = 0; i < held; ++i) {
        views.push_back(ui::ImageView::create({0, 0, 320, 160}));
        ui::ImageLoader::setImageWithURL(views.back(), "http://127.0.0.1:1/banner" + std::to_string(i) + ".png");
    }
    auto view = ui::ImageView::create({0, 0, 320, 160});
    // The single view goes through 64 addresses, again0 to again63 and then again0 once more, so
    // successive bindings differ while the number of image views stays fixed.
    std::size_t step = 0;
    for (auto _ : state)
        ui::ImageLoader::setImageWithURL(view, "http://127.0.0.1:1/again" + std::to_string(step++ % 64) + ".png");
    loader.reset();
}
BENCHMARK(bindAPictureAmongManyBindings)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
