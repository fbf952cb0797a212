#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

// Receives the text of a TextViewController.
class textViewDelegate {
public:
    virtual ~textViewDelegate() = default;
    virtual void setTextWithStringIndex(const std::string& /*text*/, long /*index*/) { }
};

// The multi-line text editor. For now the screen shows its title and hands back the text it
// was given when "确定" is tapped, then pops; the openers' setters are kept.
class TextViewController : public BaseViewController {
public:
    static std::shared_ptr<TextViewController> create();

    const std::shared_ptr<textViewDelegate>& touchdelegate() const { return touchdelegate_; }
    // Held strongly until the screen goes.
    void setTouchdelegate(std::shared_ptr<textViewDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    long index() const { return index_; }
    void setIndex(long index) { index_ = index; }
    const std::string& text() const { return text_; }
    void setInputFieldWithString(std::string text) { text_ = std::move(text); }
    // The title and the "确定" item.
    void initNavBarWithTitle(const std::string& title);

    // "确定": hands the text and the index to the delegate, then pops.
    void saveEvent();

    void rightNavItemClicked() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<textViewDelegate> touchdelegate_;
    long index_ = 0;
    std::string text_;
};
