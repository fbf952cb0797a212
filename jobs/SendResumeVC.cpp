/*
 * Runs the batch application from the list to the reply. Loading the screen asks for the supported
 * jobs; the reply fills checkList_, and row taps or the left bar button keep sendList_, the chosen
 * positions in it. The send button starts a flow: the member tier is asked, resumeChoice_ settles
 * on a resume, and its callback leads to sendResumeMethod, which posts the ids. flowRunning_ spans
 * all of this and locks the send button, so each path that stops early has to call endFlow. A
 * successful send shows a panel and asks for the list again.
 */
#include "jobs/SendResumeVC.h"

#include "account/UpgradeViewController.h"
#include "account/WhoSeeMeVC.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "core/UserDataManager.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/DeliverySuccessPanel.h"
#include "jobs/ResumeChoice.h"
#include "jobs/SendResumeCell.h"
#include "model/SearchJob.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "resume/MyPageViewController.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/MemberPopupView.h"
#include "web/ShareWebViewController.h"

#include <algorithm>

namespace {

constexpr const char* kSupportJobsMethod = "/newresume/supportJobs";
constexpr const char* kBatchApplyMethod = "/newresume/batchApply";
// Compared for equality in askTierThen, so a tier with any other number, higher ones included, is
// treated as not gold.
constexpr long long kSendResumeVCGoldTier = 2;
const gfx::Color kIdleGrey = gfx::Color::fromRgb255(210, 210, 210);

UserDataManager& sendResumeVCSession() { return *UserDataManager::sharedUserDataManager(); }

// Puts the ids in the comma-separated form both requests send: "7" and "9" become "7,9", and an
// empty list gives an empty text.
std::string joined(const std::vector<std::string>& ids)
{
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty())
            text += ",";
        text += id;
    }
    return text;
}

std::shared_ptr<ui::Button> barButton(const std::string& title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, { 0, 0, 60, 30 });
    button->setTitle(title);
    button->setTitleColor(gfx::Color::white());
    button->titleLabel()->setFont(gfx::Font::helvetica(16));
    return button;
}

} // namespace

std::shared_ptr<SendResumeVC> SendResumeVC::create()
{
    return std::make_shared<SendResumeVC>();
}

SendResumeVC::SendResumeVC()
    : calls_(std::make_unique<ServiceCall>())
    , requests_(std::make_unique<TaggedRequests>())
{
}

// Defined here, where ServiceCall and TaggedRequests are complete types; the header only declares
// them, and a unique_ptr can't delete an incomplete type.
SendResumeVC::~SendResumeVC() = default;

bool SendResumeVC::isLoading() const
{
    return requests_->waiting();
}

// Needs the screen to be owned by a shared_ptr already, so it can't be used from the constructor;
// viewDidLoad is the first to call it.
std::shared_ptr<SendResumeVC> SendResumeVC::self()
{
    return std::static_pointer_cast<SendResumeVC>(shared_from_this());
}

void SendResumeVC::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("批量投递"));
    sendList_.clear();
    // The handlers below are kept by objects the screen itself owns. A strong pointer in them
    // would form a cycle and the screen would never be freed, so each locks the weak one when it
    // fires.
    std::weak_ptr<SendResumeVC> weakSelf = self();

    leftNavBtn_ = barButton("全选");
    leftNavBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->leftBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::createWithCustomView(leftNavBtn_));
    rightNavBtn_ = barButton("取消");
    rightNavBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->rightBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(rightNavBtn_));

    const double height = ui::Screen::main().bounds().height();
    initTableView();
    // Leaves room for the navigation bar above and the send button below: at a height of 480 the
    // table runs from 64 to 416 and the button from 426 to 470.
    table()->setFrame({ 0, 64, 320, height - 128 });
    table()->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);

    sendResume_ = ui::Button::create(ui::ButtonType::Custom, { 10, height - 54, 300, 44 });
    sendResume_->setTitle(std::string("投递简历"));
    sendResume_->setTitleColor(gfx::Color::white());
    sendResume_->titleLabel()->setFont(gfx::Font::helvetica(18));
    sendResume_->setBackgroundColor(kIdleGrey);
    sendResume_->setCornerRadius(8);
    // Starts out locked, as nothing is chosen yet; followSendList takes over the button's look and
    // touch from the first reply on.
    sendResume_->setUserInteractionEnabled(false);
    sendResume_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->sendResumeClicked();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(sendResume_);
    initProgress();

    // The three callbacks tie the resume choice to the flow: a chosen resume goes on to the
    // sending, an end without one unlocks the button, and a choice taken up again locks it again.
    resumeChoice_ = ResumeChoice::create(*this);
    resumeChoice_->onChosen = [weakSelf](const fnd::Value&, const std::string&) {
        if (auto screen = weakSelf.lock())
            screen->sendResumeMethod();
    };
    resumeChoice_->onEnded = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->endFlow();
    };
    resumeChoice_->onResumed = [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->beginFlow();
    };
    // Comes last because the reply handling uses the table and both buttons without checking that
    // they exist.
    checkSendResumeState();
}

