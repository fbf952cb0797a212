#pragma once

#include "core/BaseViewController.h"
#include "core/PagedWindow.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "platform/ui/SearchBarDelegate.h"
#include "search/HotSearchDeleget.h"
#include "service/RequestCall.h"

#include <memory>
#include <string>
#include <vector>

class JobDetails;
class JobFunctionPicker;
class SearchFilterBar;
class SearchJob;

namespace net {
class HttpClient;
}

namespace ui {
class Button;
class Label;
class SearchBar;
class TableView;
}

// The main job search: a keyword field in the navigation bar, the filter bar under it and the
// results, paged 20 at a time, with the batch-apply button at the bottom. While the field is
// edited a second table lies over the results: the keyword view (the recommended list, the hot
// keywords and the history) or, with text, the type-ahead view. Openers make it with a keyword
// ("" for none) and may set presets before pushing it; it searches as soon as its view loads.
// Main thread only.
class EntPicSearchViewController : public BaseViewController,
                                   public ui::SearchBarDelegate,
                                   public HotSearchDeleget {
public:
    static constexpr int kSearchTag = 0;
    static constexpr int kInterestTag = 2;
    static constexpr long long kPageSize = 20;
    static constexpr double kRecommendedRowHeight = 60;
    static constexpr double kGapHeight = 10;
    static constexpr double kInterestHeaderHeight = 30;
    static constexpr std::size_t kInterestLimit = 4;
    static constexpr std::size_t kHistoryLimit = 3;
    static constexpr std::size_t kKeywordLimit = 20;
    static constexpr double kKeywordHeaderHeight = 30;
    static constexpr double kHistoryRowHeight = 30;
    static constexpr double kHistoryFooterHeight = 100;
    static constexpr double kSuggestionRowHeight = 45;

    static std::shared_ptr<EntPicSearchViewController> create(std::string keyWord = "");
    static std::shared_ptr<EntPicSearchViewController> initWithKeyWord(std::string keyWord);
    explicit EntPicSearchViewController(std::string keyWord = "");
    ~EntPicSearchViewController() override;

    const std::string& strKey() const { return strKey_; }
    const std::string& userSearchKey() const { return userSearchKey_; }
    // Non-zero: the keyword field takes the keyboard each time the screen is shown, and "取消"
    // leaves the screen, until the first new search.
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
    // The type filter's starting text: "实习", "兼职", "兼职+实习", or "不限" without a preset.
    std::string typeFilterTitle() const;

    // The name of the province of the source job's region, from the city table; "" when there
    // is no source job or the table has no such province.
    std::string getCityName(const fnd::Value& cityList) const;
    // The source job's province code: the first two characters of its region code, then "0"
    // up to the code's length.
    std::string provinceCode() const;

    // Runs the search for the current window: the interest jobs, then "/job/search".
    void BdhDtmIShZYWTJbd() override;
    // Empties the results and searches from the first window, as every new search and every
    // filter choice does.
    void searchFromFirstWindow();
    // A new search by a keyword, as a hot keyword and the return from a posting start it.
    void didSelectBtnHot(const std::string& keyword) override;
    // Sends the hot-keyword request on a client of its own; once, when the view loads.
    void initHotSearchView();
    // Sends the type-ahead request for `text`, cancelling none (a text change does that).
    void getJobSimilar(const std::string& text);
    // "清除搜索记录": forgets the history under the current key.
    void clearSearchHistoryBtnClick();
    // Records `keyword` with the reply's total (absent: no "count") at the front of the
    // history under the current key; a keyword recorded already moves to the front.
    static void recordSearchHistory(const std::string& keyword, const fnd::Value* total);
    // The "取消" button beside the keyword field.
    void cancelBtnDidClicked();
    // "批量投递简历".
    void sendLotResume();

    // The request values of the filter bar, rebuilt at the start of every search.
    const std::vector<std::string>& condition() const { return condition_; }
    const std::string& currentCityName() const { return currentCityName_; }
    // The window the next search asks for.
    long long beginIndex() const { return window_.next().begin; }
    long long endIndex() const { return window_.next().end; }
    const std::vector<std::shared_ptr<SearchJob>>& recommendResultList() const { return recommendResultList_; }
    const std::vector<std::shared_ptr<SearchJob>>& jobArray() const { return jobArray_; }
    const std::vector<std::shared_ptr<SearchJob>>& interestResultList() const { return interestResultList_; }
    const std::vector<std::shared_ptr<SearchJob>>& recommendList() const { return recommendList_; }
    // The job-function picker's committed text, sent as "competency".
    std::string competency() const;
    const std::shared_ptr<JobFunctionPicker>& jobFunction() const { return jobFunction_; }
    // The keyword view's history or the type-ahead suggestions, as resultTable lists them.
    const fnd::Value& jobGroups() const { return jobGroups_; }
    const fnd::Value& hotList() const { return hotList_; }
    bool isSearch() const { return isSearch_; }
    bool isShouldSearch() const { return isShouldSearch_; }

    // Made anew each time the screen is about to be shown; nothing before.
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::TableView>& resultTable() const { return resultTable_; }
    const std::shared_ptr<ui::Button>& sendResume() const { return sendResume_; }
    const std::shared_ptr<SearchFilterBar>& filterBar() const { return filterBar_; }
    // "暂无类似职位" inside resultTable; made the first time the screen is about to be shown.
    const std::shared_ptr<ui::Label>& noDataLab() const { return noDataLab_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The two tables.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // The keyword field.
    bool searchBarShouldBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    bool searchBarShouldChangeTextInRange(ui::SearchBar& searchBar, ui::TextRange range,
                                          const std::string& replacement) override;
    void searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;

private:
    // What started a new search: the keyboard's search key, a keyword (a hot keyword), or the
    // return from a posting, which keeps the keyword and the job-group name as they were.
    enum class Source { SearchKey, Keyword, History, Suggestion, Rerun };

    void initSearchBtn();
    void initJobFunctionView();
    void jobFunctionSubmitted();
    void loadHistory();
    bool showsSuggestions() const;
    std::shared_ptr<ui::View> keywordHeader(const std::string& text) const;
    std::shared_ptr<ui::TableViewCell> keywordCell(ui::TableView& tableView, const ui::IndexPath& indexPath);
    // Derives `condition` and `currentCityName` from the filter bar; logs the type page views.
    void buildCondition();
    std::string regionValue();
    void startNewSearch(Source source, const std::string& keyword);
    void restFieldFrame();
    void openPosting(const SearchJob& job, bool withType);
    void sendInterestJobs();
    void sendSearch();
    void searchReplied(PagedWindow::Ticket ticket, const RequestCall::Outcome& outcome);
    void interestReplied(const RequestCall::Outcome& outcome);
    void showFooter(bool shown);
    bool hasResults() const { return !recommendResultList_.empty() || !jobArray_.empty(); }

    std::string strKey_;
    std::string userSearchKey_;
    std::string jobNames_;
    int pushFlag_ = 0;
    int isInternShip_ = 0;
    int isParttime_ = 0;
    int isParttimeAndInterShip_ = 0;
    bool isRestCondition_ = false;
    std::shared_ptr<JobDetails> jobDetail_;
    std::vector<std::string> condition_;
    std::string currentCityName_;
    ServiceCall calls_;
    PagedWindow window_{ static_cast<int>(kPageSize) };
    // A search of the current query has come back with nothing at all on its first page.
    bool emptyFirstPage_ = false;
    std::vector<std::shared_ptr<SearchJob>> recommendResultList_;
    std::vector<std::shared_ptr<SearchJob>> jobArray_;
    std::vector<std::shared_ptr<SearchJob>> interestResultList_;
    std::vector<std::shared_ptr<SearchJob>> recommendList_;
    fnd::Value jobGroups_ = fnd::Value::array();
    fnd::Value hotList_ = fnd::Value::array();
    bool isSearch_ = false;
    bool isShouldSearch_ = false;
    // The search of the current query has been recorded in the history.
    bool historyRecorded_ = false;
    std::shared_ptr<net::HttpClient> hotManager_;
    std::shared_ptr<net::HttpClient> operationManager_;
    std::shared_ptr<JobFunctionPicker> jobFunction_;
    std::shared_ptr<ui::Label> noDataLab_;
    bool isPushToZ_ = false;
    bool isLocation_ = false;
    fnd::Value cityDic_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::TableView> resultTable_;
    std::shared_ptr<ui::Button> sendResume_;
    std::shared_ptr<SearchFilterBar> filterBar_;
};
