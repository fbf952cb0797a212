#pragma once

#include "jobs/PostingCompanionList.h"

#include <memory>
#include <string>
#include <vector>

class JobDetails;

// "相似职位": groups of jobs named like a posting, each with its number of results, paged by
// 20 from the pull-up footer; a group opens the job search for that group. Opened by the
// posting screen (with the posting) and by web pages (with the name alone). Main thread only.
class SimilarJobViewController : public PostingCompanionList {
public:
    static constexpr double kRowHeight = 45;

    static std::shared_ptr<SimilarJobViewController> initWithKey(std::string key);
    explicit SimilarJobViewController(std::string key);
    ~SimilarJobViewController() override;

    const std::string& jobKey() const { return jobKey_; }
    // The posting the groups are like; nothing when opened from a web page.
    const std::shared_ptr<JobDetails>& jobDetail() const { return jobDetail_; }
    void setJobDetail(std::shared_ptr<JobDetails> job) { jobDetail_ = std::move(job); }
    const std::vector<fnd::Value>& jobGroups() const { return rows_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Asks for the next page, unless one is on its way or the list has ended.
    void BdhDtmIShZYWTJbd() override;

    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::string jobKey_;
    std::shared_ptr<JobDetails> jobDetail_;
};
