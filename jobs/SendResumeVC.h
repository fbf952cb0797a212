#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ResumeChoice;
class SearchJob;
class ServiceCall;
class TaggedRequests;

namespace ui {
class Button;
}

// Applying to several listed jobs at once with one resume. Openers hand it the jobs, in list
// order, before pushing it; it asks the service which of them take a batch application and the
// allowance left today, lists them with check boxes and sends the chosen ones. Sending more
// than one at once is for gold members. Replies reach the screen on the main thread and only
// while it is on its navigation stack. Main thread only.
class SendResumeVC : public BaseViewController {
public:
    // The own requests, told apart by their tag.
    enum Tag : int { SupportJobs = 0, BatchApply = 1 };
    static constexpr int kCompleteResumeAlertTag = 101;
    static constexpr int kPanelCardTag = 111;
    static constexpr const char* kUpsellText = "简历批量投递是金领会员特权，升级后可永久批量投递简历";

    static std::shared_ptr<SendResumeVC> create();
    SendResumeVC();
    ~SendResumeVC() override;

    const std::vector<std::shared_ptr<SearchJob>>& jobList() const { return jobList_; }
    void setJobList(std::vector<std::shared_ptr<SearchJob>> jobs) { jobList_ = std::move(jobs); }

    // The entries of the last "/newresume/supportJobs" reply.
    const fnd::Value& checkList() const { return checkList_; }
    // Positions in checkList of the chosen entries, in the order chosen.
    const std::vector<std::size_t>& sendList() const { return sendList_; }
    long long surPlus() const { return surPlus_; }
    const std::shared_ptr<ui::Button>& sendResume() const { return sendResume_; }
    const std::shared_ptr<ui::Button>& leftNavBtn() const { return leftNavBtn_; }
    const std::shared_ptr<ResumeChoice>& resumeChoice() const { return resumeChoice_; }
    bool isSending() const { return flowRunning_; }
    // One of the screen's own requests is on its way.
    bool isLoading() const;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // Leaving the navigation stack ends every pending reply's way to the screen.
    void viewDidDisappear(bool animated) override;

    // "全选" / "全不选".
    void leftBtnClick();
    // "取消": pops the screen.
    void rightBtnClick();
    // The send button's action.
    void sendResumeClicked();
    void checkSendResumeState();
    void sendResumeMethod();
    void joinVIPClick();
    void cancelBtnClick();
    void popTolast();
    void resumeTrackBtnClick();
    void whoseemeBtnClick();
    void checkDescribe();

    // The entries of sendList that can be sent (not applied to), in the order chosen.
    std::vector<std::string> sendableJobIds() const;

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<SendResumeVC> self();
    void send(int tag, std::string_view method, const fnd::Value& parameters);
    void handleSupportJobs(const fnd::Value& data);
    void followSendList();
    void beginFlow();
    void endFlow();
    void showUpsellPanel();
    void showSuccessPanel();
    void replaceWith(std::shared_ptr<ui::ViewController> screen);
    void push(std::shared_ptr<ui::ViewController> screen);
    void askTierThen(std::function<void(SendResumeVC&, bool gold)> then);
    bool isApplied(std::size_t index) const;
    std::string entryId(std::size_t index) const;

    std::vector<std::shared_ptr<SearchJob>> jobList_;
    fnd::Value checkList_ = fnd::Value::array();
    std::vector<std::size_t> sendList_;
    long long surPlus_ = 0;
    std::shared_ptr<ui::Button> sendResume_;
    std::shared_ptr<ui::Button> leftNavBtn_;
    std::shared_ptr<ui::Button> rightNavBtn_;
    std::shared_ptr<ui::View> checkbgview_;
    std::shared_ptr<ResumeChoice> resumeChoice_;
    std::unique_ptr<ServiceCall> calls_;
    std::unique_ptr<TaggedRequests> requests_;
    bool flowRunning_ = false;
    bool tierRunning_ = false;
    bool onStack_ = false;
};
