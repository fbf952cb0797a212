#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"

#include <memory>
#include <string>

namespace fnd {
struct Notification;
}
namespace net {
class HttpRequest;
}
namespace ui {
class Button;
class ImageView;
class TextField;
}

// One feedback thread: the user's opening feedback, then every message, the user's on one side
// and customer service's on the other, and a reply bar that sends a new message to the thread.
// Main thread only.
class OpinionDetailViewController : public BaseViewController, public ui::TextFieldDelegate {
public:
    static constexpr const char* kNoDataText = "暂无反馈意见~";
    static constexpr const char* kUserName = "我";

    static std::shared_ptr<OpinionDetailViewController> create();
    ~OpinionDetailViewController() override;

    // REQUIRES: set before the view loads.
    void setOpinionId(std::string opinionId) { opinionId_ = std::move(opinionId); }
    const std::string& opinionId() const { return opinionId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks for the thread; a newer ask replaces one still out.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    // "发送": sends the field's text to the thread; disabled until the service answers.
    void sendBtnClick();
    // The keyboard's will-show: the bar rides on the keyboard.
    void changeContentViewPoint(const fnd::Notification& notification);
    void viewClickEvent();
    bool textFieldShouldReturn(ui::TextField& textField) override;

    // Where the bar rests: along the bottom of the screen.
    static gfx::Rect restFrame();

    const fnd::Value& result() const { return result_; }
    const std::shared_ptr<ui::ImageView>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::TextField>& textview() const { return textview_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void initBottomView();
    void threadEnded(const std::shared_ptr<net::HttpRequest>& request);
    void sendEnded(bool sent, long long code);
    void barToRest();
    // The entry of a row (the opening feedback for row 0) and whether it is the user's.
    const fnd::Value& entryOf(int row) const;
    bool isUsersRow(int row) const;

    std::string opinionId_;
    fnd::Value result_;
    std::shared_ptr<ui::ImageView> bottomView_;
    std::shared_ptr<ui::TextField> textview_;
    std::shared_ptr<ui::Button> sendButton_;
    std::shared_ptr<net::HttpRequest> threadRequest_;
    fnd::Value threadBody_;
    std::shared_ptr<net::HttpRequest> sendRequest_;
    std::shared_ptr<void> keyboardObserver_;
};
