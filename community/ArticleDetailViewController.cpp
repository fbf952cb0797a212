/*
 * Runs an article's page from load to sharing, favouriting and the ways on to the comments and the
 * company. Each appearance sends a tagged request; its reply fills entArticle_, the comments
 * button, the favourite mark and the web view, whose finished load then sets the layout through
 * fitBody. The share panel goes through the same tagged requests: a tapped channel first asks for
 * its text, and the reply or the failure ends in postShare. Favouriting runs apart from these, as
 * a ServiceCall guarded by collecting_. The views are built in viewDidLoad and used without null
 * checks afterwards, so the view must have loaded before a handler or a reply runs.
 */
#include "community/ArticleDetailViewController.h"

#include "community/ArticleCommentViewController.h"
#include "community/LectureForum.h"
#include "company/EntDetailViewController.h"
#include "core/AppConfig.h"
#include "core/ButtonResponseArea.h"
#include "core/Common.h"
#include "core/ServiceCall.h"
#include "core/TaggedRequests.h"
#include "model/EntPic.h"
#include "platform/graphics/Font.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "platform/services/SocialShare.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "service/JobRequest.h"
#include "service/RequestEnvelope.h"
#include "share/ShareViewController.h"

namespace {

// Has to stay outside the run of share tags that starts at kShareTextTag, because both reply
// handlers test for a channel before they test for this tag.
constexpr int kArticleDetailTag = 0;
// Each channel's share text has a tag of its own, so that every reply goes to the channel it
// was asked for even when another channel was tapped meanwhile.
constexpr int kShareTextTag = 1;

// Undoes the kShareTextTag + index of shareChannelClick. Tag 1 gives channel 0 and tag 3 gives
// channel 2; tag 0, the article's own, gives -1 and so no channel.
std::optional<int> shareChannelOfTag(int tag)
{
    const int index = tag - kShareTextTag;
    if (index < 0 || index >= svc::kShareChannelCount)
        return std::nullopt;
    return index;
}
constexpr const char* kArticleCollectKind = "collect";
const gfx::Color kArticleGreyTitle = gfx::Color::fromRgb255(85, 85, 85);

// The panel's and the company's white buttons.
std::shared_ptr<ui::Button> articleWhiteButton(const gfx::Rect& frame, const std::string& title)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setBackgroundImage(Common::packagePicture("btn_whitebg"));
    button->setBackgroundImage(Common::packagePicture("btn_whitebgon"), ui::ControlState::Highlighted);
    button->setTitle(title);
    button->setTitleColor(kArticleGreyTitle);
    button->titleLabel()->setFont(gfx::Font::helvetica(16));
    return button;
}

bool isWebAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

std::shared_ptr<ArticleDetailViewController> ArticleDetailViewController::create()
{
    return std::make_shared<ArticleDetailViewController>();
}

// The constructor and the destructor are defined here rather than in the header because
// TaggedRequests and ServiceCall are only forward declared there, and a unique_ptr needs the
// complete type to destroy its object.
ArticleDetailViewController::ArticleDetailViewController()
    : requests_(std::make_unique<TaggedRequests>())
    , calls_(std::make_unique<ServiceCall>())
{
}

ArticleDetailViewController::~ArticleDetailViewController() = default;

std::shared_ptr<ArticleDetailViewController> ArticleDetailViewController::self()
{
    return std::static_pointer_cast<ArticleDetailViewController>(sharedBase());
}

// Both conditions must hold: flag_ is 0 and the type is neither 9 nor 10. With flag_ 0, type "9"
// hides the company and type "3" shows it; with flag_ 1 the type is not looked at. The navigation
// item and the layout under the body both ask here, so they agree as long as flag and type are set
// before the screen appears.
bool ArticleDetailViewController::showsCompany() const
{
    if (flag_ != 0)
        return false;
    const long long kind = fnd::intValue(fnd::Value(type_));
    return kind != 9 && kind != 10;
}

