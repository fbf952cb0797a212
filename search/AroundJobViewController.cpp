/*
 * Searches for jobs around a position and lists them window by window, narrowed by a keyword, five
 * filters and a function picker. A filter choice, a submitted function, the search key and a new
 * position all go through searchFromFirstWindow, which drops the rows, resets window_ and calls
 * BdhDtmIShZYWTJbd to send the request. searchReplied appends the rows if window_ still accepts
 * the ticket of that request. Without a usable geoCoord_ nothing is sent; the empty view offers
 * relocate, whose result restarts the search.
 */
#include "search/AroundJobViewController.h"

#include "core/Common.h"
#include "home/HomeLocator.h"
#include "home/HomeReplies.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"
#include "search/JobFunctionPicker.h"
#include "search/SearchFilterBar.h"
#include "store/DBUtils.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

constexpr const char* kSearchMethod = "/job/search";
const gfx::Color kRose = gfx::Color::fromRgb255(255, 0, 100);

double aroundJobScreenWidth() { return ui::Screen::main().bounds().size.width; }
double aroundJobScreenHeight() { return ui::Screen::main().bounds().size.height; }

bool aroundJobIsNumber(const std::string& text)
{
    // Needed because strtod converts nothing in an empty text and leaves the end pointer at its
    // start, which is also its end, so the test below would pass. "121.5" passes that test;
    // "121.5x" stops early and fails.
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

std::string degreesText(double degrees)
{
    char text[64];
    // "%f" writes six decimals, so 31.2304 becomes "31.230400".
    std::snprintf(text, sizeof text, "%f", degrees);
    return text;
}

} // namespace

std::shared_ptr<AroundJobViewController> AroundJobViewController::create()
{
    return std::make_shared<AroundJobViewController>();
}

AroundJobViewController::~AroundJobViewController()
{
    // A fix may still be awaited when the screen goes, so the updates are stopped here.
    if (locationManager_)
        locationManager_->stopUpdatingLocation();
}

std::array<std::string, 5> AroundJobViewController::searchTitleList() const
{
    // Only the third title depends on how the screen was opened.
    return { "7KM以内", "不限", isPartTime_ ? "兼职" : "不限", "不限", "不限" };
}

bool AroundJobViewController::isCoordinate(const std::string& coordinate)
{
    const auto comma = coordinate.find(',');
    if (comma == std::string::npos)
        return false;
    // Splits at the first comma and tests both sides: "121.47,31.23" passes, "121.47" has no
    // comma, and "1,2,3" fails because "2,3" is not a number. Only the form is tested, not the
    // range of the degrees.
    return aroundJobIsNumber(coordinate.substr(0, comma)) && aroundJobIsNumber(coordinate.substr(comma + 1));
}

void AroundJobViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    loadNoDataView();
    setBackBtmTitle("返回");
    initTableView();
    view()->setBackgroundColor(gfx::Color::white());
    // 164 is the sum of what lies above the table: 64 for the bars, 50 for the search strip and 50
    // for the filter buttons. The empty view and the picker use the same top, so a change to one
    // height must be made in all of them.
    table()->setFrame({ 0, 164, aroundJobScreenWidth(), aroundJobScreenHeight() - 164 });
    table()->registerCellClass<EntJobViewCell>(EntJobViewCell::kReuseIdentifier);
    addFooter();
    initSearchBar();
    initSearchBtn();
    initProgress();
    initJobFunctionView();
    setTitle(std::string("附近工作"));
    // The first search goes last: it returns without doing anything while filterBar_ is null, and
    // it reads the keyword from the search bar.
    BdhDtmIShZYWTJbd();
}

