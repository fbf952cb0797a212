/*
 * Runs the feedback form: star ratings, a comment box and a submit button, plus a count badge
 * beside the bar button that opens the user's threads. The badge sits on the window, so it follows
 * the screen's appearances by hand: viewDidAppear() adds it, places it and asks for the count,
 * viewWillDisappear() removes it and drops the request. The comment box holds its placeholder as
 * real text, so the code compares against kPlaceholder to tell it from a typed comment. Submitting
 * goes through calls_ and ends in feedbackAnswered().
 */
#include "account/OpinionViewController.h"

#include "account/MyOpinionViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "service/CommonReques.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "service/UserRequest.h"
#include "views/CellLabel.h"
#include "views/RatingBar.h"

namespace {

constexpr const char* kOpinionCountMethod = "/msg/msgCount";
constexpr const char* kOpinionFeedbackKind = "feedback";
constexpr double kOpinionRiseSeconds = 0.2;

gfx::Color opinionDarkGrey()
{
    return gfx::Color::fromRgb255(85, 85, 85);
}

// Marks the placeholder; typed text is drawn in opinionDarkGrey(), and the editing callbacks
// switch between the two.
gfx::Color opinionPlaceholderGrey()
{
    return gfx::Color::fromRgb255(153, 153, 153);
}

void opinionAlert(std::string title, std::string message)
{
    ui::AlertView::create(std::move(title), std::move(message), {}, std::string("确定"))->show();
}

} // namespace

std::shared_ptr<OpinionViewController> OpinionViewController::create()
{
    return std::make_shared<OpinionViewController>();
}

OpinionViewController::~OpinionViewController()
{
    // The badge lives on the window, not in this screen's views.
    if (dot_)
        dot_->removeFromSuperview();
    if (countRequest_)
        countRequest_->cancel();
}

// Used for the way up and the way down, so both calls must get the same value or the view would
// not return to its place.
double OpinionViewController::editingRise()
{
    return ui::Screen::main().bounds().height() == 568 ? 100 : 150;
}

void OpinionViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    std::weak_ptr<OpinionViewController> weakSelf = std::static_pointer_cast<OpinionViewController>(sharedBase());
    const double width = ui::Screen::main().bounds().width();
    // From system 7 on the view runs under the bars, hence the start 64 points lower.
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 74 : 10;

    initRightNavBtm();
    setRightNavBtmTitle("我的反馈");

    // Has no parent yet: viewDidAppear() puts it on the window, and countEnded() unhides it. This
    // frame holds until placeDot() finds the bar button.
    dot_ = ui::Button::create(ui::ButtonType::System, {width - 82, 25, 17, 17});
    if (auto reddot = Common::fileLoadPNGWithName("icon_systemnote_reddot"))
        dot_->setBackgroundImage(*reddot);
    // Lets touches through to whatever lies under the badge.
    dot_->setUserInteractionEnabled(false);
    dot_->titleLabel()->setFont(gfx::Font::helvetica(11));
    dot_->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
    dot_->setTitleColor(gfx::Color::white());
    dot_->setHidden(true);

    auto panel = ui::View::create({0, top, width, 170});
    panel->setBackgroundColor(gfx::Color::white());
    view()->addSubview(panel);
    auto header = addCellLabel(*view(), {15, top, 320, 40}, 15, opinionDarkGrey());
    header->setText("您问我爱你有多深，那要看您给我的评分！");
    // The rows go onto the screen's view after the panel, so the panel forms their background
    // instead of covering them. With the header ending at 114, aspect 2 gets y 114 + 60 = 174. The
    // tag is how ratingBar() finds each bar again.
    for (int aspect = 0; aspect < kAspects; ++aspect) {
        auto title = addCellLabel(*view(), {15, header->frame().maxY() + 30.0 * aspect, 60, 30}, 14, opinionDarkGrey());
        title->setText(rateList_[static_cast<std::size_t>(aspect)]);
        auto bar = RatingBar::initWithFrame({title->frame().maxX() - 5, title->frame().y(), 140, 30});
        bar->setBackgroundColor(gfx::Color::white());
        bar->setTag(kFirstRatingTag + aspect);
        bar->setName(rateList_[static_cast<std::size_t>(aspect)]);
        view()->addSubview(bar);
    }
    view()->setBackgroundColor(gfx::Color::fromRgb255(248, 248, 248));

    textView_ = ui::TextView::create({0, panel->frame().maxY() + 10, width, 140});
    textView_->setText(kPlaceholder);
    textView_->setFont(gfx::Font::helvetica(16));
    textView_->setTextColor(opinionPlaceholderGrey());
    textView_->setDelegate(weakSelf);
    view()->addSubview(textView_);

    view()->setUserInteractionEnabled(true);
    auto tap = ui::TapGestureRecognizer::create(weakSelf, [weakSelf](ui::GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->viewClickEvent();
    });
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    setTitle(std::string("意见反馈"));

    sendBtn_ = ui::Button::create(ui::ButtonType::Custom, {20, textView_->frame().maxY() + 30, 280, 37});
    sendBtn_->setBackgroundImage(imageWithColor(Common::getBtnColor()));
    sendBtn_->setTitle(std::string("提交"));
    sendBtn_->setTitleColor(gfx::Color::white());
    sendBtn_->titleLabel()->setFont(gfx::Font::helvetica(16));
    sendBtn_->setCornerRadius(4);
    sendBtn_->setClipsToBounds(true);
    sendBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->sendFeedbackEvent();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(sendBtn_);

    initProgress();
}

void OpinionViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void OpinionViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (auto window = ui::Application::shared().firstWindow()) {
        window->addSubview(dot_);
        placeDot(*window);
    }
    getMessageCount();
}

void OpinionViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Ending the edit lowers a raised view and restores an empty box's placeholder through
    // textViewDidEndEditing().
    textView_->resignFirstResponder();
    removeDot();
}

void OpinionViewController::placeDot(ui::Window& window)
{
    // Left of the bar's "我的反馈", centred on its line: the bar sets the title as wide as its
    // font makes it, so a place fixed by numbers lands on its first character.
    auto navigation = navigationController();
    auto item = navigation && rightNavItem() ? navigation->navigationBar()->viewForItem(*rightNavItem()) : nullptr;
    auto button = std::dynamic_pointer_cast<ui::Button>(item);
    // Without a bar button the badge keeps the frame it had.
    if (!button)
        return;
    const gfx::Rect title = button->convertRectToView(button->titleRect(), &window);
    const gfx::Size size = dot_->frame().size;
    // A title starting at x 250 with its middle at y 42 puts a 17-point badge at x 231 and y 33.5.
    dot_->setFrame({title.minX() - size.width - 2, title.midY() - size.height / 2, size.width, size.height});
}

void OpinionViewController::removeDot()
{
    dot_->removeFromSuperview();
    if (countRequest_) {
        // Emptied before cancel(), so a completion caused by cancelling is ignored by
        // countEnded(); the loading animation it would have ended is therefore ended here.
        auto pending = std::move(countRequest_);
        pending->cancel();
        endLoadingAnimation();
    }
}

void OpinionViewController::rightNavItemClicked()
{
    auto list = MyOpinionViewController::create();
    list->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(list, true);
}

void OpinionViewController::getMessageCount()
{
    if (countRequest_)
        countRequest_->cancel();
    startLoadingAnimation();
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    countRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        {}, Common::desEncryptionParma({{"userId", userId}}), 0, kOpinionCountMethod);
    std::weak_ptr<OpinionViewController> weakSelf = std::static_pointer_cast<OpinionViewController>(sharedBase());
    // The request was made without a delegate, so this handler serves success and failure alike
    // and has to be set before the start. It holds the screen weakly, so a pending count does not
    // keep the screen alive.
    countRequest_->onCompleted = [weakSelf](net::HttpRequest& request) {
        if (auto self = weakSelf.lock())
            self->countEnded(request);
    };
    countRequest_->startAsynchronous();
}

void OpinionViewController::countEnded(net::HttpRequest& request)
{
    // Only the current request counts; a replaced or dropped one must not touch the badge or the
    // animation.
    if (countRequest_.get() != &request)
        return;
    countRequest_.reset();
    endLoadingAnimation();
    const auto reply = judgeReply(request.error().has_value(), request.responseString(), kOpinionCountMethod);
    if (!reply.reply.is_object()) {
        Common::alerViewTip(RequestCall::kNetworkErrorText);
        return;
    }
    // The count is read whatever the reply's code; without one the badge hides.
    const fnd::Value* count = nullptr;
    if (const auto* body = fnd::member(reply.reply, "mobileRespBody"))
        if (const auto* data = fnd::member(*body, "data"))
            count = fnd::member(*data, "cusMsgCount");
    // Kept as text because it is also the badge's title. A count of 3 shows "3", while 0 or a
    // negative count hides the badge.
    dotNum_ = count && !count->is_null() ? fnd::stringValue(*count) : std::string();
    if (fnd::intValue(fnd::Value(dotNum_)) < 1) {
        dot_->setHidden(true);
        return;
    }
    dot_->setHidden(false);
    dot_->setTitle(dotNum_);
}

void OpinionViewController::viewClickEvent()
{
    textView_->resignFirstResponder();
}

