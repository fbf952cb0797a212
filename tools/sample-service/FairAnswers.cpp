// Job fairs: the search by region and keyword, and a fair's detail with the person's favourite.
#include "tools/sample-service/CatalogueContext.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

Reply searchFairs(CatalogueContext& context)
{
    const auto keyWord = context.param("keyWord");
    const auto region = context.param("cityCode");
    const auto today = todayText();
    std::vector<fnd::Value> fairs;
    for (const auto& fair : context.items("fairs")) {
        // Dates are compared as text, which works because "yyyy-MM-dd" sorts by time. Only the
        // first ten characters count, so a fair that began earlier today is still listed, while
        // one without a start time is dropped.
        if (textOf(fair, "startTime").substr(0, 10) >= today && inRegion(textOf(fair, "cityCode"), region)
            && (keyWord.empty() || contains(textOf(fair, "recruitName"), keyWord) || contains(textOf(fair, "university"), keyWord)
                || contains(textOf(fair, "address"), keyWord)))
            fairs.push_back(fair);
    }
    // Soonest first; fairs with the same start time keep the catalogue's order.
    std::stable_sort(fairs.begin(), fairs.end(),
                     [](const fnd::Value& a, const fnd::Value& b) { return textOf(a, "startTime") < textOf(b, "startTime"); });
    fnd::Value list = fnd::Value::array();
    // Each pair is the reply's key, then the item's: "recuritName" in the reply is filled from
    // "recruitName".
    for (const auto& fair : fairs)
        list.push_back(projected(fair, { { "recruitId", "recruitId" }, { "recuritName", "recruitName" }, { "university", "university" },
                                         { "startTime", "startTime" }, { "cityName", "cityName" } }));
    // "total" is read before the list is moved from, so the order of these members matters.
    return CatalogueContext::ok({ { "total", list.size() }, { "recruitList", std::move(list) } });
}

Reply fairDetail(CatalogueContext& context)
{
    const auto id = context.param("recruitId");
    auto fair = context.find("fairs", "recruitId", id);
    if (fair.is_null())
        return CatalogueContext::notFound("招聘会", id);
    // "3" is the favourites' type for fairs; signed-out requests get "0".
    fair["isCollected"] = context.withState([&](const fnd::Value& state) { return isFavourite(state, "3", id) ? "1" : "0"; });
    return CatalogueContext::ok(std::move(fair));
}

} // namespace

AnswerRows fairAnswerRows()
{
    return {
        { "/recruit/search", "fairs", searchFairs },
        { "/recruit/detail", "fairs", fairDetail },
    };
}

} // namespace sample
