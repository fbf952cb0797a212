#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "model/NearbyJobList.h"
#include "platform/services/LocationManagerDelegate.h"
#include "platform/ui/SearchBarDelegate.h"
#include "service/RequestCall.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class JobFunctionPicker;
class SearchFilterBar;

namespace svc {
class LocationManager;
}

namespace ui {
class Button;
class SearchBar;
}

// Jobs near the stored position, "附近工作": a keyword strip, a bar of five filters (distance,
// job functions through the picker, type, "薪资", time) and the results, 20 a page. Without a
// stored position nothing is searched and the no-result view offers "重新定位". Main thread only.
class AroundJobViewController : public BaseViewController,
                                public ui::SearchBarDelegate,
                                public svc::LocationManagerDelegate {
public:
    static constexpr int kSearchTag = 1;
    static constexpr int kPageSize = 20;
    static constexpr double kRowHeight = 75;
    static constexpr int kDistance = 0;
    static constexpr int kFunction = 1;
    static constexpr int kType = 2;

    static std::shared_ptr<AroundJobViewController> create();
    ~AroundJobViewController() override;

    // "<longitude>,<latitude>", sent with the nearby search; set by the opener.
    const std::string& geoCoord() const { return geoCoord_; }
    void setGeoCoord(std::string coordinate) { geoCoord_ = std::move(coordinate); }
    // True starts the type filter at "兼职".
    bool isPartTime() const { return isPartTime_; }
    void setIsPartTime(bool partTime) { isPartTime_ = partTime; }
    // The five filter texts as the bar shows them when the view loads.
    std::array<std::string, 5> searchTitleList() const;
    // Whether `coordinate` is two numbers joined by a comma.
    static bool isCoordinate(const std::string& coordinate);

    // Searches the current window: nothing without a position or while a page is on its way.
    void BdhDtmIShZYWTJbd() override;
    // Empties the list and searches from 0-20, as the keyword, every filter and "完成" do.
    void searchFromFirstWindow();
    // "重新定位": asks for one fix, stores it as the home screen does and searches.
    void relocate();

    // The request values of the bar, as the next search sends them.
    std::vector<std::string> condition() const;
    std::string competency() const;
    const NearbyJobList& jobArray() const { return jobArray_; }
    long long beginIndex() const { return window_.next().begin; }
    long long endIndex() const { return window_.next().end; }

    const std::shared_ptr<SearchFilterBar>& filterBar() const { return filterBar_; }
    const std::shared_ptr<JobFunctionPicker>& jobFunction() const { return jobFunction_; }
    const std::shared_ptr<ui::SearchBar>& serchBar() const { return serchBar_; }
    const std::shared_ptr<ui::View>& noDataView() const { return noDataView_; }
    const std::shared_ptr<ui::Button>& relocateButton() const { return relocateButton_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;

    void locationManagerDidUpdateLocations(svc::LocationManager& manager,
                                           const std::vector<svc::Location>& locations) override;
    void locationManagerDidFailWithError(svc::LocationManager& manager, const svc::LocationError& error) override;

private:
    void initSearchBar();
    void initSearchBtn();
    void initJobFunctionView();
    void loadNoDataView();
    void showResults(bool shown);
    void searchReplied(PagedWindow::Ticket ticket, RequestCall::Outcome outcome);

    std::string geoCoord_;
    bool isPartTime_ = false;
    ServiceCall calls_;
    PagedWindow window_ { kPageSize };
    NearbyJobList jobArray_;
    std::shared_ptr<SearchFilterBar> filterBar_;
    std::shared_ptr<JobFunctionPicker> jobFunction_;
    std::shared_ptr<ui::SearchBar> serchBar_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<ui::Button> relocateButton_;
    std::shared_ptr<svc::LocationManager> locationManager_;
};
