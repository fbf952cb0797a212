/*
 * Shows a paged list of one kind of campus posting, chosen by typeID_: 0 career talks, 1 part-time
 * jobs, 2 internships, 3 job fairs. viewDidLoad sets up the paging window, the city and the table,
 * then sends a status request whose answer or failure triggers the first page. Each page is
 * fetched on a worker by loadPage and comes back through applyPage, where window_ accepts or
 * refuses its ticket, and appendPage, which adds the new rows. A change of city or segment goes
 * through searchBtnEvent, which empties the list before asking again. The typeID_, city_Code_ and
 * window_ members must be up to date before a page is asked for.
 */
#include "campus/JobTypeViewController.h"

#include "account/UserLoginViewController.h"
#include "campus/CampusTalkCell.h"
#include "campus/CampusTalkViewController.h"
#include "campus/CareerTalkDays.h"
#include "campus/JobFairDetailViewController.h"
#include "campus/JobTypeSubCityViewController.h"
#include "campus/PartTimeCell.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "model/CampusTalk.h"
#include "model/Intern.h"
#include "model/PartTime.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "search/CityPageViewController.h"
#include "service/CommonReques.h"
#include "service/JobTypeRequest.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/CommonSelectBtn.h"

#include <set>

namespace {

constexpr const char* kCampusPageKind = "page";
constexpr const char* kCampusStatusMethod = "/like/subCampustalkMsg";
constexpr const char* kCampusWholeCountry = "全国";
// Counted in UTF-16 units, and the first length that is cut: four units still fit whole.
constexpr std::size_t kCampusCityNameLimit = 5;

// A record's text; numbers as their digits, nothing missing as "".
std::string campusText(const fnd::Value& value) { return value.is_null() ? std::string() : fnd::stringValue(value); }

std::string campusCityField(const fnd::Value& city, std::string_view key)
{
    const fnd::Value* value = fnd::member(city, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

// The first index differs by kind: part-time jobs and internships count from 0, career talks and
// job fairs from 1. The two kinds the segment switches between share the same start, so window_
// can be reset on a switch without being rebuilt.
int campusFirstBegin(int kind) { return kind == 1 || kind == 2 ? 0 : 1; }

// Moves the records of one type into the common variant. A page without a value sets failed, while
// an empty page is a success with no rows; failed is never cleared here, so the caller must start
// it at false.
template <typename Record>
std::vector<JobTypeViewController::Record> campusRows(std::optional<std::vector<std::shared_ptr<Record>>> page,
                                                      bool& failed)
{
    std::vector<JobTypeViewController::Record> rows;
    if (!page) {
        failed = true;
        return rows;
    }
    rows.reserve(page->size());
    for (auto& record : *page)
        rows.emplace_back(std::move(record));
    return rows;
}

// One page of a kind; nothing when the request failed. Runs on a worker.
std::optional<std::vector<JobTypeViewController::Record>> fetchCampusPage(int kind, const std::string& keyWord,
                                                                          const std::string& cityCode, int begin,
                                                                          int end)
{
    const std::string from = std::to_string(begin);
    const std::string to = std::to_string(end);
    bool failed = false;
    std::vector<JobTypeViewController::Record> rows;
    switch (kind) {
    case 0:
        rows = campusRows(JobTypeRequest::campusTalkListOutcome(keyWord, cityCode, from, to), failed);
        break;
    case 1:
        rows = campusRows(JobTypeRequest::partTimeListOutcome(keyWord, cityCode, from, to), failed);
        break;
    case 2:
        rows = campusRows(JobTypeRequest::internListOutcome(keyWord, cityCode, from, to), failed);
        break;
    case 3:
        rows = campusRows(JobTypeRequest::JobFairListOutcome(keyWord, cityCode, from, to), failed);
        break;
    // An unknown kind yields an empty page, not a failure, so no network error is shown for it.
    default:
        break;
    }
    if (failed)
        return std::nullopt;
    return rows;
}

} // namespace

std::shared_ptr<JobTypeViewController> JobTypeViewController::create()
{
    return std::make_shared<JobTypeViewController>();
}

JobTypeViewController::JobTypeViewController() = default;

// statusRequest_ is reset as soon as its answer or failure arrives, so a pointer still set here
// means a request that has not been answered.
JobTypeViewController::~JobTypeViewController()
{
    if (statusRequest_)
        statusRequest_->cancel();
}

// Type 0 has no title because the segmented control takes that place. Type 3 has one because the
// screen can also be opened directly on job fairs, without the switch.
std::optional<std::string> JobTypeViewController::titleForType(int type)
{
    switch (type) {
    case 1:
        return "找兼职";
    case 2:
        return "找实习";
    case 3:
        return "招聘会";
    default:
        return std::nullopt;
    }
}

// Keeps the button narrow. "呼和浩特" has four units and stays whole; "乌鲁木齐市" has five and becomes
// "乌鲁木...".
std::string JobTypeViewController::cityButtonTitle(const std::string& cityName)
{
    if (fnd::utf16Length(cityName) < kCampusCityNameLimit)
        return cityName;
    return fnd::utf16Prefix(cityName, 3) + "...";
}

std::string JobTypeViewController::calculateWeekDay(const std::string& startTime)
{
    return CareerTalkDays::calculateWeekDay(startTime, "yyyy-MM-dd HH:mm:ss");
}

std::string JobTypeViewController::timeText(const std::string& startTime)
{
    // In "yyyy-MM-dd HH:mm:ss" the date fills positions 0 to 9 and the hour and minute positions
    // 11 to 15. The clock is therefore read only if there are at least 11 + 5 = 16 units; a
    // shorter text gives the date and weekday with an empty clock, and the seconds are dropped.
    const std::string date = fnd::utf16Prefix(startTime, 10);
    const std::string clock = fnd::utf16Length(startTime) >= 16 ? fnd::utf16Substring(startTime, 11, 5) : std::string();
    return "时间：" + date + "  " + calculateWeekDay(startTime) + "  " + clock;
}

// Gives the id that appendPage uses to spot repeats. A null record or a missing id gives "", which
// appendPage takes as unknown and not as equal to another "". The last branch serves Intern, so a
// type added to Record needs its own branch before it.
std::string JobTypeViewController::recordId(const Record& record)
{
    return std::visit(
        [](const auto& row) -> std::string {
            using Row = std::decay_t<decltype(*row)>;
            if (!row)
                return {};
            if constexpr (std::is_same_v<Row, CampusTalk>)
                return campusText(row->campusTalkId());
            else if constexpr (std::is_same_v<Row, PartTime>)
                return campusText(row->partTimeId());
            else
                return campusText(row->internId());
        },
        record);
}

void JobTypeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());
    // The first index depends on typeID_, so the opener has to set the type before the view loads.
    window_ = PagedWindow(kPageSize, campusFirstBegin(typeID_));
    if (typeID_ == 0) {
        // The switch between career talks and job fairs takes the title's place.
        segment_ = ui::SegmentedControl::create({ "宣讲会", "招聘会" }, { 100, 7, 120, 30 });
        segment_->setTintColor(gfx::Color::white());
        segment_->setSelectedSegmentIndex(0);
        segment_->setTitleFont(gfx::Font::helvetica(15), ui::ControlState::Selected);
        segment_->setTitleColor(gfx::Color::fromRgb255(63, 191, 190), ui::ControlState::Selected);
        // The control belongs to the screen, so its handler holds the screen weakly; a strong
        // pointer would keep both alive for good.
        std::weak_ptr<JobTypeViewController> weakSelf = std::static_pointer_cast<JobTypeViewController>(sharedBase());
        segment_->addAction(
            [weakSelf](ui::Control&) {
                if (auto self = weakSelf.lock())
                    self->segmentChange();
            },
            ui::ControlEvent::ValueChanged);
        navigationItem().setTitleView(segment_);
    } else if (auto title = titleForType(typeID_)) {
        setTitle(*title);
    }