void SendResumeVC::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    onStack_ = true;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void SendResumeVC::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (resumeChoice_)
        resumeChoice_->screenDidAppear();
}

void SendResumeVC::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by a pushed screen, such as the upgrade page, also ends up here; pending
    // requests and a running flow must survive that. Only leaving the stack goes on to the
    // cancelling.
    if (!isMovingFromParentViewController())
        return;
    onStack_ = false;
    requests_->cancelAll();
    calls_->cancelAll();
    if (resumeChoice_)
        resumeChoice_->cancel();
    // The cancelled calls are not counted on to clear these flags, so they are reset by hand.
    flowRunning_ = false;
    tierRunning_ = false;
}

// The list.

void SendResumeVC::checkSendResumeState()
{
    std::vector<std::string> ids;
    for (const auto& job : jobList_)
        ids.push_back(job ? fnd::stringValue(job->jobId()) : std::string());
    send(SupportJobs, kSupportJobsMethod,
         { { "userId", sendResumeVCSession().getUserId().value_or("") }, { "jobIds", joined(ids) } });
}

void SendResumeVC::send(int tag, std::string_view method, const fnd::Value& parameters)
{
    startLoadingAnimation();
    // A panel may have been added above the indicator: after a successful send the success panel
    // goes up first and the list is asked for right behind it.
    if (HUD())
        view()->bringSubviewToFront(HUD().get());
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), tag, method, parameters);
}

void SendResumeVC::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Without a tag the request no longer concerns the screen, so neither the indicator nor the
    // flow may be touched for it.
    const auto latest = requests_->settle(*request, true);
    if (!latest)
        return;
    const int tag = *latest;
    // The indicator is shared by the requests and stays up until the last one is settled.
    if (!requests_->waiting())
        endLoadingAnimation();
    const auto judged = judgeReply(false, request->responseString(), RequestEnvelope::sentMethod(*request));
    // A refusal by the service carries its own text for the user; any other failure gets the
    // general network message.
    if (judged.outcome == JudgedReply::Outcome::ServiceError) {
        Common::alerViewTip(judged.description);
    } else if (!judged.succeeded()) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
    } else if (tag == SupportJobs) {
        handleSupportJobs(judged.data);
    } else {
        showSuccessPanel();
        // The allowance and the applied marks have changed.
        checkSendResumeState();
    }
    // Applies to success and failure alike, since the flow was kept running for this reply. A
    // SupportJobs reply must not end it: the list may be refreshed while a flow is under way.
    if (tag == BatchApply)
        endFlow();
}

void SendResumeVC::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    const auto latest = requests_->settle(*request, false);
    if (!latest)
        return;
    if (!requests_->waiting())
        endLoadingAnimation();
    Common::alerViewTip(RequestCall::kNetworkErrorText);
    // A failed send leaves sendList_ as it was, so the user can try again with the same choice.
    if (*latest == BatchApply)
        endFlow();
}

// Replaces the list and carries the choice over by id, as positions may differ between replies.
// With C and A chosen and a new list of A (now applied) and C, sendList_ becomes just position 1.
void SendResumeVC::handleSupportJobs(const fnd::Value& data)
{
    // The ids must be read before checkList_ is replaced; afterwards the positions in sendList_
    // point into a different list.
    std::vector<std::string> chosen;
    for (const auto index : sendList_)
        chosen.push_back(entryId(index));
    const auto* list = fnd::member(data, "jobList");
    // Anything but an array becomes an empty list, so the row count and the lookups by index can
    // rely on an array.
    checkList_ = list && list->is_array() ? *list : fnd::Value::array();
    const auto* surplus = fnd::member(data, "surplus");
    // A reply without the allowance counts as none left, and sendResumeMethod then turns down
    // every send.
    surPlus_ = surplus ? fnd::intValue(*surplus) : 0;
    // What was chosen stays chosen while it can still be sent.
    sendList_.clear();
    for (const auto& id : chosen)
        for (std::size_t i = 0; i < checkList_.size(); ++i)
            if (entryId(i) == id && !isApplied(i)) {
                sendList_.push_back(i);
                // Stops at the first match so that an id listed twice isn't chosen twice.
                break;
            }
    table()->reloadData();
    followSendList();
}

