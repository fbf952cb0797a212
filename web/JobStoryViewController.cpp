#include "web/JobStoryViewController.h"

#include "community/ArticleDetailViewController.h"
#include "community/JobForumViewController.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "home/AppLinkRouter.h"
#include "home/OutsideAddress.h"
#include "model/EntPic.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "search/AdvancedJobsViewController.h"
#include "service/RequestEnvelope.h"
#include "store/PageViewLogManager.h"
#include "web/EntPicViewCell.h"
#include "web/PageCommand.h"
#include "web/ShareWebViewController.h"

namespace {

constexpr const char* kPath = "/touch/quorlcampus/postsaid";
// The tags tell replies apart in requestFinished; only a reply under this one loads a page.
constexpr int kStoryTicketTag = 0;
constexpr int kStoryShareTextTag = 2;
// Signed out, the site shows in the colour of the default skin.
constexpr const char* kSignedOutColour = "2";

// Unlike the in-app page's statement: no screenshot, video or reply, and a bindPhone without address.
constexpr std::string_view kScript = R"JS(var jobclient =                  {login: function (url) {document.location = "objc://loginmethod?url="+url;}, checkInviteRecord: function () {document.location = "objc://checkinvite";}, shareFriends: function (title,strShare) {document.location = "objc://invitefriends?title="+title+"&strShare="+strShare;},     finish: function () {document.location = "objc://back";},                  toColumn: function () {document.location = "objc://toColumn";},        bindPhone: function(){document.location = "objc://bindPhone";},        hotjoblist: function(id){document.location = "objc://hotjoblist?id="+id;} ,        jobdetails: function(id){document.location = "objc://jobdetails?id="+id;}, jobexam: function (title,type) {document.location = "objc://jobexam?title="+title+"&type="+type;},examresult: function(){document.location = "objc://examresult";},jobsearch: function(){document.location = "objc://jobsearch";},    isnewversion: function(){document.location = "objc://isnewversion";},whoseeme: function(){document.location = "objc://whoseeme";},deliverlist: function(){document.location = "objc://deliverlist";},mycustomized: function(){document.location = "objc://mycustomized";},upgrade: function(){document.location = "objc://upgrade";},searchkeywords: function(keywords){document.location = "objc://searchkeywords?keywords"+keywords;},similarjob: function(){document.location = "objc://similarjob?jobid"+jobid;},examresultforindex: function(){document.location = "objc://resultindex?index"+index;}  };)JS";

// Null becomes empty text, so an item without a type falls through to the article branch of
// didSelectItem.
std::string itemText(const fnd::Value& value) { return value.is_null() ? std::string() : fnd::stringValue(value); }

// Read from the stored user record on each call, so a changed skin counts from the next ticket on.
// Without a skin the result is empty and the page address ends in "bgcolor=".
std::string userColour()
{
    const fnd::Value record = Common::objectFromUserDefaults(UserDataManager::kUserDataKey);
    const fnd::Value* skin = fnd::member(record, "skin");
    return JobStoryViewController::colourForSkin(skin ? fnd::stringValue(*skin) : std::string());
}

} // namespace

std::shared_ptr<JobStoryViewController> JobStoryViewController::create()
{
    return std::make_shared<JobStoryViewController>();
}

JobStoryViewController::JobStoryViewController() = default;

JobStoryViewController::~JobStoryViewController()
{
    // The window can hold the web view longer than this controller lives, so it is taken down here
    // as well as in viewDidDisappear, with the delegate cleared first.
    if (web_) {
        web_->setDelegate({});
        web_->removeFromSuperview();
    }
}

std::string_view JobStoryViewController::pageScript() { return kScript; }

std::string JobStoryViewController::colourForSkin(const std::string& skin)
{
    if (skin == "1")
        return "2";
    if (skin == "2")
        return "1";
    return skin;
}

void JobStoryViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Must be set before the first appearance, since viewDidAppear and requestFinished both build
    // their addresses on it.
    url_ = AppConfig::webRoot() + kPath;
    setTitle("职说");
    const auto screen = ui::Screen::main().bounds();
    // Created but not attached; viewDidAppear puts it on the window. On a screen 568 high it is
    // 548 tall and reaches the bottom edge.
    web_ = ui::WebView::create(gfx::Rect{0, 20, screen.width(), screen.height() - 20});
    web_->setDelegate(std::static_pointer_cast<JobStoryViewController>(sharedBase()));
}

void JobStoryViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // Over the bars, only while the page's own screen is shown.
    if (auto window = ui::Application::shared().keyWindow(); window && web_ && view()->window())
        window->addSubview(web_);
    // Signed out, every appearance loads the page afresh without a ticket, and `isNotLoad_` is
    // neither read nor reset.
    if (!UserDataManager::sharedUserDataManager()->isLogin()) {
        load(url_ + "?bgcolor=" + kSignedOutColour);
        return;
    }
    // The flag lasts for one appearance: the page is kept once, and the appearance after that asks
    // for a new ticket.
    if (isNotLoad_ == 0)
        BdhDtmIShZYWTJbd();
    else
        isNotLoad_ = 0;
}

void JobStoryViewController::viewDidDisappear(bool animated)
{
    // The web view is a child of the window, not of this screen's view, so it would stay on top of
    // the next screen if it were not removed here.
    if (web_)
        web_->removeFromSuperview();
    // A closed page hears nothing more of its requests.
    if (isMovingFromParentViewController() || isBeingDismissed())
        requests_.cancelAll();
    BaseViewController::viewDidDisappear(animated);
}

void JobStoryViewController::load(const std::string& address)
{
    if (web_)
        web_->loadRequest(ui::URLRequest::withURL(address));
}

void JobStoryViewController::back()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void JobStoryViewController::BdhDtmIShZYWTJbd()
{
    // Without a user id nothing is sent, and the page shown stays.
    const auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    if (!userId)
        return;
    requests_.send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kStoryTicketTag,
                   "/inviteCode/getTicks", {{"userId", *userId}});
}

void JobStoryViewController::getStatusData()
{
    requests_.send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kStoryShareTextTag,
                   "/inviteCode/getShareText", {{"key", "IOS_NONE_SUBPAGE_VERSION"}});
}

void JobStoryViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // Only the ticket moves the page; any other reply, or a refused ticket, leaves it as it is.
    if (requests_.settle(*request, true) != kStoryTicketTag)
        return;
    // Judged only after the request is settled, so a refused ticket no longer counts as waiting.
    const auto reply = judgeReply(request->error().has_value(), request->responseString(), RequestEnvelope::sentMethod(*request));
    if (!reply.succeeded())
        return;
    const fnd::Value* ticks = fnd::member(reply.data, "ticks");
    // A successful reply without "ticks" still goes on to the load, with an empty ticket in place
    // of the earlier one.
    ticks_ = ticks ? fnd::stringValue(*ticks) : std::string();
    auto page = url_;
    // Asked again here because the user may have signed out while the ticket was on its way.
    if (UserDataManager::sharedUserDataManager()->isLogin())
        page += "?bgcolor=" + userColour();
    // The ticket goes only to our web root, every value encoded.
    load(ShareWebViewController::loginFormAddress(page, ticks_, AppConfig::webRoot(), Common::getAppVersion()));
}

void JobStoryViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    // Only the bookkeeping is closed; after a failed ticket request the page shown stays, and the
    // next one is asked for by a later appearance or a loginmethod command.
    requests_.settle(*request, false);
}

bool JobStoryViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView,
    const ui::URLRequest& request, ui::WebViewNavigationType)
{
    // Ordinary addresses load as usual. Command addresses end in false below even when mayCommand
    // refuses them, so the web view does not try to open one.
    if (!PageCommand::isCommand(request.url))
        return true;
    // Never loaded, and acted on only when our own page itself asks.
    if (PageCommand::mayCommand(webView, request))
        runCommand(request.url);
    return false;
}

void JobStoryViewController::runCommand(const std::string& address)
{
    const auto name = PageCommand::name(address).value_or("");
    // Settled before `isNotLoad_` is touched: an unknown command opens no screen, and setting the
    // flag for it would make a later appearance skip its ticket.
    const bool known = name == "loginmethod" || name == "invitefriends" || name == "bindPhone" || name == "back"
                       || PageScreens::isShared(name);
    if (!known)
        return;
    // Coming back from the screen a command opens keeps the page, except from the reports.
    if (name != "examresult" && name != "isnewversion" && name != "back")
        isNotLoad_ = 1;
    // A command may pop the page.
    auto keepAlive = sharedBase();
    if (name == "loginmethod")
        loginmethod();
    else if (name == "invitefriends")
        invitefriends(PageCommand::decoded(PageCommand::pieceAfter(address, "strShare=")).value_or(""));
    else if (name == "bindPhone")
        bindPhone();
    else if (name == "back")
        back();
    else
        screens().runShared(address);
}

