/*
 * Searches jobs by keyword and five filters, using two tables: table() holds the results, and
 * resultTable_ covers it with suggestions, hot keywords and history while the field is edited. A
 * new keyword or filter goes through searchFromFirstWindow(), which empties the lists and calls
 * BdhDtmIShZYWTJbd(); that turns the filter bar into condition_ and sends the interest and search
 * requests. isSearch_ picks the layout of resultTable_, hasResults() and emptyFirstPage_ that of
 * table(). jobGroups_ serves suggestions and history alike, so its content has to change along
 * with isSearch_.
 */
#include "search/EntPicSearchViewController.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SendResumeVC.h"
#include "model/JobDetails.h"
#include "model/SearchJob.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"
#include "search/HotSearchCell.h"
#include "search/JobFunctionPicker.h"
#include "search/MainTableCellNoJobImage.h"
#include "search/SearchFilterBar.h"
#include "service/RequestCall.h"
#include "store/DBUtils.h"
#include "store/PageViewLogManager.h"
#include "views/MainCell.h"

namespace {

// Positions of the filters in the bar and equally of their codes in condition_. They have to match
// the order of the list in initSearchBtn(); salary and update time are read there as 3 and 4.
constexpr int kEntRegion = 0;
constexpr int kFunction = 1;
constexpr int kType = 2;
constexpr int kRecommendTagTag = 7001;
const char* const kEntWholeCountry = "全国";

double entPicSearchScreenWidth() { return ui::Screen::main().bounds().size.width; }
double entPicSearchScreenHeight() { return ui::Screen::main().bounds().size.height; }

void entPicSearchPageView(const std::string& code) { PageViewLogManager::sharedPageViewLogManager()->userPVLog(code); }

std::string entMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value ? fnd::stringValue(*value) : std::string();
}

// Copies the listed reply keys that are present; a missing one stays unset.
void copyMember(const fnd::Value& item, std::string_view key, void (SearchJob::*setter)(fnd::Value), SearchJob& job)
{
    if (const auto* value = fnd::member(item, key))
        (job.*setter)(*value);
}

std::shared_ptr<SearchJob> searchHit(const fnd::Value& item)
{
    auto job = SearchJob::create();
    copyMember(item, "jobId", &SearchJob::setJobId, *job);
    copyMember(item, "jobName", &SearchJob::setJobName, *job);
    copyMember(item, "entName", &SearchJob::setEntName, *job);
    copyMember(item, "address", &SearchJob::setAddress, *job);
    copyMember(item, "updateTime", &SearchJob::setUpdateTime, *job);
    copyMember(item, "maxSalary", &SearchJob::setMaxSalary, *job);
    copyMember(item, "minSalary", &SearchJob::setMinSalary, *job);
    copyMember(item, "entId", &SearchJob::setEntId, *job);
    copyMember(item, "type", &SearchJob::setType, *job);
    copyMember(item, "isapplied", &SearchJob::setIsapplied, *job);
    return job;
}

// The interest service names the id and the title "id" and "name", where the search says "jobId"
// and "jobName". The entId and type of these jobs stay unset.
std::shared_ptr<SearchJob> interestJob(const fnd::Value& item)
{
    auto job = SearchJob::create();
    copyMember(item, "id", &SearchJob::setJobId, *job);
    copyMember(item, "name", &SearchJob::setJobName, *job);
    copyMember(item, "entName", &SearchJob::setEntName, *job);
    copyMember(item, "address", &SearchJob::setAddress, *job);
    copyMember(item, "updateTime", &SearchJob::setUpdateTime, *job);
    copyMember(item, "maxSalary", &SearchJob::setMaxSalary, *job);
    copyMember(item, "minSalary", &SearchJob::setMinSalary, *job);
    copyMember(item, "isapplied", &SearchJob::setIsapplied, *job);
    return job;
}

// The result points into `data` and is valid only as long as that is. Without a "jobList" array it
// is a static empty one, so callers can loop without a check.
const fnd::Value& jobListOf(const fnd::Value& data)
{
    static const fnd::Value none = fnd::Value::array();
    const auto* list = fnd::member(data, "jobList");
    return list && list->is_array() ? *list : none;
}

constexpr const char* kHotKeywordMethod = "/job/hotSearchKeyList";
constexpr const char* kTypeAheadMethod = "/job/similar";
constexpr int kSuggestionNameTag = 1;
constexpr int kSuggestionCountTag = 2;

// What the block client's reply says: its respCode, respDesc and data.
struct BlockReply {
    // Stays 0 when the reply has no header or no code, which callers treat as a failure because
    // they test for 2000.
    long long code = 0;
    std::string description;
    fnd::Value data;
};

// Header and body are read independently: a refused reply without data still yields its code and
// description, and a missing part leaves its field at the default.
BlockReply readBlockReply(const fnd::Value& reply)
{
    BlockReply read;
    if (const auto* header = fnd::member(reply, "mobileRespHeader")) {
        if (const auto* code = fnd::member(*header, "respCode"))
            read.code = fnd::intValue(*code);
        if (const auto* description = fnd::member(*header, "respDesc"); description && !description->is_null())
            read.description = fnd::stringValue(*description);
    }
    if (const auto* body = fnd::member(reply, "mobileRespBody"))
        if (const auto* data = fnd::member(*body, "data"))
            read.data = *data;
    return read;
}

// Takes a pointer so that the result of fnd::member() can be passed on unchecked; null or anything
// but an array gives an empty array. Items that are not objects are dropped, so of an object, a
// number and another object two rows remain.
fnd::Value objectsOf(const fnd::Value* list)
{
    fnd::Value objects = fnd::Value::array();
    if (list && list->is_array())
        for (const auto& item : *list)
            if (item.is_object())
                objects.push_back(item);
    return objects;
}

} // namespace

std::shared_ptr<EntPicSearchViewController> EntPicSearchViewController::create(std::string keyWord)
{
    return std::make_shared<EntPicSearchViewController>(std::move(keyWord));
}

std::shared_ptr<EntPicSearchViewController> EntPicSearchViewController::initWithKeyWord(std::string keyWord)
{
    return create(std::move(keyWord));
}

// condition_ starts with five empty codes, one per filter. buildCondition() writes into them by
// index and never grows the list, so a sixth filter would need a sixth place here.
EntPicSearchViewController::EntPicSearchViewController(std::string keyWord)
    : strKey_(std::move(keyWord))
    , condition_(5)
{
}