// `index` must be below checkList_.size(); the callers check it or take it from a loop over the
// list. An entry without the mark counts as not applied to.
bool SendResumeVC::isApplied(std::size_t index) const
{
    const auto* applied = fnd::member(checkList_[index], "applied");
    return applied && fnd::intValue(*applied) != 0;
}

std::string SendResumeVC::entryId(std::size_t index) const
{
    const auto* id = fnd::member(checkList_[index], "id");
    return id ? fnd::stringValue(*id) : std::string();
}

// Feeds the button's count, the tier check and the request itself, so all three agree on what will
// be sent. The ids keep the order of choosing, not that of the list.
std::vector<std::string> SendResumeVC::sendableJobIds() const
{
    std::vector<std::string> ids;
    for (const auto index : sendList_)
        if (index < checkList_.size() && !isApplied(index))
            ids.push_back(entryId(index));
    return ids;
}

// Brings the send button and the left button in line with sendList_, checkList_ and flowRunning_.
// It has to be called after a change to any of them, since nothing else observes these fields.
void SendResumeVC::followSendList()
{
    const auto sendable = sendableJobIds().size();
    if (sendable > 0) {
        sendResume_->setTitle("投递简历（已选" + std::to_string(sendable) + "个）");
        sendResume_->setBackgroundColor(Common::getBtnColor());
    } else {
        sendResume_->setTitle(std::string("投递简历"));
        sendResume_->setBackgroundColor(kIdleGrey);
    }
    // Nothing to send, or a send on its way: the button takes no touch.
    sendResume_->setUserInteractionEnabled(sendable > 0 && !flowRunning_);
    sendResume_->setEnabled(!flowRunning_);
    // Without the first test an empty list would count as fully chosen, because 0 equals 0.
    const bool all = !sendList_.empty() && sendList_.size() == checkList_.size();
    leftNavBtn_->setTitle(std::string(all ? "全不选" : "全选"));
}

void SendResumeVC::leftBtnClick()
{
    // The title is the button's only state: it tells whether this tap chooses or clears. Changing
    // its wording means changing this comparison and each place that sets it.
    const bool selectAll = leftNavBtn_->titleForState(ui::ControlState::Normal).value_or("") == "全选";
    // Cleared in both cases, so choosing all can't add a position that was ticked by hand a second
    // time.
    sendList_.clear();
    if (selectAll)
        for (std::size_t i = 0; i < checkList_.size(); ++i)
            if (!isApplied(i))
                sendList_.push_back(i);
    table()->reloadData();
    // Must come before the title is set below, because it sets the same title by its own count.
    followSendList();
    // "全选" reads "全不选" afterwards even when every entry was applied to.
    leftNavBtn_->setTitle(std::string(selectAll ? "全不选" : "全选"));
}

void SendResumeVC::rightBtnClick()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

int SendResumeVC::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(checkList_.size());
}

double SendResumeVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return SendResumeCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> SendResumeVC::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                               const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SendResumeCell>(tableView.dequeueReusableCell(SendResumeCell::kReuseIdentifier));
    // The queue is empty until rows have scrolled out of sight, so the first rows are created
    // here.
    if (!cell)
        cell = SendResumeCell::create();
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index < checkList_.size())
        cell->fill(checkList_[index],
                   std::find(sendList_.begin(), sendList_.end(), index) != sendList_.end());
    return cell;
}

void SendResumeVC::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto index = static_cast<std::size_t>(indexPath.row);
    // Applied entries never enter sendList_ by a tap, just as leftBtnClick and handleSupportJobs
    // leave them out.
    if (index >= checkList_.size() || isApplied(index))
        return;
    const auto chosen = std::find(sendList_.begin(), sendList_.end(), index);
    // Worked out before the list changes: push_back may invalidate the iterator, and the cell
    // still needs the answer afterwards.
    const bool ticking = chosen == sendList_.end();
    if (ticking)
        sendList_.push_back(index);
    else
        sendList_.erase(chosen);
    // Refreshes just the tapped row. The table may have no cell for it at the moment; the tick
    // then appears when the row is next filled from sendList_.
    if (auto cell = std::dynamic_pointer_cast<SendResumeCell>(tableView.cellForRowAtIndexPath(indexPath)))
        cell->fill(checkList_[index], ticking);
    followSendList();
}

