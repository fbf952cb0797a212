#include "web/ShareWebViewController.h"

#include "account/UpgradeViewController.h"
#include "account/UserLoginViewController.h"
#include "account/WhoSeeMeVC.h"
#include "assessment/BeginExamViewController.h"
#include "assessment/CreativityExamViewController.h"
#include "assessment/EQExamViewController.h"
#include "assessment/JobExamViewController.h"
#include "assessment/PressureExamResultViewController.h"
#include "assessment/SkillsExamResultViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "company/EntJobListViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/OutsideAddress.h"
#include "jobs/DeliverRecordViewController.h"
#include "jobs/PartTimeViewController.h"
#include "jobs/SimilarJobViewController.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/WebView.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"
#include "resume/MyPageViewController.h"
#include "search/EntPicSearchViewController.h"
#include "share/InviteViewController.h"
#include "share/ShareViewController.h"

#include <string_view>

namespace {
constexpr const char* kTicketMethod = "/inviteCode/getTicks";
constexpr int kTicketTag = 0;
}

std::shared_ptr<ShareWebViewController> ShareWebViewController::create()
{
    return std::make_shared<ShareWebViewController>();
}

ShareWebViewController::ShareWebViewController() = default;
ShareWebViewController::~ShareWebViewController() = default;

void ShareWebViewController::back()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

gfx::Rect ShareWebViewController::webFrame()
{
    const auto bounds = view()->bounds();
    return {0, 64, bounds.width(), bounds.height() - 64};
}

void ShareWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // The page stays inside the screen's own view, below the bar, so that the bar's back item
    // leaves it whatever the page does.
    web_ = ui::WebView::create(webFrame());
    web_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(
        std::static_pointer_cast<ShareWebViewController>(sharedBase())));
    if (isShowNav_ == "1")
        setTitle(navTitle_);
    view()->addSubview(web_);
    initProgress();
    startLoadingAnimation();
    view()->setBackgroundColor(gfx::Color::white());
}

void ShareWebViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
}

void ShareWebViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    auto session = UserDataManager::sharedUserDataManager();
    if (!session->isLogin())
        loadAddress(url_);
    else if (isLogined_ == 0)
        BdhDtmIShZYWTJbd();
}

void ShareWebViewController::setUrlWithFlagsOff(std::string url)
{
    setUrl(std::move(url));
    setIsCheckLogin("0");
    setIsShowNav("0");
    setNavTitle("0");
    setIsPassPort("0");
    setIsOrginURL("0");
}

std::string ShareWebViewController::ticketedAddress(const std::string& url, const std::string& ticks,
    const std::string& isPassPort, const std::string& isOrginURL, const std::string& webRoot,
    const std::string& version)
{
    std::string address;
    const bool onWebHost = OutsideAddress::isSameOrigin(url, webRoot);
    if (isPassPort == "1" && onWebHost) {
        address = url + "?ticks=" + fnd::percentEncode(ticks, fnd::kUrlUnreservedAllowed);
    } else if (isOrginURL == "1" || isPassPort == "1") {
        // a page of another origin opens as it is: the ticket goes only to our own web host
        address = url;
    } else {
        address = webRoot + "/touch/teach/login?ticks=" + fnd::percentEncode(ticks, fnd::kUrlUnreservedAllowed)
            + "&s=" + fnd::percentEncode(pathAfterHost(url), fnd::kUrlUnreservedAllowed);
    }
    address += (address.find('?') != std::string::npos ? "&iv=" : "?iv=") + version;
    return address;
}

std::string ShareWebViewController::pathAfterHost(const std::string& url)
{
    // Trailing "/" kept: an empty last piece still adds its slash.
    std::string path;
    std::size_t start = 0;
    int piece = 0;
    for (;;) {
        const auto slash = url.find('/', start);
        const auto end = slash == std::string::npos ? url.size() : slash;
        if (++piece >= 4)
            path += "/" + url.substr(start, end - start);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return path;
}

void ShareWebViewController::BdhDtmIShZYWTJbd()
{
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId)
        return;
    startLoadingAnimation();
    const auto parameter = Common::desEncryptionParma({{"userId", *userId}});
    if (ticketRequest_)
        ticketRequest_->cancel();
    ticketRequest_ = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
        std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), parameter, kTicketTag, kTicketMethod);
    ticketBody_ = RequestEnvelope::body(kTicketMethod, parameter);
    ticketRequest_->startAsynchronous();
}

void ShareWebViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != ticketRequest_)
        return;
    ticketRequest_.reset();
    endLoadingAnimation();
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(ticketBody_), request->responseData().size());
    const auto reply = judgeReply(request->error().has_value(), request->responseString());
    if (!reply.succeeded())
        return;
    ticks_ = reply.data.is_object() && reply.data.contains("ticks") ? fnd::stringValue(reply.data["ticks"]) : "";
    const auto address
        = ticketedAddress(url_, ticks_, isPassPort_, isOrginURL_, AppConfig::webRoot(), Common::getAppVersion());
    startLoadingAnimation();
    loadAddress(address);
    isLogined_ = 1;
}

void ShareWebViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (request != ticketRequest_)
        return;
    ticketRequest_.reset();
    endLoadingAnimation();
}

void ShareWebViewController::loadAddress(const std::string& address)
{
    if (!web_ || address.empty())
        return;
    web_->loadRequest(ui::URLRequest::withURL(address));
}

bool ShareWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
    const ui::URLRequest& request, ui::WebViewNavigationType)
{
    if (std::string_view(request.url).starts_with("http"))
        showReplyStr_ = request.url;
    return true;
}

void ShareWebViewController::webViewDidFinishLoad(ui::WebView&)
{
    endLoadingAnimation();
}

void ShareWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::WebViewError&)
{
    endLoadingAnimation();
    failureAlert_ = ui::AlertView::create("提示", "加载失败",
        std::static_pointer_cast<ui::AlertViewDelegate>(sharedBase()), std::string("返回"), {"重新加载"});
    failureAlert_->show();
}

void ShareWebViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    if (&alertView != failureAlert_.get()) {
        BaseViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
        return;
    }
    failureAlert_.reset();
    if (buttonIndex == alertView.cancelButtonIndex())
        back();
    else
        loadAddress(showReplyStr_);
}

// Page commands.

void ShareWebViewController::pushCommandScreen(const std::shared_ptr<ui::ViewController>& screen)
{
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void ShareWebViewController::loginmethod()
{
    if (UserDataManager::sharedUserDataManager()->getUserId()) {
        BdhDtmIShZYWTJbd();
        return;
    }
    auto login = UserLoginViewController::create();
    login->setDelegate(std::static_pointer_cast<BaseViewController>(sharedBase()));
    pushCommandScreen(login);
}

void ShareWebViewController::invitefriends(const std::string& text)
{
    auto panel = ShareViewController::create();
    panel->setKey("SHARE_CONTENT_CLIENT");
    panel->setInviteCode(text);
    panel->setFlag(1);
    pushCommandScreen(panel);
}

void ShareWebViewController::checkinvite() { pushCommandScreen(InviteViewController::create()); }

void ShareWebViewController::toColumn() { pushCommandScreen(MyPageViewController::create()); }

void ShareWebViewController::bindPhone()
{
    auto binding = BindingViewController::create();
    binding->setDelegate(std::static_pointer_cast<ShareWebViewController>(sharedBase()));
    binding->setFlag(1);
    pushCommandScreen(binding);
}

void ShareWebViewController::bindingPhoneDidSuccess() { loadAddress(url_); }

void ShareWebViewController::hotJobList(const std::string& entId)
{
    auto jobs = EntJobListViewController::create();
    jobs->setEntID(entId);
    jobs->setType(1);
    pushCommandScreen(jobs);
}

void ShareWebViewController::enterJobDetail(const std::string& jobId)
{
    auto posting = PartTimeViewController::create();
    posting->setTypeID(0);
    posting->setJobID(jobId);
    pushCommandScreen(posting);
}

void ShareWebViewController::jobExam(const std::string& title, const std::string& type)
{
    auto introduction = BeginExamViewController::create();
    introduction->setExamTitle(title);
    introduction->setExamType(static_cast<int>(fnd::intValue(fnd::Value(type))));
    pushCommandScreen(introduction);
}

void ShareWebViewController::examresult()
{
    auto centre = JobExamViewController::create();
    centre->setIsDisplayResult(true);
    pushCommandScreen(centre);
}

void ShareWebViewController::jobsearch() { jobsearchWithKeyWord(""); }

void ShareWebViewController::jobsearchWithKeyWord(const std::string& keyword)
{
    // The search's back button shows no text.
    navigationItem().setBackBarButtonItem(ui::BarButtonItem::create(std::string()));
    auto search = EntPicSearchViewController::initWithKeyWord(keyword);
    search->setPushFlag(1);
    pushCommandScreen(search);
}

void ShareWebViewController::similarJob(const std::string& name)
{
    pushCommandScreen(SimilarJobViewController::initWithKey(name));
}

void ShareWebViewController::examresultForIndex(long long index)
{
    const std::string userId = UserDataManager::sharedUserDataManager()->getUserId().value_or("");
    std::shared_ptr<ui::ViewController> report;
    switch (index) {
    case 1:
    case 4:
        report = SkillsExamResultViewController::initUserId(userId, static_cast<int>(index));
        break;
    case 2:
        report = CreativityExamViewController::initWithUserId(userId);
        break;
    case 3:
        report = EQExamViewController::initWithUserId(userId);
        break;
    case 5:
    case 6:
        report = PressureExamResultViewController::initUserId(userId, static_cast<int>(index));
        break;
    default:
        return;
    }
    pushCommandScreen(report);
}

void ShareWebViewController::whoseeme() { pushCommandScreen(WhoSeeMeVC::create()); }

void ShareWebViewController::deliverlist() { pushCommandScreen(DeliverRecordViewController::create()); }

void ShareWebViewController::mycustomized()
{
    auto choice = SelectUniversityViewController::create();
    choice->setIsFromCustom(true);
    pushCommandScreen(choice);
}

void ShareWebViewController::upgradeMethod() { pushCommandScreen(UpgradeViewController::create()); }
