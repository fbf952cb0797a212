#include "campus/CareerTalkViewController.h"

#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "campus/CareerTalkCell.h"
#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkInfoCell.h"
#include "campus/CareerTalkPublishViewController.h"
#include "campus/CareerTalkSubscription.h"
#include "campus/SelectUniversityViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "service/RequestCall.h"
#include "store/PageViewLogManager.h"
#include "views/InputViewController.h"
#include "views/MemberPopupView.h"
#include "web/ShareWebViewController.h"

namespace {

constexpr const char* kSearchKind = "search";
constexpr const char* kTierKind = "tier";
constexpr const char* kChecksKind = "subscription";
constexpr const char* kWholeCountry = "全国";
constexpr const char* kWholeCountryCode = "9000000000";
constexpr const char* kAnySchool = "不限";
constexpr const char* kDefaultTime = "默认";
constexpr long long kGoldTier = 2;
constexpr int kRegion = 0;
constexpr int kSchool = 1;
constexpr int kTime = 2;

constexpr double kSearchBarHeight = 42;
constexpr double kListTop = 80;
constexpr double kListTopWithoutBanner = 88;
constexpr double kMaskTop = 40;
constexpr double kTreeTop = 79;
constexpr double kHidebarHeight = 20;
constexpr double kFilterButtonWidth = 106;
constexpr double kFilterButtonPitch = 107;
constexpr double kSlideLinePitch = 106.5;

const gfx::Color kGreyText = gfx::Color::fromRgb255(85, 85, 85);
const gfx::Color kRule = gfx::Color::fromRgb255(229, 229, 229);
const gfx::Color kHighlight = gfx::Color::fromRgb255(255, 0, 100);
const gfx::Color kListBackground = gfx::Color::fromRgb255(248, 248, 248);

std::shared_ptr<ui::View> ruleView(const gfx::Rect& frame)
{
    auto line = ui::View::create(frame);
    line->setBackgroundColor(kRule);
    return line;
}

std::string talkTextOf(const fnd::Value& record, std::string_view key)
{
    const fnd::Value* value = fnd::member(record, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

// The label of a time row: the single value of its one-entry dictionary.
std::string singleValue(const fnd::Value& row)
{
    if (!row.is_object() || row.empty())
        return {};
    return fnd::stringValue(row.begin().value());
}

const fnd::Value& talkRowOf(const fnd::Value& list, int index)
{
    static const fnd::Value none;
    if (!list.is_array() || index < 0 || static_cast<std::size_t>(index) >= list.size())
        return none;
    return list[static_cast<std::size_t>(index)];
}

std::optional<std::string> signedInUser()
{
    return UserDataManager::sharedUserDataManager()->getUserId();
}

template <typename Screen>
std::weak_ptr<Screen> weakOf(Screen& screen)
{
    return std::static_pointer_cast<Screen>(screen.sharedBase());
}

} // namespace

std::shared_ptr<CareerTalkViewController> CareerTalkViewController::create()
{
    return std::make_shared<CareerTalkViewController>();
}

CareerTalkViewController::CareerTalkViewController() = default;

CareerTalkViewController::~CareerTalkViewController()
{
    if (httpRequest_)
        httpRequest_->cancel();
}

void CareerTalkViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("宣讲会"));
    initNavBar();

    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const bool bannerClosed = !Common::objectFromUserDefaults("AdvertisementClose").is_null();
    if (!bannerClosed)
        buildBanner(top);
    const double contentTop = bannerClosed ? top : top + kBannerHeight;
    cityItem_ = Common::objectFromUserDefaults("LOCATION_CITY_KEY");

    const auto bounds = view()->bounds();
    careerTalkView_ = ui::View::create({0, contentTop, bounds.width(), bounds.height() - contentTop});
    careerTalkView_->setBackgroundColor(kListBackground);
    view()->addSubview(careerTalkView_);
    const double height = careerTalkView_->bounds().height();
    const double width = careerTalkView_->bounds().width();

    buildSearchBar();

    initTableView();
    auto list = table();
    list->removeFromSuperview();
    list->setFrame({0, kListTop, width, height - kListTop});
    list->setBackgroundColor(kListBackground);
    list->registerCellClass<CareerTalkCell>(CareerTalkCell::kReuseIdentifier);
    list->setTableFooterView(ui::View::create());
    view()->setBackgroundColor(gfx::Color::white());

