/*
 * Picks a skin's colours from a fixed table and puts them on navigation bars, the tab bar and the
 * status bar. The stored record's skin text selects the row through storedSkin and currentPalette,
 * and a lookup that matches nothing ends at the first row, so callers never have to handle a
 * missing palette. Bars are styled one at a time, while the status bar and the stored flag are set
 * once per styling call.
 */
#include "core/Skin.h"

#include "core/Common.h"
#include "core/ImageExtras.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

#include <array>

namespace {

gfx::Color rgb(double red, double green, double blue, double alpha = 1)
{
    return gfx::Color::fromRgb255(red, green, blue, alpha);
}

// Row order matters: paletteForNumber takes skin n from index n - 1, and both lookups fall back to
// the front row, so skin "1" must stay first.
const std::array<SkinPalette, 4>& palettes()
{
    // Built once on first use, which the language makes thread-safe; the lookups return references
    // into it, so rows must not change afterwards.
    static const std::array<SkinPalette, 4> table {{
        {"1", rgb(0, 187, 218), rgb(49, 57, 70), rgb(158, 166, 180), true, rgb(49, 57, 70)},
        {"2", rgb(0, 195, 195), rgb(0, 195, 195), rgb(0, 195, 195, 0.9), true, rgb(0, 195, 195)},
        {"3", rgb(255, 0, 131), rgb(233, 233, 233), rgb(132, 139, 150), false, rgb(227, 227, 227)},
        {"4", rgb(113, 176, 205), rgb(113, 176, 205), rgb(113, 176, 205, 0.9), true, rgb(113, 176, 205)},
    }};
    return table;
}

} // namespace

const SkinPalette& Skin::palette(std::string_view skin)
{
    for (const auto& row : palettes()) {
        // The whole text must match: "01" finds no row and gets skin "1".
        if (row.skin == skin)
            return row;
    }
    return palettes().front();
}

const SkinPalette& Skin::paletteForNumber(long long skin)
{
    // The range is checked before the cast, since 0 or a negative number would turn into a huge
    // index. 4 gives index 3; 0 and 5 get the front row.
    if (skin >= 1 && skin <= static_cast<long long>(palettes().size()))
        return palettes()[static_cast<std::size_t>(skin - 1)];
    return palettes().front();
}

std::optional<std::string> Skin::storedSkin()
{
    auto session = UserDataManager::sharedUserDataManager();
    if (!session->getUserId())
        return std::nullopt;
    const fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    if (!record.is_object() || !record.contains("skin"))
        return std::nullopt;
    std::string skin = fnd::stringValue(record["skin"]);
    if (skin.empty())
        return std::nullopt;
    return skin;
}

const SkinPalette& Skin::currentPalette()
{
    auto skin = storedSkin();
    return skin ? palette(*skin) : defaultPalette();
}

void Skin::styleNavigationBar(ui::NavigationBar& bar, const SkinPalette& palette)
{
    const gfx::Color text = palette.barTextIsWhite ? gfx::Color::white() : gfx::Color::black();
    bar.setTitleTextAttributes({text, gfx::Font::helveticaBold(18)});
    bar.setBackgroundImage(imageWithColor(palette.navigationBar), ui::BarMetrics::Default);
    bar.setTintColor(text);
}

void Skin::applyWholeStyle(ui::NavigationBar& bar, const SkinPalette& palette)
{
    styleNavigationBar(bar, palette);
    applyStatusBarAndFlag(palette);
}

void Skin::applyStatusBarAndFlag(const SkinPalette& palette)
{
    // Light status-bar text exists only from system 7 on, so a white-titled skin keeps the default
    // style on older systems.
    const bool lightStatusBar = palette.barTextIsWhite && fnd::Device::current().systemVersionNumber() >= 7;
    ui::Application::shared().setStatusBarStyle(
        lightStatusBar ? ui::StatusBarStyle::LightContent : ui::StatusBarStyle::Default);
    // Stores the palette's own flag, not lightStatusBar: below system 7 it is still true for a
    // white-titled skin.
    Common::setBoolToUserDefaultsWithKey(palette.barTextIsWhite, kBarTextIsWhiteKey);
}

void Skin::applyToTabFrame(ui::TabBarController* tabs, const SkinPalette& palette)
{
    if (tabs) {
        tabs->tabBar()->setTintColor(palette.selectedTab);
        for (const auto& controller : tabs->viewControllers()) {
            // Tabs that are not navigation controllers have no bar of their own to style and are
            // passed over.
            if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller))
                styleNavigationBar(*navigation->navigationBar(), palette);
        }
    }
    applyStatusBarAndFlag(palette);
}
