#pragma once

#include "platform/graphics/Color.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {
class NavigationBar;
class TabBarController;
}

// The colours of one skin: the selected tab, every navigation bar, the action buttons, and
// whether bar titles and bar buttons are drawn white (else black), and the settings' swatch.
struct SkinPalette {
    std::string_view skin;
    gfx::Color selectedTab;
    gfx::Color navigationBar;
    gfx::Color actionButton;
    bool barTextIsWhite;
    // How the settings offer the skin.
    gfx::Color swatch;
};

// The four skins a user record can name ("skin" "1" to "4") and how a navigation bar wears
// one. Signed out, or with a skin that is empty, missing or none of the four, skin "1" applies.
// Main thread only, except palette lookups, which are safe anywhere.
class Skin {
public:
    static constexpr const char* kBarTextIsWhiteKey = "rightBarBtnColorIsWhite";

    // Skin "1" for anything but "1" to "4".
    static const SkinPalette& palette(std::string_view skin);
    // By the skin read as an integer (its leading number; 0 when it has none): skin "1" for
    // anything but 1 to 4.
    static const SkinPalette& paletteForNumber(long long skin);
    static const SkinPalette& defaultPalette() { return palette("1"); }

    // The stored record's "skin" while a user id is stored (the provisional QQ record counts);
    // nothing when signed out or when the skin is empty or missing.
    static std::optional<std::string> storedSkin();
    // The palette of storedSkin(), skin "1" when there is none.
    static const SkinPalette& currentPalette();

    // The bar colour as a one-pixel background image, the title in "Helvetica-Bold" 18 and the
    // bar's tint, white or black as the palette says.
    static void styleNavigationBar(ui::NavigationBar& bar, const SkinPalette& palette);
    // The whole style: the bar, the status-bar text (light on the white-titled skins from
    // system 7 on, dark on the others) and "rightBarBtnColorIsWhite".
    static void applyWholeStyle(ui::NavigationBar& bar, const SkinPalette& palette);
    // The whole style on every navigation bar of the tab frame and its tab tint (the status bar
    // and "rightBarBtnColorIsWhite" also without a frame).
    static void applyToTabFrame(ui::TabBarController* tabs, const SkinPalette& palette);

private:
    static void applyStatusBarAndFlag(const SkinPalette& palette);
};