EntPicSearchViewController::~EntPicSearchViewController()
{
    // Their blocks hold the screen weakly; cancelling only spares the traffic.
    if (hotManager_)
        hotManager_->cancelAllOperations();
    if (operationManager_)
        operationManager_->cancelAllOperations();
}

std::string EntPicSearchViewController::typeFilterTitle() const
{
    // Tested in this order, a later preset overriding an earlier one.
    std::string title = "不限";
    if (isParttime_ == 1)
        title = "兼职";
    // With isParttime_ and isInternShip_ both at 1 the text is "实习"; the joined text comes only
    // from the third flag.
    if (isInternShip_ == 1)
        title = "实习";
    if (isParttimeAndInterShip_ == 1)
        title = "兼职+实习";
    return title;
}

// Turns the job's region into its province by keeping two characters and writing zeros over the
// rest: "3301000000" becomes "3300000000". The length is kept, so the result can be compared with
// whole "cityCode" values. A code of two characters or fewer is returned as it is.
std::string EntPicSearchViewController::provinceCode() const
{
    if (!jobDetail_)
        return {};
    const std::string region = fnd::stringValue(jobDetail_->regionCode());
    if (region.size() <= 2)
        return region;
    return region.substr(0, 2) + std::string(region.size() - 2, '0');
}

std::string EntPicSearchViewController::getCityName(const fnd::Value& cityList) const
{
    if (!jobDetail_ || !cityList.is_array())
        return {};
    const std::string code = provinceCode();
    // The first entry with the code wins. No match gives an empty name, and initSearchBtn() then
    // leaves the region button at its default text.
    for (const auto& entry : cityList)
        if (entMemberText(entry, "cityCode") == code)
            return entMemberText(entry, "cityName");
    return {};
}

void EntPicSearchViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    // The keyword field stands right of the back arrow; screens pushed from here read "返回".
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string("返回"), ui::BarButtonItemStyle::Plain));

    // Read before initSearchBtn() runs, which takes the located city's name from it. Without a
    // stored city it is null and names nothing.
    cityDic_ = fnd::UserDefaults::standard().objectForKey("LOCATION_CITY_KEY").value_or(fnd::Value());

    const double width = entPicSearchScreenWidth();
    const double height = entPicSearchScreenHeight();
    initTableView();
    // On a screen 568 high the table is 400 high and ends at 504, which leaves the strip below
    // free for the button at 514 to 558.
    table()->setFrame({ 0, 104, width, height - 168 });
    table()->registerCellClass<EntJobViewCell>(EntJobViewCell::kReuseIdentifier);
    addFooter();

    sendResume_ = ui::Button::create(ui::ButtonType::Custom, { 10, height - 54, 300, 44 });
    sendResume_->setTitle("批量投递简历");
    sendResume_->setTitleColor(gfx::Color::white());
    sendResume_->titleLabel()->setFont(gfx::Font::helvetica(18));
    sendResume_->setBackgroundColor(Common::getBtnColor());
    sendResume_->setCornerRadius(8);
    // The button keeps its action and the screen keeps the button, so a strong pointer in the
    // action would hold the screen alive for good. The other callbacks here take a weak one for
    // the same reason.
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    sendResume_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->sendLotResume();
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(sendResume_);

    // The picker is made first, then the filter bar, whose callbacks show and hide it, and only
    // then the first search, which reads both.
    initJobFunctionView();
    initSearchBtn();
    initProgress();
    // Without a filter bar this call would return having sent nothing, so it has to stay behind
    // initSearchBtn().
    BdhDtmIShZYWTJbd();
    initHotSearchView();

    // Covers the filter strip as well as the results. Both tables use this screen as data source
    // and delegate, so the table callbacks tell them apart by comparing addresses.
    resultTable_ = ui::TableView::create({ 0, 64, width, height - 64 }, ui::TableViewStyle::Plain);
    resultTable_->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    resultTable_->setTableFooterView(ui::View::create());
    resultTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    resultTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    resultTable_->registerCellClass<EntJobViewCell>(EntJobViewCell::kReuseIdentifier);
    resultTable_->setHidden(true);
    view()->addSubview(resultTable_);
}

void EntPicSearchViewController::initJobFunctionView()
{
    jobFunction_ = JobFunctionPicker::create(JobFunctionPicker::Variant::Search, 104, entPicSearchScreenHeight());
    jobFunction_->loadFunctions(DBUtils::sharedDBUtils().dbo().get());
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    jobFunction_->onSubmit = [weak] {
        if (auto self = weak.lock())
            self->jobFunctionSubmitted();
    };
    view()->addSubview(jobFunction_);
}

void EntPicSearchViewController::jobFunctionSubmitted()
{
    if (searchBar_)
        searchBar_->resignFirstResponder();
    const std::string title = jobFunction_->filterTitle();
    filterBar_->setButtonText(kFunction, title);
    // Set for the selected state too, so that the button reads the same whether or not it is
    // selected.
    filterBar_->button(kFunction)->setTitle(title, ui::ControlState::Selected);
    searchFromFirstWindow();
}

std::string EntPicSearchViewController::competency() const
{
    return jobFunction_ ? jobFunction_->getJobParameters() : std::string();
}

void EntPicSearchViewController::initHotSearchView()
{
    const auto envelope = Common::setRequestBodyWithMethod({ { "beginIndex", "1" }, { "endIndex", "6" } }, kHotKeywordMethod);
    // Kept as a member so that the destructor can cancel the request.
    hotManager_ = Common::newOperationManager();
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    hotManager_->post(
        "", envelope,
        [weak](const fnd::Value& reply) {
            auto self = weak.lock();
            if (!self)
                return;
            const auto read = readBlockReply(reply);
            // Any code but 2000 ends here with the service's own words, and hotList_ keeps what it
            // had.
            if (read.code != 2000) {
                Common::alerViewTip(read.description);
                return;
            }
            self->hotList_ = objectsOf(fnd::member(read.data, "hotsearchkeys"));
            if (self->resultTable_)
                self->resultTable_->reloadData();
        },
        [weak](const net::Error& error) {
            // A cancelled request is no network failure, so it ends without a message.
            auto self = weak.lock();
            if (!self || error.code == net::ErrorCode::Cancelled)
                return;
            self->endLoadingAnimation();
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        });
}