    maskView_ = ui::View::create({0, kMaskTop, width, height - kMaskTop});
    maskView_->setBackgroundColor(gfx::Color::clear());
    maskView_->setHidden(true);
    auto maskTap = ui::TapGestureRecognizer::create();
    std::weak_ptr<CareerTalkViewController> weakSelf = weakOf(*this);
    maskTap->addAction([weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto self = weakSelf.lock(); self && recognizer.state() == ui::GestureRecognizerState::Ended)
            self->maskViewTapGestureRecognizer();
    });
    maskView_->addGestureRecognizer(maskTap);

    noDataView_ = ui::ImageView::create(gfx::Rect{80, 140, 160, 165});
    noDataView_->setImage(Common::packagePicture("hgx_ts_01"));
    noDataView_->setHidden(true);

    addFooter();

    getConditionListData();
    initConditionButtons();

    // Bottom to top: search bar, filter bar, list, no-data picture, drop-down, hide bar, mask.
    careerTalkView_->addSubview(list);
    careerTalkView_->addSubview(noDataView_);
    careerTalkView_->addSubview(pushTreeView_);
    careerTalkView_->addSubview(hidebarView_);
    careerTalkView_->addSubview(maskView_);

    initProgress();
    initRightNavBtm();
    setRightNavBtmTitle("设置关心学校");
}

void CareerTalkViewController::buildBanner(double top)
{
    const double width = view()->bounds().width();
    bannerView_ = ui::ImageView::create(gfx::Rect{0, top, width, kBannerHeight});
    bannerView_->setImage(Common::packagePicture("ad"));
    bannerView_->setUserInteractionEnabled(true);
    view()->addSubview(bannerView_);

    closeButton_ = ui::Button::create(ui::ButtonType::Custom, {width - 32, 2, 30, 30});
    closeButton_->setImage(Common::packagePicture("btn_closew"), ui::ControlState::Normal);
    closeButton_->setCornerRadius(10);
    std::weak_ptr<CareerTalkViewController> weakSelf = weakOf(*this);
    closeButton_->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->closeBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    bannerView_->addSubview(closeButton_);
}

void CareerTalkViewController::buildSearchBar()
{
    const double width = careerTalkView_->bounds().width();
    auto bar = ui::View::create({0, 0, width, kSearchBarHeight});
    bar->setBackgroundColor(gfx::Color::fromRgb255(227, 228, 230));
    careerTalkView_->addSubview(bar);

    auto backdrop = ui::TextField::create({6, 6, width - 12, 30});
    backdrop->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    backdrop->setBackgroundColor(gfx::Color::white());
    backdrop->setEnabled(false);
    bar->addSubview(backdrop);

    searchTextField_ = ui::TextField::create({13, 6, width - 27 - 13, 30});
    searchTextField_->setBackgroundColor(gfx::Color::clear());
    searchTextField_->setPlaceholder("请输入学校或者企业名称");
    searchTextField_->setReturnKeyType(ui::ReturnKeyType::Search);
    searchTextField_->setFont(gfx::Font::helvetica(15));
    searchTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    searchTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(weakOf(*this).lock()));
    std::weak_ptr<CareerTalkViewController> weakSelf = weakOf(*this);
    searchTextField_->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->eventEditingChange();
        },
        ui::ControlEvent::EditingChanged);
    bar->addSubview(searchTextField_);

    // Made but never placed: editing shows and hides it with no visible effect.
    deleteButton_ = ui::Button::create(ui::ButtonType::Custom, {0, 0, 30, 30});
    deleteButton_->setImage(Common::packagePicture("btn_closeg"), ui::ControlState::Normal);
    deleteButton_->setHidden(true);
    deleteButton_->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock())
                self->deleteBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
}

void CareerTalkViewController::getConditionListData()
{
    listData_ = fnd::Value::array();
    const auto& cities = Common::getCityList();
    listData_.push_back(cities.is_array() ? cities : fnd::Value::array());
    auto universities = Common::getPlistData("University");
    if (!universities.is_array())
        universities = fnd::Value::array();
    listData_.push_back(universities);
    universityList_ = universities;
    const auto& times = Common::getPlistData("CareerTalkStartTime");
    listData_.push_back(times.is_array() ? times : fnd::Value::array());
}

