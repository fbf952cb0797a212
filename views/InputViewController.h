#pragma once

#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ui {
class Label;
class TextField;
}

// Receives the text an InputViewController hands back.
class inputDelegate {
public:
    virtual ~inputDelegate() = default;
    // The field's text when the user confirms (possibly empty) and the opener's index.
    virtual void setInputIndex(const std::string& /*text*/, long /*index*/) { }
};

// A one-line field with an "entered/maximum" counter, pushed to ask for one value of a form.
// "确定" hands the text back with the opener's index and pops the screen; the back control
// hands nothing back. The view and its controls exist from creation, so the setters work
// before the screen is shown. Main thread only.
class InputViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    static constexpr long kDefaultMax = 20;
    static constexpr int kInputFieldTag = 100;

    // A field for kDefaultMax characters; its counter starts at "20/20" until a text is given
    // or typed.
    static std::shared_ptr<InputViewController> create();
    // A field for `max` characters; its counter starts at "0/max".
    static std::shared_ptr<InputViewController> initWithMaxCount(long max);
    explicit InputViewController(long max);

    // The text cut to at most `maxUnits` UTF-16 units, ending on a whole character: a
    // surrogate pair, a letter with its combining marks, an emoji with its modifiers and
    // joined parts, and a flag stay whole or go whole.
    static std::string cutToWholeCharacters(std::string_view text, std::size_t maxUnits);

    const std::shared_ptr<inputDelegate>& touchdelegate() const { return touchdelegate_; }
    // Held strongly until the screen goes.
    void setTouchdelegate(std::shared_ptr<inputDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    long index() const { return index_; }
    void setIndex(long index) { index_ = index; }
    long max() const { return max_; }

    // The current value, and the counter for it.
    void setInputFieldWithString(const std::string& text);
    // The title and the "确定" item, white while "rightBarBtnColorIsWhite" is set, else black.
    void initNavBarWithTitle(const std::string& title);
    // Hands the text back and pops the screen.
    void PopViewController();

    const std::shared_ptr<ui::TextField>& inputField() const { return inputField_; }
    const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }

    void viewDidLoad() override;
    bool textFieldShouldReturn(ui::TextField& textField) override;

private:
    // After every change a person makes to the field.
    void EventEditingChanged();
    void showCount(std::size_t length);

    long max_;
    long index_ = 0;
    std::shared_ptr<inputDelegate> touchdelegate_;
    std::shared_ptr<ui::TextField> inputField_;
    std::shared_ptr<ui::Label> numLabel_;
};