// Sending.

void SendResumeVC::beginFlow()
{
    flowRunning_ = true;
    followSendList();
}

void SendResumeVC::endFlow()
{
    flowRunning_ = false;
    followSendList();
}

// Asks the service for the member tier and hands `then` the screen and whether it is gold. While
// one question is pending a further one is dropped and its `then` never runs, so a double tap
// can't open two pages.
void SendResumeVC::askTierThen(std::function<void(SendResumeVC&, bool gold)> then)
{
    if (tierRunning_)
        return;
    tierRunning_ = true;
    const auto userId = sendResumeVCSession().getUserId().value_or("");
    calls_->start(
        *this, "tier", [userId] { return sendResumeVCSession().getVipState(userId); },
        [then = std::move(then)](SendResumeVC& screen, long long tier) {
            // Cleared before `then` runs, so that the continuation may itself ask for the tier.
            screen.tierRunning_ = false;
            then(screen, tier == kSendResumeVCGoldTier);
        },
        ServiceCall::Overlay::raisedHud());
}

void SendResumeVC::sendResumeClicked()
{
    if (flowRunning_ || sendableJobIds().empty())
        return;
    // Locks the button before the tier is asked, so a second tap during the wait does nothing.
    beginFlow();
    askTierThen([](SendResumeVC& screen, bool gold) {
        // The count is taken when the tier arrives, as rows can still be ticked meanwhile. One job
        // may go out without gold; with two or more the flow ends and the upsell panel takes over.
        if (!gold && screen.sendableJobIds().size() > 1) {
            screen.endFlow();
            screen.showUpsellPanel();
            return;
        }
        screen.resumeChoice_->start();
    });
}

// Reached once a resume is chosen. The ids are collected afresh, because ticks or the list may
// have changed since the button was tapped; with none left the flow simply ends.
void SendResumeVC::sendResumeMethod()
{
    const auto ids = sendableJobIds();
    if (ids.empty()) {
        endFlow();
        return;
    }
    // Sends all or nothing: with an allowance of 3, three ids go out, while four bring up the
    // alert and none is sent. The cast keeps the comparison signed.
    if (static_cast<long long>(ids.size()) > surPlus_) {
        ui::AlertView::create("提示", "今日你还可以批量投递" + std::to_string(surPlus_) + "份简历", {},
                              std::string("确定"))
            ->show();
        endFlow();
        return;
    }
    // From here on the flow ends only with the BatchApply reply, its failure, or the screen
    // leaving the stack.
    flowRunning_ = true;
    followSendList();
    send(BatchApply, kBatchApplyMethod,
         { { "userId", sendResumeVCSession().getUserId().value_or("") },
           { "jobIds", joined(ids) },
           { "resumeId", resumeChoice_->chosenResumeId() } });
}

// Panels.

