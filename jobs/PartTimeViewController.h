#pragma once

#include "core/BaseViewController.h"
#include "jobs/ViewRemDeleget.h"
#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ApplyFlow;
class EntDetails;
class JobDetails;
class ServiceCall;
class TaggedRequests;
class ViewRemmonRecourse;

namespace ui {
class Button;
class ImageView;
class SegmentedControl;
}

// The one job posting screen, opened with the posting's type and id. Each time it is about to
// be shown it loads the posting, the signed-in user's state for it, its similar jobs and its
// courses, and shows the job and its company on two pages side by side under a page switch,
// with the apply, useful and favourite buttons in a bar at the bottom and a share button on the
// navigation bar. Replies reach the screen on the main thread and only while it is on its
// navigation stack; of the posting and the user's state only the latest reply counts.
// Main thread only.
class PartTimeViewController : public BaseViewController, public ViewRemDeleget {
public:
    // The own requests, told apart by their tag.
    enum Tag : int { Detail = 0, Company = 1, JobState = 2, Courses = 3 };
    static constexpr int kPhoneAlertTag = 100;
    static constexpr int kSuccessPanelTag = 111;
    static constexpr double kPageTop = 112;
    static constexpr double kBottomBarHeight = 41;
    // Cut off the top of the shared picture: status bar, navigation bar and page switch.
    static constexpr double kShareCutTop = 114;

    static std::shared_ptr<PartTimeViewController> create();
    PartTimeViewController();
    ~PartTimeViewController() override;

    // 1 full-time, 2 part-time, 3 internship; 0 until an opener sets it. Kept, not shown.
    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    const std::string& JobID() const { return jobID_; }
    void setJobID(std::string jobID) { jobID_ = std::move(jobID); }
    // Given by the campus list; kept, not shown.
    const std::string& JobTitle() const { return jobTitle_; }
    void setJobTitle(std::string title) { jobTitle_ = std::move(title); }

    // Nothing until a posting has come.
    const std::shared_ptr<JobDetails>& jobDetail() const { return jobDetail_; }
    const std::shared_ptr<EntDetails>& entDetail() const { return entDetail_; }
    // {applied, collected, usefulNum} of the signed-in user; null until it has come.
    const fnd::Value& jobStateList() const { return jobStateList_; }
    const std::vector<fnd::Value>& jobGroups() const { return jobGroups_; }
    const std::vector<fnd::Value>& arrrecmmonRecourse() const { return arrrecmmonRecourse_; }
    // The row titles and values the two pages show, in row order.
    const std::vector<std::string>& actuallyItemList() const { return actuallyItemList_; }
    const std::vector<std::string>& contentList() const { return contentList_; }
    const std::vector<std::string>& actuallyCompList() const { return actuallyCompList_; }
    const std::vector<std::string>& contentCompList() const { return contentCompList_; }
    double tipsLabelBottom() const { return tipsLabelBottom_; }

