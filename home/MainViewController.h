#pragma once

#include "core/BaseViewController.h"
#include "model/NearbyJobList.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class Timer;
}

namespace ui {
class Button;
class ScrollView;
class View;
}

class CareerTalk;
class FirstRunGuide;
class FunctionGridView;
class HomeLocator;
class SchemeCommands;

// The home tab: one table of four sections. Section 0 holds the search row, the function grid
// and the banner carousel; sections 1 to 3 list at most five recommended (signed in) or
// high-pay (signed out) jobs, career talks of the located city and nearby part-time jobs, each
// under a head row that opens the full list. The screen also keeps the "me" tab's badge, owns
// the location of the run, and starts the traffic upload once per creation.
//
// The table reloads after every reply or failure of its requests, so a list shows as soon as
// its reply comes, whatever happens to the others.
//
// Threads: the main thread, except findNum's fetch and the traffic upload (both on the global
// queue); neither touches the screen's state off the main thread.
class MainViewController : public BaseViewController {
public:
    static constexpr const char* kNavigationTitle = "Corvana";
    static constexpr const char* kSearchPlaceholder = "请输入职位或公司名称";
    static constexpr const char* kNetworkAlertText = "请检查网络连接！";
    static constexpr const char* kShareKey = "CLIENT_IF_CONTENT";
    static constexpr double kCarouselInterval = 5.0;
    static constexpr double kCarouselStepSeconds = 0.5;
    static constexpr int kBannerTagBase = 1000;
    static constexpr int kMeTabIndex = 3;

    // The screen as the tab frame makes it: the city reset to the whole country, the location
    // fix asked for and the traffic upload started.
    static std::shared_ptr<MainViewController> create();
    MainViewController();
    ~MainViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initNavBar() override;
    void initBody();

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The share button: the share panel signed in, else the sign-in screen.
    void rightNavItemClicked() override;
    void searchBtnClick();
    // One carousel step: the next banner page, after the last back to the first.
    void scrollTimer();
    // Refreshes the "me" tab's badge from the service, on a global queue; signed out it does
    // nothing.
    void findNum();
    // Counts one reply or failure and reloads the table.
    void countIsNeedTableReload();
    // A banner's tap: routes the link of the banner whose image view has `tag`.
    void clickWebView(int tag);

    // The tagged requests; each shows its overlay (except the attention request).
    void getAdsData();
    void getHighPayList();
    void getAttentionItem(const std::string& userId);
    void getSeminar();
    void getPartNeighborhood();
    void getCityName();
    // Fetches and stores the user's recommended jobs through the block client.
    void getJobRecordWithNowDate(const std::string& userId, fnd::Date now);
    // Section 1 from the local table: the user's five newest stored recommendations.
    void getJobRecommand(const std::string& userId);

    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

    // One traffic upload as a start makes it. Blocks; a background thread.
    static void uploadFlow();
    // The city picker's answer.
    void setSelectCityWithNar(const fnd::Value& city);

    // Rows of section 1, each {"jobName", "entName", "minSalary", "maxSalary", "jobType",
    // "jobId"}: from the high-pay reply signed out, from the local table signed in.
    const std::vector<fnd::Value>& recommendJobList() const { return recommendJobList_; }
    const std::vector<std::shared_ptr<CareerTalk>>& seminarList() const { return seminarList_; }
    const NearbyJobList& jobArray() const { return jobArray_; }
    const std::vector<fnd::Value>& adsList() const { return adsList_; }
    const std::shared_ptr<ui::ScrollView>& adsScroll() const { return adsScroll_; }
    // The function grid's entries {"typeName", "type", "msgCnt"}.
    const fnd::Value& careList() const;
    const std::shared_ptr<FunctionGridView>& careView() const { return grid_; }
    long long isVip() const { return isVip_; }
    int jobRecommendedCount() const { return jobRecommendedCount_; }
    bool isFirstLoad() const { return isFirstLoad_; }
    const std::shared_ptr<ui::Button>& search() const { return search_; }
    const std::shared_ptr<HomeLocator>& locator() const { return locator_; }
    const std::shared_ptr<SchemeCommands>& schemeCommands() const { return schemeCommands_; }
    const std::shared_ptr<FirstRunGuide>& guide() const { return guide_; }
    const std::shared_ptr<fnd::Timer>& carouselTimer() const { return carouselTimer_; }

    // Ready once the upload started by create() has ended.
    const std::shared_future<void>& flowUpload() const { return flowUpload_; }
    // Ready once the last badge fetch has ended (at once when none ran).
    const std::shared_future<void>& badgeFetch() const { return badgeFetch_; }

private:
    struct Sent {
        fnd::Value body; // what the traffic measure counts
    };

    void created();
    void send(int tag, const fnd::Value& parameters);
    void handleReply(int tag, const fnd::Value& data);
    void handleAttentionItems(const fnd::Value& data);
    void applyRecommendedCount(const std::string& userId);
    std::shared_ptr<ui::TableViewCell> searchRowCell(ui::TableView& tableView);
    std::shared_ptr<ui::TableViewCell> gridRowCell();
    std::shared_ptr<ui::TableViewCell> bannerRowCell();
    // The carousel holds picture views for the banner shown and its two neighbours only.
    void showBannerPages();
    std::shared_ptr<ui::View> bannerPage(std::size_t index);
    std::shared_ptr<ui::TableViewCell> headRowCell(ui::TableView& tableView, int section);
    std::shared_ptr<ui::TableViewCell> recommendedJobCell(std::size_t index);
    std::shared_ptr<ui::TableViewCell> careerTalkCell(ui::TableView& tableView, std::size_t index);
    std::shared_ptr<ui::TableViewCell> nearbyJobCell(ui::TableView& tableView, std::size_t index);
    void push(std::shared_ptr<ui::ViewController> screen);
    void pushSignIn();
    std::shared_ptr<MainViewController> self();

    std::vector<fnd::Value> recommendJobList_;
    std::vector<std::shared_ptr<CareerTalk>> seminarList_;
    NearbyJobList jobArray_;
    std::vector<fnd::Value> adsList_;
    std::shared_ptr<ui::ScrollView> adsScroll_;
    // The banner row and the list it shows.
    std::shared_ptr<ui::TableViewCell> bannerCell_;
    std::vector<fnd::Value> bannerCellAds_;
    class BannerPager;
    std::shared_ptr<BannerPager> bannerPager_;
    long long isVip_ = 0;
    int jobRecommendedCount_ = 0;
    int countReload_ = 0;
    bool isFirstLoad_ = false;
    std::shared_ptr<ui::Button> search_;
    std::shared_ptr<HomeLocator> locator_;
    std::shared_ptr<FunctionGridView> grid_;
    std::shared_ptr<SchemeCommands> schemeCommands_;
    std::shared_ptr<FirstRunGuide> guide_;
    std::shared_ptr<fnd::Timer> carouselTimer_;
    std::map<const net::HttpRequest*, Sent> sent_;
    std::shared_future<void> flowUpload_;
    std::shared_future<void> badgeFetch_;
};