void AroundJobViewController::loadNoDataView()
{
    const double width = aroundJobScreenWidth();
    const double height = aroundJobScreenHeight() - 164;
    noDataView_ = ui::View::create({ 0, 164, width, height });
    noDataView_->setBackgroundColor(gfx::Color::white());
    noDataView_->setHidden(true);
    // The picture is centred and then raised by 40 to make room for the texts. On a screen of 320
    // by 568 the height is 404 and the top 72, so the title starts at 262, the hint at 289 and the
    // button at 322.
    const double pictureTop = (height - 180) / 2 - 40;
    auto picture = ui::ImageView::create(gfx::Rect { (width - 170) / 2, pictureTop, 170, 180 });
    picture->setImage(Common::packagePicture("no_search_result_bg"));
    noDataView_->addSubview(picture);
    auto title = ui::Label::create({ 0, pictureTop + 190, width, 22 });
    title->setText("未能搜索到相关职位");
    title->setFont(gfx::Font::systemFont(17));
    title->setTextColor(gfx::Color::fromRgb255(60, 60, 60));
    title->setTextAlignment(gfx::TextAlignment::Center);
    noDataView_->addSubview(title);
    auto hint = ui::Label::create({ 0, pictureTop + 217, width, 18 });
    hint->setText("请修改搜索条件试试吧~");
    hint->setFont(gfx::Font::systemFont(13));
    hint->setTextColor(gfx::Color::fromRgb255(200, 200, 200));
    hint->setTextAlignment(gfx::TextAlignment::Center);
    noDataView_->addSubview(hint);
    // Only without a stored position: the list cannot be searched until one is known.
    relocateButton_ = ui::Button::create(ui::ButtonType::Custom, { (width - 120) / 2, pictureTop + 250, 120, 34 });
    relocateButton_->setTitle("重新定位");
    relocateButton_->setTitleColor(gfx::Color::white());
    relocateButton_->setBackgroundColor(Common::getBtnColor());
    relocateButton_->setCornerRadius(4);
    relocateButton_->setHidden(true);
    // The screen owns the button through its view, so a strong capture would keep the screen alive
    // for good.
    std::weak_ptr<AroundJobViewController> weak = std::static_pointer_cast<AroundJobViewController>(sharedBase());
    relocateButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->relocate();
        },
        ui::ControlEvent::TouchUpInside);
    noDataView_->addSubview(relocateButton_);
    view()->addSubview(noDataView_);
}

void AroundJobViewController::initSearchBar()
{
    auto strip = ui::View::create({ 0, 64, aroundJobScreenWidth(), 50 });
    strip->setBackgroundColor(gfx::Color::fromRgb255(220, 220, 220));
    serchBar_ = ui::SearchBar::create({ 0, 0, aroundJobScreenWidth(), 50 });
    serchBar_->setBackgroundImage(imageWithColor(gfx::Color::clear()));
    serchBar_->setPlaceholder("请输入职位关键字");
    serchBar_->setDelegate(std::static_pointer_cast<AroundJobViewController>(sharedBase()));
    strip->addSubview(serchBar_);
    view()->addSubview(strip);
}

void AroundJobViewController::initSearchBtn()
{
    const auto titles = searchTitleList();
    // The order is fixed: condition() returns the codes in this order, and the request picks them
    // by position, with 3 for the salary and 4 for the update time. The entries hold the addresses
    // of the lists from getPlistData, so those lists must outlive the bar.
    std::vector<SearchFilterBar::Filter> filters = {
        { "距离", titles[0], SearchFilterBar::ListKind::Codes, &Common::getPlistData("Distance"), "7", 30 },
        { "职能", titles[1], SearchFilterBar::ListKind::Picker, &Common::getPlistData("IndustryCode"), "", 30 },
        { "类型", "不限", SearchFilterBar::ListKind::Codes, &Common::getPlistData("WorkNature"), "5", 30 },
        { "薪资", titles[3], SearchFilterBar::ListKind::Codes, &Common::getPlistData("EntTypeCode"), "", 30 },
        { "发布时间", titles[4], SearchFilterBar::ListKind::Codes, &Common::getPlistData("UpdateTime"), "", 52 },
    };
    SearchFilterBar::Style style;
    style.top = 114;
    style.buttonHeight = 50;
    style.titleFontSize = 10;
    style.titleTopInset = 25;
    style.selectedColor = kRose;
    style.coverAlpha = 0.5;
    filterBar_ = SearchFilterBar::create(std::move(filters), *view(), aroundJobScreenHeight(), style);
    std::weak_ptr<AroundJobViewController> weak = std::static_pointer_cast<AroundJobViewController>(sharedBase());
    // The three callbacks hold the screen weakly because the screen owns the bar that stores them.
    filterBar_->onChoice = [weak] {
        if (auto self = weak.lock())
            self->searchFromFirstWindow();
    };
    filterBar_->onPicker = [weak](int) {
        if (auto self = weak.lock()) {
            self->serchBar_->resignFirstResponder();
            self->jobFunction_->show();
        }
    };
    // The picker and the lists exclude each other: opening a list hides the picker. Both callbacks
    // also put the keyboard away.
    filterBar_->onList = [weak](int) {
        if (auto self = weak.lock()) {
            self->serchBar_->resignFirstResponder();
            self->jobFunction_->hide();
        }
    };
    // A part-time start draws the type button as already chosen, with its text, the rose label and
    // the other arrow. The casts give null for a tag that is absent or belongs to another class,
    // and that part is then left as it is.
    if (isPartTime_) {
        filterBar_->setButtonText(kType, titles[kType]);
        const auto& button = filterBar_->button(kType);
        if (auto label = std::dynamic_pointer_cast<ui::Label>(button->viewWithTag(SearchFilterBar::kLabelTagBase + kType)))
            label->setTextColor(kRose);
        if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(button->viewWithTag(SearchFilterBar::kArrowTagBase + kType)))
            arrow->setImage(Common::packagePicture("arrow_downslcviolet"));
    }
}

