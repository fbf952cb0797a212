#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ApplyFlow;

namespace ui {
class Button;
class ImageView;
class TextView;
}

// The older job detail: one scrolling page built once from the posting ("/job/detail"), with
// the signed-in user's state ("/job/iscollect") loaded with it and again on each appearance.
// The favourite item, the phone button (asking first), the apply button (the usual apply flow
// with its resume steps) and the "useful" button act on workers under the overlay; a posting
// that cannot be had shows "数据不存在~" and nothing to act on. Main thread only.
class JobDetailViewController : public BaseViewController {
public:
    static constexpr const char* kNotFoundText = "数据不存在~";
    static constexpr const char* kResumeText = "请完善你的简历后再申请！";
    static constexpr const char* kWarningText =
        "温馨提示: 您好，面试时企业要求交纳押金均属于不正当行为 请提高安全防范意识，以防上当受骗。";
    static constexpr int kPhoneAlertTag = 201;
    static constexpr int kResumeAlertTag = 202;
    static constexpr double kDescriptionHeight = 135;

    static std::shared_ptr<JobDetailViewController> create();
    JobDetailViewController();
    ~JobDetailViewController() override;

    const std::string& jobId() const { return jobId_; }
    void setJobId(std::string jobId) { jobId_ = std::move(jobId); }
    // Where the screen was opened from ("搜索工作", "高薪职位"); kept, not shown.
    const std::string& navigationTitle() const { return navigationTitle_; }
    void setNavigationTitle(std::string title) { navigationTitle_ = std::move(title); }

    // {code: name} entries of the package list "WorkNature".
    const fnd::Value& jobTypeList() const { return jobTypeList_; }
    // The data of the last status reply applied; null before one.
    const fnd::Value& jobStatusList() const { return jobStatusList_; }
    const std::string& phoneNo() const { return phoneNo_; }
    long long useful() const { return useful_; }
    bool entFlg() const { return entFlg_; }
    // Whether the posting could not be had.
    bool notFound() const { return notFound_; }
    // The fact lines under the company, in order ("性质：...", ...).
    const std::vector<std::string>& factLines() const { return factLines_; }
    // The badge picture's name; "" for none.
    const std::string& badgeName() const { return badgeName_; }

    const std::shared_ptr<ui::ScrollView>& pageScroll() const { return pageScroll_; }
    const std::shared_ptr<ui::ImageView>& badge() const { return badge_; }
    const std::shared_ptr<ui::Label>& jobNameLabel() const { return jobNameLabel_; }
    const std::shared_ptr<ui::TextView>& descriptionView() const { return descriptionView_; }
    // Nothing where the posting gives no such button.
    const std::shared_ptr<ui::Button>& phoneBtn() const { return phoneBtn_; }
    const std::shared_ptr<ui::Button>& throwBtn() const { return throwBtn_; }
    const std::shared_ptr<ui::Button>& helpBtn() const { return helpBtn_; }
    const std::shared_ptr<ApplyFlow>& applyFlow() const { return applyFlow_; }

    // The page's content height: the view's on a 568-point screen, 100 points more on others.
    static double contentHeight(double viewHeight, double screenHeight);
    // The badge picture of a job-type name; "" for a name outside the four.
    static std::string badgeForTypeName(const std::string& name);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Refreshes the user's state of the posting; the apply flow goes on after a page it opened.
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The posting and the state, on a worker under the overlay.
    void initControls();
    void getJobStatus();
    // Builds the page from the detail data.
    void showJobDetailInfo(const fnd::Value& detail);

    // Favourite: signed out, the sign-in screen; else adds or removes it.
    void rightNavItemClicked() override;
    // Signed out, the sign-in screen; else asks before dialling.
    void phoneBtnEvent();
    void throwBtnEvent();
    void helpBtnEvent();
    void setJobUseful();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

private:
    void applyStatus(const fnd::Value& status);
    void markApplied();
    void showNotFound();
    void pushSignIn();
    void push(std::shared_ptr<ui::ViewController> screen);
    std::string typeName(const std::string& code) const;
    std::shared_ptr<ui::Button> addButton(double x, double y, double width, const std::string& title,
                                          bool highlightedBackground);

    std::string jobId_;
    std::string navigationTitle_;
    fnd::Value jobTypeList_;
    fnd::Value jobStatusList_;
    std::string phoneNo_;
    std::string phoneAddress_;
    long long useful_ = 0;
    bool entFlg_ = false;
    bool notFound_ = false;
    bool pageBuilt_ = false;
    bool favouriteRunning_ = false;
    bool usefulRunning_ = false;
    std::vector<std::string> factLines_;
    std::string badgeName_;

    std::shared_ptr<ui::ScrollView> pageScroll_;
    std::shared_ptr<ui::ImageView> badge_;
    std::shared_ptr<ui::Label> jobNameLabel_;
    std::shared_ptr<ui::TextView> descriptionView_;
    std::shared_ptr<ui::Button> phoneBtn_;
    std::shared_ptr<ui::Button> throwBtn_;
    std::shared_ptr<ui::Button> helpBtn_;
    std::shared_ptr<ApplyFlow> applyFlow_;
    ServiceCall calls_;
};
