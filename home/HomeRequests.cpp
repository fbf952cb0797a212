/*
 * Describes the home screen's requests as data: a constant table maps a tag to its method and
 * overlay flag, and parameters() builds what the tag sends. Table and switch are separate, so a
 * new tag needs an entry in both. Unknown tags give no method, no overlay and an empty object.
 */
#include "home/HomeRequests.h"

#include "core/Common.h"
#include "home/HomeLocator.h"

#include <array>

namespace {

struct Row {
    int tag;
    std::string_view method;
    bool showsOverlay;
};

constexpr std::array kRows {
    Row { HomeRequests::Ads, "/indexPage/GetList", true },
    Row { HomeRequests::HighPay, "/job/recommand", true },
    Row { HomeRequests::AttentionItem, "/column/userAttentionItem", false },
    Row { HomeRequests::Seminar, "/campusTalk/indexList", true },
    Row { HomeRequests::PartNeighborhood, "/job/search", true },
    Row { HomeRequests::CityName, "/user/getlocationbycoord", true },
};

// Null for a tag outside the table; both callers test for it.
const Row* rowOf(int tag)
{
    for (const auto& row : kRows)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

} // namespace

std::optional<std::string_view> HomeRequests::method(int tag)
{
    if (const auto* row = rowOf(tag))
        return row->method;
    return std::nullopt;
}

bool HomeRequests::showsOverlay(int tag)
{
    const auto* row = rowOf(tag);
    return row && row->showsOverlay;
}

fnd::Value HomeRequests::parameters(int tag, const std::string& userId)
{
    switch (tag) {
    case Ads:
        return { { "json", "" } };
    case HighPay:
        return { { "beginIndex", "1" }, { "endIndex", "4" } };
    case AttentionItem:
        return { { "userId", userId } };
    case Seminar: {
        // Uses the located city, not the selected one, so picking another city by hand leaves the
        // region code alone. A record without "cityCode" gives an empty code.
        const auto city = Common::objectFromUserDefaults(HomeLocator::kLocatedCityKey);
        const auto* code = fnd::member(city, "cityCode");
        return { { "regionCode", code ? fnd::stringValue(*code) : std::string() } };
    }
    case PartNeighborhood:
        return HomeLocator::nearbySearchParameters();
    case CityName:
        return HomeLocator::cityLookupParameters();
    default:
        return fnd::Value::object();
    }
}
