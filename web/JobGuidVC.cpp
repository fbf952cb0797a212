#include "web/JobGuidVC.h"

#include "core/UserDataManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/WebView.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Splits as the platform's text splitting does: n separators give n + 1 pieces.
std::vector<std::string> splitAt(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (auto found = text.find(separator); found != std::string_view::npos; found = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

} // namespace

std::shared_ptr<JobGuidVC> JobGuidVC::create()
{
    return std::make_shared<JobGuidVC>();
}

gfx::Rect JobGuidVC::webFrame()
{
    const auto bounds = view()->bounds();
    // Below the bar and above the 49-point tab bar.
    return {0, 64, bounds.width(), bounds.height() - 64 - 49};
}

void JobGuidVC::viewDidLoad()
{
    ShareWebViewController::viewDidLoad();
    setTitle(std::string("求职指导"));
}

void JobGuidVC::webViewDidFinishLoad(ui::WebView& webView)
{
    ShareWebViewController::webViewDidFinishLoad(webView);
    auto session = UserDataManager::sharedUserDataManager();
    fnd::Value command = session->dicJobGuide();
    if (command.is_null())
        return;
    session->setDicJobGuide(nullptr);
    receivedSchemaURLOpenNSNotification(command);
}

void JobGuidVC::receivedSchemaURLOpenNSNotification(const fnd::Value& command)
{
    if (!command.is_object() || !command.contains("param"))
        return;
    auto pieces = splitAt(fnd::stringValue(command["param"]), "?param=");
    if (pieces.size() < 2 || pieces[0] != "article")
        return;
    std::weak_ptr<JobGuidVC> weakSelf = std::static_pointer_cast<JobGuidVC>(sharedBase());
    fnd::DispatchQueue::main().async([weakSelf, address = std::move(pieces[1])] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->setUrl(address);
        self->loadAddress(address);
    });
}