void CareerTalkViewController::initConditionButtons()
{
    const double width = careerTalkView_->bounds().width();
    const double height = careerTalkView_->bounds().height();
    careerTalkView_->addSubview(ruleView({0, 39.5, width, 0.5}));

    // No stored city counts as the whole country.
    const std::string storedName = talkTextOf(cityItem_, "cityName");
    const bool wholeCountry = storedName.empty() || storedName == kWholeCountry;
    if (!wholeCountry)
        selectCityCode_ = talkTextOf(cityItem_, "cityCode");
    const std::string initialTitles[] = {wholeCountry ? std::string(kWholeCountry) : storedName, kAnySchool, kDefaultTime};
    const char* names[] = {"地区", "学校", "时间"};

    std::weak_ptr<CareerTalkViewController> weakSelf = weakOf(*this);
    conditionBtnArray_.clear();
    for (int i = 0; i < 3; ++i) {
        const double left = kFilterButtonPitch * i;
        auto button = ui::Button::create(ui::ButtonType::Custom, {left, 41, kFilterButtonWidth, 38});
        button->setBackgroundColor(gfx::Color::white());
        button->setTag(i + 1);
        button->setTitle(initialTitles[i], ui::ControlState::Normal);
        button->titleLabel()->setFont(gfx::Font::helvetica(11));
        button->setTitleColor(kGreyText, ui::ControlState::Normal);
        button->setTitleEdgeInsets({17, 0, 0, 5});
        button->setContentEdgeInsets({0, 10, 0, 10});
        button->addAction(
            [weakSelf](ui::Control& control) {
                if (auto self = weakSelf.lock())
                    self->conditionBtnClick(static_cast<ui::Button&>(control));
            },
            ui::ControlEvent::TouchUpInside);

        auto name = ui::Label::create({28, 3, 44, 20});
        name->setText(names[i]);
        name->setTextAlignment(gfx::TextAlignment::Center);
        name->setFont(gfx::Font::helvetica(14));
        name->setTextColor(kGreyText);
        name->setBackgroundColor(gfx::Color::clear());
        name->setTag(i + 4);
        button->addSubview(name);
        auto arrow = ui::ImageView::create(gfx::Rect{name->frame().maxX() - 2, name->frame().minY() + 7, 8, 6});
        arrow->setImage(Common::packagePicture("arrow_downslcgrey"));
        arrow->setTag(i + 7);
        button->addSubview(arrow);

        careerTalkView_->addSubview(button);
        careerTalkView_->addSubview(ruleView({left + kFilterButtonWidth, 41, 0.5, 38}));
        careerTalkView_->addSubview(ruleView({left, 41 + 38 - 0.5, width, 0.5}));
        conditionBtnArray_.push_back(button);
    }

    slideLine_ = ui::View::create({0, 78, kSlideLinePitch, 1});
    slideLine_->setBackgroundColor(kHighlight);
    slideLine_->setHidden(true);
    careerTalkView_->addSubview(slideLine_);

    pushTreeView_ = InfiniteTreeView::loadFromXib();
    pushTreeView_->setFrame({0, kTreeTop, 320, height - 98});
    pushTreeView_->setDataSource(std::static_pointer_cast<PushTreeViewDataSource>(weakSelf.lock()));
    pushTreeView_->setDelegate(std::static_pointer_cast<PushTreeViewDelegate>(weakSelf.lock()));
    pushTreeView_->setHidden(true);

    hidebarView_ = ui::View::create({0, height - kHidebarHeight, 320, kHidebarHeight});
    hidebarView_->setBackgroundColor(gfx::Color::white());
    hidebarView_->setUserInteractionEnabled(true);
    hidebarView_->setHidden(true);
    auto handle = ui::ImageView::create(gfx::Rect{145, 6, 30, 8});
    handle->setImage(Common::packagePicture("btn_hidebar"));
    hidebarView_->addSubview(handle);
    auto hideTap = ui::TapGestureRecognizer::create();
    hideTap->addAction([weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto self = weakSelf.lock(); self && recognizer.state() == ui::GestureRecognizerState::Ended)
            self->hidebarTapGestureRecognizer();
    });
    hidebarView_->addGestureRecognizer(hideTap);
}

void CareerTalkViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void CareerTalkViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    styleRightItem();
    if (signedInUser() && !subscriptionAnswered_) {
        runSubscriptionChecks();
        return;
    }
    firstLoad();
}

