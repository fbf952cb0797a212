#pragma once

#include "campus/UniversityLists.h"
#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/SearchBarDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class Button;
class Label;
class SearchBar;
class TableView;
class View;
}

// Hears the universities chosen when the choice is confirmed.
class SelectUniversityDelegate {
public:
    virtual ~SelectUniversityDelegate() = default;
    virtual void SelectedUniversity(const UniversityLists::List& universities) = 0;
};

// Picks the universities whose career talks the student wants to hear of: a column of regions,
// the universities of the tapped region with their ticks, and a search by the beginning of the
// name. The customised universities of the service start out chosen unless the opener passed a
// list; without one, university taps wait until the load has answered. Main thread only.
class SelectUniversityViewController : public BaseViewController, public ui::SearchBarDelegate {
public:
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<SelectUniversityViewController> create();
    ~SelectUniversityViewController() override;

    // True when opened from outside the customisation screen: confirming goes on to it
    // instead of answering a delegate.
    bool isFromCustom() const { return isFromCustom_; }
    void setIsFromCustom(bool fromCustom) { isFromCustom_ = fromCustom; }
    const UniversityLists::List& selectedUniversityList() const { return selectedUniversityList_; }
    // The opener's list: the load never replaces it.
    void setSelectedUniversityList(UniversityLists::List list);
    // Held strongly while the screen exists.
    void setDelegate(std::shared_ptr<SelectUniversityDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::vector<fnd::Value>& cityList() const { return cityList_; }
    const UniversityLists::List& selectCityUniversity() const { return selectCityUniversity_; }
    const UniversityLists::List& arrSearch() const { return arrSearch_; }
    const std::shared_ptr<ui::TableView>& universityTable() const { return universityTable_; }
    const std::shared_ptr<ui::TableView>& searchTableView() const { return searchTableView_; }
    const std::shared_ptr<ui::View>& searchView() const { return searchView_; }
    const std::shared_ptr<ui::Label>& lableTips() const { return lableTips_; }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    bool loaded() const { return loaded_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // Asks for the customised universities.
    void BdhDtmIShZYWTJbd() override;
    void rightNavItemClicked() override;
    void didSelect(const std::string& text);
    void didselectViewBackGround();

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    bool searchBarShouldBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;

private:
    std::shared_ptr<SelectUniversityViewController> self();
    void initSearchTableview();
    void endLoad();
    double resultHeight() const;

    bool isFromCustom_ = false;
    bool hasOpenerList_ = false;
    bool loaded_ = false;
    bool columnShown_ = false;
    int skinIndex_ = 0;
    std::vector<fnd::Value> cityList_;
    fnd::Value universityList_;
    UniversityLists::List selectCityUniversity_;
    UniversityLists::List selectedUniversityList_;
    UniversityLists::List arrSearch_;
    std::shared_ptr<SelectUniversityDelegate> delegate_;
    std::shared_ptr<ui::TableView> universityTable_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::View> searchView_;
    std::shared_ptr<ui::TableView> searchTableView_;
    std::shared_ptr<ui::Label> lableTips_;
    std::shared_ptr<net::HttpRequest> request_;
    fnd::Value sentBody_;
};
