#include "web/PageCommand.h"

#include "home/OutsideAddress.h"
#include "platform/foundation/Text.h"
#include "platform/ui/WebView.h"

std::optional<std::string> PageCommand::name(std::string_view address)
{
    if (!isCommand(address))
        return std::nullopt;
    const auto rest = address.substr(kScheme.size());
    return std::string(rest.substr(0, rest.find('?')));
}

std::optional<std::string> PageCommand::pieceAfter(std::string_view address, std::string_view key)
{
    const auto at = address.find(key);
    // An empty key would match at 0, so it is refused.
    if (key.empty() || at == std::string_view::npos)
        return std::nullopt;
    const auto start = at + key.size();
    const auto next = address.find(key, start);
    // Other parameters stay in the piece: "title=" in "title=A&type=3" gives "A&type=3", which the
    // caller must trim.
    return std::string(address.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
}

std::optional<std::string> PageCommand::textAfterLast(std::string_view address, std::string_view key)
{
    const auto at = address.rfind(key);
    if (key.empty() || at == std::string_view::npos)
        return std::nullopt;
    return std::string(address.substr(at + key.size()));
}

std::optional<std::string> PageCommand::textBetween(std::string_view address, std::string_view from,
                                                    std::string_view to)
{
    const auto at = address.find(from);
    if (at == std::string_view::npos)
        return std::nullopt;
    const auto start = at + from.size();
    // Searched from the end of `from`, so an earlier `to` does not count.
    const auto end = address.find(to, start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(address.substr(start, end - start));
}

std::optional<std::string> PageCommand::decoded(const std::optional<std::string>& text)
{
    return text ? fnd::percentDecode(*text) : std::nullopt;
}

bool PageCommand::isTopFrame(const ui::URLRequest& request)
{
    // A request that names no main document counts as the page's own.
    return request.mainDocumentURL.empty() || request.mainDocumentURL == request.url;
}

bool PageCommand::mayCommand(const ui::WebView& web, const ui::URLRequest& request)
{
    if (!isTopFrame(request))
        return false;
    // The page on show is judged, not the requested address, which is the command itself; with no
    // page, the answer is no.
    const auto shown = web.request();
    return shown && OutsideAddress::isOnWebHost(shown->url);
}
