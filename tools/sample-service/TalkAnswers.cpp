// Career talks: the home list, the search, a talk's detail with the person's reminder and
// favourite, related talks and the reminders kept per account.
#include "tools/sample-service/CatalogueContext.h"

#include "platform/foundation/Text.h"

#include <algorithm>

namespace sample {

namespace {

using Reply = CatalogueAnswers::Reply;

// The key of the id list in an account's kept state: setReminder() writes it, talkDetail() and
// reminders() read it.
constexpr std::string_view kReminders = "reminders";
// The home screen shows a few coming talks of its region.
constexpr std::size_t kHomeTalks = 6;

// Compares dates as text, which needs both in the same zero-padded, year-first form. A talk
// starting "2024-05-20 09:00" stays upcoming through the whole of that day, and one without a
// start time counts as over.
bool upcoming(const fnd::Value& talk)
{
    return textOf(talk, "startTime").substr(0, 10) >= todayText();
}

std::vector<fnd::Value> talksWhere(CatalogueContext& context, const std::function<bool(const fnd::Value&)>& keep, bool latestFirst)
{
    std::vector<fnd::Value> talks;
    for (const auto& talk : context.items("talks")) {
        if (keep(talk))
            talks.push_back(talk);
    }
    // Stable, so talks with equal start times stay in catalogue order in either direction.
    std::stable_sort(talks.begin(), talks.end(), [latestFirst](const fnd::Value& a, const fnd::Value& b) {
        return latestFirst ? textOf(a, "startTime") > textOf(b, "startTime") : textOf(a, "startTime") < textOf(b, "startTime");
    });
    return talks;
}

// In each pair the first name is the reply's and the second is the talk's own field, as
// homeTalks() shows where the two differ.
fnd::Value row(const fnd::Value& talk)
{
    return projected(talk, { { "campusTalkId", "campusTalkId" }, { "campusTalkName", "campusTalkName" }, { "cityName", "cityName" },
                             { "startTime", "startTime" }, { "universityName", "universityName" } });
}

Reply homeTalks(CatalogueContext& context)
{
    const auto region = context.param("regionCode");
    fnd::Value list = fnd::Value::array();
    for (const auto& talk : talksWhere(context, [&](const fnd::Value& talk) { return upcoming(talk) && inRegion(textOf(talk, "regionCode"), region); }, false)) {
        list.push_back(projected(talk, { { "id", "campusTalkId" }, { "name", "campusTalkName" }, { "cityname", "cityName" },
                                         { "starttime", "startTime" }, { "universityname", "universityName" } }));
        // The talks come soonest first, so stopping here keeps the nearest ones.
        if (list.size() == kHomeTalks)
            break;
    }
    return CatalogueContext::ok({ { "campustalks", std::move(list) } });
}

// With isOver "1" the list holds past talks, latest first; with any other value it holds coming
// ones, soonest first. An empty university or keyWord does not filter, and a keyWord needs to
// match just one of the talk's name, company or school.
Reply searchTalks(CatalogueContext& context)
{
    const auto keyWord = context.param("keyWord");
    const auto region = context.param("cityCode");
    const auto university = context.param("university");
    const bool over = context.param("isOver") == "1";
    fnd::Value list = fnd::Value::array();
    for (const auto& talk : talksWhere(context, [&](const fnd::Value& talk) {
             return upcoming(talk) != over && inRegion(textOf(talk, "regionCode"), region)
                 && (university.empty() || textOf(talk, "universityId") == university)
                 && (keyWord.empty() || contains(textOf(talk, "campusTalkName"), keyWord) || contains(textOf(talk, "entName"), keyWord)
                     || contains(textOf(talk, "universityName"), keyWord));
         }, over))
        list.push_back(row(talk));
    // A braced list is evaluated from left to right, so the size is read before the list is moved
    // away; swapping the entries would break the total.
    return CatalogueContext::ok({ { "total", list.size() }, { "campusTalkList", std::move(list) } });
}


Reply talkDetail(CatalogueContext& context)
{
    const auto id = context.param("campusTalkId");
    auto talk = context.find("talks", "campusTalkId", id);
    if (talk.is_null())
        return CatalogueContext::notFound("宣讲会", id);
    // The flags are set on this request's own copy of the talk, so one account's reminder does not
    // show up in another's detail.
    context.withState([&](const fnd::Value& state) {
        talk["isRemind"] = keptHas(state, kReminders, id) ? "1" : "0";
        talk["isCollect"] = isFavourite(state, "2", id) ? "1" : "0";
    });
    return CatalogueContext::ok(std::move(talk));
}

// Other coming talks of the same company or school in the talk's region: the detail lists them
// under the talk's city.
Reply relatedTalks(CatalogueContext& context)
{
    const auto id = context.param("campusId");
    const auto talk = context.find("talks", "campusTalkId", id);
    fnd::Value list = fnd::Value::array();
    // An unknown id gives an empty list with total 0, not the notFound reply that talkDetail()
    // gives.
    if (!talk.is_null()) {
        for (const auto& other : talksWhere(context, [&](const fnd::Value& other) {
                 return textOf(other, "campusTalkId") != id && upcoming(other) && textOf(other, "regionCode") == textOf(talk, "regionCode")
                     && (textOf(other, "entName") == textOf(talk, "entName") || textOf(other, "universityName") == textOf(talk, "universityName"));
             }, false))
            list.push_back(projected(other, { { "campusTalkId", "campusTalkId" }, { "campusTalkName", "campusTalkName" } }));
    }
    return CatalogueContext::ok({ { "total", list.size() }, { "campusTalkList", std::move(list) } });
}

Reply setReminder(CatalogueContext& context)
{
    if (!context.signedIn())
        return CatalogueContext::signInFirst();
    const auto id = context.param("campusId");
    // Checked before anything is kept, so an id the catalogue does not know never enters the
    // reminders through this call.
    if (context.find("talks", "campusTalkId", id).is_null())
        return CatalogueContext::notFound("宣讲会", id);
    // Any op other than "1" switches the reminder off, and the reply's state repeats the outcome.
    const bool on = context.param("op") == "1";
    context.withState([&](fnd::Value& state) { keep(state, kReminders, id, on); });
    return CatalogueContext::ok({ { "state", on ? "1" : "0" } });
}

Reply reminders(CatalogueContext& context)
{
    fnd::Value list = fnd::Value::array();
    context.withState([&](const fnd::Value& state) {
        const fnd::Value* kept = fnd::member(state, kReminders);
        // An account that has not set a reminder yet may have no such list; the reply is then
        // empty with total 0.
        if (!kept || !kept->is_array())
            return;
        for (const auto& id : *kept) {
            auto talk = context.find("talks", "campusTalkId", fnd::stringValue(id));
            // A kept id whose talk is no longer found is skipped, so the total counts only the
            // rows shown. Past talks stay listed, as upcoming() is not asked here.
            if (talk.is_null())
                continue;
            auto entry = row(talk);
            entry["state"] = "1";
            list.push_back(std::move(entry));
        }
    });
    return CatalogueContext::ok({ { "total", list.size() }, { "campusTalkList", std::move(list) } });
}

} // namespace

AnswerRows talkAnswerRows()
{
    return {
        { "/campusTalk/indexList", "talks", homeTalks },
        { "/campusTalk/search", "talks", searchTalks },
        { "/campusTalk/detail", "talks", talkDetail },
        { "/campusTalk/correlation", "talks", relatedTalks },
        { "/campusTalk/setRemind", "talks", setReminder },
        { "/campusTalk/remindList", "talks", reminders },
    };
}

// A list of a data file that names talks the catalogue keeps shows them as their details do.
fnd::Value agreeWithTalks(const Catalogue& catalogue, fnd::Value data, std::string_view webRoot)
{
    // Points into data, which this function owns by value, so the edits below land in what is
    // returned.
    fnd::Value* list = data.is_object() && data.contains("campusTalkList") ? &data["campusTalkList"] : nullptr;
    if (!list || !list->is_array() || list->empty() || !catalogue.has("talks"))
        return data;
    const auto talks = catalogue.items("talks", webRoot);
    for (auto& entry : *list) {
        const auto id = textOf(entry, "campusTalkId");
        for (const auto& talk : talks) {
            if (textOf(talk, "campusTalkId") != id)
                continue;
            // Only fields the entry already has are rewritten: one with just an id and a
            // campusTalkName gets the catalogue's name but no startTime. An entry without a
            // matching talk keeps the file's values.
            for (const char* key : { "campusTalkName", "startTime", "cityName", "universityName" }) {
                if (entry.contains(key))
                    entry[key] = talk[key];
            }
            break;
        }
    }
    return data;
}

} // namespace sample