    // Also sets city_Code_, which the first page is filtered by, so it has to come before
    // getBookStatus.
    initRightBtm(UserDataManager::sharedUserDataManager()->selectCityData());

    initTableView();
    // The height is the view's height less 64 in both cases; only the start moves. In a view 568
    // high the table spans 64 to 568 from system version 7 on, and 0 to 504 before that.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    table()->setFrame({ 0, top, 320, view()->bounds().height() - 64 });
    table()->setSeparatorColor(gfx::Color::fromRgb255(248, 248, 248));
    table()->setShowsVerticalScrollIndicator(false);
    table()->setBackgroundColor(gfx::Color::white());
    // Registration lets the table make cells of both classes by identifier. Both are registered
    // whatever the type, since the record decides which one is used.
    table()->registerCellClass<CampusTalkCell>(CampusTalkCell::kReuseIdentifier);
    table()->registerCellClass<PartTimeCell>(PartTimeCell::kReuseIdentifier);

    initProgress();
    addFooter();
    // Comes last because its answer starts the first page, which needs the table, the window and
    // the city to be ready.
    getBookStatus();
}

// Builds a fresh button for each city and sets the code used for loading, so the title and the
// filter change together. It does not load anything; setSelectCityWithNar does that afterwards.
void JobTypeViewController::initRightBtm(const fnd::Value& city)
{
    const std::string name = campusCityField(city, "cityName");
    auto button = CommonSelectBtn::initWithFrame({ 0, 0, 40, 44 });
    button->setRightTitle(cityButtonTitle(name));
    std::weak_ptr<JobTypeViewController> weakSelf = std::static_pointer_cast<JobTypeViewController>(sharedBase());
    button->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->selectCityButtonEvent();
        },
        ui::ControlEvent::TouchUpInside);
    setRightBtn(button);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(button));
    // The whole country is sent as an empty code, whatever code the city record carries. A missing
    // code also ends up empty.
    city_Code_ = name == kCampusWholeCountry ? std::string() : campusCityField(city, "cityCode");
}

void JobTypeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// Asks for the subscription status; a student who is not signed in is sent as an empty user id, so
// the request still goes out and the list still gets its first page.
void JobTypeViewController::getBookStatus()
{
    if (tips_)
        tips_->setHidden(true);
    const fnd::Value parameters { { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") } };
    const auto parameter = Common::desEncryptionParma(parameters);
    // Kept until the answer arrives, because requestFinished measures this body and reports it
    // together with the size of the answer.
    statusBody_ = RequestEnvelope::body(kCampusStatusMethod, parameter);
    statusRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kStatusTag, kCampusStatusMethod);
    statusRequest_->startAsynchronous();
}

void JobTypeViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Only the request now held counts; a reply from any other one is ignored.
    if (!request || request != statusRequest_)
        return;
    statusRequest_.reset();
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(statusBody_), request->responseData().size());
    // The answer itself is not used: the list follows whatever it says.
    if (!firstPageAsked_) {
        firstPageAsked_ = true;
        BdhDtmIShZYWTJbd();
    }
}

// A failed status request must not leave the list blank, so it starts the first page exactly as an
// answer does, without an alert.
void JobTypeViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || request != statusRequest_)
        return;
    statusRequest_.reset();
    if (!firstPageAsked_) {
        firstPageAsked_ = true;
        BdhDtmIShZYWTJbd();
    }
}

// Asks for the window's next page in the current city with no keyword. Passing false for the last
// argument keeps the table scrollable even if nothing is found, unlike the search path.
void JobTypeViewController::BdhDtmIShZYWTJbd()
{
    if (tips_ && list_.empty())
        tips_->setHidden(true);
    loadPage(std::string(), city_Code_, false);
}

void JobTypeViewController::BdhDtmIShZYWTJbdCityCode(const std::optional<std::string>& keyWord,
                                                     const std::string& cityCode)
{
    // An earlier search without results may have switched scrolling off in appendPage; this undoes
    // it before the new result is known.
    table()->setScrollEnabled(true);
    loadPage(keyWord.value_or(""), cityCode, true);
}

void JobTypeViewController::loadPage(std::string keyWord, std::string cityCode, bool lockWhenEmpty)
{
    // Without a ticket from the window no request is made, so callers may call this freely and
    // must not count on a page arriving.
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto range = window_.next();
    // The worker gets copies of the type, texts and range and does not touch the screen, whose
    // typeID_ may change on the main thread while the request runs.
    const int kind = typeID_;
    const auto pageTicket = *ticket;
    calls_.start(
        *this, kCampusPageKind,
        [kind, keyWord = std::move(keyWord), cityCode = std::move(cityCode), range] {
            return fetchCampusPage(kind, keyWord, cityCode, range.begin, range.end);
        },
        [pageTicket, lockWhenEmpty](JobTypeViewController& self, std::optional<std::vector<Record>> page) {
            self.applyPage(pageTicket, std::move(page), lockWhenEmpty);
        });
}

