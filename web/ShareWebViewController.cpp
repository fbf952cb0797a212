#include "web/ShareWebViewController.h"

#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/OutsideAddress.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "service/RequestEnvelope.h"
#include "web/PageCommand.h"
#include "web/PageScreens.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr const char* kTicketMethod = "/inviteCode/getTicks";
constexpr int kTicketTag = 0;
// Taken off the web view's height while the voice panel is shown.
constexpr double kPanelHeight = 45;
// The screenshot leaves out the status bar and the page's own header.
constexpr double kScreenshotTop = 66;

// The two statements differ only in blanks; pages have been written against both.
constexpr std::string_view kScriptA = R"JS(var jobclient =                  {login: function (url) {document.location = "objc://loginmethod?url="+url;}, checkInviteRecord: function () {document.location = "objc://checkinvite";}, shareFriends: function (title,strShare) {document.location = "objc://invitefriends?title="+title+"&strShare="+strShare;},     finish: function () {document.location = "objc://back";},                  toColumn: function () {document.location = "objc://toColumn";},        bindPhone: function(url){document.location = "objc://bindPhone?url="+url;},        hotjoblist: function(id){document.location = "objc://hotjoblist?id="+id;} ,        jobdetails: function(id){document.location = "objc://jobdetails?id="+id;}, jobexam: function (title,type) {document.location = "objc://jobexam?title="+title+"&type="+type;},examresult: function(){document.location = "objc://examresult";},jobsearch: function(){document.location = "objc://jobsearch";},    isnewversion: function(){document.location = "objc://isnewversion";},whoseeme: function(){document.location = "objc://whoseeme";},deliverlist: function(){document.location = "objc://deliverlist";},mycustomized: function(){document.location = "objc://mycustomized";},upgrade: function(){document.location = "objc://upgrade";},searchkeywords: function(keywords){document.location = "objc://searchkeywords?keywords"+keywords;},similarjob: function(){document.location = "objc://similarjob?jobid"+jobid;},examresultforindex: function(){document.location = "objc://resultindex?index"+index;},shotScreen: function (title,strShare) {document.location = "objc://inviteEducationFriends?title="+title+"&strShare="+strShare;}, uploadVedio: function (resumeId,refreshVedioMethod,vedioId) {document.location = "objc://uploadVedioMethod?resumeId="+resumeId+"&refreshVedioMethod="+refreshVedioMethod+"&vedioId="+vedioId;},showReply:function (code) {document.location = "objc://showReply?code="+code;}};)JS";
constexpr std::string_view kScriptB = R"JS(var jobclient =                  {login: function (url) {document.location = "objc://loginmethod?url="+url;}, checkInviteRecord: function () {document.location = "objc://checkinvite";}, shareFriends: function (title,strShare) {document.location = "objc://invitefriends?title="+title+"&strShare="+strShare;},     finish: function () {document.location = "objc://back";},                  toColumn: function () {document.location = "objc://toColumn";},        bindPhone: function(url){document.location = "objc://bindPhone?url="+url;},        hotjoblist: function(id){document.location = "objc://hotjoblist?id="+id;} ,        jobdetails: function(id){document.location = "objc://jobdetails?id="+id;}, jobexam: function (title,type) {document.location = "objc://jobexam?title="+title+"&type="+type;},examresult: function(){document.location = "objc://examresult";},jobsearch: function(){document.location = "objc://jobsearch";},    isnewversion: function(){document.location = "objc://isnewversion";},whoseeme: function(){document.location = "objc://whoseeme";},deliverlist: function(){document.location = "objc://deliverlist";},mycustomized: function(){document.location = "objc://mycustomized";},upgrade: function(){document.location = "objc://upgrade";},searchkeywords: function(keywords){document.location = "objc://searchkeywords?keywords"+keywords;},similarjob: function(){document.location = "objc://similarjob?jobid"+jobid;},examresultforindex: function(){document.location = "objc://resultindex?index"+index;},shotScreen: function (title,strShare) {document.location = "objc://inviteEducationFriends?title="+title+"&strShare="+strShare;},uploadVedio: function (resumeId,refreshVedioMethod,vedioId) {document.location = "objc://uploadVedioMethod?resumeId="+resumeId+"&refreshVedioMethod="+refreshVedioMethod+"&vedioId="+vedioId;},showReply:function (code) {document.location = "objc://showReply?code="+code;}  };)JS";

