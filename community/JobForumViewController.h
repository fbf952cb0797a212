#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "service/JobForumRequest.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fnd {
struct Notification;
}

namespace ui {
class Button;
class ImageView;
class Label;
class RefreshFooter;
class ScrollView;
}

class HotJobLectureList;
class IndustryJob;
class JobDetail;
class ServiceCall;
class TaggedRequests;

// The job lecture hall: in one table of three one-row sections, the hot lecture of the day with
// its comment and praise buttons, the jobs suited to the user, and the hot jobs of the industry
// chosen in a bar, 15 at a time (the pull-up footer asks for the next 15). Until a page of hot
// jobs has come, every appearance asks for the subscription state and then loads the hall; one
// load at a time. Every service call runs off the main thread under the overlay and changes the
// screen on the main thread. Subscribing, praising and commenting need a signed-in user; the
// comment count follows the comment notification for the hot lecture only. Main thread only; no
// reply reaches a screen that has left.
class JobForumViewController : public BaseViewController {
public:
    static constexpr const char* kStatusMethod = "/like/subJoblectureStatus";
    static constexpr const char* kNoDataText = "暂无职位讲堂信息~";
    static constexpr const char* kSubscribeTitle = "订阅";
    static constexpr const char* kSubscribedTitle = "已订阅";
    static constexpr int kSuitedJobTag = 13100;
    static constexpr int kIndustryTag = 11100;
    static constexpr int kIndustryLineTag = 12100;
    static constexpr int kHotJobTag = 14100;
    static constexpr int kPageSize = 15;

    static std::shared_ptr<JobForumViewController> create();
    JobForumViewController();
    ~JobForumViewController() override;

    // The lecture description as section 0 shows it: over 60 UTF-16 units, the first 58 and
    // "...". A job button's title: from 7 units on, the first 5 (whole
    // characters) and "…".
    static std::string shownDescription(const std::string& lectureDesc);
    static std::string shownJobName(const std::string& jobName);

    void viewDidLoad() override;
    // While the hall has not loaded and no load runs: asks for the subscription state, then
    // loads.
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void getBookStatus();
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;
    // The data load: hot lecture, suited jobs, industries and the first hot jobs.
    void BdhDtmIShZYWTJbd() override;

    void chargeIndusty(int tag);
    void jobBtmClick(int tag);
    void HotIndustyJobBtmClick(int tag);
    void postCommentBtmClick();
    void praiseBtmClick();
    void commentNumCharge(const fnd::Notification& notification);
    // Subscribes, or unsubscribes when the item reads "已订阅".
    void rightNavItemClicked() override;

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<HotJobLectureList>& hotJobLecture() const { return hotJobLecture_; }
    const std::vector<JobForumRequest::FitManJobEntry>& fitManJobList() const { return fitManJobList_; }
    const std::vector<std::shared_ptr<IndustryJob>>& jobIndustyList() const { return jobIndustyList_; }
    const std::vector<std::shared_ptr<JobDetail>>& hotJobList() const { return hotJobList_; }
    PagedWindow::Window window() const { return window_.next(); }
    int currentIndusty() const { return currentIndusty_; }
    int currentOffSet() const { return currentOffSet_; }
    bool isFirstCome() const { return isFirstCome_; }
    // A status request or data load is under way.
    bool loading() const;
    bool subscribing() const { return subscribing_; }
    bool praising() const { return praising_; }
    // The views of the cells last built; nothing before.
    const std::shared_ptr<ui::ScrollView>& hotJobScroll() const { return hotJobScroll_; }
    const std::shared_ptr<ui::Button>& commentBtm() const { return commentBtm_; }
    const std::shared_ptr<ui::Button>& praiseBtm() const { return praiseBtm_; }
    const std::shared_ptr<ui::ImageView>& commentImage() const { return commentImage_; }
    const std::shared_ptr<ui::ImageView>& praseImage() const { return praseImage_; }
    const std::shared_ptr<ui::RefreshFooter>& hotJobFooter() const { return hotJobFooter_; }

private:
    struct Load;

    std::shared_ptr<JobForumViewController> self();
    void applyLoad(Load load);
    void requestIndustyListData(const std::string& industryCode);
    void loadMoreHotJobs();
    void addCommentButtonCell(double y, ui::View& cell);
    void setSubscribing(bool subscribing);
    void setPraiseTitle(const std::string& count);
    std::string commentTitle() const;
    std::string lectureText(const char* key) const;
    std::shared_ptr<ui::TableViewCell> hotLectureCell();
    std::shared_ptr<ui::TableViewCell> suitedJobsCell();
    std::shared_ptr<ui::TableViewCell> hotJobsCell();
    std::shared_ptr<ui::Button> jobButton(ui::View& cell, const gfx::Rect& frame, const std::string& name, int tag,
                                          void (JobForumViewController::*action)(int));
    std::size_t suitedJobCount() const;
    std::string suitedJobsTitle() const;

    std::shared_ptr<HotJobLectureList> hotJobLecture_;
    std::vector<JobForumRequest::FitManJobEntry> fitManJobList_;
    std::vector<std::shared_ptr<IndustryJob>> jobIndustyList_;
    std::vector<std::shared_ptr<JobDetail>> hotJobList_;
    PagedWindow window_ { kPageSize, 1 };
    int currentIndusty_ = 0;
    int currentOffSet_ = 0;
    bool isFirstCome_ = true;
    bool subscribing_ = false;
    bool praising_ = false;
    bool observingComments_ = false;
    std::optional<std::string> commentNum_;
    std::shared_ptr<ui::ScrollView> hotJobScroll_;
    std::shared_ptr<ui::Label> attentionLab_;
    std::shared_ptr<ui::Button> commentBtm_;
    std::shared_ptr<ui::Button> praiseBtm_;
    std::shared_ptr<ui::ImageView> commentImage_;
    std::shared_ptr<ui::ImageView> praseImage_;
    std::shared_ptr<ui::RefreshFooter> hotJobFooter_;
    std::optional<std::pair<std::optional<gfx::Image>, std::optional<gfx::Image>>> jobButtonBackgrounds_;
    std::unique_ptr<TaggedRequests> requests_;
    std::unique_ptr<ServiceCall> calls_;
};
