// Companies, their pages and who follows them; the follow screen's channels.
#include "tools/sample-service/CatalogueContext.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// Keys of the account's kept state: the ids of followed companies and the types of chosen
// channels, kept in two separate lists. Both reads and changes go through these names, so a
// changed value leaves what is already kept under the old key unseen.
constexpr std::string_view kFollows = "follows";
constexpr std::string_view kChannels = "channels";
// The subscription kind of a company in the follow lists.
constexpr std::string_view kCompanyKind = "4";

// The catalogue's company with three members added for the page. The company is looked up before
// the account's state is read, so an unknown id answers not found whether or not anyone is signed
// in.
Reply companyPage(CatalogueContext& context)
{
    const auto entId = context.param("entId");
    const auto company = context.company(entId);
    if (company.is_null())
        return CatalogueContext::notFound("企业", entId);
    // A signed-out request gets an empty state here, so its page shows "issub" as "0".
    const bool followed = context.withState([&](const fnd::Value& state) { return keptHas(state, kFollows, entId); });
    fnd::Value page = company;
    page["descriptionUrl"] = textOf(company, "logo");
    page["entDescrption"] = textOf(company, "entDesc");
    page["issub"] = followed ? "1" : "0";
    return CatalogueContext::ok(std::move(page));
}

// A company's followers: the catalogue's count and this account.
std::string followerCount(const fnd::Value& company, bool followed)
{
    // The account's own follow is added on top and never written to the catalogue: a company with
    // "120" followers shows "121" to an account that follows it and "120" to the others.
    return std::to_string(fnd::intValue(fnd::Value(textOf(company, "followers"))) + (followed ? 1 : 0));
}

Reply famousCompanies(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        for (const auto& company : context.items("companies")) {
            const auto entId = textOf(company, "entId");
            const bool followed = keptHas(state, kFollows, entId);
            list.push_back({ { "entId", entId }, { "entName", textOf(company, "entName") },
                             { "entHeadImage", textOf(company, "logo") },
                             { "descText", textOf(company, "entName") + "：校园招聘进行中，欢迎关注" },
                             { "num", followerCount(company, followed) }, { "hasSub", followed ? "1" : "0" } });
        }
    });
    // The size is taken before the list is moved from: braced members are evaluated left to right,
    // so "total" has to stay first.
    return CatalogueContext::ok({ { "total", list.size() }, { "famousEnts", std::move(list) } });
}

// Channels come first in the catalogue's order, then companies in the order the account's list
// holds them. The two kinds of row share one shape: a channel has an empty "entId", and a company
// has the type "4".
Reply mySubscriptions(CatalogueContext& context)
{
    fnd::Value subs = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        for (const auto& channel : context.items("channels")) {
            if (keptHas(state, kChannels, textOf(channel, "type")))
                subs.push_back({ { "type", textOf(channel, "type") }, { "entId", "" }, { "subName", textOf(channel, "typeName") },
                                 { "imgUrl", "" } });
        }
        // The state is read-only here and may have no list yet, so the list is looked up rather
        // than made; an account that never followed a company gets only its channels.
        if (const fnd::Value* follows = fnd::member(state, kFollows); follows && follows->is_array()) {
            for (const auto& entId : *follows) {
                const auto company = context.company(fnd::stringValue(entId));
                // A kept id that the catalogue no longer holds is left out of the reply but stays
                // in the account's list.
                if (!company.is_null())
                    subs.push_back({ { "type", kCompanyKind }, { "entId", textOf(company, "entId") },
                                     { "subName", textOf(company, "entName") }, { "imgUrl", textOf(company, "logo") } });
            }
        }
    });
    return CatalogueContext::ok({ { "subs", std::move(subs) } });
}