void CareerTalkViewController::styleRightItem()
{
    if (!rightNavItem())
        return;
    const bool white = Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
    rightNavItem()->setTitleTextAttributes({white ? gfx::Color::white() : gfx::Color::black(), gfx::Font::helvetica(16)},
                                           ui::ControlState::Normal);
}

void CareerTalkViewController::runSubscriptionChecks()
{
    if (calls_.running(kChecksKind))
        return;
    const std::string userId = signedInUser().value_or("");
    calls_.start(
        *this, kChecksKind, [userId] { return CareerTalkSubscription::check(userId); },
        [](CareerTalkViewController& self, CareerTalkSubscription::Answers answers) {
            if (answers.customizeUrl)
                self.customizeUrl_ = *answers.customizeUrl;
            if (answers.isCustomize)
                self.isCustomize_ = *answers.isCustomize;
            // Only a state read ends the checks: a success without one leaves them for the next
            // appearance.
            if (answers.isSubscribe) {
                self.isSubscribe_ = *answers.isSubscribe;
                self.subscriptionAnswered_ = !self.isSubscribe_.empty();
            }
            self.firstLoad();
        });
}

void CareerTalkViewController::firstLoad()
{
    if (isBack_)
        return;
    isBack_ = true;
    BdhDtmIShZYWTJbd();
}

std::string CareerTalkViewController::filterTitle(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= conditionBtnArray_.size())
        return {};
    return conditionBtnArray_[static_cast<std::size_t>(index)]->titleForState(ui::ControlState::Normal).value_or("");
}

void CareerTalkViewController::setFilterTitle(int index, const std::string& title)
{
    auto& button = conditionBtnArray_[static_cast<std::size_t>(index)];
    button->setSelected(false);
    button->setTitle(title, ui::ControlState::Normal);
}

std::string CareerTalkViewController::regionCode() const
{
    if (filterTitle(kRegion) == kWholeCountry)
        return {};
    if (selectAreaIndex_ == -1)
        return talkTextOf(cityItem_, "cityCode");
    return talkTextOf(talkRowOf(listData_[std::size_t{kRegion}], selectAreaIndex_), "cityCode");
}

std::string CareerTalkViewController::universityCode() const
{
    if (filterTitle(kSchool) == kAnySchool)
        return {};
    return talkTextOf(talkRowOf(listData_[std::size_t{kSchool}], selectUniversityIndex_), "universityId");
}

void CareerTalkViewController::BdhDtmIShZYWTJbd()
{
    if (!searchTextField_)
        return;
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const auto range = window_.next();
    CareerTalkSearch::Query query;
    query.defaultCity = defaultCity_;
    query.startIndex = range.begin;
    query.endIndex = range.end;
    query.keyWord = searchTextField_->text();
    query.cityCode = regionCode();
    query.university = universityCode();
    query.timeIndex = selectTimeIndex_;
    const auto body = CareerTalkSearch::body(CareerTalkSearch::parameters(query, fnd::Date::now()));
    auto request = CareerTalkSearch::request(body);
    httpRequest_ = request;
    const auto searchTicket = *ticket;
    calls_.start(
        *this, kSearchKind, [request, body] { return CareerTalkSearch::send(*request, body); },
        [searchTicket](CareerTalkViewController& self, CareerTalkSearch::Reply reply) {
            self.applySearchReply(searchTicket, reply);
        });
}

