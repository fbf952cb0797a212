/*
 * Shows a table of three sections, the customizable column, the addable columns and the companies,
 * and lets the user follow or open their rows. Each appearance refetches both sources:
 * getUserChannel fills customList_ and functionList_, while BdhDtmIShZYWTJbd fills list_ page by
 * page through window_. A follow tap goes from the cell through BookBtnClick to follow(), which
 * sends the request and then refetches the data it touched. Drawing the customizable row also
 * stores hasSub_, which CustomBtnClick later passes on.
 */
#include "company/BookEntViewController.h"

#include "account/UserLoginViewController.h"
#include "campus/JobTypeCustomViewController.h"
#include "company/CareViewCell.h"
#include "company/CompanyScreens.h"
#include "company/EntDetailViewController.h"
#include "company/EntJobListViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "home/HomeLocator.h"
#include "home/HomeReplies.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshView.h"
#include "platform/ui/TableView.h"
#include "search/AdvancedJobsViewController.h"
#include "search/AroundJobViewController.h"
#include "search/JobRecommendedViewController.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"
#include "web/ShareWebViewController.h"

namespace {

std::optional<std::string> userId() { return UserDataManager::sharedUserDataManager()->getUserId(); }

// Indexed by table section, in the same order as the header titles. follow() spells out the words
// for sections 1 and 2 again, so a change here has to be made there too.
constexpr const char* kSuffixes[] = {"人订阅", "人关注", "人添加"};

// Climbs from the view through its superviews to the first table cell. A view outside a cell ends
// the walk at null, and the cast then returns null as well.
std::shared_ptr<ui::TableViewCell> cellHolding(ui::View& view)
{
    std::shared_ptr<ui::View> walk = view.sharedView();
    while (walk && !std::dynamic_pointer_cast<ui::TableViewCell>(walk))
        walk = walk->superview();
    return std::dynamic_pointer_cast<ui::TableViewCell>(walk);
}

} // namespace

std::shared_ptr<BookEntViewController> BookEntViewController::create()
{
    return std::make_shared<BookEntViewController>();
}

BookEntViewController::BookEntViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

BookEntViewController::~BookEntViewController() = default;

bool BookEntViewController::isListedColumn(long long type)
{
    return !columnPicture(type).empty();
}

// Doubles as the list of columns the screen accepts: an empty name makes isListedColumn false, and
// getUserChannel then drops the record. A type added here also needs a case in openColumn, or its
// row opens nothing when tapped.
std::string BookEntViewController::columnPicture(long long type)
{
    switch (type) {
    case 5:
        return "icon_s_recommenwork";
    case 6:
        return "icon_recommend";
    case 7:
        return "icon_s_near";
    case 8:
        return "icon_ss_daily";
    case 11:
        return "entcomment";
    case 12:
        return "entsalary";
    default:
        return "";
    }
}

// The cap starts above one million: 1000000 with "人关注" gives "1000000人关注", while 1000001 gives
// "100万+人关注". A null count leaves the suffix alone, without a zero.
std::string BookEntViewController::countText(const fnd::Value& num, const std::string& suffix)
{
    if (fnd::intValue(num) > 1000000)
        return "100万+" + suffix;
    return (num.is_null() ? std::string() : fnd::stringValue(num)) + suffix;
}

// num is the count from before the tap and decides the cap; shown is the label's text, whose
// leading digits are stepped by one. Following at 999998 gives 999999, and at 999999 it gives
// "100万+". Unfollowing at 1000000 gives 999999, and at 1000001 it stays capped. A label that
// countText capped has a num above 1000000, so both directions return early and its leading 100 is
// not taken for the count.
std::string BookEntViewController::countAfter(bool followed, const std::string& shown, long long num,
                                              const std::string& suffix)
{
    if (followed ? num > 999998 : num - 1 > 999999)
        return "100万+" + suffix;
    const long long current = fnd::intValue(fnd::Value(shown));
    return std::to_string(current + (followed ? 1 : -1)) + suffix;
}

void BookEntViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("关注"));
    initTableView();
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    const auto bounds = view()->bounds();
    // The height gives up what top takes, so the table still ends at the view's lower edge: with
    // top at 64, a view 568 high gets a table 504 high.
    table()->setFrame({0, top, 320, bounds.height() - top});
    table()->setBackgroundColor(gfx::Color::white());
    view()->setBackgroundColor(gfx::Color::white());
    addFooter();
    initProgress();
}

void BookEntViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// Runs on a return to the screen too, so follows made elsewhere and a fresh sign-in show up. The
// reset has to come before the fetch, which reads its range from window_, and the reload keeps the
// table in step with the emptied list_.
void BookEntViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    list_.clear();
    table()->reloadData();
    window_.reset(kPageSize);
    BdhDtmIShZYWTJbd();
    getUserChannel();
}

void BookEntViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (isMovingFromParentViewController())
        calls_->cancelAll();
}

// Fetches the next page of companies. The range is read from window_ before begin(), and without a
// ticket from begin() nothing is sent. The reply hands the ticket back to fail() or finish(); when
// these do not accept it, the reply is dropped with no message and no change to list_. A first
// page replaces the rows, a later one is added behind them.
void BookEntViewController::BdhDtmIShZYWTJbd()
{
    const auto asked = window_.next();
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    const fnd::Value parameters{{"type", type_},
                                {"userId", userId().value_or("")},
                                {"beginIndex", std::to_string(asked.begin)},
                                {"endIndex", std::to_string(asked.end)}};
    calls_->start(
        *this, "companies", [parameters] { return RequestCall::send("/ent/famousList", parameters); },
        [ticket = *ticket](BookEntViewController& screen, RequestCall::Outcome outcome) {
            if (!outcome.succeeded()) {
                if (screen.window_.fail(ticket))
                    CompanyScreens::showFailure(outcome);
                return;
            }
            const auto companies = CompanyScreens::list(outcome.data, "famousEnts");
            const auto window = screen.window_.finish(ticket, static_cast<int>(companies.size()),
                                                      CompanyScreens::integer(outcome.data, "total"));
            if (!window)
                return;
            if (window->first)
                screen.list_.clear();
            screen.list_.insert(screen.list_.end(), companies.begin(), companies.end());
            screen.table()->reloadData();
            // A complete list takes no further pull.
            screen.footer()->setHidden(screen.window_.atEnd());
        });
}

// Sorts the column records by type: 9 becomes the single row of section 0, types with a picture go
// to section 1 and the rest are left out. functionList_ is cleared only after a successful reply,
// so a failed refresh leaves its rows as they were.
void BookEntViewController::getUserChannel()
{
    const fnd::Value parameters{{"userId", userId().value_or("")}};
    calls_->start(
        *this, "columns", [parameters] { return RequestCall::send("/column/userCanAdd", parameters); },
        [](BookEntViewController& screen, RequestCall::Outcome outcome) {
            if (CompanyScreens::showFailure(outcome) || !outcome.succeeded())
                return;
            screen.functionList_.clear();
            for (const auto& record : CompanyScreens::list(outcome.data, "canAdds")) {
                const auto type = CompanyScreens::integer(record, "type");
                if (type == 9)
                    screen.customList_ = {record};
                else if (isListedColumn(type))
                    screen.functionList_.push_back(record);
            }
            screen.table()->reloadData();
            screen.table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
        });
}

// The sections are fixed: 0 the customizable column, 1 the addable columns, 2 the companies. The
// numbers are written out in the cell, header, tap and follow code, so they have to change
// together.
int BookEntViewController::numberOfSectionsInTableView(ui::TableView&) { return 3; }

int BookEntViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    switch (section) {
    case 0:
        return static_cast<int>(customList_.size());
    case 1:
        return static_cast<int>(functionList_.size());
    default:
        return static_cast<int>(list_.size());
    }
}

double BookEntViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return CareViewCell::kRowHeight;
}

double BookEntViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) { return kHeaderHeight; }

std::shared_ptr<ui::View> BookEntViewController::tableViewViewForHeaderInSection(ui::TableView&, int section)
{
    static constexpr const char* kTitles[] = {"可定制栏目", "可添加栏目", "可关注名企"};
    const auto grey = gfx::Color::fromRgb255(85, 85, 85);
    auto header = ui::View::create({0, 0, 320, kHeaderHeight});
    header->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    auto title = CompanyScreens::label({10, 0, 200, kHeaderHeight}, 14, grey);
    title->setText(kTitles[std::clamp(section, 0, 2)]);
    header->addSubview(title);
    if (section == 1) {
        auto hint = CompanyScreens::label({90, 0, 200, kHeaderHeight}, 12, grey);
        hint->setText("获得名企最新动态");
        header->addSubview(hint);
    }
    return header;
}

// The tap handler holds the screen weakly: the screen owns the table and the table its cells, so a
// strong pointer here would keep them all alive in a circle.
std::shared_ptr<CareViewCell> BookEntViewController::newCell(std::optional<std::string> identifier)
{
    auto cell = CareViewCell::create(std::move(identifier));
    std::weak_ptr<BookEntViewController> weakSelf = std::static_pointer_cast<BookEntViewController>(sharedBase());
    cell->onFollowTap = [weakSelf](ui::Button& button) {
        if (auto screen = weakSelf.lock())
            screen->BookBtnClick(button);
    };
    return cell;
}