void AroundJobViewController::initJobFunctionView()
{
    jobFunction_ = JobFunctionPicker::create(JobFunctionPicker::Variant::Nearby, 164, aroundJobScreenHeight());
    jobFunction_->loadFunctions(DBUtils::sharedDBUtils().dbo().get());
    std::weak_ptr<AroundJobViewController> weak = std::static_pointer_cast<AroundJobViewController>(sharedBase());
    jobFunction_->onSubmit = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->serchBar_->resignFirstResponder();
        const std::string title = self->jobFunction_->filterTitle();
        self->filterBar_->setButtonText(kFunction, title);
        // The Selected state gets the same title, so the button reads the same in both states.
        self->filterBar_->button(kFunction)->setTitle(title, ui::ControlState::Selected);
        self->searchFromFirstWindow();
    };
    view()->addSubview(jobFunction_);
}

std::vector<std::string> AroundJobViewController::condition() const
{
    std::vector<std::string> values;
    // One code for each filter, in the order of the bar, so an index means the same filter here
    // and in the request.
    for (int index = 0; index < static_cast<int>(filterBar_->count()); ++index)
        values.push_back(filterBar_->codeOf(index));
    return values;
}

std::string AroundJobViewController::competency() const
{
    // Empty text until the picker has been built.
    return jobFunction_ ? jobFunction_->getJobParameters() : std::string();
}

void AroundJobViewController::BdhDtmIShZYWTJbd()
{
    if (!isViewLoaded() || !filterBar_)
        return;
    // Without a position a distance search means nothing: the person is offered a new fix.
    if (!isCoordinate(geoCoord_)) {
        showResults(false);
        relocateButton_->setHidden(false);
        // This path sends no request, so no reply would end a refresh that is under way; the
        // footer has to be stopped here.
        if (footer())
            footer()->endRefreshing();
        return;
    }
    // Taken only after the position check, because the return above would otherwise leave a window
    // begun that nothing finishes. When window_ gives no ticket, nothing is sent.
    auto ticket = window_.begin();
    if (!ticket)
        return;
    relocateButton_->setHidden(true);
    const auto values = condition();
    const auto window = window_.next();
    // All values are collected here, on the main thread. The closure sent to the worker captures
    // only this value, so a later change to the filters or the keyword does not touch a request
    // already on its way.
    const fnd::Value parameters = {
        { "range", values[kDistance] },
        { "competency", competency() },
        { "workMode", values[kType] },
        // The service reads the salary filter's code under this key.
        { "entTypeCode", values[3] },
        { "updateTime", values[4] },
        { "geoCoord", geoCoord_ },
        { "keyWord", serchBar_->text() },
        { "beginIndex", std::to_string(window.begin) },
        { "endIndex", std::to_string(window.end) },
    };
    calls_.start(
        *this, "search", [parameters] { return RequestCall::send(kSearchMethod, parameters); },
        [ticket = *ticket](AroundJobViewController& screen, RequestCall::Outcome outcome) {
            screen.searchReplied(ticket, std::move(outcome));
        });
}

void AroundJobViewController::searchReplied(PagedWindow::Ticket ticket, RequestCall::Outcome outcome)
{
    if (!outcome.succeeded()) {
        // A failure whose ticket is no longer accepted stays silent. Otherwise the person sees the
        // description given by the service, or the network text for other kinds of failure; the
        // rows already listed stay.
        if (!window_.fail(ticket))
            return;
        Common::alerViewTip(outcome.kind == RequestCall::Outcome::Kind::ServiceError ? outcome.description
                                                                                      : RequestCall::kNetworkErrorText);
        return;
    }
    // The maximum means that no limit is put on the number of jobs taken from the reply.
    auto jobs = HomeReplies::nearbyJobs(std::move(outcome.data), std::numeric_limits<std::size_t>::max());
    // The ticket is checked before the append, so rows found under earlier conditions do not mix
    // with the new ones. The count is read here because the jobs are moved away just below.
    if (!window_.finish(ticket, static_cast<int>(jobs.size())))
        return;
    jobArray_.append(std::move(jobs));
    // Judged by all rows gathered so far, not by this reply alone: an empty second window after 20
    // rows keeps the table on show.
    showResults(!jobArray_.empty());
    table()->reloadData();
}

