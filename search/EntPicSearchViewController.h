#pragma once

#include "core/BaseViewController.h"

#include <memory>
#include <string>

class JobDetails;

namespace ui {
class SearchBar;
}

// The main job search: a keyword field in the navigation bar over the result list. Openers
// make it with a keyword ("" for none) and may preset the type filter before pushing it; a
// preset also titles the screen ("找实习", "找兼职", "找兼职+实习"), which the field covers in
// the bar.
class EntPicSearchViewController : public BaseViewController {
public:
    static std::shared_ptr<EntPicSearchViewController> create(std::string keyWord = "");
    static std::shared_ptr<EntPicSearchViewController> initWithKeyWord(std::string keyWord);
    explicit EntPicSearchViewController(std::string keyWord = "");

    const std::string& strKey() const { return strKey_; }
    // Non-zero: the keyword field takes the keyboard each time the screen is shown.
    int pushFlag() const { return pushFlag_; }
    void setPushFlag(int flag) { pushFlag_ = flag; }
    // 1 presets the type filter to internships, part-time jobs, or both.
    int isInternShip() const { return isInternShip_; }
    void setIsInternShip(int flag) { isInternShip_ = flag; }
    int isParttime() const { return isParttime_; }
    void setIsParttime(int flag) { isParttime_ = flag; }
    int isParttimeAndInterShip() const { return isParttimeAndInterShip_; }
    void setIsParttimeAndInterShip(int flag) { isParttimeAndInterShip_ = flag; }
    // A job-group name to search by instead of a keyword ("" for none).
    const std::string& jobNames() const { return jobNames_; }
    void setJobNames(std::string names) { jobNames_ = std::move(names); }
    // True: the region filter starts at the whole country, not at the located city.
    bool isRestCondition() const { return isRestCondition_; }
    void setIsRestCondition(bool flag) { isRestCondition_ = flag; }
    // The source job of a similar-job search; the region filter follows its region.
    const std::shared_ptr<JobDetails>& jobDetail() const { return jobDetail_; }
    void setJobDetail(std::shared_ptr<JobDetails> job) { jobDetail_ = std::move(job); }
    // The type filter's text: "实习", "兼职", "兼职+实习", or "不限" without a preset.
    std::string typeFilterTitle() const;
    // Made anew each time the screen is about to be shown; nothing before.
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::string strKey_;
    int pushFlag_ = 0;
    int isInternShip_ = 0;
    int isParttime_ = 0;
    int isParttimeAndInterShip_ = 0;
    std::string jobNames_;
    bool isRestCondition_ = false;
    std::shared_ptr<JobDetails> jobDetail_;
    std::shared_ptr<ui::SearchBar> searchBar_;
};
