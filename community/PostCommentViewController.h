#pragma once

#include "core/BaseViewController.h"
#include "platform/ui/TextViewDelegate.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class TextView;
}

class ServiceCall;

// The one screen for writing a comment of at most 500 UTF-16 units on a job lecture (type "4")
// or a company article (type "26"). The send runs on a worker under the overlay; success
// (which tells the counters through the comment notification) shows "评论成功", whose button
// returns to the opener; a failure shows the service's text or the network text and keeps
// what was written. Openers set the target, the user and the type before the push. Main
// thread only; no reply reaches a screen that has left.
class PostCommentViewController : public BaseViewController, public ui::TextViewDelegate {
public:
    static constexpr std::size_t kMaxLength = 500;
    static constexpr int kSuccessAlertTag = 1;

    static std::shared_ptr<PostCommentViewController> create();
    PostCommentViewController();
    ~PostCommentViewController() override;

    const std::string& lectureId() const { return lectureId_; }
    void setLectureId(std::string id) { lectureId_ = std::move(id); }
    const std::string& userId() const { return userId_; }
    void setUserId(std::string id) { userId_ = std::move(id); }
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }

    // Nothing before the view loads.
    const std::shared_ptr<ui::TextView>& commentView() const { return commentView_; }
    const std::shared_ptr<ui::Label>& wordLimitNum() const { return wordLimitNum_; }
    bool sending() const { return sending_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void textViewDidChange(ui::TextView& textView) override;
    // "发布".
    void rightNavItemClicked() override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    void setSending(bool sending);

    std::string lectureId_;
    std::string userId_;
    std::string type_;
    std::shared_ptr<ui::TextView> commentView_;
    std::shared_ptr<ui::Label> wordLimitNum_;
    bool sending_ = false;
    std::unique_ptr<ServiceCall> calls_;
};