std::shared_ptr<ui::TableViewCell> BookEntViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    std::shared_ptr<CareViewCell> cell;
    // The cell of section 0 is built new each time and carries no identifier. It hides the follow
    // button and shows Lab_Custom and the badge, and this keeps those changes away from the cells
    // that the other sections reuse.
    if (indexPath.section == 0) {
        cell = newCell(std::nullopt);
    } else {
        cell = std::dynamic_pointer_cast<CareViewCell>(tableView.dequeueReusableCell(kCellIdentifier));
        if (!cell)
            cell = newCell(std::string(kCellIdentifier));
    }
    cell->reset();
    const auto row = static_cast<std::size_t>(indexPath.row);
    const auto& records = indexPath.section == 0 ? customList_ : indexPath.section == 1 ? functionList_ : list_;
    if (row >= records.size())
        return cell;
    const auto& record = records[row];
    const std::string suffix = kSuffixes[std::clamp(indexPath.section, 0, 2)];
    cell->Lab_desc()->setText(CompanyScreens::text(record, "descText"));
    const auto* num = fnd::member(record, "num");
    cell->Lab_Num()->setText(countText(num ? *num : fnd::Value(), suffix));

    if (indexPath.section == 0) {
        if (auto picture = Common::fileLoadPNGWithName("navicon_preach"))
            cell->haedImg()->setImage(*picture);
        cell->badge()->setHidden(false);
        cell->Lab_Name()->setText(CompanyScreens::text(record, "typeName"));
        // A tap on this row needs the state again and takes it from hasSub_, not from the record,
        // so it has to be stored on each draw.
        hasSub_ = static_cast<int>(CompanyScreens::integer(record, "state"));
        cell->Btn_Righ()->setHidden(true);
        cell->Lab_Custom()->setHidden(false);
        cell->Lab_Custom()->setText(hasSub_ == 1 ? "修改定制" : "开始定制");
    } else if (indexPath.section == 1) {
        const auto picture = Common::fileLoadPNGWithName(columnPicture(CompanyScreens::integer(record, "type")));
        cell->haedImg()->setImage(picture ? std::optional<gfx::Image>(*picture) : std::nullopt);
        cell->Lab_Name()->setText(CompanyScreens::text(record, "typeName"));
        // Selected means not followed yet: state 1 gives an unselected button, other values a
        // selected one. follow() reads the direction of the tap from this, and company rows do the
        // same with hasSub.
        cell->Btn_Righ()->setSelected(CompanyScreens::integer(record, "state") != 1);
    } else {
        const auto address = CompanyScreens::pictureAddress(record, "entHeadImage");
        if (!address.empty())
            ui::ImageLoader::setImageWithURL(cell->haedImg(), address);
        cell->haedImg()->setBorderWidth(0.5);
        cell->Lab_Name()->setText(CompanyScreens::text(record, "entName"));
        cell->Btn_Righ()->setSelected(CompanyScreens::integer(record, "hasSub") != 1);
    }
    return cell;
}

// The row is worked out from where the button sits at the time of the tap, because a reused cell
// may show another row than the one it was made for. A button whose cell has no row is ignored,
// and a signed-out user gets the sign-in screen with nothing sent.
void BookEntViewController::BookBtnClick(ui::Button& button)
{
    auto cell = cellHolding(button);
    const auto path = cell ? table()->indexPathForCell(*cell) : std::nullopt;
    if (!path)
        return;
    if (!userId()) {
        pushSignIn();
        return;
    }
    follow(*path, std::static_pointer_cast<ui::Button>(button.sharedView()));
}

// Sends one follow or unfollow for a row of section 1 or 2. A selected button means follow, and on
// success, a result of 1, the selection flips. The button stays disabled until the reply, so a
// second tap cannot send the same change again.
void BookEntViewController::follow(const ui::IndexPath& path, const std::shared_ptr<ui::Button>& button)
{
    const auto row = static_cast<std::size_t>(path.row);
    const bool column = path.section == 1;
    const auto& records = column ? functionList_ : list_;
    if (path.section == 0 || row >= records.size())
        return;
    // A copy, not a reference: a refetch can refill the list before the reply uses the record.
    const auto record = records[row];
    const bool followNow = button->isSelected();
    const auto user = userId().value_or("");
    // The record's own type, not the row's place.
    const auto type = CompanyScreens::text(record, "type");
    const auto entId = CompanyScreens::text(record, "entId");
    const std::string suffix = column ? "人关注" : "人添加";
    button->setEnabled(false);
    std::weak_ptr<ui::Button> weakButton = button;
    std::weak_ptr<ui::Label> weakCount;
    if (auto cell = std::dynamic_pointer_cast<CareViewCell>(cellHolding(*button)))
        weakCount = cell->Lab_Num();
    calls_->start(
        *this, column ? "followColumn" : "followCompany",
        [column, followNow, user, type, entId] {
            if (column)
                return followNow ? JobRequest::BookChannelUserIDType("", user, type)
                                 : JobRequest::BookChannelCancelUserIDType("", user, type);
            return followNow ? JobRequest::BookEntUserID(entId, user) : JobRequest::BookEntCancelUserID(entId, user);
        },
        [column, followNow, record, suffix, weakButton, weakCount](BookEntViewController& screen, long long result) {
            auto button = weakButton.lock();
            if (button)
                button->setEnabled(true);
            if (result == 1) {
                if (button)
                    button->setSelected(!followNow);
                if (auto count = weakCount.lock())
                    count->setText(countAfter(followNow, count->text(), CompanyScreens::integer(record, "num"), suffix));
                Common::alerViewTip(followNow ? "关注成功！" : "取消关注成功！");
            } else {
                Common::alerViewTip(followNow ? "关注失败！" : "取消关注失败！");
            }
            // Success and failure both end in a refetch, which puts the server's counts and states
            // in place of the ones set by hand above. Columns come as a single list, companies go
            // through window_.
            if (column) {
                screen.getUserChannel();
                return;
            }
            // One window covering all that was loaded; later pulls go on by that size.
            const int covered = screen.window_.next().end;
            screen.list_.clear();
            screen.table()->reloadData();
            screen.window_.reset(covered);
            screen.BdhDtmIShZYWTJbd();
        });
}

void BookEntViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (indexPath.section == 0) {
        CustomBtnClick();
        return;
    }
    if (indexPath.section == 1) {
        if (row >= functionList_.size())
            return;
        const auto type = CompanyScreens::integer(functionList_[row], "type");
        const auto user = userId().value_or("");
        // The column is marked read first and opened from the reply. type is copied instead of
        // looked up again, since functionList_ may be refilled in the meantime. When signed out,
        // the id goes along empty.
        calls_->start(
            *this, "read", [user, type] { JobRequest::setMsgReadedType(user, std::to_string(type)); },
            [type](BookEntViewController& screen) { screen.openColumn(type); });
        return;
    }
    if (row >= list_.size())
        return;
    auto company = EntDetailViewController::create();
    company->setEntID(CompanyScreens::text(list_[row], "entId"));
    company->setEntName(CompanyScreens::text(list_[row], "entName"));
    push(company);
}

// Only type 6 asks for a user first; the others open when signed out as well. A type without a
// case pushes nothing.
void BookEntViewController::openColumn(long long type)
{
    switch (type) {
    case 5:
        push(AdvancedJobsViewController::create());
        break;
    case 6:
        if (const auto user = userId())
            push(JobRecommendedViewController::initUserId(*user));
        else
            pushSignIn();
        break;
    case 7: {
        auto nearby = AroundJobViewController::create();
        nearby->setGeoCoord(HomeLocator::storedGeoCoord());
        push(nearby);
        break;
    }
    case 8: {
        auto daily = EntJobListViewController::create();
        daily->setType(9);
        push(daily);
        break;
    }
    case 11:
    case 12: {
        auto page = ShareWebViewController::create();
        page->setUrl(AppConfig::webRoot() + (type == 11 ? "/Salary" : "/salary"));
        page->setIsCheckLogin("0");
        page->setIsShowNav("0");
        page->setNavTitle("0");
        page->setIsPassPort("0");
        page->setIsOrginURL("1");
        push(page);
        break;
    }
    default:
        break;
    }
}

// Asks for the current subscription and opens the customizing screen with the answer. When
// showFailure returns false for a reply that did not succeed, the screen still opens, with state
// "0" and so not marked as custom.
void BookEntViewController::CustomBtnClick()
{
    const auto user = userId();
    if (!user) {
        pushSignIn();
        return;
    }
    const fnd::Value parameters{{"userId", *user}, {"productCodes", "2,3"}};
    calls_->start(
        *this, "customize", [parameters] { return RequestCall::send("/campusTalk/isSubscribe", parameters); },
        [](BookEntViewController& screen, RequestCall::Outcome outcome) {
            if (CompanyScreens::showFailure(outcome))
                return;
            screen.customizeState_ =
                outcome.succeeded() ? CompanyScreens::text(outcome.data, "state") : std::string("0");
            screen.customizeUrl_ = CompanyScreens::text(outcome.data, "url");
            auto custom = JobTypeCustomViewController::create();
            // Only a web address is handed on; a path stands on the web root.
            custom->setUrl(HomeReplies::pictureAddress(screen.customizeUrl_, AppConfig::webRoot()));
            custom->setIsCustom(screen.customizeState_ == "1");
            custom->setIsSub(screen.hasSub_);
            screen.push(custom);
        });
}

void BookEntViewController::pushSignIn()
{
    auto signIn = UserLoginViewController::create();
    signIn->setDelegate(sharedBase());
    if (auto navigation = navigationController())
        navigation->pushViewController(signIn, true);
}

void BookEntViewController::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}