void CareerTalkViewController::applySearchReply(PagedWindow::Ticket ticket, const CareerTalkSearch::Reply& reply)
{
    using Kind = CareerTalkSearch::Reply::Kind;
    if (reply.kind != Kind::Page) {
        if (window_.fail(ticket) && reply.kind == Kind::TransportFailed)
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    const bool firstPage = careerTalkList_.empty();
    if (reply.total == 0) {
        if (!window_.fail(ticket))
            return;
        if (firstPage) {
            table()->setHidden(true);
            noDataView_->setHidden(false);
        }
        return;
    }

    const auto rows = reply.campusTalkList.is_array() ? static_cast<int>(reply.campusTalkList.size()) : 0;
    if (!window_.finish(ticket, rows, reply.total))
        return;
    table()->setHidden(false);
    noDataView_->setHidden(true);
    appendPage(reply.campusTalkList, reply.total);
}

void CareerTalkViewController::appendPage(const fnd::Value& campusTalkList, long long total)
{
    std::vector<CareerTalk> page;
    if (campusTalkList.is_array()) {
        page.reserve(campusTalkList.size());
        for (const auto& entry : campusTalkList)
            page.push_back(CareerTalkSearch::talkFrom(entry));
    }
    CareerTalkDays::merge(careerTalkList_, std::move(page));
    if (static_cast<long long>(CareerTalkDays::countOf(careerTalkList_)) >= total)
        window_.markEnd();
    if (footer())
        footer()->setHidden(window_.atEnd());
    table()->reloadData();
}

void CareerTalkViewController::cancelSearch()
{
    calls_.cancel(kSearchKind);
    if (httpRequest_) {
        httpRequest_->cancel();
        httpRequest_.reset();
    }
}

void CareerTalkViewController::startNewQuery()
{
    cancelSearch();
    window_.reset();
    careerTalkList_.clear();
    table()->reloadData();
    BdhDtmIShZYWTJbd();
}

void CareerTalkViewController::PopViewController()
{
    cancelSearch();
    calls_.cancelAll();
    BaseViewController::PopViewController();
}

// Table

int CareerTalkViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return static_cast<int>(careerTalkList_.size());
}

int CareerTalkViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    if (section < 0 || static_cast<std::size_t>(section) >= careerTalkList_.size())
        return 0;
    return static_cast<int>(careerTalkList_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<ui::TableViewCell> CareerTalkViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CareerTalkCell>(
        tableView.dequeueReusableCell(CareerTalkCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = CareerTalkCell::create();
    const auto& section = careerTalkList_.at(static_cast<std::size_t>(indexPath.section));
    const auto& talk = section.at(static_cast<std::size_t>(indexPath.row));
    cell->fill(talk.careerTalkName().value_or(""), CareerTalkDays::timeText(talk.startTime().value_or(""), "yyyy-MM-dd HH:mm", fnd::Locale::current()),
               talk.cityName().value_or(""), talk.universityName().value_or(""));
    return cell;
}

double CareerTalkViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

double CareerTalkViewController::tableViewHeightForHeaderInSection(ui::TableView&, int)
{
    return kHeaderHeight;
}

std::shared_ptr<ui::View> CareerTalkViewController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                   int section)
{
    auto header = ui::View::create({0, 0, tableView.bounds().width(), 30});
    header->setBackgroundColor(kListBackground);
    auto label = ui::Label::create({10, 5, tableView.bounds().width() - 20, 20});
    label->setTextAlignment(gfx::TextAlignment::Left);
    label->setFont(gfx::Font::helvetica(13));
    if (section >= 0 && static_cast<std::size_t>(section) < careerTalkList_.size())
        label->setText(CareerTalkDays::headerText(careerTalkList_[static_cast<std::size_t>(section)]));
    header->addSubview(label);
    return header;
}

void CareerTalkViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath)
{
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= careerTalkList_.size())
        return;
    const auto& section = careerTalkList_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= section.size())
        return;
    pushScreen(CareerTalkDetailViewController::initWithCaeerTalk(section[static_cast<std::size_t>(indexPath.row)]));
    tableView.deselectRowAtIndexPath(indexPath, false);
}

// Keyword field

void CareerTalkViewController::textFieldDidBeginEditing(ui::TextField&)
{
    maskView_->setHidden(false);
    if (!hidebarView_->isHidden()) {
        pushTreeView_->setHidden(true);
        hidebarView_->setHidden(true);
    }
}

void CareerTalkViewController::eventEditingChange()
{
    auto& field = *searchTextField_;
    if (!field.markedTextRange() && fnd::utf16Length(field.text()) > kKeywordLimit)
        field.setText(InputViewController::cutToWholeCharacters(field.text(), kKeywordLimit));
    const std::string text = field.text();
    deleteButton_->setHidden(text.empty());
    const bool cleared = text.empty() && !previousKeyword_.empty();
    previousKeyword_ = text;
    if (cleared)
        startNewQuery();
}

bool CareerTalkViewController::textFieldShouldReturn(ui::TextField& field)
{
    if (field.text().empty()) {
        Common::alerViewTip("请输入关键词");
        return false;
    }
    PageViewLogManager::sharedPageViewLogManager()->userPVLog("103");
    field.resignFirstResponder();
    maskView_->setHidden(true);
    defaultCity_ = "0";
    startNewQuery();
    return true;
}

