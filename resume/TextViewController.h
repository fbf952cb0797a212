#pragma once

#include "core/BaseViewController.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class TextView;
} // namespace ui

// Receives the text of a TextViewController.
class textViewDelegate {
public:
    virtual ~textViewDelegate() = default;
    virtual void setTextWithStringIndex(const std::string& /*text*/, long /*index*/) { }
};

// The free-text editor of the resume entries: a bordered multi-line text of at most 400
// characters (UTF-16 units) over a counter of the units still free, "%d/400". "确定" hands the
// text and the opener's index back and pops; the standard back control hands nothing back.
// The text view and the counter exist from creation, so the setters work before the push.
// Main thread only.
class TextViewController : public BaseViewController, public ui::TextViewDelegate {
public:
    static constexpr std::size_t kMaxUnits = 400;

    static std::shared_ptr<TextViewController> create();
    TextViewController();

    const std::shared_ptr<textViewDelegate>& touchdelegate() const { return touchdelegate_; }
    // Held strongly until the screen goes.
    void setTouchdelegate(std::shared_ptr<textViewDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    long index() const { return index_; }
    void setIndex(long index) { index_ = index; }
    // The text as it stands now.
    std::string text() const;
    // Shows `text` whole, even beyond the limit, and counts what is free.
    void setInputFieldWithString(const std::string& text);
    // The title and the "确定" item.
    void initNavBarWithTitle(const std::string& title);

    // "确定": hands the text and the index to the delegate, then pops.
    void saveEvent();
    void PopViewController() override;

    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }

    // A change is taken when the text then has at most 400 units, or when it does not grow a
    // text already over the limit; the counter follows the proposed text either way.
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
                                         const std::string& replacement) override;

    void rightNavItemClicked() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showFree(std::size_t units);

    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Label> numLabel_;
    std::shared_ptr<textViewDelegate> touchdelegate_;
    long index_ = 0;
};
