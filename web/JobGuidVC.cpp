/*
 * Shows the career-guidance page on top of ShareWebViewController and lays a rounded back button
 * over the web view. Each finished load first refreshes that button, then takes the session's
 * `dicJobGuide` command and clears it. An article command naming a page of the web host is loaded
 * on the main queue, and that load ends in the same finish handler.
 */
#include "web/JobGuidVC.h"

#include "core/UserDataManager.h"
#include "home/OutsideAddress.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"

#include <string>
#include <string_view>

std::shared_ptr<JobGuidVC> JobGuidVC::create()
{
    return std::make_shared<JobGuidVC>();
}

gfx::Rect JobGuidVC::webFrame()
{
    // Leaves the tab bar uncovered.
    const auto bounds = view()->bounds();
    // With bounds 568 high the page starts at 20 and is 498 tall, so it ends at 518 and leaves 50
    // points below.
    return {0, 20, bounds.width(), bounds.height() - 70};
}

void JobGuidVC::resetWebViewFrame()
{
    // The page keeps the height the reply panel left it.
}

void JobGuidVC::viewDidLoad()
{
    ShareWebViewController::viewDidLoad();
    setTitle(std::string("求职指导"));

    // On the web view itself, so that it comes and goes with the page on the window; at its
    // foot, clear of the page's own heading.
    const double pageHeight = web() ? web()->bounds().height() : view()->bounds().height();
    pageBack_ = ui::Button::create(ui::ButtonType::Custom, {12, pageHeight - 32 - 12, 72, 32});
    // Only the space above stretches, so the button stays 12 points from the foot when the web
    // view changes height.
    pageBack_->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    pageBack_->setBackgroundColor(gfx::Color::fromWhite(0, 0.55));
    pageBack_->setCornerRadius(16);
    pageBack_->setTitle(std::string("返回"));
    pageBack_->setTitleColor(gfx::Color::white());
    pageBack_->titleLabel()->setFont(gfx::Font::systemFont(15));
    // The controller owns the button, so the handler holds the controller weakly; a strong pointer
    // would keep both alive.
    std::weak_ptr<JobGuidVC> weakSelf = std::static_pointer_cast<JobGuidVC>(sharedBase());
    pageBack_->addTarget(weakSelf, [weakSelf](ui::Control&) {
        auto self = weakSelf.lock();
        if (self && self->web())
            self->web()->goBack();
    }, ui::ControlEvent::TouchUpInside);
    pageBack_->setHidden(true);
    if (web())
        web()->addSubview(pageBack_);
}

void JobGuidVC::updatePageBack()
{
    if (!pageBack_ || !web())
        return;
    pageBack_->setHidden(shownPageIsOnWebHost() || !web()->canGoBack());
    web()->bringSubviewToFront(pageBack_.get());
}

void JobGuidVC::webViewDidFinishLoad(ui::WebView& webView)
{
    ShareWebViewController::webViewDidFinishLoad(webView);
    updatePageBack();
    auto session = UserDataManager::sharedUserDataManager();
    fnd::Value command = session->dicJobGuide();
    if (command.is_null())
        return;
    // Cleared before it is acted on: the article's own load finishes here too and would otherwise
    // open it over and over.
    session->setDicJobGuide(nullptr);
    receivedSchemaURLOpenNSNotification(command);
}

void JobGuidVC::receivedSchemaURLOpenNSNotification(const fnd::Value& command)
{
    if (!command.is_object() || !command.contains("param"))
        return;
    const std::string param = fnd::stringValue(command["param"]);
    constexpr std::string_view marker = "?param=";
    const auto at = param.find(marker);
    // The text before the marker must be exactly "article": in "article?param=X" the marker sits
    // at 7 and X is the address.
    if (at == std::string::npos || param.substr(0, at) != "article")
        return;
    // Everything after the marker is the address, and only a page of our web host opens here.
    std::string address = param.substr(at + marker.size());
    if (!OutsideAddress::isOnWebHost(address))
        return;
    std::weak_ptr<JobGuidVC> weakSelf = std::static_pointer_cast<JobGuidVC>(sharedBase());
    fnd::DispatchQueue::main().async([weakSelf, address = std::move(address)] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->setUrl(address);
        self->loadAddress(address);
    });
}
