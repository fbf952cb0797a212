#pragma once

#include "jobs/PostingCompanionList.h"

#include <memory>
#include <string>
#include <vector>

// "其它职位（<company>）": a company's jobs other than the one the posting screen shows, paged
// by 20 from the pull-up footer; a row opens its posting. Main thread only.
class OtherJobViewController : public PostingCompanionList {
public:
    static constexpr const char* kCellIdentifier = "EntJobCell";

    static std::shared_ptr<OtherJobViewController> initEntIdWithOutJobId(std::string entId, std::string outJobId);
    OtherJobViewController(std::string entId, std::string outJobId);
    ~OtherJobViewController() override;

    const std::string& entId() const { return entId_; }
    // The job the list leaves out.
    const std::string& outJobId() const { return outJobId_; }
    // Shown in the title; set before the screen is pushed.
    const std::string& entName() const { return entName_; }
    void setEntName(std::string name) { entName_ = std::move(name); }
    const std::vector<fnd::Value>& jobs() const { return rows_; }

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
    std::string entId_;
    std::string outJobId_;
    std::string entName_;
};
