/*
 * Helpers over lists of university records: they read names and ids, filter by name or region,
 * compare two choices and build the address of a page that needs a login. Records are matched by
 * name when ticking and by id when comparing. They keep no state, and a missing or null field
 * reads as an empty text.
 */
#include "campus/UniversityLists.h"

#include "home/OutsideAddress.h"
#include "platform/foundation/Text.h"
#include "platform/net/FormData.h"

#include <algorithm>
#include <set>

// Counts UTF-16 units: 9 stay whole, while 10 become the first 9 and "...".
std::string UniversityLists::shownName(const std::string& name)
{
    if (fnd::utf16Length(name) < 10)
        return name;
    return fnd::utf16Prefix(name, 9) + "...";
}

std::string UniversityLists::name(const fnd::Value& record)
{
    const auto* value = fnd::member(record, "universityName");
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

std::string UniversityLists::id(const fnd::Value& record)
{
    const auto* value = fnd::member(record, "universityId");
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

UniversityLists::List UniversityLists::prefixSearch(const fnd::Value& universities, const std::string& text)
{
    List found;
    // An empty text finds nothing, although it is a prefix of every name.
    if (text.empty() || !universities.is_array())
        return found;
    for (const auto& record : universities)
        if (fnd::hasPrefix(name(record), text))
            found.push_back(record);
    return found;
}

UniversityLists::List UniversityLists::ofRegion(const fnd::Value& universities, const std::string& regionCode)
{
    List found;
    if (!universities.is_array())
        return found;
    for (const auto& record : universities) {
        const auto* region = fnd::member(record, "regionCode");
        if (region && !region->is_null() && fnd::stringValue(*region) == regionCode)
            found.push_back(record);
    }
    return found;
}

bool UniversityLists::containsName(const List& list, const std::string& wanted)
{
    return std::any_of(list.begin(), list.end(), [&](const fnd::Value& record) { return name(record) == wanted; });
}

// Removes every record of that name, not just the first.
void UniversityLists::removeName(List& list, const std::string& wanted)
{
    std::erase_if(list, [&](const fnd::Value& record) { return name(record) == wanted; });
}

// Chosen ids 1, 2, 3 against base 2, 4 give add "1,3," and del "4,". Order follows the lists, each
// id ends with a comma, and records without an id are left out.
UniversityLists::Difference UniversityLists::difference(const List& chosen, const List& base)
{
    auto ids = [](const List& list) {
        std::vector<std::string> found;
        for (const auto& record : list)
            if (auto value = id(record); !value.empty())
                found.push_back(std::move(value));
        return found;
    };
    const auto a = ids(chosen);
    const auto b = ids(base);
    const std::set<std::string> inA(a.begin(), a.end());
    const std::set<std::string> inB(b.begin(), b.end());
    Difference difference;
    for (const auto& value : a)
        if (!inB.count(value))
            difference.add += value + ",";
    for (const auto& value : b)
        if (!inA.count(value))
            difference.del += value + ",";
    return difference;
}

std::string UniversityLists::orderingAddress(const std::string& webRoot, const std::string& url, const std::string& ticks)
{
    // Ticks are added only to addresses of the web root's own origin; others come back unchanged.
    if (!OutsideAddress::isSameOrigin(url, webRoot))
        return url;
    // The path and query under the web root (everything from the first slash after the host
    // when the web root is the host itself).
    std::string path;
    if (fnd::hasPrefix(url, webRoot)) {
        path = url.substr(webRoot.size());
    } else {
        const auto scheme = url.find("://");
        // The 3 skips "://", so that its slashes are not taken for the start of the path.
        const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        if (slash != std::string::npos)
            path = url.substr(slash);
    }
    // Encoded because the path may carry its own query, whose "&" would otherwise end the
    // parameter early.
    return webRoot + "/touch/teach/login?ticks=" + net::FormData::percentEncode(ticks)
        + "&s=" + net::FormData::percentEncode(path);
}