    const std::shared_ptr<ui::SegmentedControl>& segmentForTitle() const { return segmentForTitle_; }
    const std::shared_ptr<ui::ScrollView>& jobScroll() const { return jobScroll_; }
    const std::shared_ptr<ui::ScrollView>& entScroll() const { return entScroll_; }
    const std::shared_ptr<ui::Label>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<ui::Label>& contentEntTextView() const { return contentEntTextView_; }
    const std::shared_ptr<ViewRemmonRecourse>& viewRemmon() const { return viewRemmon_; }
    const std::shared_ptr<ui::TableView>& similarJobTableView() const { return similarJobTableView_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::Button>& throwBtn() const { return throwBtn_; }
    const std::shared_ptr<ui::Button>& helpBtn() const { return helpBtn_; }
    const std::shared_ptr<ui::Button>& btnCollect() const { return btnCollect_; }
    const std::shared_ptr<ui::Button>& btnShare() const { return btnShare_; }
    // The removed-posting picture; nothing unless the posting is gone.
    const std::shared_ptr<ui::ImageView>& notExistImage() const { return notExistImage_; }

    void viewDidLoad() override;
    // Runs the load sequence.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Back from a page the apply flow opened, the flow may go on.
    void viewDidAppear(bool animated) override;
    // Leaving the navigation stack ends every pending reply's way to the screen.
    void viewDidDisappear(bool animated) override;

    // Overlay on, the lists emptied, "/job/detail" sent.
    void BdhDtmIShZYWTJbd() override;
    // Rebuilds the bottom bar and, signed in, asks for the user's state of the posting.
    void getJobState();
    void getRecomentData();
    void getSimilarJob();
    // The company of the posting alone; not part of the load sequence.
    void getEntData();

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    // The `data` of a successful "/job/detail" reply: builds both pages (or shows why there are
    // none) and sends the requests that follow a posting.
    void handleDetail(const fnd::Value& data);
    // A failed "/job/detail" shows the network alert; the others only let the overlay go.
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    void initViewBody();
    void checkExistItem();
    void initEntView();
    void checkEntExistItem();
    void initBottomView();
    void initBtnShare();

    void segmentChange();
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // Applies to the posting (ApplyFlow); the button stays disabled while the flow runs.
    void throwBtnEvent();
    const std::shared_ptr<ApplyFlow>& applyFlow() const { return applyFlow_; }
    void helpBtnEvent();
    // "/job/mark" on a worker, the overlay up and the button disabled meanwhile.
    void setJobUseful();
    // Adds or removes the favourite on a worker, the overlay up and the button disabled.
    void btnCollectClicked();
    // The share panel, after the shown screen is saved as the shared picture.
    void rightNavItemClicked() override;
    void otherJobBtnClicked();
    // Offers to call the posting's number; no control of the screen reaches it.
    void phoneBtnEvent();
    void allBtnClicked();
    void PushRemmonRecourse(int tag) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    // The similar-job strip.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // NO when the date ("yyyy-MM-dd 00:00:00") lies before now, YES otherwise, also for a text
    // that does not read. Not used by the screen.
    static bool checkIsExpire(const std::string& date);

private:
    std::shared_ptr<PartTimeViewController> self();
    void send(int tag, std::string_view method, const fnd::Value& parameters);
    void handleJobState(const fnd::Value& data);
    void handleCourses(const fnd::Value& data);
    void showNoCompany();
    void placeStrips();
    void applyStateTitles();
    void pushSignIn();
    void push(std::shared_ptr<ui::ViewController> screen);
    // Hides the overlay unless the posting it stands for is still on its way.
    void endOverlay();
    // The overlay over the page switch and the bottom bar, which are built after it.
    void raiseOverlay();
    void bringSuccessPanelToFront();
    void clearPages();

    int typeID_ = 0;
    std::string jobID_;
    std::string jobTitle_;
    std::shared_ptr<JobDetails> jobDetail_;
    std::shared_ptr<EntDetails> entDetail_;
    fnd::Value jobStateList_;
    std::vector<fnd::Value> jobGroups_;
    std::vector<fnd::Value> arrrecmmonRecourse_;
    std::vector<std::string> actuallyItemList_;
    std::vector<std::string> contentList_;
    std::vector<std::string> actuallyCompList_;
    std::vector<std::string> contentCompList_;
    double tipsLabelBottom_ = 0;

    std::shared_ptr<ui::SegmentedControl> segmentForTitle_;
    std::shared_ptr<ui::ScrollView> jobScroll_;
    std::shared_ptr<ui::ScrollView> entScroll_;
    std::shared_ptr<ui::Label> contentTextView_;
    std::shared_ptr<ui::Label> contentEntTextView_;
    std::shared_ptr<ViewRemmonRecourse> viewRemmon_;
    std::shared_ptr<ui::TableView> similarJobTableView_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::Button> throwBtn_;
    std::shared_ptr<ui::Button> helpBtn_;
    std::shared_ptr<ui::Button> btnCollect_;
    std::shared_ptr<ui::Button> btnShare_;
    std::shared_ptr<ui::ImageView> notExistImage_;
    std::string phoneAddress_;

    std::unique_ptr<TaggedRequests> requests_;
    // Counts the similar-job requests, so that only the latest one's reply is placed.
    unsigned similarSerial_ = 0;
    bool onStack_ = false;
    bool collectRunning_ = false;
    bool usefulRunning_ = false;
    std::unique_ptr<ServiceCall> calls_;
    std::shared_ptr<ApplyFlow> applyFlow_;
};