// One command of our pages: its name and what it does with the whole address.
struct CommandRow {
    // Compared whole with the name read from the address, so "back" does not match "backup".
    std::string_view name;
    // A plain function pointer: the lambdas below capture nothing and get the page as an argument.
    void (*run)(ShareWebViewController& page, const std::string& address);
};

// The share text of an invitation; without one the panel opens with its own.
std::string shareText(const std::string& address)
{
    return PageCommand::decoded(PageCommand::pieceAfter(address, "strShare=")).value_or("");
}

// The page's own commands; the rest it shares with the job-talk page. A command missing the
// value it needs does nothing.
const CommandRow kCommands[] = {
    {"loginmethod", [](ShareWebViewController& page, const std::string&) { page.loginmethod(); }},
    {"invitefriends", [](ShareWebViewController& page, const std::string& address) { page.invitefriends(shareText(address)); }},
    {"inviteEducationFriends",
        [](ShareWebViewController& page, const std::string& address) { page.inviteEducationfriends(shareText(address)); }},
    {"back", [](ShareWebViewController& page, const std::string&) { page.back(); }},
    {"bindPhone", [](ShareWebViewController& page, const std::string& address) { page.bindPhoneCommand(address); }},
    {"resultindex",
        [](ShareWebViewController& page, const std::string& address) {
            // An address without a readable index opens nothing; which numbers are valid is
            // decided in PageScreens.
            if (auto index = PageCommand::decoded(PageCommand::textAfterLast(address, "index")))
                page.examresultForIndex(fnd::intValue(fnd::Value(*index)));
        }},
    {"showReply",
        [](ShareWebViewController& page, const std::string& address) {
            // Handed on as it stands in the address, without the decoding the share text gets.
            if (auto code = PageCommand::pieceAfter(address, "code="))
                page.initVoice(*code);
        }},
};

} // namespace

std::string_view ShareWebViewController::decisionScript() { return kScriptA; }

std::string_view ShareWebViewController::finishScript() { return kScriptB; }

std::shared_ptr<ShareWebViewController> ShareWebViewController::create()
{
    // The page must be owned by a shared pointer, because its delegates and requests are given one
    // through sharedBase().
    return std::make_shared<ShareWebViewController>();
}

ShareWebViewController::ShareWebViewController() = default;

ShareWebViewController::~ShareWebViewController()
{
    // The window holds the web view as a subview, so it has to be taken off here or it could stay
    // on screen after the page. The delegates go first, so that no callback reaches a page being
    // destroyed.
    if (web_) {
        web_->setDelegate({});
        web_->scrollView()->setDelegate({});
        web_->removeFromSuperview();
    }
    if (viewBottom_)
        viewBottom_->removeFromSuperview();
}

void ShareWebViewController::back()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

gfx::Rect ShareWebViewController::webFrame()
{
    // On a screen 667 high the web view is 603 high with isShowNav_ "1" and 647 otherwise. The
    // voice panel's layout also starts from this height.
    const auto screen = ui::Screen::main().bounds();
    if (isShowNav_ == "1")
        return {0, 64, screen.width(), screen.height() - 64};
    return {0, 20, 320, screen.height() - 20};
}

void ShareWebViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Only created here and not added to view(); putOnWindow shows it once the page has appeared.
    web_ = ui::WebView::create(webFrame());
    auto self = std::static_pointer_cast<ShareWebViewController>(sharedBase());
    web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self));
    web_->scrollView()->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    if (isShowNav_ == "1")
        setTitle(navTitle_);
    initProgress();
    // The progress display sits inside the web view, which would cover it if it were in view().
    web_->addSubview(HUD());
    // Bounds rather than frame: inside the web view the offset of 64 or 20 must not be added
    // again.
    HUD()->setFrame(web_->bounds());
    startLoadingAnimation();
    view()->setBackgroundColor(gfx::Color::white());
}

void ShareWebViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Undoes the mark of an earlier closing, so that load failures are shown again.
    closed_ = false;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, true);
}

void ShareWebViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Done here and not in viewWillAppear, because putOnWindow needs view() to be in a window
    // already.
    putOnWindow();
    auto session = UserDataManager::sharedUserDataManager();
    // Without a sign-in the page loads anew on each appearance. With one, the ticket is asked for
    // only while isLogined_ is 0, so coming back from a pushed screen does not reload the page,
    // while coming back from a sign-in made there fetches the ticket.
    if (!session->isLogin())
        loadAddress(url_);
    else if (isLogined_ == 0)
        BdhDtmIShZYWTJbd();
}

void ShareWebViewController::viewWillDisappear(bool animated)
{
    // The web view is no part of view(), so it would stay lying over the next screen.
    takeOffWindow();
    BaseViewController::viewWillDisappear(animated);
}

void ShareWebViewController::viewDidDisappear(bool animated)
{
    // Also for a page taken away before it ever appeared.
    takeOffWindow();
    // A page merely covered by a pushed screen keeps its requests and its alert.
    if (isMovingFromParentViewController() || isBeingDismissed()) {
        // A closed page hears nothing more of its ticket and shows no failure.
        closed_ = true;
        requests_.cancelAll();
        if (failureAlert_) {
            // Cleared before the dismissal, so that the cancel index passed next cannot come back
            // as a press and pop a second time.
            failureAlert_->setDelegate({});
            failureAlert_->dismissWithClickedButtonIndex(failureAlert_->cancelButtonIndex(), false);
            failureAlert_.reset();
        }
    }
    BaseViewController::viewDidDisappear(animated);
}

void ShareWebViewController::putOnWindow()
{
    // Only while the page's own screen is shown: the web view lies over everything else.
    auto window = ui::Application::shared().firstWindow();
    if (!window || !web_ || !isViewLoaded() || !view()->window())
        return;
    // The web view goes first and the panel after it, so that the panel lies on top.
    window->addSubview(web_);
    if (viewBottom_)
        window->addSubview(viewBottom_);
}

void ShareWebViewController::takeOffWindow()
{
    if (web_)
        web_->removeFromSuperview();
    if (viewBottom_)
        viewBottom_->removeFromSuperview();
}

void ShareWebViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // The page never bounces at its top.
    if (web_ && &scrollView == web_->scrollView().get() && scrollView.contentOffset().y < 0)
        scrollView.setContentOffset({0, 0});
}

// Flags are strings and only "1" counts as on in this code, so the title "0" is never shown. With
// all of them off, an address of our own site is opened through the login form.
void ShareWebViewController::setUrlWithFlagsOff(std::string url)
{
    setUrl(std::move(url));
    setIsCheckLogin("0");
    setIsShowNav("0");
    setNavTitle("0");
    setIsPassPort("0");
    setIsOrginURL("0");
}

namespace {

std::string encodedValue(const std::string& value)
{
    // Characters such as "&", "=" and "/" are escaped, so a value cannot break up the query it is
    // put into; "/a/b" becomes "%2Fa%2Fb".
    return fnd::percentEncode(value, fnd::kUrlUnreservedAllowed);
}

std::string withVersion(std::string address, const std::string& version)
{
    // With version 1.0, "/p" becomes "/p?iv=1.0" and "/p?a=1" becomes "/p?a=1&iv=1.0".
    address += (address.find('?') != std::string::npos ? "&iv=" : "?iv=") + encodedValue(version);
    return address;
}

} // namespace

std::string ShareWebViewController::loginFormAddress(const std::string& url, const std::string& ticks,
    const std::string& webRoot, const std::string& version)
{
    // For a url ending in "/a/b" after its host, ticket T and version 1.0, the query is
    // "ticks=T&s=%2Fa%2Fb&iv=1.0". The page's path travels as a value, and the login address takes
    // its place.
    return withVersion(
        webRoot + "/touch/teach/login?ticks=" + encodedValue(ticks) + "&s=" + encodedValue(pathAfterHost(url)), version);
}

