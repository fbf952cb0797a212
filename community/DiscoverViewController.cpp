/*
 * Shows a fixed menu of four entries in a two-section table and opens a screen for the row that is
 * tapped. Drawing and taps both turn the row into a position in kEntries through entryIndex, so
 * the order of that array decides the texts and must agree with the cases of the tap handler.
 * Loading the view builds the table and then sends one request, whose reply ends up in activeUrl_.
 * Replies and failures are settled with requests_ under their tag, and leaving the parent cancels
 * what is still running.
 */
#include "community/DiscoverViewController.h"

#include "account/UserLoginViewController.h"
#include "assessment/JobExamViewController.h"
#include "community/ActivityViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "search/EntPicSearchViewController.h"
#include "service/RequestEnvelope.h"
#include "store/PageViewLogManager.h"
#include "views/DiscoverViewCell.h"
#include "web/ShareWebViewController.h"

namespace {

constexpr int kActiveUrlTag = 0;
constexpr int kStatusTag = 1;

// Flattens the two sections into one position in kEntries. Section 0 has one row, so section 1 is
// shifted by one: its row 0 gives 1 and its row 2 gives 3.
std::size_t entryIndex(const ui::IndexPath& indexPath)
{
    return static_cast<std::size_t>(indexPath.section == 0 ? indexPath.row : indexPath.row + 1);
}

} // namespace

std::shared_ptr<DiscoverViewController> DiscoverViewController::create()
{
    return std::make_shared<DiscoverViewController>();
}

DiscoverViewController::DiscoverViewController()
    : requests_(std::make_unique<TaggedRequests>())
{
}

// Defined here because the header only declares TaggedRequests, and the unique_ptr needs the
// complete type to delete it.
DiscoverViewController::~DiscoverViewController() = default;

void DiscoverViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The root of its tab: no back button.
    setTitle(std::string("发现"));
    const auto bounds = view()->bounds();
    // Before system 7 the bars take no room of the screen's view.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    // The height is the same on both system branches. With bounds 568 high the table gets 454;
    // from system 7 on it starts at 64 and ends at 518, 50 above the bottom.
    auto table = ui::TableView::create({0, top, 320, bounds.height() - 50 - 64}, ui::TableViewStyle::Grouped);
    auto self = sharedBase();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setBackgroundColor(gfx::Color::clear());
    table->setTableFooterView(ui::View::create());
    table->setSeparatorInset({0, kSeparatorInsetLeft, 0, 0});
    table->setSeparatorColor(gfx::Color::fromRgb255(229, 229, 229));
    setTable(table);
    view()->addSubview(table);
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    table->registerCellFactory(DiscoverViewCell::kReuseIdentifier,
                               [](const std::string& identifier) { return DiscoverViewCell::create(identifier); });
    BdhDtmIShZYWTJbd();
}

void DiscoverViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Pushing a screen from the menu also makes this one disappear. The check keeps its requests
    // running then and cancels them only when the screen itself is leaving.
    if (isMovingFromParentViewController())
        requests_->cancelAll();
}

void DiscoverViewController::BdhDtmIShZYWTJbd()
{
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kActiveUrlTag, kActiveUrlMethod,
                    fnd::Value::object());
}

void DiscoverViewController::getStatusData()
{
    // The separate tag lets requestFinished tell this reply from the active address and stop after
    // settling it.
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kStatusTag,
                    "/inviteCode/getShareText", {{"key", "IOS_NONE_SUBPAGE_VERSION"}});
}

void DiscoverViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Settling comes before the tag is compared, so a reply with the other tag is settled too and
    // then goes no further.
    if (!request || requests_->settle(*request, true) != kActiveUrlTag)
        return;
    const auto judged = judgeReplyData(false, request->responseString(), kActiveUrlMethod);
    if (!judged.succeeded())
        return;
    // A reply without the member, or with one that is not a string, leaves the earlier activeUrl_
    // in place.
    if (const fnd::Value* address = fnd::member(judged.data, "activeUrl"); address && address->is_string())
        activeUrl_ = address->get<std::string>();
}

void DiscoverViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request)
        requests_->settle(*request, false);
}

bool DiscoverViewController::waiting() const
{
    return requests_->waiting();
}

bool DiscoverViewController::textFieldShouldBeginEditing(ui::TextField&)
{
    pushScreen(EntPicSearchViewController::initWithKeyWord(""));
    return false;
}

int DiscoverViewController::numberOfSectionsInTableView(ui::TableView&)
{
    return 2;
}

int DiscoverViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    // With four entries section 1 has three rows. A further entry gets its row from here at once,
    // but a tap on it falls to the default case until the switch has a case for it.
    return section == 0 ? 1 : static_cast<int>(kEntries.size()) - 1;
}

std::shared_ptr<ui::TableViewCell> DiscoverViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    // The cast gives null when the table returns no cell or one of another type, and a new cell is
    // made then.
    auto cell = std::dynamic_pointer_cast<DiscoverViewCell>(
        tableView.dequeueReusableCell(DiscoverViewCell::kReuseIdentifier, indexPath));
    if (!cell)
        cell = DiscoverViewCell::create();
    const auto& entry = kEntries.at(entryIndex(indexPath));
    cell->titleLab()->setText(entry.title);
    cell->infoLab()->setText(entry.info);
    if (auto icon = Common::fileLoadPNGWithName(entry.image))
        cell->iconView()->setImage(*icon);
    return cell;
}

double DiscoverViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return 45;
}

double DiscoverViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 23 : 5;
}

void DiscoverViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto log = PageViewLogManager::sharedPageViewLogManager();
    // The cases are positions in kEntries, not rows: case 1 is row 0 of section 1. Moving an entry
    // means moving its case as well.
    switch (entryIndex(indexPath)) {
    case 0:
        log->userPVLog("115");
        pushScreen(ActivityViewController::create());
        break;
    case 1:
        log->userPVLog("62");
        // This is the only entry that depends on the login. Without one the sign-in screen is
        // pushed instead, with this screen as its delegate, which is set before the push.
        if (UserDataManager::sharedUserDataManager()->isLogin()) {
            pushScreen(JobExamViewController::create());
        } else {
            auto login = UserLoginViewController::create();
            login->setDelegate(sharedBase());
            pushScreen(login);
        }
        break;
    case 2:
        logAdds("144");
        log->userPVLog("144");
        pushWebPage("/Salary/commentindex");
        break;
    case 3:
        logAdds("145");
        log->userPVLog("145");
        pushWebPage("/salary/salaryIndex");
        break;
    default:
        break;
    }
}

void DiscoverViewController::pushWebPage(const char* path)
{
    auto page = ShareWebViewController::create();
    // The path is joined to the root as it is, so the callers pass it with its leading slash.
    page->setUrlWithFlagsOff(AppConfig::webRoot() + path);
    pushScreen(page);
}

void DiscoverViewController::pushScreen(std::shared_ptr<ui::ViewController> screen)
{
    // The flag has to be set first, because the pointer is moved into the push and must not be
    // used after it. Without a navigation controller nothing is shown and this reference to the
    // screen is dropped.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(std::move(screen), true);
}
