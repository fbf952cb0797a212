// What a person does, kept per account: favourites, applications and resume entries.
#include "tools/sample-service/CatalogueContext.h"
#include "tools/sample-service/SampleData.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <array>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// The kinds of favourites: the list's "collectType", the catalogue holding the item, and the
// favourite list's "...Info" made of it ({reply key, item key}; "entName" also looks at the
// item's company).
struct FavouriteKind {
    // The code that requests and kept entries carry, compared as text, so "1" matches and "01"
    // does not.
    std::string_view type;
    std::string_view kind;
    // The item's own id key in the catalogue. It may differ from the request parameter that
    // carries the id: a talk is sent as "campusId" but looked up by "campusTalkId".
    std::string_view idKey;
    std::string_view info;
    std::array<std::pair<const char*, const char*>, 3> keys;
};
constexpr FavouriteKind kFavouriteKinds[] = {
    { "1", "jobs", "jobId", "jobInfo", { { { "jobId", "jobId" }, { "jobName", "jobName" }, { "entName", "entName" } } } },
    { "2", "talks", "campusTalkId", "recruitInfo",
      { { { "jobId", "campusTalkId" }, { "jobName", "campusTalkName" }, { "entName", "entName" } } } },
    { "3", "fairs", "recruitId", "recruitInfo", { { { "jobId", "recruitId" }, { "jobName", "recruitName" }, { "entName", "source" } } } },
    { "8", "articles", "articleId", "articleInfo", { { { "articleId", "articleId" }, { "title", "title" }, { "address", "address" } } } },
    { "9", "travel", "id", "travelInfo", { { { "travelId", "id" }, { "travelName", "name" }, { "regionName", "regionName" } } } },
};

// Compares the code exactly and returns a pointer into the static table, so the result stays valid
// for good. An unknown code gives null, which favourites() uses to pass over an entry.
const FavouriteKind* favouriteKind(std::string_view type)
{
    for (const auto& kind : kFavouriteKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}


// Brings the favourites to the wanted state instead of toggling them, so repeating a call changes
// nothing. An entry is identified by kind and id together: job "5" and article "5" are two
// separate favourites.
void setFavourite(fnd::Value& state, std::string_view type, const std::string& id, bool present)
{
    // Adding a favourite that is already there keeps its first date and its place in the list.
    // Removing an absent one returns before keptList() could create an empty list.
    if (isFavourite(state, type, id) == present)
        return;
    auto& list = keptList(state, "favourites");
    if (present) {
        list.insert(list.begin(), fnd::Value { { "kind", type }, { "id", id }, { "time", todayText() } });
        return;
    }
    // Removal copies the entries that stay into a new array, so the loop never erases from the
    // list it walks. Both parts of the pair must match for an entry to go.
    fnd::Value kept = fnd::Value::array();
    for (const auto& entry : list) {
        if (!(textOf(entry, "kind") == type && textOf(entry, "id") == id))
            kept.push_back(entry);
    }
    list = std::move(kept);
}

// A favourite of one kind, its id under `idParameter`.
AnswerFunction favour(std::string_view type, std::string idParameter)
{
    // The function outlives this call inside the answer table. `idParameter` is therefore an owned
    // string, while `type` is only a view and must point at text that lives as long, such as the
    // literals in accountAnswerRows(). `type` also has to be a code from kFavouriteKinds, since
    // the lookup result is used directly.
    return [type, idParameter](CatalogueContext& context) {
        if (!context.signedIn())
            return CatalogueContext::signInFirst();
        const auto* kind = favouriteKind(type);
        const auto id = context.param(idParameter);
        // The item must exist in the catalogue before its id is kept. An empty id ends here too,
        // because find() returns null for it.
        if (context.find(kind->kind, kind->idKey, id).is_null())
            return CatalogueContext::notFound("收藏的内容", id);
        context.withState([&](fnd::Value& state) { setFavourite(state, type, id, true); });
        return CatalogueContext::ok();
    };
}

// The removal of a favourite of any kind: "jobType" names the kind ("0" a job).
Reply unfavour(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    auto type = context.param("jobType");
    // The kind is settled before the lookup because favourites are stored under "1" for jobs: a
    // request with "0" or no "jobType" would otherwise match no entry.
    if (type.empty() || type == "0")
        type = "1";
    const auto id = context.param("jobId");
    context.withState([&](fnd::Value& state) { setFavourite(state, type, id, false); });
    return CatalogueContext::ok();
}

// Joins the kept entries, which hold little more than kind, id and time, with the current
// catalogue items, so a changed title shows in the list without touching the account. The kept
// order is preserved, and setFavourite() puts new entries first.
Reply favourites(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        const fnd::Value* kept = fnd::member(state, "favourites");
        if (!kept || !kept->is_array())
            return;
        for (const auto& entry : *kept) {
            const auto type = textOf(entry, "kind");
            const auto* kind = favouriteKind(type);
            if (!kind)
                continue;
            auto item = context.find(kind->kind, kind->idKey, textOf(entry, "id"));
            fnd::Value info = fnd::Value::object();
            if (!item.is_null()) {
                // A posting names its company only by "entId". jobView() fills in "entName" from
                // the company, which the "1" row of kFavouriteKinds then copies.
                if (type == "1")
                    item = context.jobView(item);
                for (const auto& [replyKey, itemKey] : kind->keys)
                    info[replyKey] = textOf(item, itemKey);
            } else if (const fnd::Value* kept = fnd::member(entry, "info"); kept && kept->is_object()) {
                // A kind the catalogue does not keep yet: the seed carries what the list shows.
                info = *kept;
            } else {
                // With neither a catalogue item nor a seeded "info" there is nothing to show, so
                // the entry is left out of the reply but stays in the account.
                continue;
            }
            // The key of the last member depends on the kind: a job's details go under "jobInfo",
            // while talks and fairs share "recruitInfo" and are told apart by "collectType".
            list.push_back({ { "collectType", type }, { "collectId", textOf(entry, "id") }, { "collectTime", textOf(entry, "time") },
                             { std::string(kind->info), std::move(info) } });
        }
    });
    return CatalogueContext::ok({ { "collectList", std::move(list) } });
}


