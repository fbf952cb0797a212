/*
 * Loads one system message by its id whenever the screen appears, then fits the labels to the text
 * that arrives. The labels start with provisional frames; each appearance sends a request whose
 * completion passes through detailEnded, which judges the reply, to showDetail, which fills and
 * resizes them. The shared state is detailRequest_: it holds the one request whose answer still
 * counts, and a completion from another is dropped. The message id has to be set before the screen
 * appears, because the request takes it from messageId_.
 */
#include "account/MessageDetailsViewController.h"

#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/CommonReques.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "views/CellLabel.h"

namespace {

constexpr const char* kSysMsgDetailMethod = "/msg/sysMsgDetail";

// A missing key reads as empty text, which is how showDetail blanks the labels when it is handed a
// value without data.
std::string messageDetailText(const fnd::Value& data, std::string_view key)
{
    const auto* value = fnd::member(data, key);
    return value ? fnd::stringValue(*value) : std::string();
}

} // namespace

std::shared_ptr<MessageDetailsViewController> MessageDetailsViewController::create()
{
    return std::make_shared<MessageDetailsViewController>();
}

MessageDetailsViewController::~MessageDetailsViewController()
{
    // The completion holds the screen only weakly, so the screen can go away while a request is
    // still running; cancelling ends work whose result has no receiver.
    if (detailRequest_)
        detailRequest_->cancel();
}

void MessageDetailsViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("消息详情"));
    view()->setBackgroundColor(gfx::Color::white());
    const auto screen = ui::Screen::main().bounds();
    msgTypeLab_ = addCellLabel(*view(), {15, 80, 71, 20}, 17, gfx::Color::fromWhite(1.0 / 3.0));
    dateLab_ = addCellLabel(*view(), {msgTypeLab_->frame().maxX() + 10, 81, 80, 20}, 13, gfx::Color::lightGray());
    detailsLab_ = addCellLabel(*view(), {11, 110, screen.width() - 22, screen.height()}, 14, gfx::Color::lightGray());
    detailsLab_->setLineBreakMode(gfx::LineBreakMode::WordWrap);
    detailsLab_->setNumberOfLines(0);
    initProgress();
}

void MessageDetailsViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void MessageDetailsViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    getSysMsgDetailsWithMsgId(UserDataManager::sharedUserDataManager()->getUserId().value_or(""), messageId_);
}

void MessageDetailsViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Applies only when the screen leaves its parent, not when another screen covers it. The
    // request is moved out before it is cancelled, so a completion that runs during cancel() no
    // longer matches detailRequest_ and detailEnded ignores it.
    if (isMovingFromParentViewController() && detailRequest_) {
        auto pending = std::move(detailRequest_);
        pending->cancel();
    }
}

// The second parameter is unnamed and unread: the id sent is messageId_, so passing another id
// here has no effect.
void MessageDetailsViewController::getSysMsgDetailsWithMsgId(const std::string& userId, const std::string&)
{
    if (detailRequest_) {
        auto pending = std::move(detailRequest_);
        pending->cancel();
    } else {
        // Started only when no request was pending. A replaced request never reaches
        // endLoadingAnimation(), so its animation carries over to the new request and one start
        // still meets one end.
        startLoadingAnimation();
    }
    detailRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        {}, Common::desEncryptionParma({{"userId", userId}, {"id", messageId_}}), 0, kSysMsgDetailMethod);
    // The screen owns the request and the request owns this callback; a strong pointer here would
    // close a cycle and keep both alive.
    std::weak_ptr<MessageDetailsViewController> weakSelf =
        std::static_pointer_cast<MessageDetailsViewController>(sharedBase());
    detailRequest_->onCompleted = [weakSelf](net::HttpRequest& request) {
        if (auto self = weakSelf.lock())
            self->detailEnded(request);
    };
    detailRequest_->startAsynchronous();
}

void MessageDetailsViewController::detailEnded(net::HttpRequest& request)
{
    // Identity decides whether the reply counts: a request that was replaced or cancelled is no
    // longer the one in detailRequest_.
    if (detailRequest_.get() != &request)
        return;
    detailRequest_.reset();
    endLoadingAnimation();
    const auto reply = judgeReply(request.error().has_value(), request.responseString(), kSysMsgDetailMethod);
    if (reply.outcome == JudgedReply::Outcome::Failed) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // A refusal carries no message: the labels show nothing.
    showDetail(reply.succeeded() ? reply.data : fnd::Value());
}

void MessageDetailsViewController::showDetail(const fnd::Value& data)
{
    const auto screen = ui::Screen::main().bounds();
    const double width = screen.width() - 22;
    const double height = screen.height();
    msgTypeLab_->setText(messageDetailText(data, "msgTypeDesc"));
    // Ten UTF-16 units are the length of a yyyy-mm-dd date, so a time that follows it is cut off.
    dateLab_->setText(fnd::utf16Prefix(messageDetailText(data, "auditTime"), 10));

    ui::AttributedString body(messageDetailText(data, "content"));
    body.setLineSpacing(kBodyLineSpacing);
    detailsLab_->setAttributedText(body);
    // Measured as it is drawn, line spacing included, so that no line falls below the label.
    const double bodyHeight = detailsLab_->sizeThatFits({width, height}).height;
    detailsLab_->setFrame({16, 105, width, bodyHeight + 20});

    // The font must stay the 17-point one msgTypeLab_ was built with, or the measured width will
    // not match the drawn text. The date follows 13 points after it: a kind 68 points wide ends at
    // 15 + 68 = 83, so the date starts at 96.
    const double typeWidth = gfx::TextMeasurer::current()
                                 ->measure(msgTypeLab_->text(), gfx::Font::helvetica(17),
                                           {width, gfx::LineBreakMode::WordWrap, 0, height})
                                 .size.width;
    msgTypeLab_->setFrame({15, 80, typeWidth, 20});
    dateLab_->setFrame({msgTypeLab_->frame().maxX() + 13, 81, 80, 20});
}
