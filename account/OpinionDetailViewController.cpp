/*
 * Shows one feedback thread and posts replies to it. Two requests run independently:
 * threadRequest_ loads the thread into result_, from which the table methods read their rows, and
 * sendRequest_ posts the field's text and on success triggers a new load. Each pointer is set only
 * while its request is out: threadEnded() uses that to ignore replaced loads, sendBtnClick() to
 * refuse a second send. The reply bar is moved by hand, up on the keyboard's notification and down
 * through barToRest().
 */
#include "account/OpinionDetailViewController.h"

#include "account/OpinionBubbleCell.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

constexpr const char* kThreadMethod = "/msg/cusMsgDetail";
constexpr const char* kSendMethod = "/user/msgSend";
constexpr int kThreadTag = 0;
constexpr long long kThreadSuccessCode = 2000;

// Messages that are missing or not an array read as an empty list. The fallback is static because
// the function returns a reference, which must outlive the call.
const fnd::Value& threadMessages(const fnd::Value& result)
{
    static const fnd::Value none = fnd::Value::array();
    const auto* messages = fnd::member(result, "messages");
    return messages && messages->is_array() ? *messages : none;
}

void threadAlert(std::string message)
{
    ui::AlertView::create("提示", std::move(message), {}, std::string("确定"))->show();
}

} // namespace

std::shared_ptr<OpinionDetailViewController> OpinionDetailViewController::create()
{
    return std::make_shared<OpinionDetailViewController>();
}

OpinionDetailViewController::~OpinionDetailViewController()
{
    if (threadRequest_)
        threadRequest_->cancel();
    if (sendRequest_)
        sendRequest_->cancel();
}

// The table placed in viewDidLoad() ends where this frame begins: on a 568-point screen the bar
// starts at 524 and the table covers 64 to 524. Change the 44 here and the 108 there together.
gfx::Rect OpinionDetailViewController::restFrame()
{
    const auto screen = ui::Screen::main().bounds();
    return {0, screen.height() - 44, screen.width(), 44};
}

void OpinionDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    std::weak_ptr<OpinionDetailViewController> weakSelf =
        std::static_pointer_cast<OpinionDetailViewController>(sharedBase());
    setTitle(std::string("反馈详情"));
    initTableView();
    const auto screen = ui::Screen::main().bounds();
    table()->setFrame({0, 64, screen.width(), screen.height() - 108});

    auto header = ui::RefreshHeader::create();
    header->attachToScrollView(table());
    // Pulling down starts a new load, but the header is closed on a later turn of the main queue
    // without waiting for the reply. The weak pointer covers a header that is gone by then.
    header->onBeginRefreshing = [weakSelf](ui::RefreshView& refreshView) {
        if (auto self = weakSelf.lock())
            self->BdhDtmIShZYWTJbd();
        std::weak_ptr<ui::View> weakView = refreshView.sharedView();
        fnd::DispatchQueue::main().async([weakView] {
            if (auto view = std::dynamic_pointer_cast<ui::RefreshView>(weakView.lock()))
                view->endRefreshing();
        });
    };
    setHeader(header);

    view()->setUserInteractionEnabled(true);
    auto tap = ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto self = weakSelf.lock())
            self->viewClickEvent();
    });
    // Keeps taps working for the rows, field and button under the recognizer, which would
    // otherwise have their touches cancelled.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    initNoDataTips(table()->frame(), kNoDataText);
    initProgress();
    startLoadingAnimation();
    BdhDtmIShZYWTJbd();
    initBottomView();
}

