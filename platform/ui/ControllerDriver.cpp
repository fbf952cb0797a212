#include "platform/ui/ControllerDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int strokeSteps = 10;
// How much of the view one stroke may cover.
constexpr double strokeReach = 0.8;

gfx::Point screenPoint(const View& view, gfx::Point local)
{
    const gfx::Point inWindow = view.convertPointToView(local, nullptr);
    auto window = view.window();
    return window ? window->convertPointToSuperview(inWindow) : inWindow;
}

// A view may reach past its window's edge (a page framed the screen's height below the bar):
// a finger lands only on the part inside.
gfx::Rect reachableArea(const View& view)
{
    const gfx::Rect area = view.bounds();
    auto window = view.window();
    if (!window)
        return area;
    const auto inside = area.intersection(view.convertRectFromView(window->bounds(), window.get()));
    return inside ? *inside : area;
}

} // namespace

bool ControllerDriver::stroke(View& view, gfx::Point delta, double seconds, bool holdStill)
{
    if (!view.window())
        return false;
    const gfx::Rect area = reachableArea(view);
    // Start on the side the finger moves away from, so that the stroke stays on the view.
    const gfx::Point start{area.midX() - delta.x / 2, area.midY() - delta.y / 2};
    const gfx::Point from = screenPoint(view, start);
    const double length = std::hypot(delta.x, delta.y);
    if (length < 0.5)
        return true;
    Driver::Finger finger = Driver::Finger::down(from);
    // A finger that moves less than the tap slop taps what it touched; to drag a short way it
    // goes past the slop first and comes back, as a drag on a phone does.
    if (length < PanGestureRecognizer::hysteresis) {
        const double past = (PanGestureRecognizer::hysteresis + 2) / length;
        fnd::RunLoop::main().advance(seconds / strokeSteps);
        finger.moveTo({from.x + delta.x * past, from.y + delta.y * past});
    }
    for (int step = 1; step <= strokeSteps; ++step) {
        fnd::RunLoop::main().advance(seconds / strokeSteps);
        const double t = static_cast<double>(step) / strokeSteps;
        finger.moveTo({from.x + delta.x * t, from.y + delta.y * t});
    }
    if (holdStill) {
        fnd::RunLoop::main().advance(0.1);
        finger.moveTo({from.x + delta.x, from.y + delta.y});
    }
    finger.up();
    return true;
}

bool ControllerDriver::scrollBy(ScrollView& scrollView, gfx::Point delta)
{
    const gfx::Size size = reachableArea(scrollView).size;
    const double reachX = std::max(1.0, size.width * strokeReach);
    const double reachY = std::max(1.0, size.height * strokeReach);
    const int strokes = static_cast<int>(std::max({1.0, std::ceil(std::abs(delta.x) / reachX), std::ceil(std::abs(delta.y) / reachY)}));
    for (int i = 0; i < strokes; ++i) {
        // The finger moves against the content.
        if (!stroke(scrollView, {-delta.x / strokes, -delta.y / strokes}, 0.3, true))
            return false;
    }
    return true;
}

bool ControllerDriver::flipPage(ScrollView& scrollView, int direction)
{
    const gfx::Size size = scrollView.bounds().size;
    const bool horizontal = scrollView.contentSize().width > size.width;
    const double distance = (horizontal ? size.width : size.height) * 0.4 * (direction >= 0 ? -1 : 1);
    const bool done = stroke(scrollView, horizontal ? gfx::Point{distance, 0} : gfx::Point{0, distance}, 0.1, false);
    // Let the page settle.
    fnd::RunLoop::main().advance(ScrollView::scrollAnimationDuration + 0.05);
    return done;
}

bool ControllerDriver::pullDown(ScrollView& scrollView)
{
    // Past the top, the content moves half as far as the finger.
    const double beyond = scrollView.contentOffset().y - scrollView.minimumContentOffset().y;
    const double finger = beyond + 2 * (RefreshView::stripHeight + 10);
    const bool done = stroke(scrollView, {0, finger}, 0.4, true);
    fnd::RunLoop::main().advance(ScrollView::scrollAnimationDuration + 0.05);
    return done;
}

bool ControllerDriver::pullUp(ScrollView& scrollView)
{
    double toEnd = scrollView.maximumContentOffset().y - scrollView.contentOffset().y;
    // A long list is crossed as a fling would cross it, landing a screen before the end; stroke
    // after stroke would take real time in proportion to its length.
    const double lastStretch = scrollView.bounds().height();
    if (toEnd > 2 * lastStretch) {
        scrollView.setContentOffset({ scrollView.contentOffset().x, scrollView.maximumContentOffset().y - lastStretch });
        toEnd = lastStretch;
    }
    if (toEnd > 0)
        scrollBy(scrollView, {0, toEnd});
    const bool done = stroke(scrollView, {0, -2 * (RefreshView::stripHeight + 10)}, 0.4, true);
    fnd::RunLoop::main().advance(ScrollView::scrollAnimationDuration + 0.05);
    return done;
}

bool ControllerDriver::tapRow(TableView& tableView, const IndexPath& path)
{
    if (path.section >= tableView.numberOfSections() || path.row >= tableView.numberOfRowsInSection(path.section)
        || path.section < 0 || path.row < 0)
        return false;
    tableView.scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    auto cell = tableView.cellForRowAtIndexPath(path);
    if (!cell)
        return false;
    return Driver::tap(*cell) != nullptr;
}

bool ControllerDriver::swipeRow(TableView& tableView, const IndexPath& path)
{
    if (path.section >= tableView.numberOfSections() || path.row >= tableView.numberOfRowsInSection(path.section)
        || path.section < 0 || path.row < 0)
        return false;
    tableView.scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    auto cell = tableView.cellForRowAtIndexPath(path);
    if (!cell || !cell->window())
        return false;
    const gfx::Rect area = cell->bounds();
    const gfx::Point from = screenPoint(*cell, {area.maxX() - 20, area.midY()});
    Driver::drag(from, {from.x - 120, from.y}, 0.2, 6);
    return true;
}

bool ControllerDriver::swipeToDelete(TableView& tableView, const IndexPath& path)
{
    if (!swipeRow(tableView, path))
        return false;
    auto cell = tableView.cellForRowAtIndexPath(path);
    if (!cell || !cell->deleteConfirmationButton())
        return false;
    return Driver::tap(*cell->deleteConfirmationButton()) != nullptr;
}

bool ControllerDriver::tabShows(TabBarController& tabBarController, std::size_t index)
{
    auto bar = tabBarController.tabBar();
    auto item = bar->viewForItem(index);
    if (!item || !ViewQuery::isVisibleOnScreen(*bar))
        return false;
    // A bar may be shown yet lie under a page or off the screen: only a touch that would reach
    // the item counts.
    auto hit = Driver::viewAt(Driver::screenCenter(*item));
    return hit && (hit == item || hit->isDescendantOfView(item.get()));
}

bool ControllerDriver::tapTab(TabBarController& tabBarController, std::size_t index)
{
    if (!tabShows(tabBarController, index))
        return false;
    auto item = tabBarController.tabBar()->viewForItem(index);
    return Driver::tap(*item) != nullptr;
}

bool ControllerDriver::tapBack(NavigationController& navigationController)
{
    auto back = navigationController.navigationBar()->backButton();
    return back && Driver::tapLanding(*back).point.has_value();
}

} // namespace ui
