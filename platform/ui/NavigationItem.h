#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class BarButtonItem;
class View;

// What the navigation bar shows while a screen is on top of its stack: a title or a title
// view, items on the left and right, and the back item the next screen's back button takes
// its title from. Changes show at the bar's next layout. Main thread only.
class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
public:
    static std::shared_ptr<NavigationItem> create(std::optional<std::string> title = std::nullopt);
    explicit NavigationItem(std::optional<std::string> title = std::nullopt);

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    // Shown centred in place of the title.
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);

    // The first left item is the left-most, the first right item the right-most.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

    // The item whose title the back button shows while the next screen is on top; without
    // one the back button shows this item's title, else "Back".
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    // With left items, the back button is still shown before them.
    bool leftItemsSupplementBackButton() const { return supplementsBackButton_; }
    void setLeftItemsSupplementBackButton(bool supplements);

    // For the bar that shows the item: told of every change.
    void setHost(std::weak_ptr<View> bar) { host_ = std::move(bar); }
    void changed();

private:
    std::optional<std::string> title_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> backItem_;
    bool hidesBackButton_ = false;
    bool supplementsBackButton_ = false;
    std::weak_ptr<View> host_;
};

} // namespace ui