// Removes the placeholder so that typing starts in an empty box. raised_ guards the shift because
// moveView() is relative: a second rise without a fall between would lift the view twice.
void OpinionViewController::textViewDidBeginEditing(ui::TextView& textView)
{
    if (textView.text() == kPlaceholder) {
        textView.setTextColor(opinionDarkGrey());
        textView.setText("");
    }
    if (!raised_) {
        raised_ = true;
        moveView(-editingRise());
    }
}

// Undoes textViewDidBeginEditing(): an empty box gets its placeholder and grey back, and the view
// comes down only if it was raised.
void OpinionViewController::textViewDidEndEditing(ui::TextView& textView)
{
    if (textView.text().empty()) {
        textView.setTextColor(opinionPlaceholderGrey());
        textView.setText(kPlaceholder);
    }
    if (raised_) {
        raised_ = false;
        moveView(editingRise());
    }
}

// Shifts relative to the current frame: -100 takes y from 0 to -100, and +100 takes it back. Each
// rise therefore needs exactly one matching fall.
void OpinionViewController::moveView(double by)
{
    auto moved = view();
    ui::View::animate(kOpinionRiseSeconds, [moved, by] {
        const auto frame = moved->frame();
        moved->setFrame({frame.x(), frame.y() + by, frame.width(), frame.height()});
    });
}

// Looks the bar up by the tag given in viewDidLoad(). Before the view is loaded the result is
// null, and view() is not touched.
std::shared_ptr<RatingBar> OpinionViewController::ratingBar(int aspect)
{
    if (!isViewLoaded())
        return nullptr;
    return std::dynamic_pointer_cast<RatingBar>(view()->viewWithTag(kFirstRatingTag + aspect));
}

void OpinionViewController::sendFeedbackEvent()
{
    if (calls_.running(kOpinionFeedbackKind))
        return;
    const bool commented = textView_->text() != kPlaceholder;
    std::array<std::string, kAspects> grades;
    // Without a comment every aspect needs a star; with one, an unrated aspect goes out as an
    // empty string. Ratings of 4, 0, 5 and 3 stop at the second aspect with an alert if there is
    // no comment, and are sent as "4", "", "5" and "3" if there is.
    for (int aspect = 0; aspect < kAspects; ++aspect) {
        const int stars = ratingBar(aspect)->starNumber();
        if (stars != 0) {
            grades[static_cast<std::size_t>(aspect)] = std::to_string(stars);
        } else if (!commented) {
            opinionAlert("提示", "请给我们评价信息吧！");
            return;
        }
    }
    // Counted in UTF-16 units, where a common Chinese character is one; a text of exactly
    // kMaxCommentLength passes.
    if (fnd::utf16Length(textView_->text()) > kMaxCommentLength) {
        opinionAlert("提示", "评价信息请不要超过650字！");
        return;
    }
    // The placeholder is no comment: an empty one goes out and the form keeps showing it.
    const std::string comment = commented ? textView_->text() : std::string();
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    // Disabled only after the checks, since their early returns would leave it off;
    // feedbackAnswered() enables it again.
    sendBtn_->setEnabled(false);
    // The work captures copies of the id, comment and grades, not the screen, which only the
    // second lambda receives.
    calls_.start(
        *this, kOpinionFeedbackKind,
        [userId, comment, grades] {
            FeedbackAnswer answer;
            answer.status = UserRequest::userFeedbackCommentUiConvenienceSpeedAbundantReadablity(
                userId, comment, grades[0], grades[1], grades[2], grades[3], "");
            // The shared error text is read right after the call so that it travels with this
            // answer.
            if (answer.status < 0)
                answer.errorText = UserDataManager::sharedUserDataManager()->getErrMsg();
            return answer;
        },
        [](OpinionViewController& screen, FeedbackAnswer answer) { screen.feedbackAnswered(answer); });
}

// A negative status keeps the form as filled in, ready for another try; zero or more clears it.
void OpinionViewController::feedbackAnswered(const FeedbackAnswer& answer)
{
    sendBtn_->setEnabled(true);
    if (answer.status < 0) {
        opinionAlert("提示", answer.errorText);
        return;
    }
    opinionAlert("正确", "感谢您的反馈！");
    resetForm();
}

// The placeholder goes in before the focus is given up, so textViewDidEndEditing() finds text in
// the box and only lowers the view. Needs a loaded view, because ratingBar() returns null
// otherwise.
void OpinionViewController::resetForm()
{
    textView_->setTextColor(opinionPlaceholderGrey());
    textView_->setText(kPlaceholder);
    textView_->resignFirstResponder();
    for (int aspect = 0; aspect < kAspects; ++aspect) {
        auto bar = ratingBar(aspect);
        bar->setStarNumber(0);
        bar->desc()->setText("");
    }
}