std::string ShareWebViewController::ticketedAddress(const std::string& url, const std::string& ticks,
    const std::string& isPassPort, const std::string& isOrginURL, const std::string& webRoot,
    const std::string& version)
{
    // The ticket must not be sent to another site. The url comes back unchanged, which
    // requestFinished takes as a load without a ticket.
    if (!OutsideAddress::isSameOrigin(url, webRoot))
        return url;
    // Asked first, so it wins when both flags are "1": the page itself gets the ticket.
    if (isPassPort == "1")
        return withVersion(url + (url.find('?') != std::string::npos ? "&ticks=" : "?ticks=") + encodedValue(ticks), version);
    // Here the ticket is left out and only the version is added.
    if (isOrginURL == "1")
        return withVersion(url, version);
    return loginFormAddress(url, ticks, webRoot, version);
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
    // The ticket is asked for by user id, so without one nothing is sent or loaded.
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId)
        return;
    // A ticket is only for our own web site: another site's page loads at once, as set.
    if (!OutsideAddress::isSameOrigin(url_, AppConfig::webRoot())) {
        // With this empty, a failed load is repeated by address instead of by asking for a ticket.
        ticketedLoad_.clear();
        loadAddress(url_);
        // Keeps the next viewDidAppear from loading the page again.
        isLogined_ = 1;
        return;
    }
    startLoadingAnimation();
    // The answer arrives in requestFinished or requestFailed, which know it by the tag.
    requests_.send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kTicketTag, kTicketMethod,
                   {{"userId", *userId}});
}

void ShareWebViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Replies that do not settle as the ticket request are ignored.
    if (requests_.settle(*request, true) != kTicketTag)
        return;
    endLoadingAnimation();
    // A reply that arrived but reports a failure is treated like a failed connection.
    const auto reply = judgeReply(request->error().has_value(), request->responseString(), kTicketMethod);
    if (!reply.succeeded()) {
        // No page address has been tried yet, so the reload has to start with a new ticket.
        showLoadFailure(true);
        return;
    }
    // The object check comes first, because only an object can be asked for a key.
    ticks_ = reply.data.is_object() && reply.data.contains("ticks") ? fnd::stringValue(reply.data["ticks"]) : "";
    const auto address
        = ticketedAddress(url_, ticks_, isPassPort_, isOrginURL_, AppConfig::webRoot(), Common::getAppVersion());
    // Remembered only when the address was really changed; the load decision compares the coming
    // request with it.
    ticketedLoad_ = address != url_ ? address : std::string();
    // The animation ended above was for the ticket; this one lasts until the web view reports the
    // load finished or failed.
    startLoadingAnimation();
    loadAddress(address);
    isLogined_ = 1;
}

void ShareWebViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    if (requests_.settle(*request, false) != kTicketTag)
        return;
    endLoadingAnimation();
    showLoadFailure(true);
}

void ShareWebViewController::loadAddress(const std::string& address)
{
    // Before viewDidLoad there is no web view, and an empty address asks for no load.
    if (!web_ || address.empty())
        return;
    web_->loadRequest(ui::URLRequest::withURL(address));
}

bool ShareWebViewController::shownPageIsOnWebHost() const
{
    // Judges the web view's current request, not one about to be decided; without either, the
    // answer is no.
    const auto shown = web_ ? web_->request() : std::nullopt;
    return shown && OutsideAddress::isOnWebHost(shown->url);
}

void ShareWebViewController::evaluateIntoWebHostPage(std::string_view script)
{
    // Pages of other hosts do not get the jobclient object.
    if (shownPageIsOnWebHost())
        web_->runScript(script);
}

bool ShareWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
    const ui::URLRequest& request, ui::WebViewNavigationType)
{
    // Run at each decision, so a page of ours has jobclient even before its load has finished;
    // running it again merely assigns the same variable anew.
    evaluateIntoWebHostPage(kScriptA);
    if (PageCommand::isCommand(request.url)) {
        // Never loaded, and acted on only when our own page itself asks.
        if (PageCommand::mayCommand(webView, request))
            runCommand(request.url);
        return false;
    }
    // Frames inside the page and other schemes leave the reload state and the voice panel alone;
    // "http" matches "https" too.
    if (PageCommand::isTopFrame(request) && request.url.starts_with("http")) {
        // A ticketed address is not kept for reloading: its reload fetches a new ticket. For other
        // pages showReplyStr_ takes the address, and the reload uses that.
        reloadAsksTicket_ = !ticketedLoad_.empty() && request.url == ticketedLoad_;
        if (!reloadAsksTicket_)
            showReplyStr_ = request.url;
        // The panel belongs to the page that asked for it; the next one has to send showReply
        // itself.
        hideVoice();
    }
    return true;
}

