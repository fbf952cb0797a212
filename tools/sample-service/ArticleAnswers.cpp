// Company articles: a company's list, each article's own detail, and its comments: the
// catalogue's, those sent during the run (listed first for everyone and counted wherever the
// article's comments are counted), and their likes, one per account and comment.
#include "tools/sample-service/CatalogueContext.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// A key in an account's kept state, holding the comments that account sent. The catalogue kind of
// the same name is a separate store, and commentsOf() merges the two.
constexpr std::string_view kSentComments = "articleComments";
// A list of bare comment ids in the state of the account that liked them, so the number of likes
// of a comment is the number of accounts holding its id.
constexpr std::string_view kCommentLikes = "commentLikes";
// The hot list holds the most liked comments that anybody liked.
constexpr std::size_t kHotComments = 3;

// A refusal of the like call, as the service words it.
constexpr int kRefusedCode = 3001;

// Every comment of an article, newest first, each with the likes of the run added to its count.
std::vector<fnd::Value> commentsOf(CatalogueContext& context, std::string_view articleId)
{
    std::vector<fnd::Value> sent;
    std::map<std::string, long long> likes;
    // Comments and likes are gathered over all kept accounts, not just the caller's, because
    // everyone sees them. The comments are copied out, so later edits here leave the kept state
    // alone.
    context.keptState().withEach([&](const std::string&, fnd::Value& state) {
        if (const fnd::Value* mine = fnd::member(state, kSentComments); mine && mine->is_array()) {
            for (const auto& comment : *mine) {
                if (textOf(comment, "articleId") == articleId)
                    sent.push_back(comment);
            }
        }
        if (const fnd::Value* liked = fnd::member(state, kCommentLikes); liked && liked->is_array()) {
            // Likes are counted for every comment id, whichever article it belongs to. Ids that
            // are not in this article's list are simply never looked up below.
            for (const auto& id : *liked)
                ++likes[fnd::stringValue(id)];
        }
        return false;
    });
    std::vector<fnd::Value> comments;
    for (auto& comment : sent) {
        // The article's id is stored only to find the comment again. Catalogue comments sit under
        // an entry that carries it, so it is dropped here to give both the same form.
        comment.erase("articleId");
        comments.push_back(std::move(comment));
    }
    for (const auto& entry : context.items("articleComments")) {
        if (textOf(entry, "articleId") != articleId)
            continue;
        if (const fnd::Value* listed = fnd::member(entry, "comments"); listed && listed->is_array())
            comments.insert(comments.end(), listed->begin(), listed->end());
    }
    // Times are compared as text, which gives the right order for zero-padded times such as
    // sendComment() writes: on one day "10:05" sorts above "09:50". The sort must be stable so
    // that, within the same minute, sent comments stay ahead of the catalogue's.
    std::stable_sort(comments.begin(), comments.end(),
                     [](const fnd::Value& a, const fnd::Value& b) { return textOf(a, "commentTime") > textOf(b, "commentTime"); });
    for (auto& comment : comments) {
        // The sum is made on the copy and never written back. A comment with "praiseTimes" "3" and
        // two likes in the run shows "5" on each call, not 5 and then 7.
        if (auto liked = likes.find(textOf(comment, "id")); liked != likes.end())
            comment["praiseTimes"] = std::to_string(fnd::intValue(fnd::Value(textOf(comment, "praiseTimes"))) + liked->second);
    }
    return comments;
}

// "type" names the kind of a company's articles: "1" 企业风采, "2" 企业攻略, "3" 企业图集; without
// it, all of them.
Reply articleList(CatalogueContext& context)
{
    const auto entId = context.param("entId");
    const auto type = context.param("type");
    fnd::Value list = fnd::Value::array();
    const auto wanted = [&](const fnd::Value& article) {
        return textOf(article, "entId") == entId && (type.empty() || textOf(article, "type") == type);
    };
    for (const auto& article : newestFirst(context.items("articles"), wanted)) {
        auto row = projected(article, { { "articleId", "articleId" }, { "title", "title" }, { "content", "content" }, { "picUrl", "picUrl" },
                                        { "viewCnt", "viewCnt" } });
        // The count comes from the merged comments, as in articleDetail() and commentList(), so
        // the three agree after a comment is sent.
        row["commentCnt"] = std::to_string(commentsOf(context, textOf(article, "articleId")).size());
        list.push_back(std::move(row));
    }
    // The size is read before the move because a braced list is evaluated from left to right.
    return CatalogueContext::ok({ { "total", list.size() }, { "entArticles", std::move(list) } });
}

Reply articleDetail(CatalogueContext& context)
{
    const auto id = context.param("articleId");
    auto article = context.find("articles", "articleId", id);
    if (article.is_null())
        return CatalogueContext::notFound("文章", id);
    article["commentCnt"] = std::to_string(commentsOf(context, id).size());
    // find() returned a copy, so the mark for this account is set on the reply alone. "8" is the
    // kind under which "/ent/articleCollect" keeps its favourites.
    context.withState([&](const fnd::Value& state) { article["isCollect"] = isFavourite(state, "8", id) ? "1" : "0"; });
    return CatalogueContext::ok(std::move(article));
}