void AroundJobViewController::showResults(bool shown)
{
    // The table and the empty view are switched in opposite directions, so one of the two is
    // visible. The relocate button lies inside the empty view and can be seen only together with
    // it.
    table()->setHidden(!shown);
    noDataView_->setHidden(shown);
}

void AroundJobViewController::searchFromFirstWindow()
{
    // The rows and the window go together: with only one of them reset, the next reply would be
    // appended to old rows or ask for a later window. The table is reloaded at once, so it does
    // not keep a row count for a list that is now empty.
    jobArray_.clear();
    window_.reset();
    if (table()) {
        table()->setContentOffset({ 0, 0 });
        table()->reloadData();
    }
    BdhDtmIShZYWTJbd();
}

void AroundJobViewController::relocate()
{
    // Another screen may have stored a fix meanwhile.
    const std::string stored = HomeLocator::storedGeoCoord();
    // A stored position saves asking the location service. Its form is not checked here, since
    // BdhDtmIShZYWTJbd does that before it sends anything.
    if (!stored.empty()) {
        geoCoord_ = stored;
        searchFromFirstWindow();
        return;
    }
    // Created at the first need and then reused for further attempts. It is kept in a member
    // because the fix arrives after this method has returned.
    if (!locationManager_) {
        locationManager_ = svc::LocationManager::create();
        locationManager_->setDelegate(std::static_pointer_cast<svc::LocationManagerDelegate>(
            std::static_pointer_cast<AroundJobViewController>(sharedBase())));
    }
    // The permission is asked for before the updates start, since iOS delivers no position without
    // it.
    locationManager_->requestWhenInUseAuthorization();
    locationManager_->startUpdatingLocation();
}

void AroundJobViewController::locationManagerDidUpdateLocations(svc::LocationManager& manager,
                                                                const std::vector<svc::Location>& locations)
{
    // One fix is enough. Stopping comes before the empty check, so the updates end in that case
    // too.
    manager.stopUpdatingLocation();
    if (locations.empty())
        return;
    // The last entry is the most recent one, as Core Location delivers them in order of time.
    const auto& location = locations.back();
    const std::string latitude = degreesText(location.latitude);
    const std::string longitude = degreesText(location.longitude);
    Common::setObjectToUserDefaultsWithKey(latitude, HomeLocator::kLatitudeKey);
    Common::setObjectToUserDefaultsWithKey(longitude, HomeLocator::kLongitudeKey);
    // The longitude comes first: latitude 31.23 and longitude 121.47 give "121.470000,31.230000".
    // The two halves are stored under separate keys, so a later search can start without a new
    // fix.
    geoCoord_ = longitude + "," + latitude;
    searchFromFirstWindow();
}

void AroundJobViewController::locationManagerDidFailWithError(svc::LocationManager& manager, const svc::LocationError&)
{
    // Nothing else changes on a failure, so the relocate button stays up for another try.
    manager.stopUpdatingLocation();
}

void AroundJobViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void AroundJobViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The bar is null if the view was never loaded.
    if (serchBar_)
        serchBar_->resignFirstResponder();
}

int AroundJobViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(jobArray_.size());
}

std::shared_ptr<ui::TableViewCell> AroundJobViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                            const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<EntJobViewCell>(tableView.dequeueReusableCell(EntJobViewCell::kReuseIdentifier));
    if (!cell)
        cell = EntJobViewCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The bounds are checked because the list can be cleared between a layout and the call for its
    // cell.
    if (row < jobArray_.size())
        cell->fillNearbyJob(jobArray_[row]);
    return cell;
}

void AroundJobViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                        const ui::IndexPath& indexPath)
{
    // The pointer cast gives null for a cell of another class, which is then left alone. Filling a
    // row a second time with the same job changes nothing.
    auto* row = dynamic_cast<EntJobViewCell*>(&cell);
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (row && index < jobArray_.size())
        row->fillNearbyJob(jobArray_[index]);
}

void AroundJobViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= jobArray_.size())
        return;
    const auto& job = jobArray_[row];
    auto posting = PartTimeViewController::create();
    posting->setTypeID(static_cast<int>(job.typeNumber()));
    // The id is made into a string of its own, so the posting does not depend on jobArray_, which
    // the next search clears.
    posting->setJobID(std::string(job.jobId()));
    posting->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(posting, true);
}

void AroundJobViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    if (serchBar_)
        serchBar_->resignFirstResponder();
}

void AroundJobViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar)
{
    // The keyword is not passed along; the search reads it from the bar when it builds the
    // request.
    searchFromFirstWindow();
    searchBar.resignFirstResponder();
}
