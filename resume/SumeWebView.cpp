#include "resume/SumeWebView.h"

#include "home/OutsideAddress.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "resume/MyPageViewController.h"

#include <string_view>

namespace {
constexpr std::string_view kSumeWebCommandScheme = "objc://";
constexpr std::string_view kToColumn = "objc://toColumn";
} // namespace

std::shared_ptr<SumeWebView> SumeWebView::create()
{
    return std::make_shared<SumeWebView>();
}

void SumeWebView::closePage()
{
    // Held across the pop, which may release the page.
    auto keepAlive = sharedBase();
    back();
    if (popBack_)
        popBack_(true);
}

bool SumeWebView::webViewShouldStartLoadWithRequestNavigationType(ui::WebView& webView, const ui::URLRequest& request,
                                                                  ui::WebViewNavigationType type)
{
    if (!std::string_view(request.url).starts_with(kSumeWebCommandScheme))
        return ShareWebViewController::webViewShouldStartLoadWithRequestNavigationType(webView, request, type);
    // Only our own pages may drive the client, and only with a whole command.
    const auto shown = webView.request();
    if (request.url == kToColumn && shown && OutsideAddress::isOnWebHost(shown->url)) {
        auto overview = MyPageViewController::create();
        overview->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController())
            navigation->pushViewController(overview, true);
    }
    return false;
}
