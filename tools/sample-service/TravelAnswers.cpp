// Part-time travel posts and company articles: lists, each item's own detail with the person's
// favourite and praise, and the praise kept per account.
#include "tools/sample-service/CatalogueContext.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

constexpr std::string_view kTravelPraises = "travelPraises";
// The praise call's type of a travel post.
constexpr std::string_view kTravelPraiseType = "3";

std::vector<fnd::Value> newestFirst(const fnd::Value& items, const std::function<bool(const fnd::Value&)>& keep)
{
    std::vector<fnd::Value> kept;
    for (const auto& item : items) {
        if (keep(item))
            kept.push_back(item);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const fnd::Value& a, const fnd::Value& b) { return textOf(a, "createTime") > textOf(b, "createTime"); });
    return kept;
}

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

// A company's articles, newest first.
Reply articleList(CatalogueContext& context)
{
    const auto entId = context.param("entId");
    fnd::Value list = fnd::Value::array();
    for (const auto& article : newestFirst(context.items("articles"), [&](const fnd::Value& article) { return textOf(article, "entId") == entId; })) {
        list.push_back(projected(article, { { "articleId", "articleId" }, { "title", "title" }, { "content", "content" }, { "picUrl", "picUrl" },
                                            { "viewCnt", "viewCnt" } }));
    }
    return CatalogueContext::ok({ { "total", list.size() }, { "entArticles", std::move(list) } });
}

Reply articleDetail(CatalogueContext& context)
{
    const auto id = context.param("articleId");
    auto article = context.find("articles", "articleId", id);
    if (article.is_null())
        return CatalogueContext::notFound("文章", id);
    context.withState([&](const fnd::Value& state) { article["isCollect"] = isFavourite(state, "8", id) ? "1" : "0"; });
    return CatalogueContext::ok(std::move(article));
}

} // namespace

AnswerRows travelAnswerRows()
{
    return {
        { "/travel/jobRecoSearch", "travel", travelList },
        { "/travel/travelJobDetail", "travel", travelDetail },
        { "/ent/articlePraise", "travel", praiseTravel },
        { "/ent/articleList", "articles", articleList },
        { "/ent/articleDetail", "articles", articleDetail },
    };
}

} // namespace sample
