#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

enum class BarMetrics { Default, Compact };

// The bar at the top of a navigation controller: it shows the top navigation item (title or
// title view, left and right items) and a back button titled after the item below it. Its
// background reaches up under the status bar. Views a screen adds to the bar itself stay
// where the screen put them, in front of the bar's own. Taps near an item whose view is
// smaller than a finger still reach it, as on the phone. Main thread only.
class NavigationBar : public View {
public:
    static constexpr double barHeight = 44;
    // Room between the edges and the outermost items, and between items.
    static constexpr double edgeMargin = 8;
    static constexpr double itemSpacing = 8;

    static std::shared_ptr<NavigationBar> create(const gfx::Rect& frame = {});
    explicit NavigationBar(const gfx::Rect& frame = {});

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    // The item below the top one, whose title the back button shows.
    std::shared_ptr<NavigationItem> backItem() const;

    // Fills the bar when there is no background image; nothing gives the platform's light grey.
    const std::optional<gfx::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    // Stretched over the bar and the status bar above it.
    std::optional<gfx::Image> backgroundImage(BarMetrics metrics = BarMetrics::Default) const;
    void setBackgroundImage(std::optional<gfx::Image> image, BarMetrics metrics = BarMetrics::Default);
    // The line under the bar; nothing draws the platform's hairline unless a background
    // image is set.
    const std::optional<gfx::Image>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::optional<gfx::Image> image) { shadowImage_ = std::move(image); }
    // The title's colour and font (black bold 17 by default).
    const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(TextAttributes attributes);

    // What a tap on the back button does (the navigation controller pops).
    std::function<void()> onBack;

    // The views showing the top item (laid out first), for tools and tests; nothing when not
    // shown.
    std::shared_ptr<Button> backButton() const;
    std::shared_ptr<Label> titleLabel() const;
    // The view showing a bar button item: its custom view, or the button the bar made.
    std::shared_ptr<View> viewForItem(const BarButtonItem& item) const;

    void layoutSubviews() override;
    std::shared_ptr<View> hitTest(gfx::Point point) override;

protected:
    void drawBackground(gfx::Painter& painter) override;

private:
    std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);
    void configureButton(Button& button, const BarButtonItem& item);
    void configureBackButton(const NavigationItem& back);
    void place(const std::shared_ptr<View>& view, double x, bool fromRight);
    void adopt(const std::shared_ptr<View>& view);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::optional<gfx::Color> barTintColor_;
    bool translucent_ = true;
    std::map<BarMetrics, gfx::Image> backgroundImages_;
    std::optional<gfx::Image> shadowImage_;
    TextAttributes titleAttributes_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    std::map<const BarButtonItem*, std::shared_ptr<Button>> itemButtons_;
    // The bar's own views now shown, and the area around each that takes its taps.
    std::vector<std::shared_ptr<View>> shown_;
    std::vector<std::pair<std::weak_ptr<View>, gfx::Rect>> touchSlots_;
};

} // namespace ui