void CareerTalkViewController::maskViewTapGestureRecognizer()
{
    maskView_->setHidden(true);
    searchTextField_->resignFirstResponder();
}

void CareerTalkViewController::searchBtnClick()
{
    searchTextField_->resignFirstResponder();
    maskView_->setHidden(true);
    startNewQuery();
}

void CareerTalkViewController::deleteBtnClick()
{
    searchTextField_->setText({});
    deleteButton_->setHidden(true);
}

void CareerTalkViewController::closeBtnClick()
{
    if (closeButton_)
        closeButton_->removeFromSuperview();
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    careerTalkView_->setFrame({0, top, bounds.width(), bounds.height() - top});
    const double height = careerTalkView_->bounds().height();
    table()->setFrame({0, kListTopWithoutBanner, bounds.width(), height - kListTopWithoutBanner});
    hidebarView_->setFrame({0, height - kHidebarHeight, 320, kHidebarHeight});
    Common::setStringToUserDefaultsWithKey("", "AdvertisementClose");
}

// Filters

const fnd::Value& CareerTalkViewController::openFilterRows() const
{
    return talkRowOf(listData_, selectBtnIndex_);
}

void CareerTalkViewController::conditionBtnClick(ui::Button& button)
{
    slideLine_->setHidden(false);
    for (const auto& filter : conditionBtnArray_) {
        filter->setTitleColor(gfx::Color::gray(), ui::ControlState::Normal);
        filter->setSelected(false);
    }
    for (int i = 0; i < 3; ++i) {
        if (auto name = std::dynamic_pointer_cast<ui::Label>(careerTalkView_->viewWithTag(i + 4)))
            name->setTextColor(kGreyText);
        if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(careerTalkView_->viewWithTag(i + 7)))
            arrow->setImage(Common::packagePicture("arrow_downslcgrey"));
    }
    selectBtnIndex_ = button.tag() - 1;

    if (selectBtnIndex_ == kSchool) {
        if (selectCityCode_.empty()) {
            listData_[std::size_t{kSchool}] = universityList_;
        } else if (selectCityCode_ == kWholeCountryCode) {
            auto whole = Common::getPlistData("University");
            listData_[std::size_t{kSchool}] = whole.is_array() ? whole : fnd::Value::array();
        } else {
            fnd::Value narrowed = fnd::Value::array();
            narrowed.push_back({{"universityName", kAnySchool}});
            for (const auto& university : universityList_) {
                if (talkTextOf(university, "regionCode") == selectCityCode_)
                    narrowed.push_back(university);
            }
            listData_[std::size_t{kSchool}] = std::move(narrowed);
        }
    }

    if (auto name = std::dynamic_pointer_cast<ui::Label>(button.viewWithTag(selectBtnIndex_ + 4)))
        name->setTextColor(kHighlight);
    if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(button.viewWithTag(selectBtnIndex_ + 7)))
        arrow->setImage(Common::packagePicture("arrow_downslcviolet"));

    const double x = selectBtnIndex_ * kSlideLinePitch;
    auto line = slideLine_;
    ui::View::animate(0.2, [line, x] { line->setFrame({x, 78, kSlideLinePitch, 1}); });

    if (pushTreeView_->level() > 0)
        pushTreeView_->back();
    pushTreeView_->setHidden(false);
    hidebarView_->setHidden(false);
    pushTreeView_->reloadData();
}

int CareerTalkViewController::numberOfSectionsInLevel(long)
{
    return 1;
}