void JobTypeViewController::applyPage(PagedWindow::Ticket ticket, std::optional<std::vector<Record>> page,
                                      bool lockWhenEmpty)
{
    // No value means the request failed; an empty vector is a valid page. The alert appears only
    // if the window accepts the failure for this ticket, so a page that no longer matters fails
    // silently.
    if (!page) {
        if (window_.fail(ticket))
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // The window is told how many rows were received, before appendPage drops repeats. If 20 rows
    // arrive and one is already listed, it is told 20 although the list grows by 19; passing the
    // smaller number would make a full page look short. A refused ticket ends here and adds no
    // rows.
    if (!window_.finish(ticket, static_cast<int>(page->size())))
        return;
    appendPage(std::move(*page), lockWhenEmpty);
}

// Adds the rows not yet listed, in the order received. With ids 7 and 8 listed, a page of 8, 9, 9
// adds a single row, 9, because each accepted id joins the set at once and so repeats within the
// page are caught too. Rows without an id are always added.
void JobTypeViewController::appendPage(std::vector<Record> page, bool lockWhenEmpty)
{
    std::set<std::string> listed;
    for (const auto& row : list_)
        listed.insert(recordId(row));
    for (auto& row : page) {
        const std::string id = recordId(row);
        if (!id.empty() && !listed.insert(id).second)
            continue;
        list_.push_back(std::move(row));
    }
    // Tests the whole list and not the page, so an empty later page does not cover rows already
    // shown. The picture is made once, on first need, and afterwards only hidden or shown.
    if (list_.empty()) {
        if (!tips_) {
            tips_ = ui::ImageView::create(gfx::Rect { 45, 100, 230, 174 });
            tips_->setImage(Common::packagePicture("nodata"));
        }
        tips_->setHidden(false);
        if (tips_->superview().get() != view().get())
            view()->addSubview(tips_);
        // Only a search locks the table; BdhDtmIShZYWTJbdCityCode unlocks it at the next search.
        if (lockWhenEmpty)
            table()->setScrollEnabled(false);
    } else if (tips_) {
        tips_->setHidden(true);
    }
    table()->reloadData();
}

// Must run before a new search asks for its page, otherwise the new rows would be appended to the
// old ones and the range would carry on from the old position. The list is cleared before the
// reload so that the table counts zero rows.
void JobTypeViewController::restartWindow()
{
    if (tips_)
        tips_->setHidden(true);
    list_.clear();
    table()->reloadData();
    // The new list starts at its top, wherever the old one had been scrolled to.
    table()->setContentOffset({ 0, 0 });
    window_.reset();
}

void JobTypeViewController::searchBtnEvent()
{
    restartWindow();
    BdhDtmIShZYWTJbdCityCode(std::string(), city_Code_);
}

void JobTypeViewController::segmentChange()
{
    if (!segment_)
        return;
    // The second segment means job fairs, type 3; any other index, including none selected, means
    // career talks. The type is set before the search because loadPage, called from it, reads
    // typeID_.
    typeID_ = segment_->selectedSegmentIndex() == 1 ? 3 : 0;
    searchBtnEvent();
}

void JobTypeViewController::selectCityButtonEvent()
{
    flag_ = 1;
    auto picker = CityPageViewController::create();
    picker->setIsUserCity(true);
    // The chosen city comes back through setSelectCityWithNar on this screen.
    picker->setTouchdelegate(std::static_pointer_cast<JobTypeViewController>(sharedBase()));
    picker->setIsSelectLevel(false);
    picker->setCitytype(2);
    push(picker);
}

void JobTypeViewController::setSelectCityWithNar(const fnd::Value& city)
{
    // A copy: `city` may be the session's own record, which setNewCity replaces.
    const fnd::Value chosen = city;
    // Sets city_Code_, so it has to precede searchBtnEvent, which loads with that code.
    initRightBtm(chosen);
    UserDataManager::sharedUserDataManager()->setNewCity(chosen);
    searchBtnEvent();
}

void JobTypeViewController::getJobFairDetail(const std::string& recruitId)
{
    pushJobDetail(recruitId);
}

void JobTypeViewController::pushJobDetail(const std::string& recruitId)
{
    auto detail = JobFairDetailViewController::create();
    detail->setRecruitId(recruitId);
    push(detail);
}

void JobTypeViewController::BookBtmClick()
{
    // Without a user id the tap leads to sign-in and ends there; the follow screen is not opened
    // afterwards by this method.
    if (!UserDataManager::sharedUserDataManager()->getUserId()) {
        auto signIn = UserLoginViewController::create();
        signIn->setDelegate(sharedBase());
        push(signIn);
        return;
    }
    flag_ = 0;
    auto follow = JobTypeSubCityViewController::create();
    // An empty name means that no city belongs to the code, as may be the case for the empty code
    // of the whole country. Name and code then both switch to the whole-country pair, so the
    // follow screen never shows one region and subscribes to another.
    const std::string name = Common::getCityNameByCodeShowType(city_Code_, 1);
    follow->setCareCityName(name.empty() ? JobTypeSubCityViewController::kWholeCountryName : name);
    follow->setCityCode(name.empty() ? JobTypeSubCityViewController::kWholeCountryCode : city_Code_);
    push(follow);
}

void JobTypeViewController::push(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Has to be set before the push, since the navigation controller reads it while bringing the
    // screen in.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

// Table

int JobTypeViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(list_.size());
}

std::shared_ptr<ui::TableViewCell> JobTypeViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath)
{
    // Uses at(), so a row outside the list throws; a negative row turns into a huge index and
    // throws as well.
    const auto& record = list_.at(static_cast<std::size_t>(indexPath.row));
    std::shared_ptr<ui::TableViewCell> made;
    // The record's own type picks the cell, not typeID_: job fairs arrive as CampusTalk records
    // and so share the career talk cell.
    if (const auto* talk = std::get_if<std::shared_ptr<CampusTalk>>(&record)) {
        auto cell = std::dynamic_pointer_cast<CampusTalkCell>(
            tableView.dequeueReusableCell(CampusTalkCell::kReuseIdentifier, indexPath));
        if (!cell)
            cell = CampusTalkCell::create();
        const auto& row = **talk;
        cell->fill(campusText(row.campusTalkName()), timeText(campusText(row.startTime())),
                   "地点：" + campusText(row.cityName()) + "  " + campusText(row.universityName()));
        made = cell;
    } else {
        auto cell = std::dynamic_pointer_cast<PartTimeCell>(
            tableView.dequeueReusableCell(PartTimeCell::kReuseIdentifier, indexPath));
        if (!cell)
            cell = PartTimeCell::create();
        // Part-time jobs and internships share one cell class and differ here only in the name
        // field and the icon.
        if (const auto* partTime = std::get_if<std::shared_ptr<PartTime>>(&record)) {
            const auto& row = **partTime;
            cell->fill(campusText(row.partTimeName()), campusText(row.entName()), campusText(row.updateDate()),
                       campusText(row.cityName()), "icon_parttime");
        } else {
            const auto& row = *std::get<std::shared_ptr<Intern>>(record);
            cell->fill(campusText(row.internName()), campusText(row.entName()), campusText(row.updateDate()),
                       campusText(row.cityName()), "icon_intern");
        }
        made = cell;
    }
    const bool talkKind = std::holds_alternative<std::shared_ptr<CampusTalk>>(record);
    // Made anew for each fill and sized to the cell's bounds at this moment; grey for CampusTalk
    // rows, blue for the others.
    auto selected = ui::View::create(made->bounds());
    selected->setBackgroundColor(talkKind ? gfx::Color::fromRgb255(237, 237, 237) : gfx::Color::fromRgb255(0, 157, 246));
    made->setSelectedBackgroundView(selected);
    return made;
}

double JobTypeViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    // Goes by typeID_ and not by the cell: job fairs use the career talk cell but get 70, and only
    // career talks get 75.
    return typeID_ == 0 ? 75 : 70;
}

void JobTypeViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    // Done before the checks, so the highlight goes away even when the tap opens nothing.
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Unlike the cell method, a row outside the list is ignored here and does not throw.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list_.size())
        return;
    // A second tap before the first screen has come up opens nothing more.
    if (auto navigation = navigationController(); !navigation || navigation->topViewController().get() != this)
        return;
    const auto& record = list_[static_cast<std::size_t>(indexPath.row)];
    if (const auto* talk = std::get_if<std::shared_ptr<CampusTalk>>(&record)) {
        const auto& row = **talk;
        // Job fairs and career talks have the same record type, so only typeID_ tells them apart;
        // the campusTalkId of a job fair serves as its recruit id.
        if (typeID_ == 3) {
            getJobFairDetail(campusText(row.campusTalkId()));
            return;
        }
        auto detail = CampusTalkViewController::create();
        detail->setTypeID(typeID_);
        detail->setCampusTalkID(campusText(row.campusTalkId()));
        detail->setCampusTalkTitle(campusText(row.campusTalkName()));
        push(detail);
        return;
    }
    // Both remaining kinds open the same screen, which learns from the type, 1 or 2, which of them
    // it is showing.
    auto posting = PartTimeViewController::create();
    posting->setTypeID(typeID_);
    if (const auto* partTime = std::get_if<std::shared_ptr<PartTime>>(&record)) {
        posting->setJobID(campusText((*partTime)->partTimeId()));
        posting->setJobTitle(campusText((*partTime)->partTimeName()));
    } else {
        const auto& intern = std::get<std::shared_ptr<Intern>>(record);
        posting->setJobID(campusText(intern->internId()));
        posting->setJobTitle(campusText(intern->internName()));
    }
    push(posting);
}
