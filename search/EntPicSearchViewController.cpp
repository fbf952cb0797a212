#include "search/EntPicSearchViewController.h"

#include "account/UserLoginViewController.h"
#include "core/Common.h"
#include "core/CommonBackBtn.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SendResumeVC.h"
#include "model/JobDetails.h"
#include "model/SearchJob.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"
#include "search/MainTableCellNoJobImage.h"
#include "search/SearchFilterBar.h"
#include "service/RequestCall.h"
#include "store/PageViewLogManager.h"
#include "views/MainCell.h"

namespace {

constexpr int kRegion = 0;
constexpr int kFunction = 1;
constexpr int kType = 2;
constexpr int kRecommendTagTag = 7001;
const char* const kWholeCountry = "全国";

double screenWidth() { return ui::Screen::main().bounds().size.width; }
double screenHeight() { return ui::Screen::main().bounds().size.height; }

void pageView(const std::string& code) { PageViewLogManager::sharedPageViewLogManager()->userPVLog(code); }

std::string memberText(const fnd::Value& item, std::string_view key)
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

const fnd::Value& jobListOf(const fnd::Value& data)
{
    static const fnd::Value none = fnd::Value::array();
    const auto* list = fnd::member(data, "jobList");
    return list && list->is_array() ? *list : none;
}

std::optional<gfx::Image> packagePicture(std::string_view name)
{
    if (auto image = Common::fileLoadPNGWithName(name))
        return *image;
    return std::nullopt;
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

EntPicSearchViewController::EntPicSearchViewController(std::string keyWord)
    : strKey_(std::move(keyWord))
    , condition_(5)
{
}

EntPicSearchViewController::~EntPicSearchViewController() = default;

std::string EntPicSearchViewController::typeFilterTitle() const
{
    // Tested in this order, a later preset overriding an earlier one.
    std::string title = "不限";
    if (isParttime_ == 1)
        title = "兼职";
    if (isInternShip_ == 1)
        title = "实习";
    if (isParttimeAndInterShip_ == 1)
        title = "兼职+实习";
    return title;
}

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
    for (const auto& entry : cityList)
        if (memberText(entry, "cityCode") == code)
            return memberText(entry, "cityName");
    return {};
}

void EntPicSearchViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    // The keyword field stands right of the back arrow; screens pushed from here read "返回".
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string("返回"), ui::BarButtonItemStyle::Plain));
    if (isParttimeAndInterShip_ == 1)
        setTitle(std::string("找兼职+实习"));
    else if (isInternShip_ == 1)
        setTitle(std::string("找实习"));
    else if (isParttime_ == 1)
        setTitle(std::string("找兼职"));

    cityDic_ = fnd::UserDefaults::standard().objectForKey("LOCATION_CITY_KEY").value_or(fnd::Value());

    const double width = screenWidth();
    const double height = screenHeight();
    initTableView();
    table()->setFrame({ 0, 104, width, height - 168 });
    table()->registerCellClass<EntJobViewCell>(EntJobViewCell::kReuseIdentifier);
    addFooter();

    sendResume_ = ui::Button::create(ui::ButtonType::Custom, { 10, height - 54, 300, 44 });
    sendResume_->setTitle("批量投递简历");
    sendResume_->setTitleColor(gfx::Color::white());
    sendResume_->titleLabel()->setFont(gfx::Font::helvetica(18));
    sendResume_->setBackgroundColor(Common::getBtnColor());
    sendResume_->setCornerRadius(8);
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    sendResume_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->sendLotResume();
        },
        ui::ControlEvent::TouchUpInside);
    view()->addSubview(sendResume_);

    initSearchBtn();
    initProgress();
    BdhDtmIShZYWTJbd();

    resultTable_ = ui::TableView::create({ 0, 64, width, height - 64 }, ui::TableViewStyle::Plain);
    resultTable_->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    resultTable_->setTableFooterView(ui::View::create());
    resultTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    resultTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    resultTable_->registerCellClass<EntJobViewCell>(EntJobViewCell::kReuseIdentifier);
    resultTable_->setHidden(true);
    view()->addSubview(resultTable_);
}

