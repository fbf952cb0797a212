#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/ui/TextViewDelegate.h"

#include <array>
#include <memory>
#include <string>

namespace net {
class HttpRequest;
}
namespace ui {
class Button;
class TextView;
class Window;
}
class RatingBar;

// The feedback form: four graded aspects and a comment for the service, the way to the user's
// own feedback threads and a badge with the count of unread replies. Main thread only.
class OpinionViewController : public BaseViewController, public ui::TextViewDelegate {
public:
    // What the comment view holds while nothing is written.
    static constexpr const char* kPlaceholder = "  您宝贵的意见，是我们不断前进的方向！";
    // UTF-16 units.
    static constexpr std::size_t kMaxCommentLength = 650;
    static constexpr int kFirstRatingTag = 1000;
    static constexpr int kAspects = 4;

    static std::shared_ptr<OpinionViewController> create();
    ~OpinionViewController() override;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Puts the badge on the first window and asks for the unread count.
    void viewDidAppear(bool animated) override;
    // Ends editing and takes the badge off the window.
    void viewWillDisappear(bool animated) override;

    // "我的反馈".
    void rightNavItemClicked() override;
    // "提交": checks the grades and the comment, then sends them on a worker.
    void sendFeedbackEvent();
    void getMessageCount();
    void viewClickEvent();

    void textViewDidBeginEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;

    // Points the view stands higher while the comment is edited: 100 on a 568-point screen,
    // 150 on any other.
    static double editingRise();

    const std::array<std::string, kAspects>& rateList() const { return rateList_; }
    std::shared_ptr<RatingBar> ratingBar(int aspect);
    const std::shared_ptr<ui::Button>& dot() const { return dot_; }
    const std::string& dotNum() const { return dotNum_; }
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }

private:
    struct FeedbackAnswer {
        long long status = -1;
        std::string errorText;
    };

    void countEnded(net::HttpRequest& request);
    void feedbackAnswered(const FeedbackAnswer& answer);
    void resetForm();
    void moveView(double by);
    void placeDot(ui::Window& window);
    void removeDot();

    std::array<std::string, kAspects> rateList_{"界面美观", "操作方便", "响应速度", "可读性强"};
    std::shared_ptr<ui::Button> dot_;
    std::string dotNum_;
    std::shared_ptr<ui::TextView> textView_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<net::HttpRequest> countRequest_;
    bool raised_ = false;
    ServiceCall calls_;
};
