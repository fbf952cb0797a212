/*
 * Fetches the pages and lookups of the campus service and turns the replies into model records.
 * The four list calls ending in Outcome share one template, records, which sends the request and
 * copies the wanted members of each entry; their siblings ending in CityCodeBeginIndexEndIndex
 * fold a failure into an empty list. The other calls go through RequestCall for a status, a
 * number, a text or one record, except campusTalkDetailUserID, which builds its own request and
 * does not wait for it. Nothing is kept here between calls.
 */
#include "service/JobTypeRequest.h"

#include "core/AppConfig.h"
#include "core/UserDataManager.h"
#include "model/CampusTalk.h"
#include "model/EntDetails.h"
#include "model/Intern.h"
#include "model/JobDetails.h"
#include "model/PartTime.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/net/HttpRequest.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

#include <initializer_list>
#include <string_view>

namespace {

// A record property and the member of a reply entry that fills it.
struct Field {
    // Implicit on purpose of the lists below: a bare "startTime" in a braced list becomes a Field
    // whose property and reply member share that name.
    Field(const char* name)
        : property(name)
        , member(name)
    {
    }
    // The record's property comes first and the reply's member second; swapped names would still
    // compile. With { "campusTalkId", "recruitId" }, an entry holding recruitId "17" gives a
    // record whose campusTalkId is set from "17".
    Field(const char* propertyName, const char* memberName)
        : property(propertyName)
        , member(memberName)
    {
    }

    // Views own no text. Every Field here is made from string literals, which live as long as the
    // program; a name built at run time would have to outlive the Field.
    std::string_view property;
    std::string_view member;
};

// One record per object entry of the list `listKey` in `data` of a successful reply, each
// listed field set from its member; a member the entry lacks leaves its field nil. An empty
// page for a list that is missing or no list; nothing for a failure.
template <class Record>
std::optional<std::vector<std::shared_ptr<Record>>> records(std::string_view path, const fnd::Value& parameters,
                                                            std::string_view listKey,
                                                            std::initializer_list<Field> fields)
{
    auto outcome = RequestCall::send(path, parameters);
    if (!outcome.succeeded())
        return std::nullopt;
    std::vector<std::shared_ptr<Record>> made;
    const fnd::Value* list = fnd::member(outcome.data, listKey);
    if (!list || !list->is_array())
        return made;
    for (const auto& entry : *list) {
        // Entries that are no objects are dropped, so a page can be shorter than the reply's list:
        // an object, a null and another object give two records.
        if (!entry.is_object())
            continue;
        auto record = Record::create();
        for (const auto& field : fields) {
            if (const fnd::Value* value = fnd::member(entry, field.member))
                record->setValueForKey(field.property, *value);
        }
        made.push_back(std::move(record));
    }
    return made;
}

} // namespace

std::optional<std::vector<std::shared_ptr<CampusTalk>>> JobTypeRequest::campusTalkListOutcome(
    const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex, const std::string& endIndex)
{
    return records<CampusTalk>(
        "/campusTalk/search",
        { { "keyWord", keyWord }, { "cityCode", cityCode }, { "beginIndex", beginIndex }, { "endIndex", endIndex } },
        "campusTalkList",
        { "campusTalkId", "campusTalkName", "infoSource", "startTime", "cityName", "cityCode", "firstCityName",
          "campusTalkAddr", "entName", "campusTalkContent", "contactPerson", "contactPhone", "isCollect",
          "universityName" });
}

std::optional<std::vector<std::shared_ptr<CampusTalk>>> JobTypeRequest::JobFairListOutcome(
    const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex, const std::string& endIndex)
{
    // The list spells the fair's name "recuritName"; the detail spells it "recruitName".
    return records<CampusTalk>(
        "/recruit/search",
        { { "keyWord", keyWord }, { "cityCode", cityCode }, { "beginIndex", beginIndex }, { "endIndex", endIndex } },
        "recruitList",
        { { "campusTalkId", "recruitId" }, { "campusTalkName", "recuritName" }, "startTime", "cityName",
          { "universityName", "university" } });
}

std::optional<std::vector<std::shared_ptr<PartTime>>> JobTypeRequest::partTimeListOutcome(
    const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
    const std::string& beginIndex, const std::string& endIndex)
{
    // The service has its own parameter names for this search, partTimeKey and partTimeCity, and
    // the request always carries jobType "1". The jobType of each record is read from its entry,
    // not copied from the request.
    return records<PartTime>("/partTime/search",
                             { { "partTimeKey", keyWord.value_or("") }, { "partTimeCity", cityCode.value_or("") },
                               { "beginIndex", beginIndex }, { "endIndex", endIndex }, { "jobType", "1" } },
                             "partTimeList",
                             { "partTimeId", "partTimeName", "entName", "updateDate", "jobType", "isTutor", "cityName",
                               "cityCode" });
}

std::optional<std::vector<std::shared_ptr<Intern>>> JobTypeRequest::internListOutcome(
    const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
    const std::string& beginIndex, const std::string& endIndex)
{
    // Runs as the part-time search does, with its own path, parameter names and list key, and with
    // jobType "2".
    return records<Intern>("/intern/search",
                           { { "internKey", keyWord.value_or("") }, { "internCity", cityCode.value_or("") },
                             { "beginIndex", beginIndex }, { "endIndex", endIndex }, { "jobType", "2" } },
                           "internList",
                           { "internId", "internName", "entName", "updateDate", "jobType", "isTutor", "cityName",
                             "cityCode" });
}

