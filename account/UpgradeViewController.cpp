#include "account/UpgradeViewController.h"

#include "account/WhoSeeMeVC.h"
#include "campus/SelectUniversityViewController.h"
#include "company/BookEntViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/OutsideAddress.h"
#include "jobs/DeliverRecordViewController.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"
#include "search/EntPicSearchViewController.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "web/ShareWebViewController.h"

namespace {
// Its length, 7, is also the offset at which the command word starts, so the prefix test and the
// cut both rely on this one constant.
constexpr std::string_view kCommandScheme = "objc://";
} // namespace

std::shared_ptr<UpgradeViewController> UpgradeViewController::create()
{
    return std::make_shared<UpgradeViewController>();
}

std::string UpgradeViewController::loginAddress(const std::string& url, const std::string& ticks,
                                                const std::string& webRoot, const std::string& version)
{
    return ShareWebViewController::loginFormAddress(url, ticks, webRoot, version);
}

void UpgradeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("会员等级"));
    const auto bounds = view()->bounds();
    // The page gets the height left below the top 64: a view 568 high gives a web view 504 high,
    // and the flexible mask keeps that fit when the view is resized.
    web_ = ui::WebView::create({0, 64, bounds.width(), bounds.height() - 64});
    web_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    web_->setDelegate(std::static_pointer_cast<UpgradeViewController>(sharedBase()));
    view()->addSubview(web_);
}

void UpgradeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    // Coming back from a pushed screen passes through here too, so the chain starts over and, if
    // it succeeds, loads the page afresh.
    BdhDtmIShZYWTJbd();
}

void UpgradeViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The map is emptied before anything is cancelled: should cancel() call back into
    // requestFailed, it finds no entry, so no alert appears and the map being walked is not
    // changed.
    auto pending = std::move(sent_);
    sent_.clear();
    for (auto& [key, sent] : pending)
        sent.request->cancel();
}

void UpgradeViewController::BdhDtmIShZYWTJbd()
{
    send(kMemberUpgradeTag, "/msg/memberUpgrade", fnd::Value::object());
}

void UpgradeViewController::send(int tag, const char* method, const fnd::Value& parameters)
{
    // The same converted parameter goes into the request and into the stored body, from which
    // requestFinished later measures the upload.
    const auto parameter = Common::desEncryptionParma(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, tag, method);
    // Listed before the start, so that even an immediate callback finds its entry. The entry
    // shares ownership of the request, which keeps the raw pointer used as key valid.
    sent_[request.get()] = {request, RequestEnvelope::body(method, parameter)};
    request->startAsynchronous();
}

void UpgradeViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    auto found = sent_.find(request.get());
    if (found == sent_.end())
        return;
    // Measured before the erase, which destroys the body, and before the reply is judged, so that
    // refused replies are counted as well.
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(found->second.body), request->responseData().size());
    sent_.erase(found);
    const auto reply = judgeReply(request->error().has_value(), request->responseString(), RequestEnvelope::sentMethod(*request));
    // A refused reply ends the chain without an alert and leaves url_, ticks_ and the page as they
    // were.
    if (!reply.succeeded())
        return;
    const auto* data = reply.data.is_object() ? &reply.data : nullptr;
    if (request->tag() == kMemberUpgradeTag) {
        const auto* address = data ? fnd::member(*data, "meberUpgradeUrl") : nullptr;
        // A missing field becomes empty text and does not stop the chain; the ticket is requested
        // either way.
        url_ = address ? fnd::stringValue(*address) : "";
        const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
        send(kTicksTag, "/inviteCode/getTicks", {{"userId", userId.value_or("")}});
    } else if (request->tag() == kTicksTag) {
        const auto* ticket = data ? fnd::member(*data, "ticks") : nullptr;
        ticks_ = ticket ? fnd::stringValue(*ticket) : "";
        web_->loadRequest(ui::URLRequest::withURL(loginAddress(url_, ticks_, AppConfig::webRoot(),
                                                               Common::getAppVersion())));
    }
}

void UpgradeViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (sent_.erase(request.get()) > 0)
        Common::alerViewTip(RequestCall::kNetworkErrorText);
}

bool UpgradeViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
                                                                           const ui::URLRequest& request,
                                                                           ui::WebViewNavigationType)
{
    const std::string& address = request.url;
    if (!fnd::hasPrefix(address, kCommandScheme))
        return true;
    // The sender is judged by the page now in the view, because the command address itself does
    // not tell who gave it.
    const auto shown = webView.request();
    if (shown && OutsideAddress::isOnWebHost(shown->url))
        runCommand(address.substr(kCommandScheme.size(), address.find('?') - kCommandScheme.size()));
    return false;
}

void UpgradeViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    const auto shown = webView.request();
    if (shown && OutsideAddress::isOnWebHost(shown->url))
        webView.runScript(kBridgeScript);
}

void UpgradeViewController::runCommand(const std::string& command)
{
    if (command == "back") {
        if (auto navigation = navigationController())
            navigation->popViewController(true);
    } else if (command == "begincustom") {
        pushScreen(BookEntViewController::create());
    } else if (command == "deliverlist") {
        pushScreen(DeliverRecordViewController::create());
    } else if (command == "mycustomized") {
        auto talks = SelectUniversityViewController::create();
        talks->setIsFromCustom(true);
        pushScreen(talks);
    } else if (command == "whoseeme") {
        pushScreen(WhoSeeMeVC::create());
    } else if (command == "jobsearch") {
        navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string("")));
        auto search = EntPicSearchViewController::initWithKeyWord("");
        search->setPushFlag(1);
        pushScreen(search);
    }
}

void UpgradeViewController::pushScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}
