#pragma once

#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertViewDelegate;
class Button;
class Label;
class TextField;
class Window;

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

// A message with buttons shown above everything, in a dimmed window of the alert level.
// While shown, the application lists it (Application::alerts) and keeps it alive. A press on
// a button (a tap, or pressButtonAtIndex) tells the delegate the index, then dismisses.
// Button indices: the cancel button first when there is one, then the others in order.
class AlertView : public View {
public:
    static constexpr double width = 270;
    // A title or message longer than this (in UTF-16 units) is cut and ends in "…": texts from
    // a service can be of any length, and laying out megabytes would stall the main thread.
    static constexpr std::size_t kMaxShownLength = 500;

    static std::shared_ptr<AlertView> create(std::string title, std::string message,
        std::weak_ptr<AlertViewDelegate> delegate = {}, std::optional<std::string> cancelButtonTitle = std::nullopt,
        std::vector<std::string> otherButtonTitles = {});
    AlertView();
    ~AlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Returns the new button's index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // The empty text for an index out of range.
    std::string buttonTitleAtIndex(int index) const;
    // -1 when there is none.
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; setNeedsLayout(); }
    int firstOtherButtonIndex() const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle style);
    // The input fields of the style: 0, or 0 (login) and 1 (password); nothing otherwise.
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    bool isVisible() const { return visible_; }
    void show();
    // A person's press: the delegate hears of the click, then the alert goes.
    void pressButtonAtIndex(int index);
    // From code: the alert goes without a click being reported.
    void dismissWithClickedButtonIndex(int index, bool animated);

    void layoutSubviews() override;
    void drawRect(gfx::Painter& painter, const gfx::Rect& rect) override;
    std::string displayedText() const override { return title_; }

private:
    void rebuildContent();
    void updateFirstOtherButton();
    double contentHeight();

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::weak_ptr<Window> window_;
    std::weak_ptr<Window> previousKeyWindow_;
    bool visible_ = false;
};

} // namespace ui