std::vector<std::shared_ptr<CampusTalk>> JobTypeRequest::campusTalkListCityCodeBeginIndexEndIndex(
    const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex, const std::string& endIndex)
{
    // Called on a temporary optional, value_or moves the page out, so the record pointers are not
    // copied one by one.
    return campusTalkListOutcome(keyWord, cityCode, beginIndex, endIndex).value_or(std::vector<std::shared_ptr<CampusTalk>>{});
}

std::vector<std::shared_ptr<CampusTalk>> JobTypeRequest::JobFairListCityCodeBeginIndexEndIndex(
    const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex, const std::string& endIndex)
{
    return JobFairListOutcome(keyWord, cityCode, beginIndex, endIndex).value_or(std::vector<std::shared_ptr<CampusTalk>>{});
}

std::vector<std::shared_ptr<PartTime>> JobTypeRequest::partTimeListCityCodeBeginIndexEndIndex(
    const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
    const std::string& beginIndex, const std::string& endIndex)
{
    // A missing keyword or city is handed on still unset; partTimeListOutcome turns it into text.
    return partTimeListOutcome(keyWord, cityCode, beginIndex, endIndex).value_or(std::vector<std::shared_ptr<PartTime>>{});
}

std::vector<std::shared_ptr<Intern>> JobTypeRequest::internListCityCodeBeginIndexEndIndex(
    const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
    const std::string& beginIndex, const std::string& endIndex)
{
    return internListOutcome(keyWord, cityCode, beginIndex, endIndex).value_or(std::vector<std::shared_ptr<Intern>>{});
}

long long JobTypeRequest::collectJobTypeTypeCityCode(const std::string& userId, long long type,
                                                     const std::string& regionCode)
{
    // Only 0 subscribes. A type of 1, 2 or -1 falls through to the unsubscribe call, so an
    // unexpected value ends the subscription instead of being refused.
    if (type == 0)
        return RequestCall::status("/like/subCampustalk", { { "userId", userId }, { "regionCode", regionCode } });
    return RequestCall::status("/like/unsubCampustalk", { { "userId", userId } });
}

std::string JobTypeRequest::getWebTicks()
{
    auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    // Both an unset and an empty id count as signed out, and no request is sent for either. The
    // dereference below relies on this check.
    if (!userId || userId->empty())
        return {};
    auto outcome = RequestCall::send("/inviteCode/getTicks", { { "userId", *userId } });
    if (!outcome.succeeded())
        return {};
    const fnd::Value* ticks = fnd::member(outcome.data, "ticks");
    // A successful reply without "ticks" also gives the empty text, which the caller cannot tell
    // from a failure.
    return ticks ? fnd::stringValue(*ticks) : std::string();
}

long long JobTypeRequest::getActivityStatus()
{
    // Needs no signed-in user, unlike getWebTicks. Only the success reader is named; the other
    // options keep their default values.
    return RequestCall::value("/inviteCode/getActiveState", { { "code", "TOVRIS" } },
                              { .success = RequestCall::int64Field("activeState") });
}

std::shared_ptr<JobDetails> JobTypeRequest::getJobDetails(const std::string& jobId)
{
    auto outcome = RequestCall::send("/job/detail", { { "jobId", jobId } });
    // A failure gives a record with nothing set, so callers have to look at a field, not at the
    // pointer, to notice it.
    if (!outcome.succeeded())
        return JobDetails::create();
    // The list names the fields to set before returning. The others are filled on the main thread,
    // so a worker must not count on them right after this call.
    return JobDetails::create(outcome.data, { "entId" });
}

std::shared_ptr<EntDetails> JobTypeRequest::getEntDetails(const std::string& entId)
{
    auto outcome = RequestCall::send("/partTime/entDetail", { { "entId", entId } });
    if (!outcome.succeeded())
        return EntDetails::create();
    // No field is named to be set at once, unlike in getJobDetails, so a worker cannot count on
    // entId here either.
    return EntDetails::create(outcome.data);
}

void JobTypeRequest::campusTalkDetailUserID(const std::string& campusTalkId, const std::optional<std::string>& userId)
{
    fnd::Value parameters = { { "campusTalkId", campusTalkId }, { "userId", userId.value_or("") } };
    auto body = RequestEnvelope::body("/campusTalk/detail", RequestEnvelope::encipheredParameter(parameters));
    // Measured before the next line moves the body away; afterwards there would be nothing left to
    // measure.
    auto upload = ProtocolBase::uploadMeasure(body);
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), std::move(body));
    // The request is only built here. It is started directly and not through ProtocolBase::send,
    // so the send observer is not told of it.
    auto request = protocol->postRequest();
    // The handler runs after this method has returned, so it holds the measure by value. It gets
    // the request as its argument; capturing the shared pointer would make the request own itself.
    request->onCompleted = [upload](net::HttpRequest& sent) {
        // A failed exchange still counts its upload, with 0 bytes received.
        ProtocolBase::requestBytesDownload(upload, sent.error() ? 0 : sent.responseData().size());
    };
    // Started last, so that the handler is in place however soon the exchange ends.
    request->startAsynchronous();
}