// Gives an empty string until the first article reply has been stored, so callers need no null
// check of their own.
std::string ArticleDetailViewController::articleText(const char* key) const
{
    return entArticle_ ? entArticle_->textForKey(key) : std::string();
}

void ArticleDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("详情"));
    const auto screen = ui::Screen::main().bounds();
    initScrollView();
    // Leaves 64 points above and 50 below for the bars: on a screen 568 high the scroll view is
    // 454 high and ends at 518.
    scroll()->setFrame({ 0, 64, 320, screen.height() - 64 - 50 });
    // The height of 100 is provisional; fitBody replaces it once the body has loaded.
    web_ = ui::WebView::create({ 0, 0, 320, 100 });
    web_->setBackgroundColor(gfx::Color::white());
    web_->setScriptsEnabled(false);
    web_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self()));
    // The body is laid out at its full height inside the outer scroll view, so the web view's own
    // scrolling is off and one drag moves the body and the company button together.
    web_->scrollView()->setScrollEnabled(false);
    scroll()->addSubview(web_);
    initBottomBar();
    initShareButton();
    // Built after the bottom bar, so that the raised panel lies over the bar instead of under it.
    initMoreView();
    initProgress();
}

void ArticleDetailViewController::initBottomBar()
{
    // commentBar fills commentField_ and commentBtn_ through its reference parameters, so the
    // delegate and the tap can be wired only after this call.
    auto bar = ArticleCommentViewController::commentBar("  请输入您的评论", "评论", commentField_, commentBtn_);
    commentField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    // The screen owns the button and the button owns this handler. A strong pointer in the handler
    // would close a cycle and keep the screen alive after it is popped.
    std::weak_ptr<ArticleDetailViewController> weakSelf = self();
    commentBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto live = weakSelf.lock())
            live->commentBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(bar);
}

// Creates the button without adding it to a view: viewWillAppear puts it on the navigation bar and
// viewWillDisappear takes it off.
void ArticleDetailViewController::initShareButton()
{
    const auto screen = ui::Screen::main().bounds();
    shareBtn_ = ui::Button::create(ui::ButtonType::Custom, { screen.width() - 35, 11, 30, 26 });
    setResponseEdgeWithTopRightBottomLeft(*shareBtn_, 7, 7, 10, 7);
    shareBtn_->setBackgroundImage(
        Common::packagePicture(Common::boolFromUserDefaults("rightBarBtnColorIsWhite") ? "btn_more" : "btn_more2"));
    std::weak_ptr<ArticleDetailViewController> weakSelf = self();
    shareBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto live = weakSelf.lock())
            live->shareBtnClick();
    }, ui::ControlEvent::TouchUpInside);
}

void ArticleDetailViewController::initMoreView()
{
    const auto screen = ui::Screen::main().bounds();
    // Starts just below the screen's lower edge, the same closed position shareBtnClick slides it
    // back to.
    moreView_ = ui::ImageView::create(gfx::Rect { 0, screen.height(), 320, kPanelHeight });
    moreView_->setBackgroundColor(gfx::Color::white());
    moreView_->setUserInteractionEnabled(true);
    std::weak_ptr<ArticleDetailViewController> weakSelf = self();
    for (int i = 0; i < svc::kShareChannelCount; ++i)
        ShareViewController::addChannelButton(*moreView_, i, 20, [weakSelf](ui::Button& button) {
            // The button carries kChannelTagBase + channel as its tag; taking the base off gives
            // the 0-based index that shareChannelClick expects.
            if (auto live = weakSelf.lock())
                live->shareChannelClick(button.tag() - ShareViewController::kChannelTagBase);
        });

    collectBtn_ = ui::Button::create(ui::ButtonType::Custom, { 180, 100, 40, 40 });
    collectBtn_->setBackgroundImage(Common::packagePicture("cnt_fav"));
    collectBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto live = weakSelf.lock())
            live->collectBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    moreView_->addSubview(collectBtn_);

    collectLabel_ = ui::Label::create({ 170, 144, 60, 20 });
    collectLabel_->setTag(kCollectLabelTag);
    collectLabel_->setText("收藏");
    collectLabel_->setTextColor(gfx::Color::black());
    collectLabel_->setTextAlignment(gfx::TextAlignment::Center);
    collectLabel_->setFont(gfx::Font::helvetica(14));
    moreView_->addSubview(collectLabel_);

    // Cancel shares the share button's toggle. It can be reached while the panel is up, so the
    // toggle then closes it.
    auto cancel = articleWhiteButton({ 15, 180, 290, 40 }, "取消");
    cancel->addTarget(weakSelf, [weakSelf](ui::Control&) {
        if (auto live = weakSelf.lock())
            live->shareBtnClick();
    }, ui::ControlEvent::TouchUpInside);
    moreView_->addSubview(cancel);
    view()->addSubview(moreView_);
}

void ArticleDetailViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
        // The superview test keeps the button from being added again when it is already on this
        // bar.
        if (shareBtn_->superview().get() != navigation->navigationBar().get())
            navigation->navigationBar()->addSubview(shareBtn_);
    }
    if (showsCompany()) {
        std::weak_ptr<ArticleDetailViewController> weakSelf = self();
        auto company = ui::BarButtonItem::create(std::string("前往企业"), ui::BarButtonItemStyle::Plain, weakSelf,
                                                 [weakSelf](ui::BarButtonItem&) {
                                                     if (auto live = weakSelf.lock())
                                                         live->goToCompany();
                                                 });
        const bool white = Common::boolFromUserDefaults("rightBarBtnColorIsWhite");
        company->setTitleTextAttributes({ white ? gfx::Color::white() : gfx::Color::black(), gfx::Font::helvetica(16) });
        // The fixed space of 35 matches the 35 points the share button takes from the right edge,
        // so the company item does not end up under it.
        navigationItem().setRightBarButtonItems({ ui::BarButtonItem::createFixedSpace(35), company });
    }
    loadArticle();
}

void ArticleDetailViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The navigation bar is shared by the screens of the stack, so a button left on it would show
    // over the next screen.
    shareBtn_->removeFromSuperview();
}

void ArticleDetailViewController::viewDidDisappear(bool animated)
{
    BaseViewController::viewDidDisappear(animated);
    // Being covered by a pushed screen, such as the comment list, also ends up here. Requests and
    // calls are cancelled only when this screen itself is leaving its parent, so a favourite in
    // progress survives a push.
    if (!isMovingFromParentViewController())
        return;
    requests_->cancelAll();
    calls_->cancelAll();
}

void ArticleDetailViewController::loadArticle()
{
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kArticleDetailTag,
                    kDetailMethod, { { "articleId", articleID_ }, { "userId", LectureForum::userId().value_or("") } });
}

void ArticleDetailViewController::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    // settle matches the reply to a request this screen sent. Without a tag there is nothing to
    // apply it to and it is dropped.
    const auto tag = request ? requests_->settle(*request, true) : std::nullopt;
    if (!tag)
        return;
    const auto judged = judgeReply(false, request->responseString(), RequestEnvelope::sentMethod(*request));
    if (!judged.succeeded() || !judged.data.is_object())
        return;
    if (const auto channel = shareChannelOfTag(*tag)) {
        const auto* content = fnd::member(judged.data, "content");
        // The service's text holds "{0}" where the title goes: "看{0}" with the title "A" becomes
        // "看《A》". The title comes from the stored article, so before the first article reply the
        // marks stand empty.
        postShare(*channel, fnd::replaceAll(content ? fnd::stringValue(*content) : std::string(), "{0}",
                                            "《" + articleText("title") + "》"));
        return;
    }
    if (*tag != kArticleDetailTag)
        return;
    entArticle_ = WXBaseModel::make<EntPic>(judged.data);
    const std::string count = articleText("commentCnt");
    // A count below 1 shows the plain title; "12" shows "(12)评论".
    commentBtn_->setTitle(fnd::intValue(fnd::Value(count)) < 1 ? std::string("评论") : "(" + count + ")评论");
    // This can only set the mark. A reply with another value leaves a mark that is already set,
    // for example by a favourite made on this screen.
    if (fnd::intValue(fnd::Value(articleText("isCollect"))) == 1)
        showCollected();
    web_->loadHTMLString(articleText("html5"));
}

