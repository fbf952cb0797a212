#pragma once

#include <memory>

namespace ui {
class TabBarController;
}

// The tabs of the root tab frame, reached through the application delegate.
class HomeTabs {
public:
    static constexpr int kHome = 0;
    static constexpr int kCareerGuidance = 1;
    static constexpr int kDiscover = 2;
    static constexpr int kMe = 3;

    // Null before the frame is built.
    static std::shared_ptr<ui::TabBarController> rootTabFrame();
    // Sets the selected index directly: the frame's delegate is not asked, as for a person's tap.
    static void select(int index);
};
