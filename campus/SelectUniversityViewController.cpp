/*
 * Lets the user tick universities by region or find them by name, and hands the chosen list on. A
 * tap on a region fills a second column that slides in from the right, while typing in the search
 * bar opens a result layer above both tables. All three tables use this screen as data source and
 * delegate and are told apart by address. They share one chosen list, matched by university name,
 * which comes from the opener or else from the service. Changes to it wait until the load has
 * ended; confirming passes it to a new screen or to the delegate.
 */
#include "campus/SelectUniversityViewController.h"

#include "campus/JobTypeCustomViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/UserInfoCell.h"

namespace {

constexpr const char* kSelectUniversityListMethod = "/campusTalk/customizeList";
// The search bar runs from y 64 to 108, and the tables and the result layer begin right below it.
constexpr double kColumnTop = 108;
// The x where the university column comes to rest, leaving 100 points of the region table visible.
constexpr double kColumnLeft = 100;

const gfx::Color kGrey248 = gfx::Color::fromRgb255(248, 248, 248);

double selectUniversityScreenWidth() { return ui::Screen::main().bounds().width(); }
double selectUniversityScreenHeight() { return ui::Screen::main().bounds().height(); }

// Gives 0 when no user record or no skin is stored; the ticks then use picture 1.
int selectUniversityStoredSkin()
{
    const auto record = Common::objectFromUserDefaults("UserData");
    const auto* skin = fnd::member(record, "skin");
    return skin && !skin->is_null() ? static_cast<int>(fnd::intValue(*skin)) : 0;
}

std::string selectUniversityMemberText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<SelectUniversityViewController> SelectUniversityViewController::create()
{
    return std::make_shared<SelectUniversityViewController>();
}

SelectUniversityViewController::~SelectUniversityViewController()
{
    if (request_)
        request_->cancel();
}

std::shared_ptr<SelectUniversityViewController> SelectUniversityViewController::self()
{
    return std::static_pointer_cast<SelectUniversityViewController>(shared_from_this());
}

void SelectUniversityViewController::setSelectedUniversityList(UniversityLists::List list)
{
    selectedUniversityList_ = std::move(list);
    // The flag is set even for an empty list, so an opener that passes no universities still keeps
    // the service's list from being used.
    hasOpenerList_ = true;
}

// A screen exactly 568 points high gets 200 points of results, any other height 120.
double SelectUniversityViewController::resultHeight() const { return selectUniversityScreenHeight() == 568 ? 200 : 120; }

void SelectUniversityViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("选择定制学校"));
    initRightNavBtm();
    setRightNavBtmTitle("确定");
    skinIndex_ = selectUniversityStoredSkin();
    const double width = selectUniversityScreenWidth();
    const double height = selectUniversityScreenHeight();

    // The city list's first entry is never offered as a region.
    const auto& cities = Common::getCityList();
    // Starting at 1 also copes with an empty array, for which the loop does not run.
    if (cities.is_array())
        for (std::size_t i = 1; i < cities.size(); ++i)
            cityList_.push_back(cities[i]);
    universityList_ = Common::getPlistData("University");

    initTableView();
    table()->setFrame({ 0, kColumnTop, width, height - kColumnTop });
    searchBar_ = ui::SearchBar::create({ 0, 64, width, 44 });
    searchBar_->setPlaceholder("搜索学校");
    searchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self()));
    view()->addSubview(searchBar_);

    // The column starts just past the right edge, out of sight, until the first region is tapped.
    // On a 320 point screen it is 220 wide and later moves from x 320 to x 100.
    universityTable_ = ui::TableView::create({ width, kColumnTop, width - kColumnLeft, height - kColumnTop }, ui::TableViewStyle::Plain);
    universityTable_->setBackgroundColor(kGrey248);
    universityTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    universityTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    universityTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    view()->addSubview(universityTable_);
    initSearchTableview();
    initProgress();
    // The load comes last because it may show the overlay, and its reply reloads the tables made
    // above.
    BdhDtmIShZYWTJbd();
}

