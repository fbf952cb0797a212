#include "campus/CareerTalkSearch.h"

#include "campus/CareerTalkDays.h"
#include "core/AppConfig.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/net/HttpRequest.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

#include <array>

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr int kYearsAhead = 10;
// Days after today at whose start rows 1 to 6 of the time filter end.
constexpr std::array<int, 6> kWindowDays{1, 3, 8, 15, 31, 61};

std::string formatted(fnd::Date date, const char* format)
{
    fnd::DateFormatter formatter(format);
    formatter.setLocale(fnd::Locale("en_US_POSIX"));
    return formatter.stringFromDate(date);
}

CareerTalk::Text searchTextOf(const fnd::Value& entry, std::string_view key)
{
    const fnd::Value* value = fnd::member(entry, key);
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

} // namespace

CareerTalkSearch::TimeWindow CareerTalkSearch::timeWindow(int timeIndex, fnd::Date now)
{
    if (timeIndex == kTimeIndexFinished)
        return {"", "", "1"};
    if (timeIndex >= 1 && timeIndex <= static_cast<int>(kWindowDays.size())) {
        const auto end = now.addingSeconds(kWindowDays[static_cast<std::size_t>(timeIndex - 1)] * kSecondsPerDay);
        return {formatted(now, "yyyy-MM-dd"), formatted(end, "yyyy-MM-dd") + " 00:00:00", "-1"};
    }
    // Ten calendar years on: 29 February becomes 28 February of a year without it.
    const auto later = fnd::Calendar::current().dateByAddingMonths(now, kYearsAhead * 12);
    return {formatted(now, "yyyy-MM-dd HH:mm:ss"), formatted(later, "yyyy-MM-dd HH:mm:ss"), "-1"};
}

fnd::Value CareerTalkSearch::parameters(const Query& query, fnd::Date now)
{
    const auto window = timeWindow(query.timeIndex, now);
    fnd::Value parameters = fnd::Value::object();
    parameters["defaultCity"] = query.defaultCity;
    parameters["startIndex"] = std::to_string(query.startIndex);
    parameters["endIndex"] = std::to_string(query.endIndex);
    parameters["isOver"] = window.isOver;
    const std::pair<const char*, const std::string*> optional[] = {
        {"keyWord", &query.keyWord},       {"endDate", &window.endDate},      {"cityCode", &query.cityCode},
        {"university", &query.university}, {"startDate", &window.startDate},
    };
    for (const auto& [key, value] : optional) {
        if (!value->empty())
            parameters[key] = *value;
    }
    return parameters;
}

fnd::Value CareerTalkSearch::body(const fnd::Value& parameters, std::string_view method)
{
    return RequestEnvelope::body(method, RequestEnvelope::encipheredParameter(parameters));
}

std::shared_ptr<net::HttpRequest> CareerTalkSearch::request(const fnd::Value& body)
{
    auto request = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), body)->postRequest();
    request->addRequestHeader("User-Agent", net::HttpRequest::userAgent());
    request->setTimeOutSeconds(kTimeOutSeconds);
    return request;
}

CareerTalkSearch::Reply CareerTalkSearch::send(net::HttpRequest& request, const fnd::Value& body)
{
    request.startSynchronous();
    Reply reply;
    if (request.error())
        return reply;
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(body), request.responseData().size());
    const auto judged = judgeReply(false, request.responseString(), RequestEnvelope::methodOf(body));
    if (!judged.succeeded()) {
        reply.kind = Reply::Kind::Refused;
        return reply;
    }
    reply.kind = Reply::Kind::Page;
    if (const fnd::Value* total = fnd::member(judged.data, "total"))
        reply.total = fnd::intValue(*total);
    if (const fnd::Value* list = fnd::member(judged.data, "campusTalkList"); list && list->is_array()) {
        for (const auto& entry : *list) {
            if (entry.is_object())
                reply.campusTalkList.push_back(entry);
        }
    }
    return reply;
}

CareerTalk CareerTalkSearch::talkFrom(const fnd::Value& entry)
{
    CareerTalk talk;
    talk.setCareerTalkId(searchTextOf(entry, "campusTalkId"));
    talk.setCareerTalkName(searchTextOf(entry, "campusTalkName"));
    talk.setCityName(searchTextOf(entry, "cityName"));
    if (auto start = searchTextOf(entry, "startTime"))
        talk.setStartTime(CareerTalkDays::convertDate(*start));
    talk.setUniversityName(searchTextOf(entry, "universityName"));
    return talk;
}