void OpinionDetailViewController::initBottomView()
{
    std::weak_ptr<OpinionDetailViewController> weakSelf =
        std::static_pointer_cast<OpinionDetailViewController>(sharedBase());
    const double width = ui::Screen::main().bounds().width();
    bottomView_ = ui::ImageView::create(restFrame());
    // The field and the button are children of this image view and get touches only while it
    // accepts them itself.
    bottomView_->setUserInteractionEnabled(true);
    bottomView_->setBackgroundColor(gfx::Color::fromRgb255(229, 229, 229));
    view()->addSubview(bottomView_);

    textview_ = ui::TextField::create({10, 5, 230, 34});
    textview_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textview_->setReturnKeyType(ui::ReturnKeyType::Done);
    textview_->setDelegate(weakSelf);
    bottomView_->addSubview(textview_);

    sendButton_ = ui::Button::create(ui::ButtonType::Custom, {width - 64, 5, 54, 34});
    sendButton_->setTitle(std::string("发送"));
    sendButton_->setTitleColor(gfx::Color::fromRgb255(63, 191, 190));
    sendButton_->titleLabel()->setFont(gfx::Font::helvetica(14));
    sendButton_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock())
            self->sendBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    bottomView_->addSubview(sendButton_);

    // Registered after the bar is built, because changeContentViewPoint() uses bottomView_
    // unchecked. The token is kept so that viewDidDisappear() can drop it.
    keyboardObserver_ = fnd::NotificationCenter::defaultCenter().addObserverForName(
        ui::Keyboard::willShowNotification, [weakSelf](const fnd::Notification& notification) {
            if (auto self = weakSelf.lock())
                self->changeContentViewPoint(notification);
        });
}

void OpinionDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void OpinionDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by another screen also leads here; only removal from the parent ends the
    // observer and the requests.
    if (!isMovingFromParentViewController())
        return;
    keyboardObserver_.reset();
    if (threadRequest_) {
        // The member is emptied before cancel(), so if cancelling reports back through
        // requestFailed(), threadEnded() no longer recognises the request and shows no alert.
        auto pending = std::move(threadRequest_);
        pending->cancel();
    }
    if (sendRequest_) {
        auto pending = std::move(sendRequest_);
        pending->cancel();
    }
}

// Moving the old request out first makes a late callback for it fail the identity check in
// threadEnded(). The body is stored beside the request because threadEnded() measures the upload
// from it after the reply.
void OpinionDetailViewController::BdhDtmIShZYWTJbd()
{
    if (threadRequest_) {
        auto pending = std::move(threadRequest_);
        pending->cancel();
    }
    const auto parameter = Common::desEncryptionParma({{"id", opinionId_}});
    threadRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kThreadTag, kThreadMethod);
    threadBody_ = RequestEnvelope::body(kThreadMethod, parameter);
    threadRequest_->startAsynchronous();
}

void OpinionDetailViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    threadEnded(request);
}

void OpinionDetailViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    threadEnded(request);
}

// Success and failure both end here. A failed load leaves result_ untouched, so rows already on
// screen stay.
void OpinionDetailViewController::threadEnded(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != threadRequest_)
        return;
    threadRequest_.reset();
    endLoadingAnimation();
    if (request->error()) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(threadBody_), request->responseData().size());
    auto reply = judgeReplyData(false, request->responseString(), kThreadMethod);
    if (reply.outcome == JudgedReply::Outcome::Failed) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    if (!reply.succeeded())
        return;
    // result_ becomes an object whatever the data was, and that is what makes the opening row
    // appear. The tip looks only at the messages, not at that row.
    result_ = reply.data.is_object() ? std::move(reply.data) : fnd::Value::object();
    NoDataTips()->setHidden(!threadMessages(result_).empty());
    table()->reloadData();
}

// Row n above 0 is message n - 1: with three messages there are four rows, and row 3 is
// messages[2]. The reference points into result_ and is valid only until the next reply replaces
// it.
const fnd::Value& OpinionDetailViewController::entryOf(int row) const
{
    if (row == 0)
        return result_;
    return threadMessages(result_).at(static_cast<std::size_t>(row - 1));
}

// The opening row is the user's without a look at its name. A message is the user's only if its
// userName equals kUserName exactly; one without a name counts as the service's.
bool OpinionDetailViewController::isUsersRow(int row) const
{
    if (row == 0)
        return true;
    const auto* name = fnd::member(entryOf(row), "userName");
    return name && fnd::stringValue(*name) == kUserName;
}

int OpinionDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    // Nothing before the first reply.
    if (!result_.is_object())
        return 0;
    return static_cast<int>(threadMessages(result_).size()) + 1;
}

// Picks the side by the same test as the cell method. The sides wrap text at 190 and 235 points,
// so a different choice would measure the wrong height.
double OpinionDetailViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath)
{
    const auto side = isUsersRow(indexPath.row) ? OpinionBubbleCell::Side::User : OpinionBubbleCell::Side::Service;
    return OpinionBubbleCell::rowHeight(entryOf(indexPath.row), side);
}

