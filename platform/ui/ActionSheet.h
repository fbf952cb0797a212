#pragma once

#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class ActionSheetDelegate;
class Button;
class Label;
class Window;

// A choice of actions rising from the bottom of the screen in a dimmed window of the alert
// level. While shown, the application lists it (Application::actionSheets) and keeps it
// alive. Button indices: the destructive button first, then the others in order, then the
// cancel button.
class ActionSheet : public View {
public:
    static std::shared_ptr<ActionSheet> create(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
        std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::optional<std::string> destructiveButtonTitle = std::nullopt,
        std::vector<std::string> otherButtonTitles = {});
    ActionSheet();
    ~ActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    // -1 when there is none.
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int index) { destructiveIndex_ = index; }
    int firstOtherButtonIndex() const;

    bool isVisible() const { return visible_; }
    // The view only tells which screen the sheet covers; the sheet covers the whole screen.
    void showInView(const std::shared_ptr<View>& view);
    void show();
    void pressButtonAtIndex(int index);
    void dismissWithClickedButtonIndex(int index, bool animated);

    std::string displayedText() const override { return title_; }

private:
    double layoutContent();

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::weak_ptr<Window> window_;
    bool visible_ = false;
};

} // namespace ui