int CareerTalkViewController::numberOfRowsInLevelSection(long, int)
{
    const auto& rows = openFilterRows();
    return rows.is_array() ? static_cast<int>(rows.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> CareerTalkViewController::pushTreeViewLevelIndexPath(InfiniteTreeView& tree, long,
                                                                                        const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CareerTalkInfoCell>(
        tree.dequeueReusableCellWithIdentifier(CareerTalkInfoCell::kReuseIdentifier));
    if (!cell) {
        cell = CareerTalkInfoCell::cellFromNib();
        auto clear = ui::View::create(cell->bounds());
        clear->setBackgroundColor(gfx::Color::clear());
        cell->setSelectedBackgroundView(clear);
    }
    const auto& row = talkRowOf(openFilterRows(), indexPath.row);
    std::string text;
    switch (selectBtnIndex_) {
    case kRegion: text = talkTextOf(row, "cityName"); break;
    case kSchool: text = talkTextOf(row, "universityName"); break;
    default: text = singleValue(row); break;
    }
    cell->infoLabel()->setText(text);
    return cell;
}

bool CareerTalkViewController::pushTreeViewHasNextLevelCurrentLevelIndexPath(InfiniteTreeView&, long,
                                                                             const ui::IndexPath& indexPath)
{
    const int row = indexPath.row;
    const auto& choice = talkRowOf(openFilterRows(), row);
    defaultCity_ = "0";
    switch (selectBtnIndex_) {
    case kRegion:
        selectAreaIndex_ = row;
        setFilterTitle(kRegion, talkTextOf(choice, "cityName"));
        selectCityCode_ = talkTextOf(choice, "cityCode");
        conditionBtnArray_[kSchool]->setSelected(false);
        if (filterTitle(kSchool) != kAnySchool)
            setFilterTitle(kSchool, kAnySchool);
        break;
    case kSchool:
        selectUniversityIndex_ = row;
        setFilterTitle(kSchool, talkTextOf(choice, "universityName"));
        break;
    default:
        selectTimeIndex_ = row;
        setFilterTitle(kTime, singleValue(choice));
        break;
    }
    hidePushTreeView();
    return false;
}

void CareerTalkViewController::hidebarTapGestureRecognizer()
{
    pushTreeView_->setHidden(true);
    hidebarView_->setHidden(true);
}

void CareerTalkViewController::hidePushTreeView()
{
    hidebarTapGestureRecognizer();
    startNewQuery();
}

// Customisation entry

void CareerTalkViewController::rightNavItemClicked()
{
    if (calls_.running(kTierKind) || checkbgview_)
        return;
    rightNavItem()->setEnabled(false);
    const auto userId = signedInUser();
    if (!userId) {
        rightNavItem()->setEnabled(true);
        pushSignIn();
        return;
    }
    calls_.start(
        *this, kTierKind, [id = *userId] { return UserDataManager::sharedUserDataManager()->getVipState(id); },
        [](CareerTalkViewController& self, long long tier) {
            if (tier == kGoldTier) {
                self.rightNavItem()->setEnabled(true);
                self.pushSelectUniversity();
            } else {
                self.showMemberPopup();
            }
        });
}

void CareerTalkViewController::showMemberPopup()
{
    std::weak_ptr<CareerTalkViewController> weakSelf = weakOf(*this);
    checkbgview_ = MemberPopupView::show(
        *view(),
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->joinVIPClick();
        },
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->cancelBtnClick();
        });
}

void CareerTalkViewController::cancelBtnClick()
{
    if (calls_.running(kTierKind))
        return;
    rightNavItem()->setEnabled(true);
    MemberPopupView::remove(*view(), checkbgview_);
    checkbgview_.reset();
}

void CareerTalkViewController::joinVIPClick()
{
    if (calls_.running(kTierKind))
        return;
    const std::string userId = signedInUser().value_or("");
    calls_.start(
        *this, kTierKind, [userId] { return UserDataManager::sharedUserDataManager()->getVipState(userId); },
        [](CareerTalkViewController& self, long long tier) {
            if (tier == kGoldTier) {
                MemberPopupView::remove(*self.view(), self.checkbgview_);
                self.checkbgview_.reset();
                self.rightNavItem()->setEnabled(true);
                self.pushSelectUniversity();
            } else {
                self.pushScreen(UpgradeViewController::create());
            }
        });
}

void CareerTalkViewController::publishBtnDidClicked()
{
    if (signedInUser())
        pushScreen(CareerTalkPublishViewController::create());
    else
        pushSignIn();
}

void CareerTalkViewController::checkDescribe()
{
    auto page = ShareWebViewController::create();
    page->setUrlWithFlagsOff(AppConfig::webRoot() + "/touch/zt/jlhy/upgrade?type=1");
    pushScreen(page);
}

void CareerTalkViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen, bool animated)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, animated);
}

void CareerTalkViewController::pushSignIn()
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    pushScreen(signIn);
}

void CareerTalkViewController::pushSelectUniversity()
{
    auto choice = SelectUniversityViewController::create();
    choice->setIsFromCustom(true);
    pushScreen(choice);
}