// Builds the answer for following (true) or unfollowing (false). The flag is captured by value
// because the returned function outlives this call.
AnswerFunction follow(bool present)
{
    return [present](CatalogueContext& context) {
        const auto entId = context.param("entId");
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        if (context.company(entId).is_null())
            return CatalogueContext::notFound("企业", entId);
        // Whether the list changed is not looked at, so following a company twice, or dropping one
        // that was not followed, still answers success.
        context.withState([&](fnd::Value& state) { keep(state, kFollows, entId, present); });
        return CatalogueContext::ok();
    };
}

// A channel of the follow screen, or a company when the request names one.
AnswerFunction subscribe(bool present)
{
    return [present](CatalogueContext& context) {
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        const auto entId = context.param("entId");
        const auto type = context.param("type");
        // Either sign is enough: type "4", or a company id with whatever type, goes to the
        // followed companies, and only a request with neither reaches the channels below. The
        // handover happens outside withState, since the follow takes the state's lock itself.
        if (!entId.empty() || type == kCompanyKind)
            return follow(present)(context);
        if (context.find("channels", "type", type).is_null())
            return CatalogueContext::notFound("栏目", type);
        context.withState([&](fnd::Value& state) { keep(state, kChannels, type, present); });
        return CatalogueContext::ok();
    };
}

Reply channels(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        // Each channel is copied, because the items belong to the request and are read-only; the
        // mark is set on the copy.
        for (auto channel : context.items("channels")) {
            channel["state"] = keptHas(state, kChannels, textOf(channel, "type")) ? "1" : "0";
            list.push_back(std::move(channel));
        }
    });
    return CatalogueContext::ok({ { "canAdds", std::move(list) } });
}

// The rows of a list the account opens: counted from the list's own answer, so that a count and
// its list never disagree.
std::string rowsOf(CatalogueContext& context, std::string_view method, std::string_view listKey,
                   const std::function<bool(const fnd::Value&)>& shown = {})
{
    // Runs the other method in full for the same account, so this must not be called from inside
    // withState, whose lock is not re-entrant.
    const auto reply = context.answerFor(method, fnd::Value::object());
    const fnd::Value* list = fnd::member(reply.data, listKey);
    // A reply without data, or without an array under that key, counts as "0"; a list key renamed
    // in its own answer would therefore show as zero here, not as an error.
    if (!list || !list->is_array())
        return "0";
    return std::to_string(shown ? std::count_if(list->begin(), list->end(), shown) : static_cast<std::ptrdiff_t>(list->size()));
}

// The personal centre's counts: the followed companies, the hub's three lists (favourites,
// invitations and reminders, which the centre adds up) and the applications.
Reply centreCounts(CatalogueContext& context)
{
    // The subscription list mixes channels and companies, so only company rows are counted: two
    // channels and three companies give "3".
    const auto company = [](const fnd::Value& sub) { return textOf(sub, "type") == kCompanyKind; };
    return CatalogueContext::ok({ { "attentionEnt", rowsOf(context, "/ent/mySubList", "subs", company) },
                                  { "collectionCount", rowsOf(context, "/personal/collect", "collectList") },
                                  { "inviteCount", rowsOf(context, "/inviteCode/getInviteRecords", "records") },
                                  { "remindCount", rowsOf(context, "/campusTalk/remindList", "campusTalkList") },
                                  { "ndCount", rowsOf(context, "/newresume/candidateList", "applyList") } });
}

} // namespace

// The follow and subscribe entries are called once, while the table is built, and leave a function
// for each row; the others are plain functions of the request.
AnswerRows companyAnswerRows()
{
    return {
        { "/partTime/entDetail", "companies", companyPage },
        { "/ent/famousList", "companies", famousCompanies },
        { "/ent/mySubList", "companies", mySubscriptions },
        { "/like/subEnt", "companies", follow(true) },
        { "/like/unsubEnt", "companies", follow(false) },
        { "/column/sub", "companies", subscribe(true) },
        { "/column/unsub", "companies", subscribe(false) },
        { "/column/userCanAdd", "channels", channels },
        { "/column/userOperaData", "companies", centreCounts },
    };
}

} // namespace sample