void JobStoryViewController::webViewDidFinishLoad(ui::WebView&)
{
    // Each new page starts without `jobclient`, so the script runs again after every load. The
    // address tested is that of the page now shown, which keeps the object out of pages of other
    // sites.
    const auto shown = web_ ? web_->request() : std::nullopt;
    if (shown && OutsideAddress::isOnWebHost(shown->url))
        web_->runScript(kScript);
}

void JobStoryViewController::loginmethod()
{
    // Tests the user id, the same condition the ticket request needs, so the first branch does
    // send one.
    if (UserDataManager::sharedUserDataManager()->getUserId())
        BdhDtmIShZYWTJbd();
    else
        screens().signIn(sharedBase());
}

void JobStoryViewController::invitefriends(const std::string& text) { screens().invite(text, true); }

// No delegate is passed, so the binding screen reports nothing back to this page.
void JobStoryViewController::bindPhone() { screens().binding({}); }

// The picture list.

int JobStoryViewController::numberOfRows(int section) const
{
    // Sections are shifted by one against the groups: with two groups, section 2 counts the items
    // of group 1, and section 3 gives 0.
    if (section == 0)
        return 1;
    return section <= static_cast<int>(groupList_.size()) ? static_cast<int>(groupList_[section - 1].size()) : 0;
}

double JobStoryViewController::rowHeight(int section, int row) const
{
    // The carousel row is counted even without pictures, so it is folded to height 0 instead. For
    // the other sections, at() throws on a section or row outside the groups.
    if (section == 0)
        return imageList_.empty() ? 0 : 160;
    return EntPicViewCell::rowHeight(*groupList_.at(section - 1).at(row));
}

std::shared_ptr<ui::TableViewCell> JobStoryViewController::cellForRow(ui::TableView& table, int section, int row) const
{
    if (section == 0)
        return ui::TableViewCell::create(ui::TableViewCellStyle::Default, std::string("CarouselCell"));
    // The cast gives null both when no cell is waiting and when the waiting one is of another
    // class; either way a new cell is made.
    auto cell = std::dynamic_pointer_cast<EntPicViewCell>(table.dequeueReusableCell(EntPicViewCell::kReuseIdentifier));
    if (!cell)
        cell = EntPicViewCell::create();
    const auto& group = groupList_.at(section - 1);
    // In a group of one item both flags are true, so that row gets the top and the bottom line.
    cell->fill(*group.at(row), row == 0, row + 1 == static_cast<int>(group.size()));
    return cell;
}

void JobStoryViewController::didSelectItem(int section, int row)
{
    // Section 0 is turned away too, as taps on the carousel go through clickWebView. A position
    // outside the groups is ignored here, where rowHeight and cellForRow would throw.
    if (section < 1 || section > static_cast<int>(groupList_.size()) || row < 0
        || row >= static_cast<int>(groupList_[section - 1].size()))
        return;
    const auto& item = *groupList_[section - 1][row];
    const std::string type = itemText(item.type());
    if (type == "4") {
        screens().push(AdvancedJobsViewController::create());
    } else if (type == "8") {
        screens().push(JobForumViewController::create());
    } else {
        auto article = ArticleDetailViewController::create();
        article->setArticleID(itemText(item.articleId()));
        article->setType(type);
        // Recorded for articles only; types "4" and "8" leave the earlier position in place.
        indexPathRow_ = std::pair{section, row};
        screens().push(article);
    }
}

void JobStoryViewController::clickWebView(double carouselOffsetX)
{
    // Logged before the index is checked, so a tap that opens nothing is counted as well.
    PageViewLogManager::sharedPageViewLogManager()->userPVLog("135");
    // Each picture is 320 points wide and the division is cut toward zero: 700 gives index 2, and
    // a slight pull to -100 still gives 0, while -320 gives -1 and is rejected.
    const auto index = static_cast<long long>(carouselOffsetX / 320);
    if (!imageList_.is_array() || index < 0 || index >= static_cast<long long>(imageList_.size()))
        return;
    const fnd::Value* link = fnd::member(imageList_[static_cast<std::size_t>(index)], "iosLink");
    if (link && link->is_string())
        AppLinkRouter::route(link->get<std::string>(), sharedBase(), AppLinkRouter::Origin::JobTalk);
}