bool ShareWebViewController::runCommand(const std::string& address)
{
    const auto name = PageCommand::name(address);
    if (!name)
        return false;
    // A command may pop the page.
    auto keepAlive = sharedBase();
    // The page's own commands come before the shared ones, so a name in both would run from this
    // table.
    for (const auto& row : kCommands) {
        if (row.name == *name) {
            row.run(*this, address);
            return true;
        }
    }
    // False here means that neither the table nor the shared commands know the name.
    return screens().runShared(address);
}

void ShareWebViewController::webViewDidFinishLoad(ui::WebView&)
{
    endLoadingAnimation();
    // A new document starts without the variables of the one before it, so jobclient is set again
    // in the page now loaded.
    evaluateIntoWebHostPage(kScriptB);
}

void ShareWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::WebViewError&)
{
    endLoadingAnimation();
    // The flag noted when this load was decided is passed on, so the reload repeats the same way
    // of loading.
    showLoadFailure(reloadAsksTicket_);
}

void ShareWebViewController::showLoadFailure(bool reloadAsksTicket)
{
    // Stored before the early return, so that an alert already on screen follows the latest
    // failure.
    reloadAsksTicket_ = reloadAsksTicket;
    // One alert at a time: a load may fail again while the first is still waiting for an answer.
    if (failureAlert_ || closed_)
        return;
    // The cancel button leaves the page, the other one loads it again.
    failureAlert_ = ui::AlertView::create("提示", "加载失败",
        std::static_pointer_cast<ui::AlertViewDelegate>(sharedBase()), std::string("返回"), {"重新加载"});
    failureAlert_->show();
}

void ShareWebViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex)
{
    // Alerts other than the load failure are left to the base class.
    if (&alertView != failureAlert_.get()) {
        BaseViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
        return;
    }
    failureAlert_.reset();
    if (buttonIndex == alertView.cancelButtonIndex())
        back();
    else if (reloadAsksTicket_)
        BdhDtmIShZYWTJbd();
    else
        loadAddress(showReplyStr_);
}

// Loads the last top-frame address noted without a ticket; nothing happens while it is empty.
void ShareWebViewController::resetWebView() { loadAddress(showReplyStr_); }

void ShareWebViewController::initVoice(const std::string& code)
{
    if (!web_)
        return;
    // The height is worked out from webFrame() and not from the present frame, so a repeated
    // showReply does not shrink the web view twice. With a full height of 603 from y 64, the web
    // view becomes 558 high and the panel starts at 622, ending at 667.
    auto frame = web_->frame();
    frame.size.height = webFrame().height() - kPanelHeight;
    web_->setFrame(frame);
    const gfx::Rect panelFrame{0, frame.maxY(), frame.width(), kPanelHeight};
    // Created once and kept; later calls only place it, show it and give it the new code.
    if (!viewBottom_) {
        viewBottom_ = ViewVoice::create(panelFrame);
        viewBottom_->setBackgroundColor(gfx::Color::fromRgb255(242, 242, 242));
    }
    viewBottom_->setFrame(panelFrame);
    // While another screen covers the page the web view has no superview, and putOnWindow adds the
    // panel later.
    if (web_->superview())
        web_->superview()->addSubview(viewBottom_);
    viewBottom_->setHidden(false);
    // Through this the panel can ask the page for the sign-in, in viewVoiceNeedsSignIn.
    viewBottom_->setViewVoiceDeleget(std::static_pointer_cast<ShareWebViewController>(sharedBase()));
    viewBottom_->setVideoCode(code);
}

void ShareWebViewController::hideVoice()
{
    // Hidden and not removed, so that the next showReply can use it again.
    if (viewBottom_)
        viewBottom_->setHidden(true);
    resetWebViewFrame();
}

void ShareWebViewController::resetWebViewFrame()
{
    if (!web_)
        return;
    // Only the height is given back; position and width were not changed for the panel.
    auto frame = web_->frame();
    frame.size.height = webFrame().height();
    web_->setFrame(frame);
}

