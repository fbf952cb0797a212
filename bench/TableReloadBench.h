#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// Shows `screen` in a window until `arrived` holds (its rows came from the service), then times
// a reload and layout of `table` per iteration; the application is reset afterwards.
inline void timeTableReloads(benchmark::State& state, std::shared_ptr<ui::ViewController> screen,
                             const std::function<ui::TableView&()>& table, const std::function<bool()>& arrived)
{
    auto window = ui::Window::create();
    window->setRootViewController(ui::NavigationController::create(screen));
    window->makeKeyAndVisible();
    if (!fnd::RunLoop::main().runUntil(arrived, 20))
        state.SkipWithError("the rows did not arrive");
    auto& shown = table();
    for (auto _ : state) {
        shown.reloadData();
        shown.layoutIfNeeded();
        benchmark::DoNotOptimize(shown.visibleCells().size());
    }
    fnd::RunLoop::main().runUntil([] { return false; }, 0.05);
    window.reset();
    screen.reset();
    ui::Application::resetForTesting();
    fnd::RunLoop::main().reset();
}