// "hotOrLast" "1" the hot comments, else the latest.
Reply commentList(CatalogueContext& context)
{
    auto comments = commentsOf(context, context.param("targetId"));
    // Taken before the hot list is cut, so "total" counts all comments of the article. With likes
    // 0, 4, 1, 4 and 2 the hot list holds 4, 4 and 2, while "total" is 5.
    const auto total = comments.size();
    if (context.param("hotOrLast") == "1") {
        std::erase_if(comments, [](const fnd::Value& comment) { return fnd::intValue(fnd::Value(textOf(comment, "praiseTimes"))) < 1; });
        // The likes are compared as numbers, since as text "9" would sort above "10". Comments
        // with equal likes stay newest first, the order commentsOf() gave them.
        std::stable_sort(comments.begin(), comments.end(), [](const fnd::Value& a, const fnd::Value& b) {
            return fnd::intValue(fnd::Value(textOf(a, "praiseTimes"))) > fnd::intValue(fnd::Value(textOf(b, "praiseTimes")));
        });
        if (comments.size() > kHotComments)
            comments.resize(kHotComments);
    }
    fnd::Value list = fnd::Value::array();
    for (auto& comment : comments)
        list.push_back(std::move(comment));
    return CatalogueContext::ok({ { "total", total }, { "articleComments", std::move(list) } });
}

// A comment sent on an article; the reply counts it.
Reply sendComment(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    const auto id = context.param("articleId");
    if (context.find("articles", "articleId", id).is_null())
        return CatalogueContext::notFound("文章", id);
    const auto content = context.param("commContent");
    if (content.empty())
        return { 4000, "评论内容不能为空", nullptr };
    auto name = context.displayName();
    // The comment is stored in the form the list shows, plus "articleId", by which commentsOf()
    // assigns it to its article. The name is fixed at sending: a later change of the display name
    // does not reach it.
    fnd::Value comment { { "articleId", id },
                         { "id", std::to_string(context.keptState().nextId()) },
                         { "headImage", "" },
                         { "userName", name.empty() ? "用户" + context.userId() : name },
                         { "commentTime", fnd::DateFormatter("yyyy-MM-dd HH:mm").stringFromDate(fnd::Date::now()) },
                         { "praiseTimes", "0" },
                         { "content", content } };
    context.withState([&](fnd::Value& state) { keptList(state, kSentComments).push_back(std::move(comment)); });
    // Counted after the comment is stored, so the number includes the new one.
    return CatalogueContext::ok({ { "commentNum", std::to_string(commentsOf(context, id).size()) } });
}

// The like of a comment names only the comment: the account is the one signed in on the device.
Reply likeComment(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    // The request does not say which article the comment is on, yet the new count is made per
    // article. The article is therefore searched for first in the catalogue and then among the
    // sent comments of all accounts.
    const auto id = context.param("commentId");
    std::string articleId;
    for (const auto& entry : context.items("articleComments")) {
        if (const fnd::Value* listed = fnd::member(entry, "comments"); listed && listed->is_array()) {
            if (std::any_of(listed->begin(), listed->end(), [&](const fnd::Value& comment) { return textOf(comment, "id") == id; }))
                articleId = textOf(entry, "articleId");
        }
    }
    if (articleId.empty()) {
        context.keptState().withEach([&](const std::string&, fnd::Value& state) {
            const fnd::Value* mine = fnd::member(state, kSentComments);
            // The conditional yields a temporary array that lives until the loop ends, so an
            // account that sent nothing is walked as an empty list.
            for (const auto& comment : mine && mine->is_array() ? *mine : fnd::Value::array()) {
                if (textOf(comment, "id") == id)
                    articleId = textOf(comment, "articleId");
            }
            return !articleId.empty();
        });
    }
    // The empty id is checked as well because textOf() gives an empty text for a comment without
    // an id, which could have matched in the searches above.
    if (id.empty() || articleId.empty())
        return { kRefusedCode, "评论不存在", nullptr };
    // keep() returns false when the id is already in this account's list, so a second like is
    // refused and the count stays as it is.
    if (!context.withState([&](fnd::Value& state) { return keep(state, kCommentLikes, id, true); }))
        return { kRefusedCode, "您已经赞过这条评论了", nullptr };
    // Reads the count back through commentsOf(), so the reply holds the catalogue's number plus
    // the likes of all accounts, just as the list shows it.
    for (const auto& comment : commentsOf(context, articleId)) {
        if (textOf(comment, "id") == id)
            return CatalogueContext::ok({ { "praiseNum", textOf(comment, "praiseTimes") } });
    }
    return CatalogueContext::ok();
}

} // namespace

AnswerRows articleAnswerRows()
{
    return {
        { "/ent/articleList", "articles", articleList },
        { "/ent/articleDetail", "articles", articleDetail },
        { "/ent/articleCommentList", "articleComments", commentList },
        { "/ent/articleComment", "articleComments", sendComment },
        { "/ent/praiseComment", "articleComments", likeComment },
    };
}

} // namespace sample