void EntPicSearchViewController::initSearchBtn()
{
    const bool both = isParttimeAndInterShip_ == 1;
    std::vector<SearchFilterBar::Filter> filters = {
        { "地区", kWholeCountry, SearchFilterBar::ListKind::Cities, Common::getCityList(), "", 40 },
        { "职位类别", "不限", SearchFilterBar::ListKind::Picker, Common::getPlistData("IndustryCode"), "", 50 },
        { "类型", "不限", SearchFilterBar::ListKind::Codes, Common::getPlistData("WorkNature"), both ? "4" : "5", 40 },
        { "薪资", "不限", SearchFilterBar::ListKind::Codes, Common::getPlistData("EntTypeCode"), "", 40 },
        { "发布时间", "默认", SearchFilterBar::ListKind::Codes, Common::getPlistData("UpdateTime"), "", 50 },
    };
    filterBar_ = SearchFilterBar::create(std::move(filters), *view(), screenHeight());
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());
    filterBar_->onChoice = [weak] {
        if (auto self = weak.lock())
            self->searchFromFirstWindow();
    };

    filterBar_->setButtonText(kType, typeFilterTitle());
    if (jobDetail_) {
        const std::string province = getCityName(Common::getCityList());
        if (!province.empty())
            filterBar_->setButtonText(kRegion, province);
    } else {
        const std::string located = memberText(cityDic_, "cityName");
        if (!located.empty() && located != kWholeCountry && !isRestCondition_) {
            isLocation_ = true;
            filterBar_->setButtonText(kRegion, located);
        }
    }
}

std::string EntPicSearchViewController::regionValue()
{
    // A person's choice in the list is what the button shows; it outranks the presets.
    if (const auto& choice = filterBar_->committedCity()) {
        isLocation_ = false;
        if (auto city = filterBar_->cityOf(kRegion, *choice)) {
            currentCityName_ = memberText(*city, "cityName");
            return memberText(*city, "cityCode");
        }
        currentCityName_ = kWholeCountry;
        return {};
    }
    if (jobDetail_) {
        currentCityName_ = filterBar_->buttonText(kRegion);
        return provinceCode();
    }
    if (isLocation_) {
        currentCityName_ = memberText(cityDic_, "cityName");
        return memberText(cityDic_, "cityCode");
    }
    return {};
}

