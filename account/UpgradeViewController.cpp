#include "account/UpgradeViewController.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "web/ShareWebViewController.h"

std::shared_ptr<UpgradeViewController> UpgradeViewController::create()
{
    return std::make_shared<UpgradeViewController>();
}

void UpgradeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    initNavBar();
    setBackBtmTitle("返回");
    setTitle(std::string("会员等级"));
    const auto bounds = view()->bounds();
    web_ = ui::WebView::create({0, 64, bounds.width(), bounds.height() - 64});
    web_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(web_);
}

void UpgradeViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
    BdhDtmIShZYWTJbd();
}

void UpgradeViewController::BdhDtmIShZYWTJbd()
{
    send(kMemberUpgradeTag, "/msg/memberUpgrade", fnd::Value::object());
}

void UpgradeViewController::send(int tag, const char* method, const fnd::Value& parameters)
{
    const auto parameter = Common::desEncryptionParma(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, tag, method);
    sent_[request.get()] = RequestEnvelope::body(method, parameter);
    request->startAsynchronous();
}

void UpgradeViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (auto found = sent_.find(request.get()); found != sent_.end()) {
        ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(found->second), request->responseData().size());
        sent_.erase(found);
    }
    const auto reply = judgeReply(request->error().has_value(), request->responseString());
    if (!reply.succeeded() || !reply.data.is_object())
        return;
    if (request->tag() == kMemberUpgradeTag) {
        url_ = reply.data.contains("meberUpgradeUrl") ? fnd::stringValue(reply.data["meberUpgradeUrl"]) : "";
        const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
        send(kTicksTag, "/inviteCode/getTicks", {{"userId", userId.value_or("")}});
    } else if (request->tag() == kTicksTag) {
        ticks_ = reply.data.contains("ticks") ? fnd::stringValue(reply.data["ticks"]) : "";
        // The same sign-in address as the in-app page builds with neither flag set.
        web_->loadRequest(ui::URLRequest::withURL(ShareWebViewController::ticketedAddress(
            url_, ticks_, "0", "0", AppConfig::webRoot(), Common::getAppVersion())));
    }
}

void UpgradeViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    sent_.erase(request.get());
}