void SendResumeVC::showUpsellPanel()
{
    // checkbgview_ remembers a single panel, so one still showing has to go before it is
    // overwritten and can't be removed any more.
    cancelBtnClick();
    std::weak_ptr<SendResumeVC> weakSelf = self();
    // Turns a member function into a callback that does nothing once the screen is gone, so a
    // panel never keeps the screen alive.
    auto action = [weakSelf](void (SendResumeVC::*method)()) {
        return [weakSelf, method] {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };
    MemberPopupView::Card card;
    card.picture = "resume_delivery";
    card.text = kUpsellText;
    card.textLines = 3;
    card.buttons = { { "完成投递", MemberPopupView::kGold, action(&SendResumeVC::joinVIPClick) },
                     { "返回", MemberPopupView::kGrey, action(&SendResumeVC::cancelBtnClick) } };
    checkbgview_ = MemberPopupView::show(*view(), std::move(card), action(&SendResumeVC::cancelBtnClick));
}

// Asks for the tier again on each tap. A member without gold gets the upgrade page while the panel
// stays up beneath it, so after upgrading and coming back the same button carries on with the
// send.
void SendResumeVC::joinVIPClick()
{
    if (flowRunning_)
        return;
    askTierThen([](SendResumeVC& screen, bool gold) {
        if (!gold) {
            screen.push(UpgradeViewController::create());
            return;
        }
        screen.cancelBtnClick();
        screen.beginFlow();
        // With no resume chosen yet the normal choice starts; otherwise the one already chosen is
        // checked first.
        if (!screen.resumeChoice_->hasChosen()) {
            screen.resumeChoice_->start();
            return;
        }
        std::weak_ptr<SendResumeVC> weakScreen = screen.self();
        screen.resumeChoice_->checkChosen([weakScreen] {
            auto shown = weakScreen.lock();
            if (!shown)
                return;
            // The flow ends before the alert appears, since neither of its buttons continues the
            // send.
            shown->endFlow();
            auto alert = ui::AlertView::create("提示", "请完善你的简历后再申请！",
                                               std::static_pointer_cast<ui::AlertViewDelegate>(shown->sharedBase()),
                                               std::nullopt, { "完善简历", "取消" });
            alert->setTag(kCompleteResumeAlertTag);
            alert->show();
        });
    });
}

void SendResumeVC::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // The tag singles out the complete-resume alert, and index 0 is its "完善简历" button. "取消" needs
    // no action here.
    if (alertView.tag() == kCompleteResumeAlertTag && buttonIndex == 0)
        push(MyPageViewController::create());
}

// Removes whichever panel is up, upsell or success, as both are kept in checkbgview_. The show
// methods also call it when there may be none.
void SendResumeVC::cancelBtnClick()
{
    MemberPopupView::remove(*view(), checkbgview_);
    checkbgview_.reset();
}

void SendResumeVC::showSuccessPanel()
{
    cancelBtnClick();
    std::weak_ptr<SendResumeVC> weakSelf = self();
    auto action = [weakSelf](void (SendResumeVC::*method)()) {
        return [weakSelf, method] {
            if (auto screen = weakSelf.lock())
                ((*screen).*method)();
        };
    };
    // A tap on the dimmed area leaves the screen just like the back button, unlike the upsell
    // panel, where it merely closes the panel.
    checkbgview_ = DeliverySuccessPanel::show(*view(), true,
                                              { .track = action(&SendResumeVC::resumeTrackBtnClick),
                                                .whoSeeMe = action(&SendResumeVC::whoseemeBtnClick),
                                                .back = action(&SendResumeVC::popTolast),
                                                .dimTap = action(&SendResumeVC::popTolast) });
}

void SendResumeVC::popTolast()
{
    cancelBtnClick();
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

// Opens the delivery records for gold members in place of this screen, so going back from them
// skips the finished batch. Others get the upgrade page on top and find the panel still there on
// return.
void SendResumeVC::resumeTrackBtnClick()
{
    askTierThen([](SendResumeVC& screen, bool gold) {
        if (!gold) {
            screen.push(UpgradeViewController::create());
            return;
        }
        screen.cancelBtnClick();
        auto records = DeliverRecordViewController::create();
        records->setIsFreeCheck(1);
        screen.replaceWith(records);
    });
}

// Follows the same two ways as resumeTrackBtnClick, with another page at the end for gold members.
void SendResumeVC::whoseemeBtnClick()
{
    askTierThen([](SendResumeVC& screen, bool gold) {
        if (!gold) {
            screen.push(UpgradeViewController::create());
            return;
        }
        screen.cancelBtnClick();
        screen.replaceWith(WhoSeeMeVC::create());
    });
}

void SendResumeVC::checkDescribe()
{
    auto page = ShareWebViewController::create();
    page->setUrlWithFlagsOff(AppConfig::webRoot() + "/touch/zt/jlhy/upgrade?type=1");
    push(page);
}

void SendResumeVC::push(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Set before the push so that it already holds when the new screen comes in.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

// Swaps this screen for another within the stack: a stack of list and this screen becomes list and
// `screen`. This screen thereby leaves the stack, and viewDidDisappear then drops whatever is
// pending.
void SendResumeVC::replaceWith(std::shared_ptr<ui::ViewController> screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    auto stack = navigation->viewControllers();
    // Matches by object identity; the other screens keep their places, and if this one isn't in
    // the stack nothing is exchanged.
    std::replace(stack.begin(), stack.end(), std::static_pointer_cast<ui::ViewController>(shared_from_this()), screen);
    navigation->setViewControllers(std::move(stack), true);
}