std::shared_ptr<ui::TableViewCell> OpinionDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    std::shared_ptr<OpinionBubbleCell> cell;
    if (isUsersRow(indexPath.row)) {
        // Each side has its own reuse identifier because a cell's side and layout are fixed at
        // construction; fill() does not change them.
        cell = std::dynamic_pointer_cast<OpinionBubbleCell>(tableView.dequeueReusableCell(OpinionCell::kReuseIdentifier));
        if (!cell)
            cell = OpinionCell::create();
    } else {
        cell = std::dynamic_pointer_cast<OpinionBubbleCell>(tableView.dequeueReusableCell(AnswerCell::kReuseIdentifier));
        if (!cell)
            cell = AnswerCell::create();
    }
    cell->fill(entryOf(indexPath.row));
    return cell;
}

void OpinionDetailViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, false);
}

// The bar's new top is the keyboard's final top minus the bar's height, for example 315 - 44 =
// 271. Without a numeric duration the animation takes 0 seconds. The block holds the bar itself,
// not the screen.
void OpinionDetailViewController::changeContentViewPoint(const fnd::Notification& notification)
{
    const auto end = ui::Keyboard::frameFromUserInfo(notification.userInfo, ui::Keyboard::frameEndKey);
    const auto* duration = fnd::member(notification.userInfo, ui::Keyboard::animationDurationKey);
    const double seconds = duration && duration->is_number() ? duration->get<double>() : 0;
    auto bar = bottomView_;
    ui::View::animate(seconds, 0, ui::AnimationOptions::BeginFromCurrentState, [bar, end] {
        const auto frame = bar->frame();
        bar->setFrame({frame.x(), end.y() - frame.height(), frame.width(), frame.height()});
    });
}

// Only the keyboard's showing is observed, so the bar comes down only when this is called. The
// frame is absolute, so extra calls change nothing.
void OpinionDetailViewController::barToRest()
{
    bottomView_->setFrame(restFrame());
}

void OpinionDetailViewController::viewClickEvent()
{
    textview_->resignFirstResponder();
    barToRest();
}

bool OpinionDetailViewController::textFieldShouldReturn(ui::TextField& textField)
{
    textField.resignFirstResponder();
    barToRest();
    return true;
}

// One send at a time: sendRequest_ stays set until sendEnded(). The text stays in the field while
// the send is out, so a failure loses nothing.
void OpinionDetailViewController::sendBtnClick()
{
    if (sendRequest_)
        return;
    const std::string text = textview_->text();
    if (text.empty()) {
        threadAlert("请输入反馈内容");
        return;
    }
    startLoadingAnimation();
    textview_->resignFirstResponder();
    sendButton_->setEnabled(false);
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    std::weak_ptr<OpinionDetailViewController> weakSelf =
        std::static_pointer_cast<OpinionDetailViewController>(sharedBase());
    sendRequest_ = Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod({{"userId", userId}, {"targetId", opinionId_}, {"content", text}}, kSendMethod),
        [weakSelf](const fnd::Value& reply) {
            // A reply without a header or code passes on 0, which differs from kThreadSuccessCode,
            // so it does not count as sent.
            const auto* header = fnd::member(reply, "mobileRespHeader");
            const auto* code = header ? fnd::member(*header, "respCode") : nullptr;
            if (auto self = weakSelf.lock())
                self->sendEnded(true, code ? fnd::intValue(*code) : 0);
        },
        [weakSelf](const net::Error& error) {
            // A send given up because the screen closed tells nobody.
            if (error.code == net::ErrorCode::Cancelled)
                return;
            if (auto self = weakSelf.lock())
                self->sendEnded(false, 0);
        });
}

void OpinionDetailViewController::sendEnded(bool sent, long long code)
{
    sendRequest_.reset();
    sendButton_->setEnabled(true);
    endLoadingAnimation();
    if (!sent) {
        threadAlert("发送失败");
        return;
    }
    if (code != kThreadSuccessCode)
        return;
    threadAlert("发送成功");
    textview_->setText("");
    textview_->resignFirstResponder();
    barToRest();
    // The sent message is not added to result_ locally; the table changes only through this
    // reload.
    BdhDtmIShZYWTJbd();
}
