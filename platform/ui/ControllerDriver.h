#pragma once

#include "platform/graphics/Point.h"
#include "platform/ui/IndexPath.h"

#include <cstddef>
#include <memory>

namespace ui {

class NavigationController;
class ScrollView;
class TabBarController;
class TableView;
class View;

// Plays a person at the screen's lists and frames, for tests and the jobclient program, on
// top of Driver: drags through real touches on the scroll view's pan, taps through real hit
// testing. A drag ends with the finger held still, so the content does not coast on. The
// views must be shown in a window. Main thread only.
class ControllerDriver {
public:
    // Drags the content by `delta` points (content moves up for a positive y): in strokes of
    // at most most of the view's size. False when the view is in no window.
    static bool scrollBy(ScrollView& scrollView, gfx::Point delta);
    // A quick flick of a paging scroll view to the next page (+1) or the previous (-1).
    static bool flipPage(ScrollView& scrollView, int direction);
    // Pulls the content down past its top (or up past its end) far enough for a refresh
    // strip, then lets go.
    static bool pullDown(ScrollView& scrollView);
    // A long way to the end is crossed at once, as a fling lands, and its last screen dragged.
    static bool pullUp(ScrollView& scrollView);

    // Scrolls the row into view and taps its cell. False when the row does not exist.
    static bool tapRow(TableView& tableView, const IndexPath& path);
    // Swipes the row to the left; the delete button shows if the row may be deleted.
    static bool swipeRow(TableView& tableView, const IndexPath& path);
    // Swipes the row and taps its delete button. False when no delete button showed.
    static bool swipeToDelete(TableView& tableView, const IndexPath& path);

    // Whether the tab's item shows in the bar where a finger reaches it: the bar not hidden and
    // nothing (a pushed screen, a page) over it.
    static bool tabShows(TabBarController& tabBarController, std::size_t index);
    // A tap on the tab's item in the bar; false, with nothing touched, unless tabShows().
    static bool tapTab(TabBarController& tabBarController, std::size_t index);
    // A tap on the navigation bar's back button. False, with nothing touched, when none shows
    // or something covers it.
    static bool tapBack(NavigationController& navigationController);

private:
    static bool stroke(View& view, gfx::Point delta, double seconds, bool holdStill);
};

} // namespace ui