void EntPicSearchViewController::buildCondition()
{
    for (int index = 0; index < static_cast<int>(filterBar_->count()); ++index) {
        const std::string text = filterBar_->buttonText(index);
        if (text == "实习" || text == "兼职+实习")
            pageView("34");
        if (text == "兼职" || text == "兼职+实习")
            pageView("35");
        std::string value;
        if (filterBar_->isDefault(index)) {
            value = filterBar_->filter(index).defaultCode;
            if (index == kRegion)
                currentCityName_ = kWholeCountry;
        } else if (index == kRegion) {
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
    buildCondition();
    interestResultList_.clear();
    sendInterestJobs();
    sendSearch();
}

void EntPicSearchViewController::sendInterestJobs()
{
    fnd::Value parameters = { { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") },
                              { "regionCode", condition_[kRegion] } };
    calls_.start(
        *this, "interest", [parameters] { return RequestCall::send("/newresume/interestJobs", parameters); },
        [](EntPicSearchViewController& screen, RequestCall::Outcome outcome) { screen.interestReplied(outcome); },
        ServiceCall::Overlay::none());
}

void EntPicSearchViewController::sendSearch()
{
    auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto window = window_.next();
    // Without a job-group name the keyword is the screen's, and it is what the history records.
    std::string keyword;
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
        { "cityCode", condition_[kRegion] },
        { "workMode", condition_[kType] },
        { "salary", condition_[3] },
        { "updateTime", condition_[4] },
        { "sortSpecificRole", "5" },
        { "competency", competency_ },
        { "beginIndex", std::to_string(window.begin) },
        { "endIndex", std::to_string(window.end) },
    };
    calls_.start(
        *this, "search", [parameters] { return RequestCall::send("/job/search", parameters); },
        [ticket = *ticket](EntPicSearchViewController& screen, RequestCall::Outcome outcome) {
            screen.searchReplied(ticket, outcome);
        });
}

void EntPicSearchViewController::searchReplied(PagedWindow::Ticket ticket, const RequestCall::Outcome& outcome)
{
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
    if (!window)
        return;
    for (const auto& item : hits) {
        const auto* isTop = fnd::member(item, "isTop");
        const bool ordinary = isTop && isTop->is_string() && isTop->get<std::string>() == "0";
        (ordinary ? jobArray_ : recommendResultList_).push_back(searchHit(item));
    }
    const double height = screenHeight();
    auto frame = table()->frame();
    if (hasResults()) {
        sendResume_->setHidden(false);
        frame.size.height = height - 168;
        showFooter(true);
    } else {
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
        if (interestResultList_.size() == kInterestLimit)
            break;
        interestResultList_.push_back(interestJob(item));
    }
    if (recommendList_.empty())
        recommendList_ = interestResultList_;
    if (recommendList_.size() > kInterestLimit)
        recommendList_.resize(kInterestLimit);
    resultTable_->reloadData();
    // With no results the interest jobs fill the results view's second section.
    if (!hasResults())
        table()->reloadData();
}

void EntPicSearchViewController::searchFromFirstWindow()
{
    jobArray_.clear();
    recommendResultList_.clear();
    emptyFirstPage_ = false;
    window_.reset();
    if (table()) {
        table()->setContentOffset({ 0, 0 });
        table()->reloadData();
    }
    BdhDtmIShZYWTJbd();
}

void EntPicSearchViewController::didSelectBtnHot(const std::string& keyword)
{
    startNewSearch(Source::Keyword, keyword);
}

void EntPicSearchViewController::startNewSearch(Source source, const std::string& keyword)
{
    if (source == Source::SearchKey) {
        pageView("11");
        pageView("31");
    }
    pushFlag_ = 0;
    if (source != Source::Rerun) {
        strKey_ = keyword;
        userSearchKey_ = keyword;
        jobNames_.clear();
    }
    if (source == Source::Keyword && searchBar_)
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
    if (auto navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
}

void EntPicSearchViewController::restFieldFrame()
{
    if (searchBar_)
        searchBar_->setFrame({ 40, 7, screenWidth() - 50, 30 });
}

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
    if (UserDataManager::sharedUserDataManager()->isLogin()) {
        auto batch = SendResumeVC::create();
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
    const double width = screenWidth();
    std::weak_ptr<EntPicSearchViewController> weak = std::static_pointer_cast<EntPicSearchViewController>(sharedBase());

    searchBar_ = ui::SearchBar::create({ 40, 7, width - 50, 30 });
    searchBar_->setBackgroundImage(imageWithColor(gfx::Color::clear()));
    searchBar_->setDelegate(std::static_pointer_cast<EntPicSearchViewController>(sharedBase()));
    searchBar_->setSearchTextPositionAdjustment({ 10, 0 });
    searchBar_->setSearchIconPositionAdjustment({ -30, 0 });
    searchBar_->setPlaceholder("请输入职位或公司名称");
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

    if (pushFlag_ != 0) {
        if (navigation)
            navigation->interactivePopGestureRecognizer()->setEnabled(false);
        resultTable_->setHidden(false);
    } else {
        resultTable_->setHidden(true);
    }
    view()->bringSubviewToFront(resultTable_.get());

    if (isParttimeAndInterShip_ == 1) {
        if (leftBtn())
            leftBtn()->setHidden(false);
        filterBar_->selectButton(kType);
    }
    if (navigation)
        navigation->setNavigationBarHidden(false, animated);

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
    if (auto navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(true);
    if (searchBar_) {
        searchBar_->resignFirstResponder();
        searchBar_->removeFromSuperview();
    }
    if (cancelBtn_)
        cancelBtn_->removeFromSuperview();
}

bool EntPicSearchViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar)
{
    if (filterBar_->isListOpen())
        filterBar_->bgTappedAction();
    if (auto navigation = navigationController())
        navigation->interactivePopGestureRecognizer()->setEnabled(false);
    if (leftBtn())
        leftBtn()->setHidden(true);
    resultTable_->setHidden(false);
    view()->bringSubviewToFront(resultTable_.get());
    // The history and the suggestions fill jobGroups; both come with the keyword view's lists.
    jobGroups_ = fnd::Value::array();
    if (searchBar.text().empty()) {
        isShouldSearch_ = true;
        isSearch_ = false;
    } else {
        isShouldSearch_ = false;
        isSearch_ = true;
    }
    resultTable_->reloadData();
    searchBar.setFrame({ 10, 7, screenWidth() - 60, 30 });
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
    if (searchBar_)
        searchBar_->resignFirstResponder();
}

int EntPicSearchViewController::numberOfSectionsInTableView(ui::TableView& tableView)
{
    if (&tableView == resultTable_.get())
        return isSearch_ ? 1 : 3;
    return 2;
}

int EntPicSearchViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int section)
{
    if (&tableView == resultTable_.get()) {
        if (isSearch_)
            return 0;
        return section == 0 ? static_cast<int>(recommendList_.size()) : 0;
    }
    if (hasResults())
        return static_cast<int>(section == 0 ? recommendResultList_.size() : jobArray_.size());
    if (!emptyFirstPage_)
        return 0;
    return section == 0 ? 1 : static_cast<int>(interestResultList_.size());
}

std::shared_ptr<ui::TableViewCell> EntPicSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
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
            auto tag = ui::ImageView::create(gfx::Rect { 280, 10, 31, 17 });
            tag->setTag(kRecommendTagTag);
            tag->setImage(packagePicture("recommendtag"));
            cell->contentView()->addSubview(tag);
        }
        const auto row = static_cast<std::size_t>(indexPath.row);
        if (row < recommendResultList_.size()) {
            const auto& job = *recommendResultList_[row];
            cell->jobNameLab()->setText(fnd::stringValue(job.jobName()));
            cell->companyLab()->setText(fnd::stringValue(job.entName()));
            cell->salaryLab()->setText(Common::getSalaryDescAnd(static_cast<int>(fnd::intValue(job.minSalary())),
                                                                static_cast<int>(fnd::intValue(job.maxSalary()))));
            auto frame = cell->salaryLab()->frame();
            frame.origin.y = 33;
            cell->salaryLab()->setFrame(frame);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<EntJobViewCell>(tableView.dequeueReusableCell(EntJobViewCell::kReuseIdentifier));
    return cell ? cell : EntJobViewCell::create();
}

void EntPicSearchViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView,
                                                                           ui::TableViewCell& cell,
                                                                           const ui::IndexPath& indexPath)
{
    auto* row = dynamic_cast<EntJobViewCell*>(&cell);
    if (!row)
        return;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (&tableView == resultTable_.get()) {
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

double EntPicSearchViewController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                    const ui::IndexPath& indexPath)
{
    if (&tableView == table().get() && indexPath.section == 0)
        return hasResults() ? kRecommendedRowHeight : MainTableCellNoJobImage::kRowHeight;
    return EntJobViewCell::kRowHeight;
}

double EntPicSearchViewController::tableViewHeightForHeaderInSection(ui::TableView& tableView, int section)
{
    if (&tableView != table().get() || section != 1)
        return 0;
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
    auto header = ui::View::create({ 0, 0, screenWidth(), height });
    header->setBackgroundColor(gfx::Color::fromRgb255(247, 247, 247));
    if (height == kInterestHeaderHeight) {
        auto label = ui::Label::create({ 10, 0, screenWidth() - 20, height });
        label->setText("可能感兴趣的职位");
        label->setFont(gfx::Font::helvetica(12));
        label->setTextColor(gfx::Color::fromRgb255(153, 153, 153));
        header->addSubview(label);
    }
    return header;
}

void EntPicSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (&tableView == resultTable_.get()) {
        if (!isSearch_ && indexPath.section == 0 && row < recommendList_.size())
            openPosting(*recommendList_[row], true);
        return;
    }
    if (indexPath.section == 0) {
        if (hasResults() && row < recommendResultList_.size())
            openPosting(*recommendResultList_[row], false);
        return;
    }
    const auto& list = hasResults() ? jobArray_ : interestResultList_;
    if (row >= list.size())
        return;
    isPushToZ_ = true;
    openPosting(*list[row], true);
}