bool ShareWebViewController::writeScreenshot(ui::View& web)
{
    const auto frame = web.frame();
    // The part of the web view above kScreenshotTop: 46 for one starting at y 20, 2 for one
    // starting at 64, and nothing for one starting below 66.
    const double top = std::max(0.0, kScreenshotTop - frame.y());
    // Nothing of the page would be left to show.
    if (top >= frame.height())
        return false;
    const auto picture = web.snapshot();
    const double scale = picture.scale();
    // The frame is in points and the crop in pixels, hence the factor: at scale 2 a top of 46 is
    // cut at pixel 92.
    const auto part = picture.cropped({0, top * scale, frame.width() * scale, (frame.height() - top) * scale}, scale);
    // A crop that failed falls through to the same false as a failed encoding.
    const auto jpeg = part ? part->jpegData(0.5) : std::nullopt;
    if (!jpeg)
        return false;
    const auto path = Common::GetScrrenPath();
    // Removed first, so that a failed write does not leave an older picture under this path.
    Common::removeItemAtPath(path);
    return fnd::FileManager::defaultManager().writeAtomically(path, *jpeg);
}

// Page commands.

PageScreens ShareWebViewController::screens() { return PageScreens(sharedBase()); }

void ShareWebViewController::loginmethod()
{
    // A known user gets a ticket and the page loads again with it; otherwise the sign-in opens and
    // reports back to this page.
    if (UserDataManager::sharedUserDataManager()->getUserId())
        BdhDtmIShZYWTJbd();
    else
        screens().signIn(sharedBase());
}

void ShareWebViewController::viewVoiceNeedsSignIn()
{
    screens().signIn(sharedBase());
}

void ShareWebViewController::invitefriends(const std::string& text) { screens().invite(text, false); }

void ShareWebViewController::inviteEducationfriends(const std::string& text)
{
    // Written before the panel opens, because the panel shares this picture.
    if (web_)
        writeScreenshot(*web_);
    screens().invite(text, false, true);
}

void ShareWebViewController::checkinvite() { screens().checkinvite(); }

void ShareWebViewController::toColumn() { screens().toColumn(); }

void ShareWebViewController::bindPhone()
{
    // The page is the delegate, so a successful binding ends in bindingPhoneDidSuccess.
    screens().binding(std::static_pointer_cast<ShareWebViewController>(sharedBase()));
}

void ShareWebViewController::bindPhoneCommand(const std::string& address)
{
    // The page names where to come back to after the binding: only a path of our web host.
    const auto named = fnd::percentDecode(PageCommand::textAfterLast(address, "url=").value_or(address));
    // Stays unset for other hosts, and then url_ is kept as it was.
    std::optional<std::string> path;
    // A leading "//" names a host and not a path, so it does not count as one.
    if (named && named->starts_with('/') && !named->starts_with("//"))
        path = *named;
    else if (named && OutsideAddress::isOnWebHost(*named))
        path = pathAfterHost(*named);
    // Only noted here; the load comes after a successful binding. The path "/a" gives
    // "retUrl=%2Fa".
    if (path)
        setUrl(AppConfig::webRoot() + "/user/refeshsession?retUrl=" + fnd::percentEncode(*path, fnd::kUrlUnreservedAllowed));
    // The binding opens whether or not the named address was accepted.
    bindPhone();
}

// Loads url_ directly without asking for a ticket; after a bindPhone command with an accepted path
// this is the address set there.
void ShareWebViewController::bindingPhoneDidSuccess() { loadAddress(url_); }

// This and the methods below build a new PageScreens for each call, so the page keeps no state
// about the screens it opened.
void ShareWebViewController::hotJobList(const std::string& entId) { screens().hotJobList(entId); }

void ShareWebViewController::enterJobDetail(const std::string& jobId) { screens().enterJobDetail(jobId); }

void ShareWebViewController::jobExam(const std::string& title, const std::string& type) { screens().jobExam(title, type); }

void ShareWebViewController::examresult() { screens().examresult(); }

// The same search screen as with a keyword, opened with an empty one.
void ShareWebViewController::jobsearch() { screens().jobsearchWithKeyWord(""); }

void ShareWebViewController::jobsearchWithKeyWord(const std::string& keyword) { screens().jobsearchWithKeyWord(keyword); }

void ShareWebViewController::similarJob(const std::string& name) { screens().similarJob(name); }

void ShareWebViewController::examresultForIndex(long long index) { screens().examresultForIndex(index); }

void ShareWebViewController::whoseeme() { screens().whoseeme(); }

void ShareWebViewController::deliverlist() { screens().deliverlist(); }

void ShareWebViewController::mycustomized() { screens().mycustomized(); }

void ShareWebViewController::upgradeMethod() { screens().upgradeMethod(); }