// Asks for the first 20 suggestions for `text`, narrowed by the filter codes as buildCondition()
// last stored them and by the picker's job functions. Callers empty jobGroups_ and cancel the
// pending request first.
void EntPicSearchViewController::getJobSimilar(const std::string& text)
{
    const fnd::Value parameters = {
        { "key", text },
        { "cityCode", condition_[kEntRegion] },
        { "workMode", condition_[kType] },
        // The service reads the salary filter's code under this key.
        { "entTypeCode", condition_[3] },
        { "competency", competency() },
        { "beginIndex", "1" },
        { "endIndex", "20" },
    };
    // Each request gets a manager of its own. The one it replaces must have been cancelled before,
    // since after this line nothing here can reach it.
    operationManager_ = Common::newOperationManager();
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    // Only the reply for the text still in the field counts.
    auto live = [weak, text]() -> std::shared_ptr<EntPicSearchViewController> {
        // Tested when the reply arrives, not when the request leaves: after typing "ja" and then
        // "jav", an answer for "ja" finds other text in the field and is dropped.
        auto self = weak.lock();
        return self && self->searchBar_ && self->searchBar_->text() == text && self->isSearch_ ? self : nullptr;
    };
    operationManager_->post(
        "", Common::setRequestBodyWithMethod(parameters, kTypeAheadMethod),
        [live](const fnd::Value& reply) {
            auto self = live();
            if (!self)
                return;
            const auto read = readBlockReply(reply);
            if (read.code == 2000) {
                // A missing total counts as none. The rows were emptied before the request, so no
                // earlier suggestions stay under the label.
                const auto* total = fnd::member(read.data, "total");
                if (!total || fnd::intValue(*total) < 1) {
                    if (self->noDataLab_)
                        self->noDataLab_->setHidden(self->isShouldSearch_);
                } else {
                    self->jobGroups_ = objectsOf(fnd::member(read.data, "jobgroups"));
                    if (self->noDataLab_)
                        self->noDataLab_->setHidden(true);
                }
            } else {
                Common::alerViewTip(read.description);
            }
            // Reloaded after a refusal as well, so the table agrees with jobGroups_ in every case.
            self->resultTable_->reloadData();
        },
        [live](const net::Error& error) {
            if (error.code == net::ErrorCode::Cancelled)
                return;
            auto self = live();
            if (!self)
                return;
            self->endLoadingAnimation();
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        });
}

// Puts the keyword at the front of the stored history, without a second entry for it: searching
// "b" with "a", "b", "c" stored leaves "b", "a", "c". The count shown beside it is the one of the
// latest search.
void EntPicSearchViewController::recordSearchHistory(const std::string& keyword, const fnd::Value* total)
{
    const std::string key = Common::getJobHistoryKey();
    fnd::Value stored = Common::objectFromUserDefaults(key);
    fnd::Value history = fnd::Value::array();
    if (stored.is_array())
        for (const auto& entry : stored)
            if (entry.is_object() && entMemberText(entry, "name") != keyword)
                history.push_back(entry);
    // Cuts to one below the limit, because the new entry is added afterwards and the stored list
    // must not grow past kHistoryLimit.
    while (history.size() >= kHistoryLimit)
        history.erase(history.size() - 1);
    fnd::Value entry = { { "name", keyword } };
    // Without a total the entry carries no "count" at all.
    if (total && !total->is_null())
        entry["count"] = *total;
    history.insert(history.begin(), std::move(entry));
    Common::setObjectToUserDefaultsWithKey(history, key);
}

// Reads the store each time instead of keeping a copy, so a search recorded since the last edit is
// listed. Anything stored that is not an array reads as an empty history.
void EntPicSearchViewController::loadHistory()
{
    const fnd::Value stored = Common::objectFromUserDefaults(Common::getJobHistoryKey());
    jobGroups_ = objectsOf(&stored);
}

void EntPicSearchViewController::clearSearchHistoryBtnClick()
{
    // Both the rows on show and the stored list have to go; with the store left as it was, the
    // next loadHistory() would bring the entries back.
    jobGroups_ = fnd::Value::array();
    Common::removeAnyFromUserDefaults(Common::getJobHistoryKey());
    resultTable_->reloadData();
}

// Stricter than isSearch_ alone, which decides the rows: a tap on a suggestion counts only while
// the field also holds text.
bool EntPicSearchViewController::showsSuggestions() const
{
    return isSearch_ && searchBar_ && !searchBar_->text().empty();
}

void EntPicSearchViewController::initSearchBtn()
{
    // Decides the code that the type filter sends while the bar reports it as default: "4" with
    // the combined preset, otherwise "5".
    const bool both = isParttimeAndInterShip_ == 1;
    std::vector<SearchFilterBar::Filter> filters = {
        { "地区", kEntWholeCountry, SearchFilterBar::ListKind::Cities, &Common::getCityList(), "", 40 },
        { "职位类别", "不限", SearchFilterBar::ListKind::Picker, &Common::getPlistData("IndustryCode"), "", 50 },
        { "类型", "不限", SearchFilterBar::ListKind::Codes, &Common::getPlistData("WorkNature"), both ? "4" : "5", 40 },
        { "薪资", "不限", SearchFilterBar::ListKind::Codes, &Common::getPlistData("EntTypeCode"), "", 40 },
        { "发布时间", "默认", SearchFilterBar::ListKind::Codes, &Common::getPlistData("UpdateTime"), "", 50 },
    };
    filterBar_ = SearchFilterBar::create(std::move(filters), *view(), entPicSearchScreenHeight());
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    filterBar_->onChoice = [weak] {
        if (auto self = weak.lock())
            self->searchFromFirstWindow();
    };
    // Picker and lists exclude each other: this callback shows the picker, and opening a list
    // hides it.
    filterBar_->onPicker = [weak](int) {
        if (auto self = weak.lock())
            self->jobFunction_->show();
    };
    filterBar_->onList = [weak](int) {
        if (auto self = weak.lock())
            self->jobFunction_->hide();
    };

    // The presets are written on the buttons before the first search, because buildCondition()
    // takes its values from the button texts.
    filterBar_->setButtonText(kType, typeFilterTitle());
    // The region of a given job outranks the located city. A job whose province is not in the list
    // leaves the button at "全国", and the located city is not tried instead.
    if (jobDetail_) {
        const std::string province = getCityName(Common::getCityList());
        if (!province.empty())
            filterBar_->setButtonText(kEntRegion, province);
    } else {
        const std::string located = entMemberText(cityDic_, "cityName");
        // All three conditions are needed. isLocation_ then makes regionValue() send the code of
        // the located city, so the flag and the button text have to be set together.
        if (!located.empty() && located != kEntWholeCountry && !isRestCondition_) {
            isLocation_ = true;
            filterBar_->setButtonText(kEntRegion, located);
        }
    }
}

