#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class Button;
class Label;
class TextView;
}

class ServiceCall;
class TaggedRequests;

// One part-time travel job, loaded by its id when the view loads: its name, place and contact
// rows, the work content and a safety tip, the call and "有用" buttons, and the favourite in the
// right item. Reading needs no user; calling, praising and keeping push the sign-in screen for
// a signed-out user. The favourite and praise calls run on a worker under the overlay and change
// the screen only after the service agreed. Main thread only; no reply reaches a screen that
// has left.
class TravelDetailViewController : public BaseViewController {
public:
    static constexpr const char* kDetailMethod = "/travel/travelJobDetail";
    static constexpr const char* kTipText = "(温馨提示: 出行需谨慎，请提高自我安全防范意识)";
    static constexpr int kPhoneAlertTag = 901;

    static std::shared_ptr<TravelDetailViewController> create();
    TravelDetailViewController();
    ~TravelDetailViewController() override;

    void setTravelJobID(std::string id) { travelJobID_ = std::move(id); }
    const std::string& travelJobID() const { return travelJobID_; }

    // The address that calls `phone` after the platform's confirmation; nothing for a text
    // that is not a phone number (only digits, "+", "-" and spaces).
    static std::optional<std::string> phoneAddress(std::string_view phone);

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Sends the load.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    void initViewBody();

    void phoneBtnEvent();
    void helpBtnEvent();
    void rightNavItemClicked() override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    const fnd::Value& resultDic() const { return resultDic_; }
    int isCollect() const { return isCollect_; }
    int isPraise() const { return isPraise_; }
    long long usefulNum() const { return usefulNum_; }
    // The captions of the rows shown, top to bottom.
    const std::vector<std::string>& infoCaptions() const { return infoCaptions_; }
    // Nothing until the body is built.
    const std::shared_ptr<ui::Button>& helpBtn() const { return helpBtn_; }
    const std::shared_ptr<ui::Button>& phoneBtn() const { return phoneBtn_; }
    const std::shared_ptr<ui::Label>& contentHeader() const { return contentHeader_; }
    const std::shared_ptr<ui::TextView>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::Label>& tipLabel() const { return tipLabel_; }

private:
    std::shared_ptr<TravelDetailViewController> self();
    // True when signed in; otherwise pushes the sign-in screen.
    bool signedInOrSignIn();
    std::string job(std::string_view key) const;
    void setUsefulTitle(const std::string& title);
    void updateCollectItem();

    std::string travelJobID_;
    fnd::Value resultDic_ = fnd::Value::object();
    bool loaded_ = false;
    int isCollect_ = 0;
    int isPraise_ = 0;
    long long usefulNum_ = 0;
    bool collectRunning_ = false;
    std::string phoneAddress_;
    std::vector<std::string> infoCaptions_;
    std::shared_ptr<ui::Button> helpBtn_;
    std::shared_ptr<ui::Button> phoneBtn_;
    std::shared_ptr<ui::Label> contentHeader_;
    std::shared_ptr<ui::TextView> contentView_;
    std::shared_ptr<ui::Label> tipLabel_;
    std::unique_ptr<TaggedRequests> requests_;
    std::unique_ptr<ServiceCall> calls_;
};
