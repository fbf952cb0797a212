#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace net {
class HttpRequest;
}
namespace ui {
class Label;
}

// One system message in full: its kind, its date and its text, loaded on every appearance.
// Main thread only.
class MessageDetailsViewController : public BaseViewController {
public:
    static constexpr double kBodyLineSpacing = 4;

    static std::shared_ptr<MessageDetailsViewController> create();
    ~MessageDetailsViewController() override;

    void setMessageId(std::string messageId) { messageId_ = std::move(messageId); }
    const std::string& messageId() const { return messageId_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Loads the message.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Asks for the message `messageId()` names; the id argument is the same at every call.
    void getSysMsgDetailsWithMsgId(const std::string& userId, const std::string& messageId);

    const std::shared_ptr<ui::Label>& msgTypeLab() const { return msgTypeLab_; }
    const std::shared_ptr<ui::Label>& dateLab() const { return dateLab_; }
    const std::shared_ptr<ui::Label>& detailsLab() const { return detailsLab_; }

private:
    void detailEnded(net::HttpRequest& request);
    void showDetail(const fnd::Value& data);

    std::string messageId_;
    std::shared_ptr<ui::Label> msgTypeLab_;
    std::shared_ptr<ui::Label> dateLab_;
    std::shared_ptr<ui::Label> detailsLab_;
    std::shared_ptr<net::HttpRequest> detailRequest_;
};
