#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ServiceCall;
class TaggedRequests;

namespace ui {
class Button;
class Label;
class RefreshFooter;
class View;
}

// The invitation screen of a signed-in user: the invitation code with "邀请好友", which opens the
// share panel, above the paged list of invitations. The bound phone is checked at every
// appearance, which then loads the next window. Main thread only.
class InviteViewController : public BaseViewController {
public:
    static constexpr const char* kRecordsMethod = "/inviteCode/getInviteRecords";
    static constexpr const char* kActivityCode = "TOVRIS";
    static constexpr const char* kCheckingText = "正在验证是否绑定手机...";
    static constexpr const char* kEmptyText = "想要获得奖品，马上邀请小伙伴吧~";
    static constexpr const char* kShareKey = "SHARE_CONTENT_CLIENT";
    static constexpr int kPageSize = 20;
    static constexpr double kRowHeight = 48;
    static constexpr double kHeadHeight = 55;

    static std::shared_ptr<InviteViewController> create();
    InviteViewController();
    ~InviteViewController() override;

    // Non-zero: the back button returns three screens down the stack (to the root when the
    // stack is shorter), past the sign-in that led here.
    int isInviteCode() const { return isInviteCode_; }
    void setIsInviteCode(int inviteCode) { isInviteCode_ = inviteCode; }

    const std::vector<fnd::Value>& inviteList() const { return inviteList_; }
    const std::string& inviteCode() const { return inviteCode_; }
    const std::string& inviteCount() const { return inviteCount_; }
    // Nothing until the first reply that succeeded.
    const std::shared_ptr<ui::View>& headView() const { return headView_; }
    const std::shared_ptr<ui::Label>& emptyLabel() const { return emptyLabel_; }
    const std::shared_ptr<ui::RefreshFooter>& refreshFooter() const { return footer_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void PopViewController() override;

    // Loads the current window; nothing while a request is on its way.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    void initHeadView();
    void inviteBtnClick();
    void doneWithView(ui::RefreshView& view) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    bool onStack() const;
    void addFooter();
    void showRows();

    int isInviteCode_ = 0;
    std::vector<fnd::Value> inviteList_;
    std::string inviteCode_;
    std::string inviteCount_;
    PagedWindow window_ { kPageSize, 1, std::nullopt, PagedWindow::Advance::ByRows };
    std::optional<PagedWindow::Ticket> ticket_;
    bool askedSignIn_ = false;
    std::shared_ptr<ui::View> headView_;
    std::shared_ptr<ui::Label> codeLabel_;
    std::shared_ptr<ui::Label> emptyLabel_;
    std::shared_ptr<ui::RefreshFooter> footer_;
    std::unique_ptr<ServiceCall> calls_;
    std::unique_ptr<TaggedRequests> requests_;
};
