#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class TabBarItem;

// The bar of tabs at the bottom of a tab bar controller: its items side by side, the
// selected one in the tint colour. A person's tap on an item is reported through onItemTapped;
// the bar does not change its selection by itself. Main thread only.
class TabBar : public View {
public:
    static constexpr double barHeight = 49;

    static std::shared_ptr<TabBar> create(const gfx::Rect& frame = {});
    explicit TabBar(const gfx::Rect& frame = {});

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return selected_.lock(); }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item) { selected_ = item; }

    // Fills the bar when there is no background image; nothing gives the platform's light grey.
    const std::optional<gfx::Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> color) { barTintColor_ = color; }
    const std::optional<gfx::Image>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::optional<gfx::Image> image) { backgroundImage_ = std::move(image); }
    // Drawn behind the selected item.
    const std::optional<gfx::Image>& selectionIndicatorImage() const { return selectionIndicator_; }
    void setSelectionIndicatorImage(std::optional<gfx::Image> image) { selectionIndicator_ = std::move(image); }
    // The colour of items that are not selected.
    const std::optional<gfx::Color>& unselectedItemTintColor() const { return unselectedTint_; }
    void setUnselectedItemTintColor(std::optional<gfx::Color> color) { unselectedTint_ = color; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    // A person tapped the item at the index.
    std::function<void(std::size_t index)> onItemTapped;

    // The view that shows the item at the index (a person taps it); nothing past the end.
    std::shared_ptr<View> viewForItem(std::size_t index) const;

    void layoutSubviews() override;

protected:
    void drawBackground(gfx::Painter& painter) override;

private:
    friend class TabBarButton;
    void itemTapped(const TabBarItem& item);
    void layoutIfNeededConst() const;

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::weak_ptr<TabBarItem> selected_;
    std::optional<gfx::Color> barTintColor_;
    std::optional<gfx::Image> backgroundImage_;
    std::optional<gfx::Image> selectionIndicator_;
    std::optional<gfx::Color> unselectedTint_;
    bool translucent_ = true;
    std::vector<std::shared_ptr<View>> buttons_;
};

} // namespace ui