void ArticleDetailViewController::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    const auto tag = request ? requests_->settle(*request, false) : std::nullopt;
    if (!tag)
        return;
    // A failed text request does not stop the share: the fixed text with the store address is
    // posted to the same channel. A failed article load only shows a tip and leaves the earlier
    // article in place.
    if (const auto channel = shareChannelOfTag(*tag))
        postShare(*channel, std::string(ShareViewController::kFallbackText) + AppConfig::value("storeUrl"));
    else if (*tag == kArticleDetailTag)
        Common::alerViewTip(kNetworkFailureText);
}

bool ArticleDetailViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
                                                                                  const ui::URLRequest& request,
                                                                                  ui::WebViewNavigationType type)
{
    // Only the body itself loads here; a link of the body goes to the system's browser.
    if (request.url == "about:blank")
        return true;
    // The address is opened only for a tapped link, so a redirect or an embedded frame cannot
    // launch the browser by itself. In either case the load is refused below.
    if (type == ui::WebViewNavigationType::LinkClicked && isWebAddress(request.url))
        ui::Application::shared().openURL(request.url);
    return false;
}

void ArticleDetailViewController::webViewDidFinishLoad(ui::WebView& webView)
{
    fitBody(webView);
}

// A picture that comes after the finish makes the body taller: the screen follows it.
void ArticleDetailViewController::webViewDidChangeContentHeight(ui::WebView& webView)
{
    fitBody(webView);
}

// Safe to repeat, and it is called again whenever the content's height changes: every position is
// worked out anew from the body's bottom. For a body 600 high without the company the content is
// 620; with it the button sits at 640, ends at 680 and the content is 700.
void ArticleDetailViewController::fitBody(ui::WebView& webView)
{
    webView.setFrame({ 0, 0, 320, webView.fittedHeight() });
    const double bodyBottom = webView.frame().maxY();
    if (!showsCompany()) {
        scroll()->setContentSize({ 320, bodyBottom + 20 });
        return;
    }
    // Created on the first layout and reused later, so repeated calls move one button instead of
    // stacking new ones.
    if (!companyBtn_) {
        companyBtn_ = articleWhiteButton({ 15, 0, 290, 40 }, kCompanyButtonTitle);
        std::weak_ptr<ArticleDetailViewController> weakSelf = self();
        companyBtn_->addTarget(weakSelf, [weakSelf](ui::Control&) {
            if (auto live = weakSelf.lock())
                live->goToCompany();
        }, ui::ControlEvent::TouchUpInside);
        scroll()->addSubview(companyBtn_);
    }
    companyBtn_->setFrame({ 15, bodyBottom + 40, 290, 40 });
    scroll()->setContentSize({ 320, companyBtn_->frame().maxY() + 20 });
}

// Returning false keeps the keyboard away: the box serves as a button that opens the comment
// input, or the sign-in when no user is signed in.
bool ArticleDetailViewController::textFieldShouldBeginEditing(ui::TextField&)
{
    if (LectureForum::signedInOrSignIn(*this))
        LectureForum::pushCommentInput(*this, articleText("articleId"), LectureForum::userId().value_or(""),
                                       ArticleCommentViewController::kArticleCommentType);
    return false;
}