// The posting's marks for the signed-in person, under the two spellings the screens read.
AnswerFunction postingMarks(bool older)
{
    return [older](CatalogueContext& context) {
        const auto jobId = context.param("jobId");
        // withState() hands back what the lambda returns, so both marks are read from the same
        // state and the reply is built inside the call.
        return context.withState([&](const fnd::Value& state) {
            const bool favourite = isFavourite(state, "1", jobId);
            const bool applied = hasApplied(state, jobId);
            if (older)
                return CatalogueContext::ok({ { "collectFlag", favourite ? "1" : "0" }, { "applyFlag", applied ? 1 : 0 },
                                              { "usefulCount", "12" } });
            return CatalogueContext::ok({ { "applied", applied ? 1 : 0 }, { "collected", favourite ? 1 : 0 }, { "usefulNum", "7" } });
        });
    };
}

// Shared by the single and the batch call. All ids are checked before anything is stored, so one
// unknown posting refuses the whole batch and leaves the applications as they were. An empty list
// passes the check and is answered with ok.
Reply applyTo(CatalogueContext& context, const std::vector<std::string>& jobIds)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    for (const auto& jobId : jobIds) {
        if (context.find("jobs", "jobId", jobId).is_null())
            return CatalogueContext::notFound("职位", jobId);
    }
    context.withState([&](fnd::Value& state) {
        auto& list = keptList(state, "applications");
        for (const auto& jobId : jobIds) {
            // `list` refers into `state`, so hasApplied() also sees what earlier rounds of this
            // loop added: "5,5" is stored once. As each new entry goes to the front, "5,9" ends up
            // as 9, 5. A posting applied to before keeps its first "applyTime" and "applyState".
            if (!hasApplied(state, jobId))
                list.insert(list.begin(), fnd::Value { { "jobId", jobId }, { "applyTime", todayText() }, { "applyState", "0" } });
        }
    });
    return CatalogueContext::ok();
}

Reply applyOne(CatalogueContext& context)
{
    // A missing "jobId" becomes a list of one empty id, which applyTo() answers as not found.
    return applyTo(context, { context.param("jobId") });
}

