#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>

// The share panel; the key names the text the service gives for sharing.
class ShareViewController : public BaseViewController {
public:
    static std::shared_ptr<ShareViewController> create();

    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    // Names the opener in the share records.
    const std::string& shareClass() const { return shareClass_; }
    void setShareClass(std::string shareClass) { shareClass_ = std::move(shareClass); }
    // 1: the share text is fetched by key alone, without the user's id.
    int ifUserId() const { return ifUserId_; }
    void setIfUserId(int flag) { ifUserId_ = flag; }
    // A ready text shared in place of the fetched one; "" for none.
    const std::string& sharContent() const { return sharContent_; }
    void setSharContent(std::string content) { sharContent_ = std::move(content); }
    // 1: sharing to WeChat first uploads the saved screenshot and shares its link.
    int isUpLoadImage() const { return isUpLoadImage_; }
    void setIsUpLoadImage(int flag) { isUpLoadImage_ = flag; }
    // The invitation text a page hands over for the panel to share.
    const std::string& inviteCode() const { return inviteCode_; }
    void setInviteCode(std::string text) { inviteCode_ = std::move(text); }
    // 1: no check that the account has a bound phone number.
    int flag() const { return flag_; }
    void setFlag(int flag) { flag_ = flag; }

    // The share statistic's record ({"userid", "type", "activityid", "channel"}); each share
    // reports it with the chosen channel when `isSeminar` is set.
    const fnd::Value& dicParama() const { return dicParama_; }
    void setDicParama(fnd::Value parameters) { dicParama_ = std::move(parameters); }
    bool isSeminar() const { return isSeminar_; }
    void setIsSeminar(bool seminar) { isSeminar_ = seminar; }
    const std::string& company() const { return company_; }
    void setCompany(std::string company) { company_ = std::move(company); }
    const std::string& school() const { return school_; }
    void setSchool(std::string school) { school_ = std::move(school); }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

private:
    std::string key_;
    std::string shareClass_;
    int ifUserId_ = 0;
    std::string sharContent_;
    int isUpLoadImage_ = 0;
    int flag_ = 0;
    std::string inviteCode_;
    fnd::Value dicParama_;
    bool isSeminar_ = false;
    std::string company_;
    std::string school_;
};
