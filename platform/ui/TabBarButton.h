#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

class TabBar;
class TabBarItem;

// The view a tab bar shows one item with: image, title and badge, drawn from the item as it
// is now. A tap that ends on it tells the bar. Made by TabBar.
class TabBarButton : public View {
public:
    TabBarButton(std::weak_ptr<TabBar> bar, std::shared_ptr<TabBarItem> item);

    const std::shared_ptr<TabBarItem>& item() const { return item_; }
    bool isSelected() const;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override;
    std::vector<std::string> describedState() const override;

private:
    std::weak_ptr<TabBar> bar_;
    std::shared_ptr<TabBarItem> item_;
    bool tracking_ = false;
};

} // namespace ui
