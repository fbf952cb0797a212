#pragma once

#include "core/BaseViewController.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace ui {
class TableViewCell;
class TextField;
class TextView;
}

// Receives the text a CommonInputViewController saves.
class CommonInputDelegate {
public:
    virtual ~CommonInputDelegate() = default;
    // Never empty; `index` is the opener's itemIndex.
    virtual void getInputTextWithIndex(const std::string& text, long index) = 0;
};

// Asks for one text in a modal screen: a one-line field (inputType 0) or a box of one
// paragraph, cut to inputTextLength characters, with "取消" and "保存" in the bar. The
// opener wraps it in a navigation controller of its own and presents that; the screen
// dismisses itself. Saving is possible only with text. Main thread only.
class CommonInputViewController : public BaseViewController,
                                  public ui::TextFieldDelegate,
                                  public ui::TextViewDelegate {
public:
    static constexpr double kHeaderHeight = 17;
    static constexpr double kFieldRowHeight = 45;
    static constexpr double kBoxRowHeight = 150;

    static std::shared_ptr<CommonInputViewController> initWithTitle(std::string title);
    explicit CommonInputViewController(std::string title);

    std::shared_ptr<CommonInputDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CommonInputDelegate> delegate) { delegate_ = std::move(delegate); }
    long inputType() const { return inputType_; }
    void setInputType(long type) { inputType_ = type; }
    long itemIndex() const { return itemIndex_; }
    void setItemIndex(long index) { itemIndex_ = index; }
    long inputTextLength() const { return inputTextLength_; }
    void setInputTextLength(long length) { inputTextLength_ = length; }
    const std::string& inputText() const { return inputText_; }
    void setInputText(std::string text) { inputText_ = std::move(text); }

    // The input of the screen's kind; nothing before the view loads.
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // "保存": hands the text back and closes.
    void rightNavItemClicked() override;
    // "取消": closes only.
    void leftNavItemClicked();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;

    void textFieldDidBeginEditing(ui::TextField& textField) override;
    bool textFieldShouldReturn(ui::TextField& textField) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range,
        const std::string& replacement) override;
    void textViewDidChange(ui::TextView& textView) override;

private:
    bool usesTextView() const { return inputType_ != 0; }
    void eventEditingChange();
    void beganEditing();
    void updateSaveItem();
    void save();
    void closeScreen();
    void styleNavigationBar();
    std::string activeText() const;

    std::string title_;
    std::weak_ptr<CommonInputDelegate> delegate_;
    long inputType_ = 0;
    long itemIndex_ = 0;
    long inputTextLength_ = 0;
    std::string inputText_;
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::TableViewCell> cell_;
    std::shared_ptr<ui::BarButtonItem> cancelItem_;
    bool filled_ = false;
};
