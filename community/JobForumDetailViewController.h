#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
class RefreshFooter;
}

class JobComment;
class JobDetail;
class ServiceCall;
class TaggedRequests;

// One job lecture: its description, its comments 20 at a time (the pull-up footer of the
// scroll view asks for the next 20) and a bottom bar with the comment and praise buttons.
// Every appearance empties the comments and loads the first page again, so the screen shows
// what the comment input and the sign-in changed. Praise and the footer pages run on a worker
// under the overlay; one of each at a time. Main thread only; no reply reaches a screen that
// has left.
class JobForumDetailViewController : public BaseViewController {
public:
    static constexpr const char* kDetailMethod = "/jobLecture/hotJobDetail";
    static constexpr const char* kNoLectureText = "暂无职位介绍~";
    static constexpr int kPageSize = 20;

    static std::shared_ptr<JobForumDetailViewController> create();
    JobForumDetailViewController();
    ~JobForumDetailViewController() override;

    const std::string& jobTitle() const { return jobTitle_; }
    void setJobTitle(std::string title) { jobTitle_ = std::move(title); }
    const std::string& jobID() const { return jobID_; }
    void setJobID(std::string id) { jobID_ = std::move(id); }

    // The row height of a comment: its text measured at 15 points in 250, plus 41 when over 18,
    // else 60.
    static double commentRowHeight(const JobComment& comment);
    static std::string commentText(const JobComment& comment);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Sends the first page's request.
    void BdhDtmIShZYWTJbd() override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    void postCommentBtmClick();
    void praiseBtmClick();

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<JobDetail>& jobDetails() const { return jobDetails_; }
    const std::vector<std::shared_ptr<JobComment>>& jobCommentList() const { return jobCommentList_; }
    PagedWindow::Window window() const { return window_.next(); }
    bool loadingPage() const { return window_.loading(); }
    // Nothing until the first good reply builds them (the table: until comments came).
    const std::shared_ptr<ui::Label>& jobDescribe() const { return jobDescribe_; }
    const std::shared_ptr<ui::TableView>& commentTable() const { return commentTable_; }
    const std::shared_ptr<ui::ImageView>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::Button>& commentBtm() const { return commentBtm_; }
    const std::shared_ptr<ui::Button>& praiseBtm() const { return praiseBtm_; }
    const std::shared_ptr<ui::ImageView>& praseImage() const { return praseImage_; }
    const std::shared_ptr<ui::RefreshFooter>& commentFooter() const { return commentFooter_; }
    const std::shared_ptr<ui::Label>& noLectureLabel() const { return noLectureLabel_; }

private:
    std::shared_ptr<JobForumDetailViewController> self();
    void initBottomView();
    void initJobDescribe();
    void initCommentTable();
    void chargeData();
    void addFooter();
    void loadNextPage();
    void layoutCommentTable();
    void showNoLecture();
    std::string lectureText(const char* key) const;

    std::string jobTitle_;
    std::string jobID_;
    std::shared_ptr<JobDetail> jobDetails_;
    std::vector<std::shared_ptr<JobComment>> jobCommentList_;
    PagedWindow window_ { kPageSize, 1 };
    std::optional<PagedWindow::Ticket> firstPage_;
    double heightForTable_ = 0;
    double heightForDescribe_ = 160;
    bool isFirstCome_ = true;
    bool praising_ = false;
    std::shared_ptr<ui::Label> jobDescribe_;
    std::shared_ptr<ui::TableView> commentTable_;
    std::shared_ptr<ui::ImageView> bottomView_;
    std::shared_ptr<ui::Button> commentBtm_;
    std::shared_ptr<ui::Button> praiseBtm_;
    std::shared_ptr<ui::ImageView> praseImage_;
    std::shared_ptr<ui::RefreshFooter> commentFooter_;
    std::shared_ptr<ui::Label> noLectureLabel_;
    std::optional<std::optional<gfx::Image>> headPlaceholder_;
    std::unique_ptr<TaggedRequests> requests_;
    std::unique_ptr<ServiceCall> calls_;
};