void ArticleDetailViewController::commentBtnClick()
{
    if (!LectureForum::signedInOrSignIn(*this))
        return;
    auto comments = ArticleCommentViewController::create();
    comments->setArticleID(articleID_);
    LectureForum::push(*this, std::move(comments));
}

// The share button's selected state records whether the panel is up. On a screen 568 high, opening
// moves the panel to 318 and closing moves it back to 568.
void ArticleDetailViewController::shareBtnClick()
{
    const auto screen = ui::Screen::main().bounds();
    const bool open = shareBtn_->isSelected();
    const gfx::Rect target { 0, open ? screen.height() : screen.height() - kPanelHeight, 320, kPanelHeight };
    std::weak_ptr<ArticleDetailViewController> weakSelf = self();
    ui::View::animate(0.5, [panel = moreView_, target] { panel->setFrame(target); },
                      [weakSelf, open](bool) {
                          // The state changes when the slide ends, to the opposite of the value
                          // read at the tap. Two taps during one slide therefore aim at the same
                          // place and set the same state, rather than undoing each other.
                          if (auto live = weakSelf.lock())
                              live->shareBtn_->setSelected(!open);
                      });
}

void ArticleDetailViewController::shareChannelClick(int index)
{
    if (index < 0 || index >= svc::kShareChannelCount)
        return;
    // count_ only remembers the tap. The reply finds its channel from the tag, so a later tap that
    // changes count_ does not redirect it.
    count_ = index;
    requests_->send(std::static_pointer_cast<net::HttpRequestDelegate>(sharedBase()), kShareTextTag + index,
                    kShareTextMethod, { { "key", kShareKey } });
}

bool ArticleDetailViewController::fetchingShareText() const
{
    for (int i = 0; i < svc::kShareChannelCount; ++i)
        if (requests_->waiting(kShareTextTag + i))
            return true;
    return false;
}

void ArticleDetailViewController::postShare(int index, std::string text)
{
    std::weak_ptr<ArticleDetailViewController> weakSelf = self();
    svc::SocialShare::shared().postShare(static_cast<svc::ShareChannel>(index), std::move(text), std::nullopt, weakSelf,
                                         [weakSelf](int responseCode) {
                                             auto live = weakSelf.lock();
                                             // The post can end after the user has gone back. A
                                             // screen that is gone or no longer in a navigation
                                             // stack shows no tip; a result other than success
                                             // shows none either.
                                             if (!live || !live->navigationController())
                                                 return;
                                             if (responseCode == svc::kSharePostSucceeded)
                                                 Common::alerViewTip(ShareViewController::kSharedText);
                                         });
}

void ArticleDetailViewController::showCollected()
{
    collectBtn_->setSelected(true);
    collectLabel_->setText("已收藏");
}

void ArticleDetailViewController::collectBtnClick()
{
    // collecting_ is tested first, so a second tap during a running call neither starts another
    // call nor opens the sign-in.
    if (collecting_ || !LectureForum::signedInOrSignIn(*this))
        return;
    if (collectBtn_->isSelected()) {
        Common::alerViewTip("您已经收藏过该文章!");
        return;
    }
    collecting_ = true;
    calls_->start(
        *this, kArticleCollectKind,
        [articleId = articleID_, userId = LectureForum::userId().value_or("")] {
            return JobRequest::articleCollectFromUser(articleId, userId);
        },
        [](ArticleDetailViewController& screen, long long result) {
            // Cleared before the result is looked at, so that after a failure the button can be
            // tapped again. A result of 0 means success.
            screen.collecting_ = false;
            if (result != 0) {
                Common::alerViewTip("收藏失败!");
                return;
            }
            screen.showCollected();
            Common::alerViewTip("收藏成功!");
        },
        ServiceCall::Overlay::raisedHud());
}

void ArticleDetailViewController::goToCompany()
{
    auto company = EntDetailViewController::create();
    company->setEntID(articleText("entId"));
    company->setEntName(articleText("entName"));
    LectureForum::push(*this, std::move(company));
}
