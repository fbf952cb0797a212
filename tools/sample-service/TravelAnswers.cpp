// Part-time travel posts: the list, each post's own detail with the person's favourite and
// praise, and the praise kept per account; the activity zone's cards.
#include "tools/sample-service/CatalogueContext.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

constexpr std::string_view kTravelPraises = "travelPraises";
// The praise call's type of a travel post.
constexpr std::string_view kTravelPraiseType = "3";

Reply travelList(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    for (const auto& post : newestFirst(context.items("travel"), [](const fnd::Value&) { return true; }))
        list.push_back(projected(post, { { "id", "id" }, { "name", "name" }, { "createTime", "createTime" }, { "regionName", "regionName" } }));
    return CatalogueContext::ok({ { "total", list.size() }, { "jobs", std::move(list) } });
}

// The praises of every account count; a post's own figure is where the run began.
long long praisesOf(KeptState& kept, const std::string& id)
{
    long long count = 0;
    kept.withEach([&](const std::string&, fnd::Value& state) {
        count += keptHas(state, kTravelPraises, id) ? 1 : 0;
        return false;
    });
    return count;
}

Reply travelDetail(CatalogueContext& context)
{
    const auto id = context.param("id");
    auto post = context.find("travel", "id", id);
    if (post.is_null())
        return CatalogueContext::notFound("旅游兼职", id);
    post["praise"] = std::to_string(fnd::intValue(post["praise"]) + praisesOf(context.keptState(), id));
    const auto marks = context.withState([&](const fnd::Value& state) {
        return fnd::Value { { "isCollected", isFavourite(state, "9", id) ? 1 : 0 }, { "isPraise", keptHas(state, kTravelPraises, id) ? 1 : 0 } };
    });
    Reply reply = CatalogueContext::ok(std::move(post));
    reply.beside = marks;
    return reply;
}

// One call praises and withdraws the praise.
Reply praiseTravel(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    if (context.param("type") != kTravelPraiseType)
        return CatalogueContext::ok();
    const auto id = context.param("targetId");
    if (context.find("travel", "id", id).is_null())
        return CatalogueContext::notFound("旅游兼职", id);
    context.withState([&](fnd::Value& state) { keep(state, kTravelPraises, id, !keptHas(state, kTravelPraises, id)); });
    return CatalogueContext::ok();
}

// The activity zone's cards, in the catalogue's order. A card of an article opens that article,
// so that the card and what it opens are one item.
Reply activities(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    for (auto activity : context.items("activities")) {
        if (const auto articleId = textOf(activity, "articleId"); !articleId.empty()) {
            activity["iosLink"] = "wenzhangxiangqing|" + articleId;
            activity.erase("articleId");
        }
        list.push_back(std::move(activity));
    }
    return CatalogueContext::ok({ { "activityList", std::move(list) } });
}

} // namespace

AnswerRows travelAnswerRows()
{
    return {
        { "/travel/jobRecoSearch", "travel", travelList },
        { "/travel/activityList", "activities", activities },
        { "/travel/travelJobDetail", "travel", travelDetail },
        { "/ent/articlePraise", "travel", praiseTravel },
    };
}

} // namespace sample
