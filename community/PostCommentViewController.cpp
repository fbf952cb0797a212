/*
 * Builds a text box with a live counter and turns its text into one send at a time. Typing passes
 * through textViewDidChange, which cuts and counts it; the send button copies the text and the
 * target fields into a ServiceCall, whose reply ends either in an error tip or in the tagged alert
 * that pops the screen. sending_ links the two ends: it goes up before the call starts and comes
 * down first thing in the reply.
 */
#include "community/PostCommentViewController.h"

#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "service/JobForumRequest.h"
#include "service/RequestCall.h"

#include <utility>

namespace {

constexpr const char* kCommentSendKind = "send";

std::string commentCounterText(std::size_t length)
{
    return std::to_string(length) + "/" + std::to_string(PostCommentViewController::kMaxLength);
}

} // namespace

std::shared_ptr<PostCommentViewController> PostCommentViewController::create()
{
    return std::make_shared<PostCommentViewController>();
}

PostCommentViewController::PostCommentViewController()
    : calls_(std::make_unique<ServiceCall>())
{
}

// Defined here, where ServiceCall is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
PostCommentViewController::~PostCommentViewController() = default;

void PostCommentViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("发评论"));
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));

    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 74 : 10;
    commentView_ = ui::TextView::create({ 10, top, 300, 98 });
    commentView_->setCornerRadius(4);
    commentView_->setFont(gfx::Font::helvetica(14));
    commentView_->setTextColor(gfx::Color::gray());
    commentView_->setDelegate(std::static_pointer_cast<PostCommentViewController>(sharedBase()));
    view()->addSubview(commentView_);
    commentView_->becomeFirstResponder();

    // The counter hangs under the box's lower right corner. With top at 74 the box ends at x 310
    // and y 172, so the label starts at 210, 175 and its right-aligned text ends at 290.
    const auto box = commentView_->frame();
    wordLimitNum_ = ui::Label::create({ box.maxX() - 100, box.maxY() + 3, 80, 20 });
    wordLimitNum_->setText(commentCounterText(0));
    wordLimitNum_->setFont(gfx::Font::helvetica(14));
    wordLimitNum_->setTextColor(gfx::Color::lightGray());
    wordLimitNum_->setBackgroundColor(gfx::Color::clear());
    wordLimitNum_->setTextAlignment(gfx::TextAlignment::Right);
    view()->addSubview(wordLimitNum_);

    initRightNavBtm();
    setRightNavBtmTitle("发布");
    initProgress();
}

void PostCommentViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void PostCommentViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The keyboard comes with the screen, also when the view was made before the window had it.
    if (commentView_ && !commentView_->isFirstResponder())
        commentView_->becomeFirstResponder();
}

// Only leaving the navigation stack cancels the send; a screen merely covered by another keeps its
// call.
void PostCommentViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    if (isMovingFromParentViewController())
        calls_->cancelAll();
}

void PostCommentViewController::textViewDidChange(ui::TextView& textView)
{
    // A composition still under way is counted once it is committed.
    if (textView.markedTextRange())
        return;
    std::string text = textView.text();
    // Whole characters are kept, so the cut can fall below the limit: if unit 500 is the first
    // half of a surrogate pair, that character goes too and the counter shows "499/500".
    if (fnd::utf16Length(text) > kMaxLength) {
        text = fnd::utf16PrefixOfWholeCharacters(text, kMaxLength);
        textView.setText(text);
    }
    wordLimitNum_->setText(commentCounterText(fnd::utf16Length(text)));
}

// The flag blocks a second send even when there is no bar button to disable.
void PostCommentViewController::setSending(bool sending)
{
    sending_ = sending;
    if (rightNavItem())
        rightNavItem()->setEnabled(!sending);
}

void PostCommentViewController::rightNavItemClicked()
{
    if (sending_ || !commentView_)
        return;
    const std::string text = commentView_->text();
    if (text.empty()) {
        Common::alerViewTip("评论不能为空");
        return;
    }
    setSending(true);
    // The work step takes copies, so it does not touch the screen or its fields from the worker.
    calls_->start(
        *this, kCommentSendKind,
        [text, lectureId = lectureId_, userId = userId_, type = type_] {
            const bool sent = JobForumRequest::CommentForContentTextLectureIdUserIDPraiseType(text, lectureId, userId,
                                                                                              type);
            // The request keeps the service's text (or the network text) for its caller.
            return std::pair { sent, sent ? std::string() : UserDataManager::sharedUserDataManager()->getErrMsg() };
        },
        [](PostCommentViewController& screen, std::pair<bool, std::string> result) {
            // Cleared before the result is looked at, so a failed send can be tried again with the
            // text still in the box.
            screen.setSending(false);
            if (!result.first) {
                Common::alerViewTip(result.second.empty() ? RequestCall::kNetworkErrorText : result.second);
                return;
            }
            auto alert = ui::AlertView::create(
                "提示", "评论成功", std::static_pointer_cast<ui::AlertViewDelegate>(screen.sharedBase()),
                std::string("确定"));
            alert->setTag(kSuccessAlertTag);
            alert->show();
        });
}

// Pops only while this screen is on top; otherwise popViewController would take away whichever
// screen covers it.
void PostCommentViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int)
{
    if (alertView.tag() != kSuccessAlertTag)
        return;
    if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this)
        navigation->popViewController(true);
}