// Finds the region code in a fixed order: the choice in the list, the job's province, the located
// city, and otherwise an empty code. It also sets currentCityName_, which rows without an address
// of their own show as their place; only the last case leaves that name as it was.
std::string EntPicSearchViewController::regionValue()
{
    // A person's choice in the list is what the button shows; it outranks the presets.
    if (const auto& choice = filterBar_->committedCity()) {
        // Not set again after this, so once a choice was made the located city is no longer used.
        isLocation_ = false;
        if (auto city = filterBar_->cityOf(kEntRegion, *choice)) {
            currentCityName_ = entMemberText(*city, "cityName");
            return entMemberText(*city, "cityCode");
        }
        // A choice that stands for no single city searches the whole country, which is an empty
        // code.
        currentCityName_ = kEntWholeCountry;
        return {};
    }
    if (jobDetail_) {
        currentCityName_ = filterBar_->buttonText(kEntRegion);
        return provinceCode();
    }
    if (isLocation_) {
        currentCityName_ = entMemberText(cityDic_, "cityName");
        return entMemberText(cityDic_, "cityCode");
    }
    return {};
}

// Rewrites every entry of condition_ from the bar, so no code of an earlier search is left behind.
// It runs once for each search that is sent and logs the page views of the type filter each time.
void EntPicSearchViewController::buildCondition()
{
    for (int index = 0; index < static_cast<int>(filterBar_->count()); ++index) {
        const std::string text = filterBar_->buttonText(index);
        // "兼职+实习" matches this test and the next, so it logs both views.
        if (text == "实习" || text == "兼职+实习")
            entPicSearchPageView("34");
        if (text == "兼职" || text == "兼职+实习")
            entPicSearchPageView("35");
        std::string value;
        // A filter at its default sends its own default code and is not looked up by its text. For
        // the region this also resets the city name, since regionValue() is not asked.
        if (filterBar_->isDefault(index)) {
            value = filterBar_->filter(index).defaultCode;
            if (index == kEntRegion)
                currentCityName_ = kEntWholeCountry;
        } else if (index == kEntRegion) {
            value = regionValue();
        } else {
            value = filterBar_->getSearchConditionKeyByValue(index, text);
        }
        condition_[static_cast<std::size_t>(index)] = value;
    }
}

void EntPicSearchViewController::BdhDtmIShZYWTJbd()
{
    // One search in flight: a pull while a page is on its way asks nothing more.
    if (!isViewLoaded() || !filterBar_ || window_.loading())
        return;
    // First of the steps, because both requests read condition_, and the region step sets the city
    // name their rows show.
    buildCondition();
    // interestReplied() appends, so the list has to be empty before the jobs are asked for again.
    interestResultList_.clear();
    sendInterestJobs();
    sendSearch();
}

