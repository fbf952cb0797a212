/*
 * Fetches one report, parses it and hands control to the subclass's layoutReport(). viewDidLoad()
 * builds the bar item and the scrolling page before it starts the request, and the reply comes
 * back through callbacks that hold the screen weakly. Sharing runs separately: a tap opens a
 * panel, the panel obtains the text and calls shareTextWithTypes(), which posts it.
 */
#include "assessment/ExamReportViewController.h"

#include "assessment/ExamReply.h"
#include "assessment/ExamReport.h"
#include "core/Common.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/XmlDocument.h"
#include "platform/graphics/Font.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

ExamReportViewController::ExamReportViewController(std::string userId, int examType, std::string title)
    : userId_(std::move(userId)), examType_(examType), title_(std::move(title))
{
}

ExamReportViewController::~ExamReportViewController()
{
    // request_ is set only while a reply is outstanding, so a finished fetch is not cancelled
    // here.
    if (request_)
        request_->cancel();
}

void ExamReportViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(title_);
    view()->setBackgroundColor(gfx::Color::white());
    // The screen keeps the bar item and the item keeps its closure, so a strong pointer here would
    // form a cycle and the destructor would not run.
    std::weak_ptr<ExamReportViewController> weakSelf = std::static_pointer_cast<ExamReportViewController>(sharedBase());
    auto share = ui::BarButtonItem::create(std::string(kShareItemTitle), ui::BarButtonItemStyle::Plain, weakSelf,
                                           [weakSelf](ui::BarButtonItem&) {
                                               if (auto screen = weakSelf.lock())
                                                   screen->shareBtnDidClicked();
                                           });
    const bool white = Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
    share->setTitleTextAttributes({ white ? gfx::Color::white() : gfx::Color::black(), gfx::Font::helvetica(16) });
    navigationItem().setRightBarButtonItem(share);

    const auto screen = ui::Screen::main().bounds();
    const double top = fnd::Device::current().systemVersionNumber() >= 7 ? 64 : 0;
    scrollView_ = ui::ScrollView::create({ 0, top, screen.width(), screen.height() });
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setShowsVerticalScrollIndicator(true);
    scrollView_->setDirectionalLockEnabled(true);
    scrollView_->setUserInteractionEnabled(true);
    scrollView_->setBackgroundColor(gfx::Color::white());
    scrollView_->setContentSize({ screen.width(), screen.height() });
    view()->addSubview(scrollView_);

    initProgress();
    // Comes after the scroll view is in place, because layoutReport() adds its views to it when
    // the reply arrives.
    getReportDetails();
}

void ExamReportViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void ExamReportViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // Going below a newly pushed screen leaves the panel alone; only removal from the stack hides
    // it.
    if (isMovingFromParentViewController() && shareViewController_ && shareViewController_->isShow())
        shareViewController_->hide();
}

void ExamReportViewController::getReportDetails()
{
    startLoadingAnimation();
    const fnd::Value parameters { { "userId", userId_ }, { "type", std::to_string(examType_) } };
    std::weak_ptr<ExamReportViewController> weakSelf = std::static_pointer_cast<ExamReportViewController>(sharedBase());
    // Common gate of both callbacks. It returns null when the screen is gone or off its stack;
    // otherwise it forgets the request and ends the loading overlay started above. The returned
    // pointer keeps the screen alive while the callback runs.
    auto live = [weakSelf]() -> std::shared_ptr<ExamReportViewController> {
        auto screen = weakSelf.lock();
        if (!screen || !screen->onStack())
            return nullptr;
        screen->request_.reset();
        screen->endLoadingAnimation();
        return screen;
    };
    request_ = Common::newOperationManager()->post(
        "", Common::setRequestBodyWithMethod(parameters, kReportMethod),
        [live](const fnd::Value& reply) {
            auto screen = live();
            if (!screen)
                return;
            // On a failure code the service's own description is shown and layoutReport() is not
            // called, so the page stays empty.
            if (ExamReply::code(reply) != ExamReply::kSucceeded) {
                Common::alerViewTip(ExamReply::description(reply));
                return;
            }
            const auto* content = ExamReply::content(reply);
            // Content that is absent or not a string gives a null document, and layout still runs.
            // Subclasses therefore have to test xmlDoc() before using it.
            screen->setXmlDoc(content && content->is_string()
                                  ? ExamReport::parse(content->get_ref<const std::string&>())
                                  : nullptr);
            screen->layoutReport();
        },
        [live](const net::Error&) {
            if (live())
                Common::alerViewTip(ExamReply::kNetworkText);
        });
}

void ExamReportViewController::shareBtnDidClicked()
{
    // isShow() turns false as soon as hide() starts, so a new panel can be opened while the old
    // one is still sliding out.
    if (shareViewController_ && shareViewController_->isShow())
        return;
    // Replaces the last panel. If that one was still waiting for its share text and nothing else
    // holds it, its reply is dropped.
    shareViewController_ = ExamResultShareViewController::initUserId(userId_, examType_);
    // Set before the slide begins, so a second tap during the animation is refused by the test
    // above.
    shareViewController_->setIsShow(true);
    shareViewController_->setDelegate(std::static_pointer_cast<ExamReportViewController>(sharedBase()));
    shareViewController_->showInView(view());
}

void ExamReportViewController::shareTextWithTypes(const std::string& text, const std::vector<svc::ShareChannel>& types)
{
    // The panel calls this only after a request of its own, and the user may have left the screen
    // in the meantime.
    if (!onStack())
        return;
    std::weak_ptr<ui::ViewController> from = sharedBase();
    std::weak_ptr<ExamReportViewController> weakSelf = std::static_pointer_cast<ExamReportViewController>(sharedBase());
    for (const auto channel : types) {
        // Each channel reports on its own, so two successful posts show the message twice. Other
        // response codes show nothing here.
        svc::SocialShare::shared().postShare(channel, text, std::nullopt, from, [weakSelf](int responseCode) {
            if (responseCode == svc::kSharePostSucceeded && weakSelf.lock())
                Common::alerViewTip(kSharedText);
        });
    }
}

std::shared_ptr<ui::Button> ExamReportViewController::addShareButton(double y)
{
    const double width = ui::Screen::main().bounds().width();
    auto button = ui::Button::create(ui::ButtonType::Custom, { 10, y, width - 20, 40 });
    button->setBackgroundImage(imageWithColor(Common::getBtnColor()));
    button->setTitle(std::string(kShareButtonTitle));
    button->setTitleColor(gfx::Color::white());
    button->titleLabel()->setFont(gfx::Font::helveticaBold(17));
    button->setCornerRadius(4);
    // Without clipping, the background image would cover the rounded corners.
    button->setClipsToBounds(true);
    std::weak_ptr<ExamReportViewController> weakSelf = std::static_pointer_cast<ExamReportViewController>(sharedBase());
    button->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto screen = weakSelf.lock())
            screen->shareBtnDidClicked();
    }, ui::ControlEvent::TouchUpInside);
    scrollView_->addSubview(button);
    // With y at 500 the button ends at 540 and the page scrolls to 640. Views added lower down
    // later would need the content size set again.
    scrollView_->setContentSize({ width, button->frame().maxY() + 100 });
    return button;
}
