/*
 * Takes http and https addresses apart as plain text, with no URL library and no percent-decoding,
 * and answers from the pieces whether the client opens an address and whether two addresses share
 * an origin. authority() makes the first cut for both paths. From there host() steps over user
 * information, while originOf() refuses an address that has it. The opening test rests on host(),
 * the origin test on originOf(), and the web-host test needs both to agree. No state is kept
 * between calls.
 */
#include "home/OutsideAddress.h"

#include "core/AppConfig.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

std::string lower(std::string_view text)
{
    std::string result(text);
    // std::tolower is undefined for negative values, so each byte goes in as unsigned char.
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

struct Origin {
    std::string scheme;
    std::string host;
    int port = 0;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> originOf(std::string_view address)
{
    auto found = authority(address);
    if (!found || found->find('@') != std::string_view::npos)
        return std::nullopt;
    Origin origin;
    origin.scheme = lower(address.substr(0, address.find("://")));
    std::string_view rest = *found;
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // The brackets stay part of the host, so the colons inside them are not taken for a port:
        // "[::1]:8080" gives "[::1]" and leaves ":8080".
        origin.host = lower(rest.substr(0, close + 1));
        rest.remove_prefix(close + 1);
    } else {
        auto colon = rest.find(':');
        origin.host = lower(rest.substr(0, colon));
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
    }
    if (origin.host.empty())
        return std::nullopt;
    origin.port = origin.scheme == "https" ? 443 : 80;
    if (rest.empty())
        return origin;
    if (rest.front() != ':')
        return std::nullopt;
    rest.remove_prefix(1);
    if (rest.empty())
        return origin; // "host:" keeps the default port
    // Five digits at most keep std::stoi within int; "65536" passes here and is refused by the
    // range check below.
    if (rest.size() > 5 || !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    origin.port = std::stoi(std::string(rest));
    if (origin.port == 0 || origin.port > 65535)
        return std::nullopt;
    return origin;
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
    return isSameOrigin(address, AppConfig::webRoot());
}

bool OutsideAddress::isSameOrigin(std::string_view address, std::string_view root)
{
    auto ours = originOf(root);
    auto theirs = originOf(address);
    // Both must have an origin first, because two empty optionals would compare equal.
    return ours && theirs && *ours == *theirs;
}
