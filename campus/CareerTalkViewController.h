#pragma once

#include "campus/CareerTalkDays.h"
#include "campus/CareerTalkSearch.h"
#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TextFieldDelegate.h"
#include "views/InfiniteTreeView.h"

#include <memory>
#include <string>
#include <vector>

namespace net {
class HttpRequest;
}

namespace ui {
class Button;
class ImageView;
class TextField;
}

// The career talks: a keyword field, region, school and time filters and the talks found,
// grouped by day and loaded 20 at a time; a row opens the talk. The right bar item leads gold
// members to choosing the universities they care about. Service calls run on a worker with the
// overlay up; only the latest search counts, and leaving the screen cancels it. Main thread only.
class CareerTalkViewController : public BaseViewController,
                                 public ui::TextFieldDelegate,
                                 public PushTreeViewDataSource,
                                 public PushTreeViewDelegate {
public:
    static constexpr int kPageStep = 20;
    static constexpr std::size_t kKeywordLimit = 20;
    static constexpr double kRowHeight = 54;
    static constexpr double kHeaderHeight = 25;
    static constexpr double kBannerHeight = 54;
    static constexpr double kFilterRowHeight = 40;

    static std::shared_ptr<CareerTalkViewController> create();
    CareerTalkViewController();
    ~CareerTalkViewController() override;

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;
    // Styles the right item; runs the subscription checks while signed in and unanswered; the
    // first appearance then loads the first window.
    void viewDidAppear(bool animated) override;

    // Loads the current window; nothing while a load runs or once every talk is shown.
    void BdhDtmIShZYWTJbd() override;
    // Cancels the search in flight, then leaves.
    void PopViewController() override;

    // The keyword field.
    void eventEditingChange();
    void maskViewTapGestureRecognizer();
    void searchBtnClick();
    void deleteBtnClick();
    // Closes the banner for good.
    void closeBtnClick();

    // The filters.
    void conditionBtnClick(ui::Button& button);
    void hidebarTapGestureRecognizer();
    // Closes the drop-down list and starts a new query.
    void hidePushTreeView();

    // The right bar item, its pop-up and the actions no control is bound to.
    void rightNavItemClicked() override;
    void cancelBtnClick();
    void joinVIPClick();
    void publishBtnDidClicked();
    void checkDescribe();

    // Reads the entries of a page into the day sections behind the rows shown, hides the footer
    // once `total` talks are shown, and reloads the list. REQUIRES: the view is loaded.
    void appendPage(const fnd::Value& campusTalkList, long long total);

    // For tests and tools.
    const std::vector<CareerTalkDays::Section>& careerTalkList() const { return careerTalkList_; }
    const std::string& defaultCity() const { return defaultCity_; }
    const std::string& isSubscribe() const { return isSubscribe_; }
    const std::string& isCustomize() const { return isCustomize_; }
    const std::string& customizeUrl() const { return customizeUrl_; }
    const PagedWindow& window() const { return window_; }
    const std::shared_ptr<ui::View>& careerTalkView() const { return careerTalkView_; }
    const std::shared_ptr<ui::TextField>& searchTextField() const { return searchTextField_; }
    const std::shared_ptr<ui::View>& maskView() const { return maskView_; }
    const std::shared_ptr<ui::ImageView>& noDataView() const { return noDataView_; }
    const std::shared_ptr<ui::ImageView>& bannerView() const { return bannerView_; }
    const std::vector<std::shared_ptr<ui::Button>>& conditionBtnArray() const { return conditionBtnArray_; }
    const std::shared_ptr<ui::View>& slideLine() const { return slideLine_; }
    const std::shared_ptr<InfiniteTreeView>& pushTreeView() const { return pushTreeView_; }
    const std::shared_ptr<ui::View>& hidebarView() const { return hidebarView_; }
    const std::shared_ptr<ui::View>& checkbgview() const { return checkbgview_; }
    // The rows the open filter offers.
    const fnd::Value& openFilterRows() const;

    // Table.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Keyword field.
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Drop-down list: one level, rows 40 high, no headers; a row is a choice.
    int numberOfSectionsInLevel(long level) override;
    int numberOfRowsInLevelSection(long level, int section) override;
    std::shared_ptr<ui::TableViewCell> pushTreeViewLevelIndexPath(InfiniteTreeView& tree, long level,
                                                                  const ui::IndexPath& indexPath) override;
    void pushTreeViewWillReloadAtLevelCurrentLevelLevelIndexPath(InfiniteTreeView&, long, long,
                                                                 const std::optional<ui::IndexPath>&) override { }
    bool pushTreeViewHasNextLevelCurrentLevelIndexPath(InfiniteTreeView& tree, long level,
                                                       const ui::IndexPath& indexPath) override;
    double pushTreeViewLevelHeightForHeaderInSection(InfiniteTreeView&, long, int) override { return 0; }
    double pushTreeViewLevelHeightForRowAtIndexPath(InfiniteTreeView&, long, const ui::IndexPath&) override
    {
        return kFilterRowHeight;
    }

private:
    void buildBanner(double top);
    void buildSearchBar();
    void getConditionListData();
    void initConditionButtons();
    void layOutContent(double top);
    void styleRightItem();
    void runSubscriptionChecks();
    void firstLoad();
    // Empties the list at once, forgets the pending search and loads the first window.
    void startNewQuery();
    void cancelSearch();
    void applySearchReply(PagedWindow::Ticket ticket, const CareerTalkSearch::Reply& reply);
    std::string regionCode() const;
    std::string universityCode() const;
    void showMemberPopup();
    void pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool animated = true);
    void pushSignIn();
    void pushSelectUniversity();
    void setFilterTitle(int index, const std::string& title);
    std::string filterTitle(int index) const;

    std::vector<CareerTalkDays::Section> careerTalkList_;
    PagedWindow window_{kPageStep, 1};
    ServiceCall calls_;
    std::shared_ptr<net::HttpRequest> httpRequest_;
    std::string defaultCity_ = "1";
    bool isBack_ = false;
    fnd::Value cityItem_;
    fnd::Value listData_ = fnd::Value::array();
    fnd::Value universityList_ = fnd::Value::array();
    int selectBtnIndex_ = 0;
    int selectAreaIndex_ = -1;
    int selectUniversityIndex_ = 0;
    int selectTimeIndex_ = 0;
    std::string selectCityCode_;
    std::string isSubscribe_;
    std::string isCustomize_;
    std::string customizeUrl_;
    bool subscriptionAnswered_ = false;
    std::string previousKeyword_;

    std::shared_ptr<ui::ImageView> bannerView_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::View> careerTalkView_;
    std::shared_ptr<ui::TextField> searchTextField_;
    std::shared_ptr<ui::Button> deleteButton_;
    std::shared_ptr<ui::View> maskView_;
    std::shared_ptr<ui::ImageView> noDataView_;
    std::vector<std::shared_ptr<ui::Button>> conditionBtnArray_;
    std::shared_ptr<ui::View> slideLine_;
    std::shared_ptr<InfiniteTreeView> pushTreeView_;
    std::shared_ptr<ui::View> hidebarView_;
    std::shared_ptr<ui::View> checkbgview_;
};
