#include "home/OutsideAddress.h"

#include "core/AppConfig.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// The authority of an http or https address; nothing for any other address.
std::optional<std::string_view> authority(std::string_view address)
{
    auto separator = address.find("://");
    if (separator == std::string_view::npos)
        return std::nullopt;
    auto scheme = lower(address.substr(0, separator));
    if (scheme != "http" && scheme != "https")
        return std::nullopt;
    auto rest = address.substr(separator + 3);
    return rest.substr(0, rest.find_first_of("/?#\\"));
}

} // namespace

std::string OutsideAddress::host(std::string_view address)
{
    auto found = authority(address);
    if (!found)
        return {};
    auto hostAndPort = *found;
    // user information ends at the last "@" of the authority; the host follows it
    if (auto at = hostAndPort.rfind('@'); at != std::string_view::npos)
        hostAndPort = hostAndPort.substr(at + 1);
    if (!hostAndPort.empty() && hostAndPort.front() == '[') {
        auto close = hostAndPort.find(']');
        return close == std::string_view::npos ? std::string() : lower(hostAndPort.substr(0, close + 1));
    }
    return lower(hostAndPort.substr(0, hostAndPort.find(':')));
}

bool OutsideAddress::opensInClient(std::string_view address)
{
    bool clean = std::none_of(address.begin(), address.end(),
                              [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    return clean && !host(address).empty();
}

bool OutsideAddress::isOnWebHost(std::string_view address)
{
    if (!opensInClient(address))
        return false;
    auto webHost = host(AppConfig::webRoot());
    return !webHost.empty() && host(address) == webHost;
}
