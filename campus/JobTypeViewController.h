#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "search/selectCityDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class ImageView;
class SegmentedControl;
}

class CampusTalk;
class Intern;
class PartTime;

// The campus list of one kind: 0 career talks (with a switch to job fairs in place of the
// title), 1 part-time jobs, 2 internships, 3 job fairs; any other kind lists nothing. Pages
// come 20 at a time for the city on the right of the bar, after the subscription-status
// exchange has answered (or failed). Page loads run on a worker with the overlay up; one is in
// flight at a time and a reply for a window that no longer counts is dropped. Main thread only.
// REQUIRES: the kind is set before the view loads.
class JobTypeViewController : public BaseViewController, public selectCityDelegate {
public:
    using Record = std::variant<std::shared_ptr<CampusTalk>, std::shared_ptr<PartTime>, std::shared_ptr<Intern>>;
    static constexpr int kPageSize = 20;
    static constexpr int kStatusTag = 0;

    static std::shared_ptr<JobTypeViewController> create();
    JobTypeViewController();
    ~JobTypeViewController() override;

    // The title of a kind; nothing for kind 0 and for unknown kinds.
    static std::optional<std::string> titleForType(int type);
    // The city button's text: a name of five or more characters as its first three and "...".
    static std::string cityButtonTitle(const std::string& cityName);
    // "周日" to "周六" for a "yyyy-MM-dd HH:mm:ss" start time; "" when it does not read.
    static std::string calculateWeekDay(const std::string& startTime);
    // "时间：<date>  <weekday>  <clock>": the first ten characters, the weekday and the five
    // characters from the twelfth; a shorter text gives what it has.
    static std::string timeText(const std::string& startTime);
    // The id of a row's record: campusTalkId, partTimeId or internId.
    static std::string recordId(const Record& record);

    int typeID() const { return typeID_; }
    void setTypeID(int type) { typeID_ = type; }
    // 1 while the screen's city picker is open; nobody outside the screen reads it.
    int flag() const { return flag_; }
    void setFlag(int flag) { flag_ = flag; }
    // Kind 0 only.
    const std::shared_ptr<ui::SegmentedControl>& segment() const { return segment_; }
    const std::string& city_Code() const { return city_Code_; }
    const std::vector<Record>& list() const { return list_; }
    const PagedWindow& window() const { return window_; }
    // The no-data picture; nothing until a list first comes back empty.
    const std::shared_ptr<ui::ImageView>& tips() const { return tips_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

    // The subscription-status exchange; its answer, whatever it is, loads the first page.
    void getBookStatus();
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    // The next page for `city_Code` with the overlay; the pull-up footer calls it too.
    void BdhDtmIShZYWTJbd() override;
    // The next page for a keyword and city; an empty list afterwards stops the table scrolling.
    void BdhDtmIShZYWTJbdCityCode(const std::optional<std::string>& keyWord, const std::string& cityCode);
    // Empties the list at once and loads the first window again.
    void searchBtnEvent();
    void segmentChange();
    void selectCityButtonEvent();
    void setSelectCityWithNar(const fnd::Value& city) override;
    // Opens the job-fair detail of a recruit id.
    void getJobFairDetail(const std::string& recruitId);
    void pushJobDetail(const std::string& recruitId);
    // The region follow; nothing on the screen is bound to it.
    void BookBtmClick();
    // Adds the rows of a page whose ids are not listed yet, shows the no-data picture when the
    // list is still empty (and stops the table scrolling with `lockWhenEmpty`), reloads.
    // REQUIRES: the view is loaded.
    void appendPage(std::vector<Record> page, bool lockWhenEmpty = false);

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void initRightBtm(const fnd::Value& city);
    void loadPage(std::string keyWord, std::string cityCode, bool lockWhenEmpty);
    void applyPage(PagedWindow::Ticket ticket, std::optional<std::vector<Record>> page, bool lockWhenEmpty);
    void restartWindow();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    int typeID_ = 0;
    int flag_ = 0;
    std::string city_Code_;
    std::vector<Record> list_;
    PagedWindow window_{kPageSize, 1};
    ServiceCall calls_;
    bool firstPageAsked_ = false;
    std::shared_ptr<net::HttpRequest> statusRequest_;
    fnd::Value statusBody_;
    std::shared_ptr<ui::SegmentedControl> segment_;
    std::shared_ptr<ui::ImageView> tips_;
};