Reply applyBatch(CatalogueContext& context)
{
    std::vector<std::string> ids;
    // Empty pieces are dropped, so "5,,9," gives 5 and 9. Otherwise a trailing comma would make
    // applyTo() refuse the batch for an empty id.
    for (const auto& id : fnd::split(context.param("jobIds"), ",")) {
        if (!id.empty())
            ids.push_back(id);
    }
    return applyTo(context, ids);
}

Reply applications(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        const fnd::Value* kept = fnd::member(state, "applications");
        if (!kept || !kept->is_array())
            return;
        for (const auto& entry : *kept) {
            auto job = context.find("jobs", "jobId", textOf(entry, "jobId"));
            // An application whose posting is no longer in the catalogue is left out of the reply
            // without being removed from the account.
            if (job.is_null())
                continue;
            // The view supplies the company's name. "applyState" comes from the kept entry
            // instead, because it belongs to the application and not to the posting.
            const auto view = context.jobView(job);
            list.push_back({ { "applyTime", textOf(entry, "applyTime") },
                             { "jobInfo",
                               { { "jobId", textOf(view, "jobId") }, { "jobType", textOf(view, "type") },
                                 { "jobName", textOf(view, "jobName") }, { "entName", textOf(view, "entName") },
                                 { "address", textOf(view, "address") }, { "applyState", textOf(entry, "applyState") } } } });
        }
    });
    return CatalogueContext::ok({ { "applyList", std::move(list) } });
}

// The account's invitation records: those it made and the one it was invited by.
Reply inviteRecords(CatalogueContext& context)
{
    return context.withState([&](const fnd::Value& state) {
        const fnd::Value* kept = fnd::member(state, "invitations");
        fnd::Value records = kept && kept->is_array() ? *kept : fnd::Value::array();
        // A code kept in the state wins. One is derived from the user id only for a signed-in
        // account without its own, so it is the same on each call and need not be stored;
        // otherwise the code stays empty.
        auto code = textOf(state, "inviteCode");
        if (code.empty() && context.signedIn())
            code = "TOVRIS" + context.userId();
        // Members of a braced list are evaluated from left to right, so the count is taken before
        // `records` is moved away. Swapping the two would break the count.
        return CatalogueContext::ok({ { "inviteCode", code }, { "inviteCount", std::to_string(records.size()) }, { "records", std::move(records) } });
    });
}

} // namespace

// Reads without creating anything: a state with no favourites list, or with something other than
// an array there, counts as having no favourites. setFavourite() depends on this check to avoid
// double entries.
bool isFavourite(const fnd::Value& state, std::string_view type, std::string_view id)
{
    const fnd::Value* list = fnd::member(state, "favourites");
    if (!list || !list->is_array())
        return false;
    return std::any_of(list->begin(), list->end(),
                       [&](const fnd::Value& entry) { return textOf(entry, "kind") == type && textOf(entry, "id") == id; });
}

// Looks only at the posting's id, so an application counts whatever its "applyState" is.
bool hasApplied(const fnd::Value& state, std::string_view jobId)
{
    const fnd::Value* list = fnd::member(state, "applications");
    if (!list || !list->is_array())
        return false;
    return std::any_of(list->begin(), list->end(), [&](const fnd::Value& entry) { return textOf(entry, "jobId") == jobId; });
}

AnswerRows accountAnswerRows()
{
    // Each row gives the method, the catalogue kind that must be present for the row to be used,
    // and the function that answers. A method whose kind is absent is not answered from here.
    return {
        { "/job/collect", "jobs", favour("1", "jobId") },
        { "/campusTalk/collect", "talks", favour("2", "campusId") },
        { "/recruit/collect", "fairs", favour("3", "recruitId") },
        { "/ent/articleCollect", "articles", favour("8", "articleId") },
        { "/travel/collect", "travel", favour("9", "jobId") },
        { "/partTime/cancle", "jobs", unfavour },
        { "/personal/collect", "jobs", favourites },
        { "/job/iscollect", "jobs", postingMarks(true) },
        { "/newresume/hasapplied", "jobs", postingMarks(false) },
        { "/newresume/applyjob", "jobs", applyOne },
        { "/newresume/batchApply", "jobs", applyBatch },
        { "/newresume/candidateList", "jobs", applications },
        { "/inviteCode/getInviteRecords", "accounts", inviteRecords },
    };
}

} // namespace sample
