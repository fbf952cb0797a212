#include "web/ShareWebViewController.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"

#include <string_view>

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

gfx::Rect ShareWebViewController::webFrame() const
{
    auto bounds = const_cast<ShareWebViewController*>(this)->view()->bounds();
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
    if (isLogined_ == 0)
        loadAddress(url_);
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
