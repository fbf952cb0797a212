#pragma once

#include "account/BindingViewController.h"
#include "core/BaseViewController.h"
#include "core/TaggedRequests.h"
#include "platform/ui/WebViewDelegate.h"
#include "web/PageScreens.h"
#include "web/ViewVoice.h"

#include <memory>
#include <string>

namespace net {
class HttpRequest;
}

namespace ui {
class ScrollView;
class WebView;
}

// The in-app page of a service address. Openers set the address and the five "1"/"0" flag
// texts before pushing it; a flag counts as set only when it is exactly "1". Signed out, the
// page loads its address as set each time it comes on screen. Signed in, it first asks the
// service for a web sign-in ticket and enters the site through the ticketed address, once.
// The web view (and the reply panel, once a page asked for it) lies on the application's first
// window, over everything, while the page is on screen: without the bar, only the page's own
// links lead away from it. Pages of our web host drive the client through "objc://" commands.
class ShareWebViewController : public BaseViewController,
                               public ui::WebViewDelegate,
                               public BindingViewDelegate,
                               public ViewVoiceDeleget {
public:
    static std::shared_ptr<ShareWebViewController> create();
    ShareWebViewController();
    ~ShareWebViewController() override;

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    // Read by openers: "1" means they push the sign-in screen instead while nobody is signed in.
    const std::string& isCheckLogin() const { return isCheckLogin_; }
    void setIsCheckLogin(std::string flag) { isCheckLogin_ = std::move(flag); }
    // "1": the navigation bar stays with NavTitle as the title.
    const std::string& isShowNav() const { return isShowNav_; }
    void setIsShowNav(std::string flag) { isShowNav_ = std::move(flag); }
    const std::string& NavTitle() const { return navTitle_; }
    void setNavTitle(std::string title) { navTitle_ = std::move(title); }
    const std::string& isPassPort() const { return isPassPort_; }
    void setIsPassPort(std::string flag) { isPassPort_ = std::move(flag); }
    const std::string& isOrginURL() const { return isOrginURL_; }
    void setIsOrginURL(std::string flag) { isOrginURL_ = std::move(flag); }
    // The address with the four flags "0" and the title "0": how the client's own menus and
    // commands open a page.
    void setUrlWithFlagsOff(std::string url);
    // 1 once an address in signed-in form has been loaded.
    int isLogined() const { return isLogined_; }
    void setIsLogined(int logined) { isLogined_ = logined; }
    // The last "http" address the page let load; a failed load offers to load it again.
    const std::string& showReplyStr() const { return showReplyStr_; }
    void setShowReplyStr(std::string address) { showReplyStr_ = std::move(address); }
    // Nothing until the view loads.
    const std::shared_ptr<ui::WebView>& web() const { return web_; }

    // The signed-in form of `url` for `ticks`. An address of another origin than `webRoot` comes
    // back as it is: a ticket never leaves our own web host. Else with isPassPort "1" the
    // address itself with the ticket, else with isOrginURL "1" the address unchanged, else the
    // web root's sign-in address carrying the ticket and the path of `url` after its host; then
    // the build version. Every value is percent-encoded: none ends the query early.
    static std::string ticketedAddress(const std::string& url, const std::string& ticks,
                                       const std::string& isPassPort, const std::string& isOrginURL,
                                       const std::string& webRoot, const std::string& version);

    // The web root's sign-in address carrying the ticket and the path of `url`, with the build
    // version; every value percent-encoded.
    static std::string loginFormAddress(const std::string& url, const std::string& ticks, const std::string& webRoot,
                                        const std::string& version);

    // Everything of `url` after "scheme://host": "/" and each piece between slashes from the
    // fourth on ("http://h/a/b?x=1" gives "/a/b?x=1"); "" when there are fewer pieces.
    static std::string pathAfterHost(const std::string& url);

    const std::string& ticks() const { return ticks_; }
    // Pops the page.
    virtual void back();

    // What a page may ask of the client. Each opens its screen with the bottom bar hidden.
    // Signed in, the web ticket again (the page reloads ticketed); signed out, the sign-in.
    void loginmethod();
    // The share panel with the page's invitation text.
    void invitefriends(const std::string& text);
    void checkinvite();
    // The resume overview.
    void toColumn();
    // The phone binding; a binding reloads `url`.
    void bindPhone();
    // The binding a page asked for: afterwards the web host path the page names loads.
    void bindPhoneCommand(const std::string& address);
    void hotJobList(const std::string& entId);
    void enterJobDetail(const std::string& jobId);
    // The introduction of the assessment of that type.
    void jobExam(const std::string& title, const std::string& type);
    // The assessment centre on the user's reports.
    void examresult();
    void jobsearch();
    void jobsearchWithKeyWord(const std::string& keyword);
    void similarJob(const std::string& name);
    // The report screen of assessment 1 to 6; any other index opens nothing.
    void examresultForIndex(long long index);
    void whoseeme();
    void deliverlist();
    // The university choice of the career-talk customisation.
    void mycustomized();
    void upgradeMethod();
    void bindingPhoneDidSuccess() override;
    // Asks for the web sign-in ticket; its reply loads the ticketed address. An address of
    // another site than our web host loads as set instead, with no ticket asked.
    void BdhDtmIShZYWTJbd() override;
    // The share panel as for invitefriends, with a picture of the page shown to upload.
    void inviteEducationfriends(const std::string& text);
    // Shows the reply panel under the web view for the page item of `code`.
    void initVoice(const std::string& code);
    void hideVoice();
    // The web view's height without the panel.
    virtual void resetWebViewFrame();
    // Loads the last page address again.
    void resetWebView() override;
    // A voice reply needs a signed-in user: the sign-in, with the page as its delegate.
    void viewVoiceNeedsSignIn() override;
    // The reply panel; nothing until a page asks for it.
    const std::shared_ptr<ViewVoice>& viewBottom() const { return viewBottom_; }

    // The statements defining `jobclient` in our pages: before each load decision, and after
    // each finished load.
    static std::string_view decisionScript();
    static std::string_view finishScript();
    // The JPEG the screenshot command shares: what the web view shows below the top 66 points
    // of the screen.
    static bool writeScreenshot(ui::View& web);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const ui::WebViewError& error) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void requestFinished(const std::shared_ptr<net::HttpRequest>& request) override;
    void requestFailed(const std::shared_ptr<net::HttpRequest>& request) override;

