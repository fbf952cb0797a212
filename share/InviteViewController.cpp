/*
 * Loads a signed-in user's invitation records window by window and lists them in a table under a
 * head bar with the user's code. An appearance first looks for an account, then checks for a bound
 * phone, and an accepted answer leads to BdhDtmIShZYWTJbd, which the refresh footer calls as well.
 * Both ways in share window_ and ticket_: a ticket is taken before a request goes out and closed
 * through finish or fail when its reply is handled. Good replies append to inviteList_, which the
 * table's callbacks read, so the list has to grow before the table reloads.
 */
#include "share/InviteViewController.h"

#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "share/BoundPhone.h"
#include "share/InviteTableViewCell.h"
#include "share/ShareViewController.h"

namespace {

constexpr int kRecordsTag = 0;
const gfx::Color kHeadColor = gfx::Color::fromRgb255(255, 239, 228);
const gfx::Color kCodeColor = gfx::Color::fromRgb255(239, 44, 44);

bool atLeastSeven()
{
    return fnd::Device::current().systemVersionNumber() >= 7;
}

std::shared_ptr<ui::Label> headLabel(const gfx::Rect& frame, std::string text, gfx::Color color)
{
    auto label = ui::Label::create(frame);
    label->setText(std::move(text));
    label->setFont(gfx::Font::helvetica(14));
    label->setTextColor(color);
    label->setBackgroundColor(gfx::Color::clear());
    return label;
}

} // namespace

std::shared_ptr<InviteViewController> InviteViewController::create()
{
    return std::make_shared<InviteViewController>();
}

InviteViewController::InviteViewController()
    : calls_(std::make_unique<ServiceCall>()), requests_(std::make_unique<TaggedRequests>())
{
}

// Defined here, where ServiceCall and TaggedRequests are complete types: the header merely
// declares them, and a unique_ptr needs the full type to delete its object.
InviteViewController::~InviteViewController() = default;

void InviteViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("邀请记录"));
    initNavBar();
    setBackBtmTitle("返回");
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));
    initTableView();
    const double screenHeight = ui::Screen::main().bounds().height();
    // The top is 64 for the bars plus 55 for the head, or 55 alone where the view already starts
    // below the bars. On a screen 568 high the height is 568 - 64 - 55 = 449, so from 119 the
    // table ends exactly at 568. The head's strip stays free from the start, although the head is
    // added only after a good reply.
    table()->setFrame({ 0, atLeastSeven() ? 119.0 : 55.0, 320, screenHeight - 64 - kHeadHeight });
    addFooter();
    initProgress();
    HUD()->setLabelText(kCheckingText);
    startLoadingAnimation();
}

void InviteViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void InviteViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId) {
        // viewDidLoad put the overlay up, and without an account no reply will come to hide it.
        endLoadingAnimation();
        // The check needs an account; ask once, so that a person who declines can leave.
        if (askedSignIn_)
            return;
        // Set before the push, because coming back from the sign-in screen runs this method again.
        askedSignIn_ = true;
        BoundPhone::pushSignIn(*this);
        return;
    }
    // One overlay from the check through the records' reply.
    startLoadingAnimation();
    calls_->start(
        *this, "phone", [id = *userId] { return UserRequest::checkIsPhoneUserOutcome(id); },
        [](InviteViewController& screen, std::optional<long long> phone) {
            // The answer may arrive after the person has left; a screen without a navigation
            // controller starts no load.
            if (!screen.onStack())
                return;
            if (!BoundPhone::accept(screen, phone)) {
                screen.endLoadingAnimation();
                return;
            }
            // With a window already on its way, its reply hides the overlay.
            screen.BdhDtmIShZYWTJbd();
        },
        ServiceCall::Overlay::none());
}

bool InviteViewController::onStack() const
{
    return navigationController() != nullptr;
}

// Reached from the phone check and from the footer, so account and window are tested here and not
// by the callers. A call turned away leaves the overlay and the ticket in use as they are.
void InviteViewController::BdhDtmIShZYWTJbd()
{
    if (!UserDataManager::sharedUserDataManager()->getUserId())
        return;
    const auto ticket = window_.begin();
    if (!ticket)
        return;
    ticket_ = ticket;
    const auto asked = window_.next();
    startLoadingAnimation();
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kRecordsTag, kRecordsMethod,
                    { { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") },
                      { "code", kActivityCode },
                      { "beginIndex", std::to_string(asked.begin) },
                      { "endIndex", std::to_string(asked.end) } });
}

void InviteViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // settle stands before the ticket and stack tests, so the request is settled even when its
    // reply is then dropped.
    if (!request || !requests_->settle(*request, true) || !ticket_ || !onStack())
        return;
    // Emptying the member as it is read means a ticket is used once: the code below ends in either
    // one fail or one finish.
    const auto ticket = *std::exchange(ticket_, std::nullopt);
    endLoadingAnimation();
    auto judged = judgeReply(false, request->responseString(), kRecordsMethod);
    if (!judged.succeeded() || !judged.data.is_object()) {
        window_.fail(ticket);
        return;
    }
    // A key that is absent or null reads as an empty string, so a good reply without the code
    // clears the one shown before.
    const auto text = [&](const char* key) {
        const auto* value = fnd::member(judged.data, key);
        return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
    };
    inviteCode_ = text("inviteCode");
    inviteCount_ = text("inviteCount");
    // Counts what was really appended, since the window advances by rows: 20 entries of which one
    // is not an object add 19 and report 19. A reply without a records array reports 0.
    int rows = 0;
    if (const auto* records = fnd::member(judged.data, "records"); records && records->is_array())
        for (const auto& record : *records)
            if (record.is_object()) {
                inviteList_.push_back(record);
                ++rows;
            }
    window_.finish(ticket, rows);
    initHeadView();
    showRows();
}

void InviteViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (!request || !requests_->settle(*request, false) || !ticket_ || !onStack())
        return;
    window_.fail(*std::exchange(ticket_, std::nullopt));
    endLoadingAnimation();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
}

// The views are built once, at the first good reply; later calls just renew the code's text, so
// the button and its action are not added twice.
void InviteViewController::initHeadView()
{
    if (!headView_) {
        headView_ = ui::View::create({ 0, atLeastSeven() ? 64.0 : 0.0, 320, kHeadHeight });
        headView_->setBackgroundColor(kHeadColor);
        headView_->addSubview(headLabel({ 15, 18, 85, 20 }, "我的邀请码：", gfx::Color::black()));
        codeLabel_ = headLabel({ 100, 18, 61, 20 }, "", kCodeColor);
        headView_->addSubview(codeLabel_);

        auto invite = ui::Button::create(ui::ButtonType::Custom, { 220, 15, 90, 25 });
        invite->setBackgroundImage(Common::packagePictureFile("btn_red.png"));
        invite->setTitle(std::string("邀请好友"));
        invite->setTitleColor(gfx::Color::white());
        invite->titleLabel()->setFont(gfx::Font::helvetica(14));
        // The screen owns the head view, which holds this action, so a strong pointer here would
        // form a cycle that keeps the screen alive.
        std::weak_ptr<InviteViewController> weakSelf = std::static_pointer_cast<InviteViewController>(sharedBase());
        invite->addAction(
            [weakSelf](ui::Control&) {
                if (auto screen = weakSelf.lock())
                    screen->inviteBtnClick();
            },
            ui::ControlEvent::TouchUpInside);
        headView_->addSubview(invite);
        view()->addSubview(headView_);
    }
    codeLabel_->setText(inviteCode_);
}

// The notice takes the table's frame and, added later on a white ground, covers it. It must be
// hidden once there are rows, or they would stay out of sight.
void InviteViewController::showRows()
{
    if (!inviteList_.empty()) {
        if (emptyLabel_)
            emptyLabel_->setHidden(true);
        table()->reloadData();
        return;
    }
    if (!emptyLabel_) {
        emptyLabel_ = ui::Label::create(table()->frame());
        emptyLabel_->setText(std::string(kEmptyText));
        emptyLabel_->setFont(gfx::Font::helvetica(14));
        emptyLabel_->setTextAlignment(gfx::TextAlignment::Center);
        emptyLabel_->setTextColor(gfx::Color::gray());
        emptyLabel_->setBackgroundColor(gfx::Color::white());
        view()->addSubview(emptyLabel_);
    }
    emptyLabel_->setHidden(false);
}

void InviteViewController::inviteBtnClick()
{
    auto share = ShareViewController::create();
    // A flag other than 0 keeps the panel from repeating the bound-phone check that this screen
    // runs itself.
    share->setFlag(1);
    share->setKey(kShareKey);
    share->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(share, true);
}

void InviteViewController::addFooter()
{
    footer_ = ui::RefreshFooter::create();
    footer_->attachToScrollView(table());
    std::weak_ptr<InviteViewController> weakSelf = std::static_pointer_cast<InviteViewController>(sharedBase());
    footer_->onBeginRefreshing = [weakSelf](ui::RefreshView& refreshView) {
        auto screen = weakSelf.lock();
        if (!screen)
            return;
        screen->BdhDtmIShZYWTJbd();
        // The rows come with the reply; the pull itself ends at once.
        std::weak_ptr<ui::View> weakView = refreshView.sharedView();
        // Delay 0 leaves the end of the pull to the run loop, after this callback has returned.
        // Screen and footer are held weakly, as either may be gone by then.
        fnd::RunLoop::main().performAfter(0, weakSelf, [weakSelf, weakView] {
            auto live = weakSelf.lock();
            auto view = std::dynamic_pointer_cast<ui::RefreshView>(weakView.lock());
            if (live && view)
                live->doneWithView(*view);
        });
    };
}

void InviteViewController::doneWithView(ui::RefreshView& view)
{
    table()->reloadData();
    view.endRefreshing();
}

int InviteViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(inviteList_.size());
}

std::shared_ptr<ui::TableViewCell> InviteViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<InviteTableViewCell>(
        tableView.dequeueReusableCell(InviteTableViewCell::kReuseIdentifier));
    if (!cell)
        cell = InviteTableViewCell::create();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list gives an unfilled cell instead of a read past the end.
    if (row < inviteList_.size())
        cell->fill(inviteList_[row]);
    return cell;
}

double InviteViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kRowHeight;
}

void InviteViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
}

void InviteViewController::PopViewController()
{
    auto navigation = navigationController();
    if (!isInviteCode_ || !navigation) {
        BaseViewController::PopViewController();
        return;
    }
    const auto stack = navigation->viewControllers();
    // The top screen sits at size - 1, so three below it is size - 4: with 6 screens, index 5 goes
    // back to index 2. With 3 or fewer the unsigned subtraction would wrap around, so index 0, the
    // root, is taken.
    const std::size_t below = stack.size() > 3 ? stack.size() - 4 : 0;
    navigation->popToViewController(stack[below], true);
}
