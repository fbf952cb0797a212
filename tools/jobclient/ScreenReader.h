#pragma once

#include "platform/graphics/Rect.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class NavigationController;
class ScrollView;
class TabBarController;
class TableView;
class View;
} // namespace ui

// What a person sees on the screen, read from the application's windows: views that are
// shown (not hidden, not transparent, inside their clipping super views and the screen), front-
// most first: the front window first and, inside a window, the view drawn last first.
// Main thread only.
class ScreenReader {
public:
    struct Shown {
        std::shared_ptr<ui::View> view;
        gfx::Rect screenRect; // the part a person sees, in screen points
    };

    // Every shown view, front-most first.
    static std::vector<Shown> shownViews();
    // The texts of the shown views, front-most first; a text shown again by a view inside the
    // view that shows it (a button's title label) counts once.
    static std::vector<std::string> texts();
    // The front-most shown view whose text is `text`, else the front-most whose text contains it.
    static std::optional<Shown> findByText(std::string_view text);
    static std::optional<Shown> findByTag(int tag);

    static std::shared_ptr<ui::TableView> frontTableView();
    static std::shared_ptr<ui::ScrollView> frontScrollView();
    // The front-most scroll view that carries a pull-up footer (`footer`) or a pull-down
    // header: a list whose strip lies on an outer scroll view is pulled there.
    static std::shared_ptr<ui::ScrollView> frontPullableView(bool footer);
    // Following the front window's controllers: presented, selected tab, navigation top.
    static std::shared_ptr<ui::NavigationController> frontNavigationController();
    static std::shared_ptr<ui::TabBarController> tabBarController();

    // The whole screen at its scale, as PNG. False when it cannot be written.
    static bool writeScreenshot(const std::filesystem::path& path);
};
