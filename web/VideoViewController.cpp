#include "web/VideoViewController.h"

#include "core/AppConfig.h"
#include "home/OutsideAddress.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "web/PageCommand.h"

namespace {

// Each function only assigns document.location, so a call reaches the client as a load request.
// The prefixes here must match those tested in the load decision, and "strShare=" is the marker
// the text is cut out after.
constexpr std::string_view kVideoScript = R"JS(var jobclient =                  {finish: function () {document.location = "objc://back";},         shareFriends: function (title,strShare) {document.location = "objc://shareFriends?title="+title+"&strShare="+strShare;},  };)JS";

} // namespace

std::shared_ptr<VideoViewController> VideoViewController::create()
{
    return std::make_shared<VideoViewController>();
}

// The web view is shared and can outlive this object, so both delegates are emptied before it
// goes.
VideoViewController::~VideoViewController()
{
    fnd::NotificationCenter::defaultCenter().removeObserver(this);
    if (web_) {
        web_->setDelegate({});
        web_->scrollView()->setDelegate({});
    }
}

std::string_view VideoViewController::pageScript() { return kVideoScript; }

const std::vector<std::string>& VideoViewController::shareChannels()
{
    static const std::vector<std::string> channels{"sina", "tencent", "email", "sms", "wechatSession", "wechatTimeline"};
    return channels;
}

void VideoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    navView_ = ui::View::create({});
    navView_->setBackgroundColor(gfx::Color::fromRgb255(63, 191, 190));
    view()->addSubview(navView_);
    web_ = ui::WebView::create({});
    auto self = std::static_pointer_cast<VideoViewController>(sharedBase());
    web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self));
    web_->scrollView()->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    view()->addSubview(web_);
    // Runs only after strip and web view both exist; before that layoutForOrientation returns
    // without setting a frame.
    layoutForOrientation(ui::Screen::main().interfaceOrientation());
    // The observer holds the screen weakly, so the subscription does not keep it alive.
    std::weak_ptr<VideoViewController> weakSelf = self;
    fnd::NotificationCenter::defaultCenter().addObserver(
        weakSelf, ui::Screen::orientationDidChangeNotification, [weakSelf](const fnd::Notification&) {
            if (auto screen = weakSelf.lock())
                screen->layoutForOrientation(ui::Screen::main().interfaceOrientation());
        });
    url_ = kVideoPath;
    web_->loadRequest(ui::URLRequest::withURL(AppConfig::webRoot() + url_));
}

void VideoViewController::layoutForOrientation(fnd::Device::Orientation orientation)
{
    if (!navView_ || !web_)
        return;
    // The upright screen's sides, turned as the person holds the phone.
    const auto upright = ui::Screen::main().bounds();
    // With upright bounds of 375 by 667, a phone on its side gives across 667 and down 375: the
    // strip is 667 by 20 and the page 667 by 355, starting at y 20.
    const bool landscape = fnd::Device::isLandscape(orientation);
    const double across = landscape ? upright.height() : upright.width();
    const double down = landscape ? upright.width() : upright.height();
    navView_->setFrame({0, 0, across, 20});
    web_->setFrame({0, 20, across, down - 20});
}

void VideoViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void VideoViewController::viewWillDisappear(bool animated)
{
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    BaseViewController::viewWillDisappear(animated);
}

void VideoViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Pulling the page down past its top is undone at once, so no gap opens under the strip.
    // Setting the offset to 0 cannot repeat this, as the test wants y below 0.
    if (web_ && &scrollView == web_->scrollView().get() && scrollView.contentOffset().y < 0)
        scrollView.setContentOffset({0, 0});
}

bool VideoViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
    const ui::URLRequest& request, ui::WebViewNavigationType)
{
    // Matching is by prefix, so whatever follows the command name, such as the query, does not
    // hinder it. Addresses that match neither command load normally.
    const bool back = request.url.starts_with("objc://back");
    const bool share = request.url.starts_with("objc://shareFriends");
    if (!back && !share)
        return true;
    // As in the in-app page: only our own page itself may ask.
    if (!PageCommand::mayCommand(webView, request))
        return false;
    if (back)
        dismissViewController(true);
    else
        shareFriends(PageCommand::decoded(PageCommand::pieceAfter(request.url, "strShare=")).value_or(""));
    // A command is not a page: refusing the load keeps the web view on what it shows.
    return false;
}

void VideoViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    // There may be no request yet, hence the check. The statement is run again after each finished
    // load because a new document starts without the earlier one's script variables.
    const auto shown = webView.request();
    if (shown && OutsideAddress::isOnWebHost(shown->url))
        webView.runScript(kVideoScript);
}

void VideoViewController::shareFriends(const std::string& text)
{
    svc::SocialShare::shared().presentShareSheet(AppConfig::value("analyticsAppKey"), text, "icon.png", shareChannels());
}