void SelectUniversityViewController::initSearchTableview()
{
    const double width = selectUniversityScreenWidth();
    searchView_ = ui::View::create({ 0, kColumnTop, width, selectUniversityScreenHeight() - kColumnTop });
    searchView_->setHidden(true);
    // The dimmed button fills the layer behind the results, so a tap below the result table closes
    // the search.
    auto dim = ui::Button::create(ui::ButtonType::Custom, searchView_->bounds());
    dim->setBackgroundColor(gfx::Color::fromRgb255(0, 0, 0, 0.4));
    // The screen owns the layer and through it this button, so a strong pointer in the handler
    // would keep the screen alive for good.
    std::weak_ptr<SelectUniversityViewController> weakSelf = self();
    dim->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->didselectViewBackGround();
    }, ui::ControlEvent::TouchUpInside);
    searchView_->addSubview(dim);
    searchTableView_ = ui::TableView::create({ 0, 0, width, resultHeight() }, ui::TableViewStyle::Plain);
    searchTableView_->setBackgroundColor(gfx::Color::white());
    searchTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    searchTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    searchTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    searchView_->addSubview(searchTableView_);
    // The tip is centred for the short result height: with 120 points it sits at y 52.5.
    lableTips_ = ui::Label::create({ 0, (resultHeight() - 15) / 2, width, 15 });
    lableTips_->setText(std::string("暂无数据"));
    lableTips_->setTextColor(gfx::Color::gray());
    lableTips_->setTextAlignment(gfx::TextAlignment::Center);
    lableTips_->setHidden(true);
    searchTableView_->addSubview(lableTips_);
    view()->addSubview(searchView_);
}

void SelectUniversityViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void SelectUniversityViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (!isMovingFromParentViewController() || !request_)
        return;
    // Moving the pointer out first leaves no current request, so a callback that still arrives is
    // ignored.
    auto request = std::move(request_);
    request->cancel();
}

// Loading.

void SelectUniversityViewController::BdhDtmIShZYWTJbd()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId || userId->empty()) {
        // Without a user there is nothing to fetch, so choosing is opened at once; otherwise taps
        // on universities would stay without effect.
        loaded_ = true;
        return;
    }
    // Only a choice that waits for the service's list needs the overlay.
    if (!hasOpenerList_)
        startLoadingAnimation();
    const auto parameter = Common::desEncryptionParma({ { "userId", *userId } });
    // Kept so that the reply handler can count the bytes sent along with those received.
    sentBody_ = RequestEnvelope::body(kSelectUniversityListMethod, parameter);
    request_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, 0, kSelectUniversityListMethod);
    request_->startAsynchronous();
}

// Runs after a reply and after a failure alike, so a failed load does not leave the university
// rows locked.
void SelectUniversityViewController::endLoad()
{
    loaded_ = true;
    endLoadingAnimation();
}

void SelectUniversityViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Only the request still held counts; a cancelled one no longer matches.
    if (!request || request != request_)
        return;
    request_.reset();
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(sentBody_), request->responseData().size());
    endLoad();
    const auto judged = judgeReply(false, request->responseString(), kSelectUniversityListMethod);
    if (!judged.succeeded()) {
        // The network message is shown for the Failed outcome alone. Whatever the outcome, an
        // unsuccessful reply leaves the chosen list as it was.
        if (judged.outcome == JudgedReply::Outcome::Failed)
            Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    const auto* list = fnd::member(judged.data, "universityList");
    // The service's list replaces the whole chosen list, which loses no ticks because taps on
    // universities are ignored until the load has ended. An empty list changes nothing.
    if (list && list->is_array() && !list->empty() && !hasOpenerList_)
        selectedUniversityList_.assign(list->begin(), list->end());
    // The user may have opened a region while the load ran, so its ticks are drawn again from the
    // new list.
    universityTable_->reloadData();
    table()->reloadData();
}

void SelectUniversityViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || request != request_)
        return;
    request_.reset();
    endLoad();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

// Rows.

int SelectUniversityViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int)
{
    // Any table that is neither the column nor the search results counts as the region table.
    if (&tableView == universityTable_.get())
        return static_cast<int>(selectCityUniversity_.size());
    if (&tableView == searchTableView_.get())
        return static_cast<int>(arrSearch_.size());
    return static_cast<int>(cityList_.size());
}

double SelectUniversityViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> SelectUniversityViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<UserInfoCell>(tableView.dequeueReusableCell(UserInfoCell::kReuseIdentifier));
    // The selected background and the line are added only to a new cell; adding them on each use
    // would stack lines in reused cells.
    if (!cell) {
        cell = UserInfoCell::cellFromNib();
        const double width = selectUniversityScreenWidth();
        auto selected = ui::View::create({ 0, 0, width, 43 });
        selected->setBackgroundColor(kGrey248);
        cell->setSelectedBackgroundView(selected);
        auto line = ui::View::create({ 15, 39, width - 15, 1 });
        line->setBackgroundColor(gfx::Color::fromRgb255(220, 219, 224));
        cell->contentView()->addSubview(line);
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto text = cell->myTextLabel();
    auto check = cell->checkedBtn();
    auto status = cell->lableSelectUnivercity();
    // Reset for each use, because a search row that was already chosen has its touches switched
    // off and the column rows have another colour.
    cell->setUserInteractionEnabled(true);
    cell->setBackgroundColor(gfx::Color::white());
    if (&tableView == universityTable_.get()) {
        // The row is in range because every change of these lists is followed by a reload of the
        // table that shows them.
        const auto& record = selectCityUniversity_.at(row);
        const auto name = UniversityLists::name(record);
        text->setText(UniversityLists::shownName(name));
        check->setHidden(false);
        // The button only displays the tick; with its touches off, a tap on it selects the row
        // instead.
        check->setUserInteractionEnabled(false);
        // Skin 0 uses picture 1 and other skins their own number, so skin 3 loads "radio_on_3".
        if (auto image = Common::fileLoadPNGWithName("radio_on_" + std::to_string(skinIndex_ == 0 ? 1 : skinIndex_)))
            check->setImage(*image, ui::ControlState::Selected);
        if (auto image = Common::fileLoadPNGWithName("radio_off"))
            check->setImage(*image, ui::ControlState::Normal);
        // Compared by the full name, not by the shown form set above.
        check->setSelected(UniversityLists::containsName(selectedUniversityList_, name));
        status->setHidden(true);
        cell->setBackgroundColor(kGrey248);
    } else if (&tableView == searchTableView_.get()) {
        const auto name = UniversityLists::name(arrSearch_.at(row));
        text->setText(name);
        check->setHidden(true);
        const bool chosen = UniversityLists::containsName(selectedUniversityList_, name);
        status->setHidden(false);
        status->setText(std::string(chosen ? "已定制" : "定制"));
        // A university already chosen cannot be picked again from the results.
        cell->setUserInteractionEnabled(!chosen);
    } else {
        text->setText(selectUniversityMemberText(cityList_.at(row), "cityName"));
        check->setHidden(true);
        status->setHidden(true);
    }
    return cell;
}

void SelectUniversityViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (&tableView == table().get()) {
        if (row >= cityList_.size())
            return;
        // Regions can be browsed before the load has ended, as this changes only what the column
        // lists.
        selectCityUniversity_ = UniversityLists::ofRegion(universityList_, selectUniversityMemberText(cityList_[row], "cityCode"));
        universityTable_->reloadData();
        // The column slides in once; later regions just replace its rows. The animation holds its
        // own pointer to the column, so the view outlives the screen if need be.
        if (!columnShown_) {
            columnShown_ = true;
            auto column = universityTable_;
            ui::View::animate(0.5, [column] {
                auto frame = column->frame();
                frame.origin.x = kColumnLeft;
                column->setFrame(frame);
            });
        }
        return;
    }
    // The chosen list is not known until the load has answered.
    if (!loaded_)
        return;
    if (&tableView == universityTable_.get()) {
        if (row >= selectCityUniversity_.size())
            return;
        const auto& record = selectCityUniversity_[row];
        const auto name = UniversityLists::name(record);
        // A tap toggles by name: with A and B chosen, a tap on A leaves B, and another puts A back
        // at the end.
        if (UniversityLists::containsName(selectedUniversityList_, name))
            UniversityLists::removeName(selectedUniversityList_, name);
        else
            selectedUniversityList_.push_back(record);
        universityTable_->reloadData();
        return;
    }
    // The check is repeated here although chosen rows take no touches, so a name cannot be added
    // twice this way.
    if (row >= arrSearch_.size() || UniversityLists::containsName(selectedUniversityList_, UniversityLists::name(arrSearch_[row])))
        return;
    selectedUniversityList_.push_back(arrSearch_[row]);
    // Picking a search result confirms at once, with earlier ticks included, and does not wait for
    // the right button.
    rightNavItemClicked();
}

// Search.

void SelectUniversityViewController::didSelect(const std::string& text)
{
    // Every search path ends here, so results, tip and layer change together. Empty text hides the
    // layer.
    arrSearch_ = UniversityLists::prefixSearch(universityList_, text);
    searchView_->setHidden(text.empty());
    // The layer must lie above the region table and the university column, or they would cover the
    // results.
    if (!text.empty())
        view()->bringSubviewToFront(searchView_.get());
    lableTips_->setHidden(!arrSearch_.empty());
    searchTableView_->reloadData();
}

// Only the layer is hidden. The text stays in the search bar, so editing again brings its results
// back.
void SelectUniversityViewController::didselectViewBackGround() { searchView_->setHidden(true); }

bool SelectUniversityViewController::searchBarShouldBeginEditing(ui::SearchBar& searchBar)
{
    auto frame = searchTableView_->frame();
    // The Search key may have enlarged the table, so it goes back to the short height for typing.
    frame.size.height = resultHeight();
    searchTableView_->setFrame(frame);
    if (!searchBar.text().empty())
        didSelect(searchBar.text());
    return true;
}

void SelectUniversityViewController::searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText)
{
    // Clearing the text also ends editing and puts the keyboard away.
    if (searchText.empty())
        searchBar.resignFirstResponder();
    didSelect(searchText);
}

void SelectUniversityViewController::searchBarSearchButtonClicked(ui::SearchBar& searchBar)
{
    searchBar.resignFirstResponder();
    auto frame = searchTableView_->frame();
    // With the keyboard gone the results take all the space under the bar, 460 points on a 568
    // point screen.
    frame.size.height = selectUniversityScreenHeight() - kColumnTop;
    searchTableView_->setFrame(frame);
    didSelect(searchBar.text());
}

// Confirming.

void SelectUniversityViewController::rightNavItemClicked()
{
    auto navigation = navigationController();
    // Without a navigation controller the choice is not passed on at all, not even to the
    // delegate.
    if (!navigation)
        return;
    if (isFromCustom_) {
        auto custom = JobTypeCustomViewController::create();
        custom->setIsCustom(1);
        custom->setIsSub(1);
        custom->setIsFromCustom(1);
        custom->setUniversityList(selectedUniversityList_);
        custom->setHidesBottomBarWhenPushed(true);
        // The last entry, this screen, is swapped for the new one: a stack of A and this screen
        // becomes A and the new screen, so going back leads to A.
        auto stack = navigation->viewControllers();
        if (!stack.empty())
            stack.pop_back();
        stack.push_back(custom);
        navigation->setViewControllers(std::move(stack), true);
        return;
    }
    // The delegate is told before the pop, so the opener has the new list before it shows again.
    if (delegate_)
        delegate_->SelectedUniversity(selectedUniversityList_);
    navigation->popViewController(true);
}
