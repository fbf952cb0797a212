#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"
#include "search/selectCityDelegate.h"

#include <memory>
#include <string>

namespace ui {
class Label;
class TextField;
}

// A search of job fairs by school name and city, 20 at a time; a row opens the fair's detail.
// No screen opens it. Searches run on a worker with the overlay up; one is in flight at a time,
// a new search (button, return key, city) replaces the list with its first page, and a further
// page that comes back empty ends the paging until the next new search. Main thread only.
class JobFairsViewController : public BaseViewController,
                               public ui::TextFieldDelegate,
                               public selectCityDelegate {
public:
    static constexpr int kFieldTag = 100;
    static constexpr int kNameTag = 1000;
    static constexpr int kTimeTag = 1001;
    static constexpr int kUniversityTag = 1002;
    static constexpr int kSelectedTag = 101;
    static constexpr const char* kReuseIdentifier = "RecruitListCell";

    static std::shared_ptr<JobFairsViewController> create();
    JobFairsViewController();

    const fnd::Value& searchParams() const { return searchParams_; }
    const fnd::Value& list() const { return list_; }
    // The start of the last window asked for; -1 once a further page came back empty.
    int pageIndex() const { return pageIndex_; }
    bool isSelecting() const { return isSelecting_; }
    const std::shared_ptr<ui::TextField>& keyField() const { return keyField_; }
    const std::shared_ptr<ui::Label>& tips() const { return tips_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void initControls();
    // A new search from the first window.
    void getServerData();
    void searchBtnEvent();
    bool textFieldShouldReturn(ui::TextField& field) override;
    // The next page, from the pull-up footer.
    void BdhDtmIShZYWTJbd() override;
    void selectCityButtonEvent();
    void setSelectCityWithNar(const fnd::Value& city) override;
    void getJobFairDetail(const std::string& recruitId);
    void pushJobDetail(const std::string& recruitId);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 58; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void newSearch();
    void setCityButton(const fnd::Value& city);
    void applyPage(PagedWindow::Ticket ticket, std::optional<fnd::Value> data, bool first);

    fnd::Value searchParams_;
    fnd::Value list_ = fnd::Value::array();
    fnd::Value jobFairsResultList_;
    fnd::Value jobFairSearchResultData_;
    int pageIndex_ = 1;
    bool isSelecting_ = false;
    PagedWindow window_{20, 1};
    ServiceCall calls_;
    std::shared_ptr<ui::TextField> keyField_;
    std::shared_ptr<ui::Label> tips_;
};
