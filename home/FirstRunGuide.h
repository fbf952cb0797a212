#pragma once

#include "platform/ui/ScrollViewDelegate.h"

#include <array>
#include <memory>

namespace ui {
class ScrollView;
}

// The first-run guide: full-screen pictures over the whole application window, swiped through
// and closed by a tap on the last one. The user-defaults flag "userFirstLogV3.2.0" ("1" once
// shown) keeps it from coming back; showing it logs page view "2".
//
// The home screen owns one and calls isFirstCome() from each viewWillAppear.
//
// Threads: the main thread only.
class FirstRunGuide : public ui::ScrollViewDelegate, public std::enable_shared_from_this<FirstRunGuide> {
public:
    static constexpr const char* kFlagKey = "userFirstLogV3.2.0";
    static constexpr std::array<const char*, 3> kPictures = {
        "Corvana引导页new_1.jpg", "Corvana引导页_2new.jpg", "Corvana引导页_3new.jpg"};

    static std::shared_ptr<FirstRunGuide> create();
    ~FirstRunGuide() override;

    // Shows the guide when the flag is absent or empty, then sets it and logs page view "2".
    void isFirstCome();
    // Builds the guide and lays it over the main window.
    void guideViewInit();
    // Takes the guide out of the window.
    void gotoRootVC();

    // The guide while it shows; null otherwise.
    const std::shared_ptr<ui::ScrollView>& guideScroll() const { return guideScroll_; }
    // The page the guide shows, from 0.
    int index() const { return index_; }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    FirstRunGuide() = default;

private:
    void trackPage(const ui::ScrollView& scrollView);

    std::shared_ptr<ui::ScrollView> guideScroll_;
    int index_ = 0;
};