protected:
    // The screens the page's commands open, on the page's own stack.
    PageScreens screens();
    // The web view's frame on the window: under the status bar, or under the bar with isShowNav.
    virtual gfx::Rect webFrame();
    // The web view's height with the panel hidden (`panel` false) or shown.
    double webHeight(bool panel) const;
    void loadAddress(const std::string& address);
    // Puts the web view and the panel on the first window, or takes them off it.
    void putOnWindow();
    void takeOffWindow();
    // Runs the command a page asked for; false when `address` names none of ours.
    bool runCommand(const std::string& address);
    // The statement defining `jobclient`, evaluated only into a page of our web host.
    void evaluateIntoWebHostPage(std::string_view script);
    bool shownPageIsOnWebHost() const;
    // The alert "加载失败"; its reload asks a fresh ticket when `reloadAsksTicket`.
    void showLoadFailure(bool reloadAsksTicket);

private:
    std::string url_;
    std::string isCheckLogin_ = "0";
    std::string isShowNav_ = "0";
    std::string navTitle_ = "详情";
    std::string isPassPort_ = "0";
    std::string isOrginURL_ = "0";
    std::string showReplyStr_;
    std::string ticks_;
    int isLogined_ = 0;
    TaggedRequests requests_;
    // The ticketed address last loaded: it is never kept to load again, a reload asks anew.
    std::string ticketedLoad_;
    bool reloadAsksTicket_ = false;
    bool closed_ = false;
    std::shared_ptr<ui::WebView> web_;
    std::shared_ptr<ViewVoice> viewBottom_;
    std::shared_ptr<ui::AlertView> failureAlert_;
};