void EntPicSearchViewController::sendInterestJobs()
{
    fnd::Value parameters = { { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") },
                              { "regionCode", condition_[kEntRegion] } };
    // Runs under a name of its own beside "search" and without an overlay: it only fills a side
    // list, and a failure is passed over in interestReplied().
    calls_.start(
        *this, "interest", [parameters] { return RequestCall::send("/newresume/interestJobs", parameters); },
        [](EntPicSearchViewController& screen, RequestCall::Outcome outcome) { screen.interestReplied(outcome); },
        ServiceCall::Overlay::none());
}

void EntPicSearchViewController::sendSearch()
{
    // No ticket means that no page may be asked for now, and nothing is sent.
    auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto window = window_.next();
    // Without a job-group name the keyword is the screen's, and it is what the history records.
    std::string keyword;
    // Keyword and job-group name exclude each other in the request: with jobNames_ set, "keyWord"
    // goes out empty although strKey_ holds the same text after a suggestion was tapped.
    // userSearchKey_ takes whichever is used, for the history and for the cancel button.
    if (jobNames_.empty()) {
        if (!strKey_.empty()) {
            keyword = strKey_;
            userSearchKey_ = strKey_;
        }
    } else {
        userSearchKey_ = jobNames_;
    }
    fnd::Value parameters = {
        { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") },
        { "keyWord", keyword },
        { "jobNames", jobNames_ },
        { "cityCode", condition_[kEntRegion] },
        { "workMode", condition_[kType] },
        { "salary", condition_[3] },
        { "updateTime", condition_[4] },
        { "sortSpecificRole", "5" },
        { "competency", competency() },
        { "beginIndex", std::to_string(window.begin) },
        { "endIndex", std::to_string(window.end) },
    };
    // The callback carries its own copy of the ticket, by which window_ can match the reply to the
    // page that asked for it.
    calls_.start(
        *this, "search", [parameters] { return RequestCall::send("/job/search", parameters); },
        [ticket = *ticket](EntPicSearchViewController& screen, RequestCall::Outcome outcome) {
            screen.searchReplied(ticket, outcome);
        });
}

void EntPicSearchViewController::searchReplied(PagedWindow::Ticket ticket, const RequestCall::Outcome& outcome)
{
    // A refusal by the service shows the service's words, any other failure the general network
    // text. Each of these ways out reports the ticket to window_ before the message is shown.
    if (outcome.kind == RequestCall::Outcome::Kind::ServiceError) {
        window_.fail(ticket);
        Common::alerViewTip(outcome.description);
        return;
    }
    if (!outcome.succeeded()) {
        window_.fail(ticket);
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    const auto& hits = jobListOf(outcome.data);
    const auto window = window_.finish(ticket, static_cast<int>(hits.size()));
    // Without a window the reply is not taken up: nothing is recorded, listed or resized.
    if (!window)
        return;
    // Recorded once per new search, on the first page with hits. Only searchFromFirstWindow()
    // clears the flag here, so further pages do not write the history again, and a keyword that
    // finds nothing is not kept.
    if (!hits.empty() && !historyRecorded_ && !userSearchKey_.empty()) {
        historyRecorded_ = true;
        recordSearchHistory(userSearchKey_, fnd::member(outcome.data, "total"));
    }
    for (const auto& item : hits) {
        const auto* isTop = fnd::member(item, "isTop");
        // Only the text "0" makes a hit ordinary. A missing "isTop", another text or the number 0
        // puts it among the recommended ones, which are listed first.
        const bool ordinary = isTop && isTop->is_string() && isTop->get<std::string>() == "0";
        (ordinary ? jobArray_ : recommendResultList_).push_back(searchHit(item));
    }
    const double height = entPicSearchScreenHeight();
    auto frame = table()->frame();
    if (hasResults()) {
        sendResume_->setHidden(false);
        // Room for the batch button is kept only while there are jobs to send. On a screen 568
        // high the table is 400 high with results and 464 without, which takes it down to the
        // lower edge.
        frame.size.height = height - 168;
        showFooter(true);
    } else {
        // Set only by the first page, so the picture for "no jobs" appears once that page is known
        // to be empty and not while it is still awaited.
        emptyFirstPage_ = window->first;
        sendResume_->setHidden(true);
        frame.size.height = height - 104;
        showFooter(false);
    }
    table()->setFrame(frame);
    table()->reloadData();
}

void EntPicSearchViewController::showFooter(bool shown)
{
    // Attached only when it has no scroll view yet, so a second page of results does not attach it
    // again.
    auto footerView = footer();
    footerView->setHidden(!shown);
    // A hidden footer must not ask for pages either.
    if (!shown)
        footerView->detach();
    else if (!footerView->scrollView())
        footerView->attachToScrollView(table());
}

void EntPicSearchViewController::interestReplied(const RequestCall::Outcome& outcome)
{
    if (!outcome.succeeded())
        return;
    for (const auto& item : jobListOf(outcome.data)) {
        // Jobs past the limit are ignored, so the list holds at most kInterestLimit.
        if (interestResultList_.size() == kInterestLimit)
            break;
        interestResultList_.push_back(interestJob(item));
    }
    // Taken over only while the list is empty: later searches change interestResultList_, but the
    // recommendations in the editing view stay the same.
    if (recommendList_.empty())
        recommendList_ = interestResultList_;
    if (recommendList_.size() > kInterestLimit)
        recommendList_.resize(kInterestLimit);
    resultTable_->reloadData();
    // With no results the interest jobs fill the results view's second section.
    if (!hasResults())
        table()->reloadData();
}

// Puts every list and flag of the last search back before asking again, because searchReplied()
// appends hits to whatever the lists hold. The keyword and the filter bar are left alone.
void EntPicSearchViewController::searchFromFirstWindow()
{
    jobArray_.clear();
    recommendResultList_.clear();
    emptyFirstPage_ = false;
    historyRecorded_ = false;
    window_.reset();
    // The old rows leave the screen at once, and scrolling back to the top makes the new results
    // start with their first row.
    if (table()) {
        table()->setContentOffset({ 0, 0 });
        table()->reloadData();
    }
    BdhDtmIShZYWTJbd();
}

// Called by the hot-keyword cell. The word goes out as a plain keyword, not as a job-group name.
void EntPicSearchViewController::didSelectBtnHot(const std::string& keyword)
{
    startNewSearch(Source::Keyword, keyword);
}

// Closes the editing view and searches, with `source` deciding what becomes of the keyword. Rerun
// ignores `keyword` and keeps the present search, Suggestion also makes it the job-group name, and
// the others clear that name. The editing view is put away before the search starts, so its
// results are in sight when they arrive.
void EntPicSearchViewController::startNewSearch(Source source, const std::string& keyword)
{
    if (source == Source::SearchKey) {
        entPicSearchPageView("11");
        entPicSearchPageView("31");
    }
    // From here on there are results to go back to, so the cancel button closes the editing view
    // where it would have left the screen before.
    pushFlag_ = 0;
    if (source != Source::Rerun) {
        strKey_ = keyword;
        userSearchKey_ = keyword;
        jobNames_ = source == Source::Suggestion ? keyword : std::string();
    }
    // After the search key the field already holds the text, and a rerun changes none. In the
    // other cases the word came from a row or a button and has to be written into the field.
    if (source != Source::SearchKey && source != Source::Rerun && searchBar_)
        searchBar_->setText(keyword);

    if (leftBtn())
        leftBtn()->setHidden(false);
    if (resultTable_)
        resultTable_->setHidden(true);
    restFieldFrame();
    if (cancelBtn_)
        cancelBtn_->setHidden(true);
    if (searchBar_)
        searchBar_->resignFirstResponder();
    searchFromFirstWindow();
    // Editing switched the swipe back off; it has to come on again once the editing view is gone.
    if (auto navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
}

void EntPicSearchViewController::restFieldFrame()
{
    // The place right of the back arrow: on a screen 320 wide the field is 270 wide and ends at
    // 310.
    if (searchBar_)
        searchBar_->setFrame({ 40, 7, entPicSearchScreenWidth() - 50, 30 });
}

// With `withType` false the posting screen is opened without a type and keeps its own default.
void EntPicSearchViewController::openPosting(const SearchJob& job, bool withType)
{
    auto posting = PartTimeViewController::create();
    if (withType)
        posting->setTypeID(static_cast<int>(fnd::intValue(job.type())));
    posting->setJobID(fnd::stringValue(job.jobId()));
    posting->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(posting, true);
}

void EntPicSearchViewController::sendLotResume()
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Sending needs a login. Without one the login screen opens instead, with this screen as its
    // delegate.
    if (UserDataManager::sharedUserDataManager()->isLogin()) {
        auto batch = SendResumeVC::create();
        // The same order as on screen, recommended jobs before ordinary ones. The list is a new
        // one, but it shares the job objects with this screen.
        std::vector<std::shared_ptr<SearchJob>> jobs = recommendResultList_;
        jobs.insert(jobs.end(), jobArray_.begin(), jobArray_.end());
        batch->setJobList(std::move(jobs));
        batch->setHidesBottomBarWhenPushed(true);
        navigation->pushViewController(batch, true);
        return;
    }
    auto login = UserLoginViewController::create();
    login->setDelegate(sharedBase());
    login->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(login, true);
}

void EntPicSearchViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    auto navigation = navigationController();
    const double width = entPicSearchScreenWidth();
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());

    // Field and cancel button are made anew at each appearance, since viewWillDisappear() takes
    // both out of the navigation bar. That bar also serves the other screens of the stack, so they
    // must not stay in it.
    searchBar_ = ui::SearchBar::create({ 40, 7, width - 50, 30 });
    searchBar_->setBackgroundImage(imageWithColor(gfx::Color::clear()));
    searchBar_->setDelegate(std::static_pointer_cast<EntPicSearchViewController>(sharedBase()));
    searchBar_->setSearchTextPositionAdjustment({ 10, 0 });
    searchBar_->setSearchIconPositionAdjustment({ -30, 0 });
    searchBar_->setPlaceholder("请输入职位或公司名称");
    // The new field has no text of its own and gets the keyword back, or the job-group name where
    // there is no keyword.
    searchBar_->setText(!strKey_.empty() ? strKey_ : jobNames_);

    cancelBtn_ = ui::Button::create(ui::ButtonType::System, { width - 50, 0, 44, 44 });
    cancelBtn_->setBackgroundColor(gfx::Color::clear());
    cancelBtn_->setTitle("取消");
    const bool white = fnd::UserDefaults::standard().boolForKey("rightBarBtnColorIsWhite");
    cancelBtn_->setTitleColor(white ? gfx::Color::white() : gfx::Color::black());
    cancelBtn_->setHidden(true);
    cancelBtn_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->cancelBtnDidClicked();
        },
        ui::ControlEvent::TouchUpInside);

    if (navigation) {
        navigation->navigationBar()->addSubview(searchBar_);
        navigation->navigationBar()->addSubview(cancelBtn_);
    }

    // A non-zero pushFlag_ opens the screen in its editing view, without the swipe back.
    // viewDidAppear() then gives the field the keyboard.
    if (pushFlag_ != 0) {
        if (navigation)
            navigation->interactivePopGestureRecognizer()->setEnabled(false);
        resultTable_->setHidden(false);
    } else {
        resultTable_->setHidden(true);
    }
    // Made only once, unlike the field, because it belongs to resultTable_ and stays there between
    // appearances.
    if (!noDataLab_) {
        noDataLab_ = ui::Label::create({ (width - 150) / 2, 114, 150, 20 });
        noDataLab_->setText("暂无类似职位");
        noDataLab_->setFont(gfx::Font::helvetica(17));
        noDataLab_->setTextColor(gfx::Color::gray());
        noDataLab_->setBackgroundColor(gfx::Color::clear());
        noDataLab_->setTextAlignment(gfx::TextAlignment::Center);
        noDataLab_->setHidden(true);
        resultTable_->addSubview(noDataLab_);
    }
    view()->bringSubviewToFront(resultTable_.get());

    if (isParttimeAndInterShip_ == 1) {
        if (leftBtn())
            leftBtn()->setHidden(false);
        filterBar_->selectButton(kType);
    }
    if (navigation)
        navigation->setNavigationBarHidden(false, animated);

    // Back from a posting opened in the lower section of the results, the same search runs once
    // more. The flag is cleared first, so one visit causes one rerun.
    if (isPushToZ_) {
        isPushToZ_ = false;
        startNewSearch(Source::Rerun, strKey_);
    }
}

void EntPicSearchViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The field takes the keyboard only once it stands in the bar.
    if (pushFlag_ != 0 && searchBar_)
        searchBar_->becomeFirstResponder();
}

void EntPicSearchViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The gesture belongs to the navigation controller and not to this screen, so leaving it
    // disabled would also affect the screens that follow.
    if (auto navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
    if (searchBar_) {
        searchBar_->resignFirstResponder();
        searchBar_->removeFromSuperview();
    }
    if (cancelBtn_)
        cancelBtn_->removeFromSuperview();
}

// Turns the screen over to its editing view: an open filter list is closed, the back arrow hidden
// and resultTable_ brought to the front. An empty field shows recommendations, hot keywords and
// history; one with text goes straight to suggestions for it.
bool EntPicSearchViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar)
{
    if (filterBar_->isListOpen())
        filterBar_->bgTappedAction();
    if (auto navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(false);
    if (leftBtn())
        leftBtn()->setHidden(true);
    if (noDataLab_)
        noDataLab_->setHidden(true);
    resultTable_->setHidden(false);
    view()->bringSubviewToFront(resultTable_.get());
    loadHistory();
    if (searchBar.text().empty()) {
        isShouldSearch_ = true;
        isSearch_ = false;
    } else {
        // The history loaded just above is dropped again, because the suggestions use the same
        // list and their rows must start out empty.
        isShouldSearch_ = false;
        jobGroups_ = fnd::Value::array();
        isSearch_ = true;
        if (operationManager_)
            operationManager_->cancelAllOperations();
        getJobSimilar(searchBar.text());
    }
    resultTable_->reloadData();
    // Moves left into the place of the hidden back arrow. On a screen 320 wide it is 260 wide and
    // ends at 270, where the cancel button begins.
    searchBar.setFrame({ 10, 7, entPicSearchScreenWidth() - 60, 30 });
    return true;
}

void EntPicSearchViewController::searchBarTextDidBeginEditing(ui::SearchBar&)
{
    if (cancelBtn_)
        cancelBtn_->setHidden(false);
}

void EntPicSearchViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar)
{
    startNewSearch(Source::SearchKey, searchBar.text());
}

bool EntPicSearchViewController::searchBarShouldChangeTextInRange(ui::SearchBar& searchBar, ui::TextRange,
                                                                  const std::string&)
{
    // At this moment the field still holds the text from before the change, so this marks the
    // first character typed into an empty field. searchBarTextDidChange() clears the flag again.
    // No change is refused here; the length limit is applied afterwards.
    if (searchBar.text().empty())
        isShouldSearch_ = true;
    return true;
}

void EntPicSearchViewController::searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText)
{
    isShouldSearch_ = false;
    // Counted in UTF-16 units, so a character outside the basic plane, such as most emoji, counts
    // as two towards the limit.
    const std::size_t length = fnd::utf16Length(searchText);
    // Every change cancels the pending suggestions, also one past the limit.
    if (operationManager_)
        operationManager_->cancelAllOperations();
    if (length <= kKeywordLimit)
        jobGroups_ = fnd::Value::array();
    // From one unit up to and including the limit, suggestions are asked for. An emptied field or
    // a text past the limit shows the history instead.
    if (length >= 1 && length <= kKeywordLimit) {
        isSearch_ = true;
        getJobSimilar(searchText);
    } else {
        isSearch_ = false;
        loadHistory();
    }
    if (noDataLab_)
        noDataLab_->setHidden(true);
    resultTable_->reloadData();
    // Set from code, so the cut runs none of these steps again.
    if (length > kKeywordLimit)
        searchBar.setText(fnd::utf16Prefix(searchText, kKeywordLimit));
}

// Before the first search from the editing view there is nothing to return to, so the screen is
// left. Otherwise the editing view closes over the present results, and the field gets back the
// keyword they were found with, losing what was typed since.
void EntPicSearchViewController::cancelBtnDidClicked()
{
    auto navigation = navigationController();
    if (pushFlag_ != 0) {
        if (navigation)
            navigation->popViewController(true);
    } else {
        if (leftBtn())
            leftBtn()->setHidden(false);
        jobGroups_ = fnd::Value::array();
        resultTable_->reloadData();
        resultTable_->setHidden(true);
        cancelBtn_->setHidden(true);
        restFieldFrame();
        searchBar_->setText(userSearchKey_);
        searchBar_->resignFirstResponder();
    }
    if (navigation)
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
}

void EntPicSearchViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Scrolling either table puts the keyboard away.
    if (searchBar_)
        searchBar_->resignFirstResponder();
}

int EntPicSearchViewController::numberOfSectionsInTableView(ui::TableView& tableView)
{
    // One section of suggestions, or three: recommended jobs, hot keywords and history.
    if (&tableView == resultTable_.get())
        return isSearch_ ? 1 : 3;
    // Recommended and ordinary hits; without results the picture for "no jobs" and the interest
    // jobs.
    return 2;
}

int EntPicSearchViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int section)
{
    if (&tableView == resultTable_.get()) {
        if (isSearch_)
            return static_cast<int>(jobGroups_.size());
        if (section == 0)
            return static_cast<int>(recommendList_.size());
        // The hot keywords share a single row, whatever their number.
        if (section == 1)
            return hotList_.empty() ? 0 : 1;
        return static_cast<int>(jobGroups_.size());
    }
    if (hasResults())
        return static_cast<int>(section == 0 ? recommendResultList_.size() : jobArray_.size());
    // No results and no empty first page means that the answer is still due or has failed, so
    // neither jobs nor the picture is shown.
    if (!emptyFirstPage_)
        return 0;
    return section == 0 ? 1 : static_cast<int>(interestResultList_.size());
}

std::shared_ptr<ui::TableViewCell> EntPicSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Only the first section of the three holds job rows; everything else in the editing view is a
    // keyword row.
    if (&tableView == resultTable_.get() && (isSearch_ || indexPath.section > 0))
        return keywordCell(tableView, indexPath);
    const bool resultsView = &tableView == table().get();
    if (resultsView && indexPath.section == 0 && !hasResults()) {
        auto cell = std::dynamic_pointer_cast<MainTableCellNoJobImage>(
            tableView.dequeueReusableCell(MainTableCellNoJobImage::kReuseIdentifier));
        return cell ? cell : MainTableCellNoJobImage::create();
    }
    if (resultsView && indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<MainCell>(tableView.dequeueReusableCell(MainCell::kReuseIdentifier));
        if (!cell) {
            cell = MainCell::create();
            // Added only to a new cell, so a reused one does not collect a second picture.
            auto tag = ui::ImageView::create(gfx::Rect { 280, 10, 31, 17 });
            tag->setTag(kRecommendTagTag);
            tag->setImage(Common::packagePicture("recommendtag"));
            cell->contentView()->addSubview(tag);
        }
        const auto row = static_cast<std::size_t>(indexPath.row);
        if (row < recommendResultList_.size()) {
            const auto& job = *recommendResultList_[row];
            cell->jobNameLab()->setText(fnd::stringValue(job.jobName()));
            cell->companyLab()->setText(fnd::stringValue(job.entName()));
            cell->salaryLab()->setText(Common::getSalaryDescAnd(static_cast<int>(fnd::intValue(job.minSalary())),
                                                                static_cast<int>(fnd::intValue(job.maxSalary()))));
            // Moves the salary down to y 33, below the picture, which reaches from 10 to 27.
            auto frame = cell->salaryLab()->frame();
            frame.origin.y = 33;
            cell->salaryLab()->setFrame(frame);
        }
        return cell;
    }
    // Returned without content: the job is filled in by
    // tableViewWillDisplayCellForRowAtIndexPath(), which picks the list by table and section.
    auto cell = std::dynamic_pointer_cast<EntJobViewCell>(tableView.dequeueReusableCell(EntJobViewCell::kReuseIdentifier));
    return cell ? cell : EntJobViewCell::create();
}

std::shared_ptr<ui::TableViewCell> EntPicSearchViewController::keywordCell(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath)
{
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (isSearch_) {
        // A plain cell with two labels, found again by their tags when the cell is reused.
        auto cell = tableView.dequeueReusableCell("Cell");
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string("Cell"));
            auto name = ui::Label::create({ 15, 12, 180, 20 });
            name->setTag(kSuggestionNameTag);
            name->setFont(gfx::Font::helvetica(13));
            name->setBackgroundColor(gfx::Color::clear());
            cell->contentView()->addSubview(name);
            auto count = ui::Label::create({ entPicSearchScreenWidth() - 110, 12, 100, 20 });
            count->setTag(kSuggestionCountTag);
            count->setFont(gfx::Font::helvetica(13));
            count->setTextColor(gfx::Color::lightGray());
            count->setTextAlignment(gfx::TextAlignment::Right);
            count->setBackgroundColor(gfx::Color::clear());
            cell->contentView()->addSubview(count);
        }
        // A row past the end of the list gets an empty object, and so blank texts.
        const fnd::Value entry = row < jobGroups_.size() ? jobGroups_[row] : fnd::Value::object();
        if (auto name = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kSuggestionNameTag)))
            name->setText(entMemberText(entry, "name"));
        // A count of 12 reads "约12结果". With an empty field the text is cleared, so that a reused
        // cell does not keep an old count.
        if (auto count = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kSuggestionCountTag)))
            count->setText(searchBar_ && !searchBar_->text().empty() ? "约" + entMemberText(entry, "count") + "结果"
                                                                    : std::string());
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<HotSearchCell>(tableView.dequeueReusableCell(HotSearchCell::kReuseIdentifier));
        if (!cell)
            cell = HotSearchCell::create();
        // Set on every use, reused cells included. The cast goes down to this class first and then
        // up to the delegate interface, which is a separate base.
        cell->setHotDeleget(std::static_pointer_cast<HotSearchDeleget>(
            std::static_pointer_cast<EntPicSearchViewController>(sharedBase())));
        cell->cellSetlistDataView(hotList_);
        return cell;
    }
    auto cell = tableView.dequeueReusableCell("default");
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string("default"));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->textLabel()->setTextColor(gfx::Color::fromRgb255(85, 85, 85));
        cell->textLabel()->setFont(gfx::Font::systemFont(14));
    }
    cell->textLabel()->setText(row < jobGroups_.size() ? entMemberText(jobGroups_[row], "name") : std::string());
    return cell;
}

void EntPicSearchViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView,
                                                                           ui::TableViewCell& cell,
                                                                           const ui::IndexPath& indexPath)
{
    // The other kinds of cell were filled when they were made or dequeued; the cast lets them pass
    // untouched.
    auto* row = dynamic_cast<EntJobViewCell*>(&cell);
    if (!row)
        return;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (&tableView == resultTable_.get()) {
        // Recommended and interest jobs show the city of the search as their place, while ordinary
        // hits show their own address.
        if (indexPath.section == 0 && index < recommendList_.size())
            row->fillSearchJob(*recommendList_[index], currentCityName_);
        return;
    }
    if (indexPath.section != 1)
        return;
    if (hasResults()) {
        if (index < jobArray_.size())
            row->fillSearchJob(*jobArray_[index], fnd::stringValue(jobArray_[index]->address()));
    } else if (index < interestResultList_.size()) {
        row->fillSearchJob(*interestResultList_[index], currentCityName_);
    }
}

// The cases have to agree with the cells chosen in tableViewCellForRowAtIndexPath(), since each
// kind of row has a height of its own.
double EntPicSearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath)
{
    if (&tableView == resultTable_.get()) {
        if (isSearch_)
            return kSuggestionRowHeight;
        if (indexPath.section == 1)
            return HotSearchCell::heitForCell(hotList_);
        if (indexPath.section == 2)
            return kHistoryRowHeight;
        return EntJobViewCell::kRowHeight;
    }
    if (indexPath.section == 0)
        return hasResults() ? kRecommendedRowHeight : MainTableCellNoJobImage::kRowHeight;
    return EntJobViewCell::kRowHeight;
}

// A height of 0 also stands for "no header": tableViewViewForHeaderInSection() asks this method
// first and makes no view for it. Conditions therefore need changing only here.
double EntPicSearchViewController::tableViewHeightForHeaderInSection(ui::TableView& tableView, int section)
{
    if (&tableView == resultTable_.get()) {
        if (isSearch_)
            return 0;
        if (section == 1)
            return hotList_.empty() ? 0 : kKeywordHeaderHeight;
        if (section == 2)
            return jobGroups_.empty() ? 0 : kKeywordHeaderHeight;
        return 0;
    }
    if (&tableView != table().get() || section != 1)
        return 0;
    // The gap separates recommended from ordinary hits, so it is left out when there are no
    // recommended ones above it.
    if (hasResults())
        return recommendResultList_.empty() ? 0 : kGapHeight;
    return emptyFirstPage_ && !interestResultList_.empty() ? kInterestHeaderHeight : 0;
}

std::shared_ptr<ui::View> EntPicSearchViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                      int section)
{
    const double height = tableViewHeightForHeaderInSection(tableView, section);
    if (height == 0)
        return nullptr;
    // Only sections 1 and 2 get this far, as section 0 has no height in this table.
    if (&tableView == resultTable_.get())
        return keywordHeader(section == 1 ? "热门关键词" : "近期搜索记录");
    auto header = ui::View::create({ 0, 0, entPicSearchScreenWidth(), height });
    header->setBackgroundColor(gfx::Color::fromRgb255(247, 247, 247));
    // The height tells the two headers of the results apart: only the one over the interest jobs
    // has a caption. This needs kGapHeight and kInterestHeaderHeight to stay different.
    if (height == kInterestHeaderHeight) {
        auto label = ui::Label::create({ 10, 0, entPicSearchScreenWidth() - 20, height });
        label->setText("可能感兴趣的职位");
        label->setFont(gfx::Font::helvetica(12));
        label->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
        header->addSubview(label);
    }
    return header;
}

std::shared_ptr<ui::View> EntPicSearchViewController::keywordHeader(const std::string& text) const
{
    auto header = ui::View::create({ 0, 0, entPicSearchScreenWidth(), kKeywordHeaderHeight });
    header->setBackgroundColor(gfx::Color::fromRgb255(247, 247, 247));
    auto label = ui::Label::create({ 15, 0, entPicSearchScreenWidth() - 30, kKeywordHeaderHeight });
    label->setText(text);
    label->setFont(gfx::Font::systemFont(12));
    label->setTextColor(gfx::Color::gray());
    header->addSubview(label);
    return header;
}

double EntPicSearchViewController::tableViewHeightForFooterInSection(ui::TableView& tableView, int section)
{
    // The button for clearing stands only below a history that has entries.
    if (&tableView == resultTable_.get() && !isSearch_ && section == 2 && !jobGroups_.empty())
        return kHistoryFooterHeight;
    return 0;
}

std::shared_ptr<ui::View> EntPicSearchViewController::tableViewViewForFooterInSection(ui::TableView& tableView,
                                                                                      int section)
{
    if (tableViewHeightForFooterInSection(tableView, section) == 0)
        return nullptr;
    auto footerView = ui::View::create({ 0, 0, entPicSearchScreenWidth(), 80 });
    footerView->setBackgroundColor(gfx::Color::fromRgb255(247, 247, 247));
    auto clear = ui::Button::create(ui::ButtonType::Custom, { 0, 20, entPicSearchScreenWidth(), 30 });
    clear->setTitle("清除搜索记录");
    clear->setTitleColor(gfx::Color::fromRgb255(80, 190, 174));
    clear->titleLabel()->setFont(gfx::Font::systemFont(13));
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    clear->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->clearSearchHistoryBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    footerView->addSubview(clear);
    return footerView;
}

// Tests the row against its list before using it, so a tap on a row that has since gone does
// nothing. In the editing view a keyword starts a search and a job opens its posting; in the
// results both kinds of rows open postings.
void EntPicSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (&tableView == resultTable_.get()) {
        if (showsSuggestions()) {
            if (row < jobGroups_.size())
                startNewSearch(Source::Suggestion, entMemberText(jobGroups_[row], "name"));
            return;
        }
        // In the suggestion layout with an empty field the sections do not mean jobs and history,
        // so the tap must not reach the tests below.
        if (isSearch_)
            return;
        if (indexPath.section == 0 && row < recommendList_.size())
            openPosting(*recommendList_[row], true);
        else if (indexPath.section == 2 && row < jobGroups_.size())
            startNewSearch(Source::History, entMemberText(jobGroups_[row], "name"));
        return;
    }
    // Without results this section holds only the picture, and a tap on it opens nothing. A
    // recommended hit opens without its type and does not ask for a rerun on return.
    if (indexPath.section == 0) {
        if (hasResults() && row < recommendResultList_.size())
            openPosting(*recommendResultList_[row], false);
        return;
    }
    // The same choice as the row count and the filling make, so the row index fits the list.
    const auto& list = hasResults() ? jobArray_ : interestResultList_;
    if (row >= list.size())
        return;
    // Makes viewWillAppear() run the search again when this screen returns.
    isPushToZ_ = true;
    openPosting(*list[row], true);
}
