#pragma once

#include "model/CareerTalk.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <string_view>

namespace net {
class HttpRequest;
}

// The career-talk search "/campusTalk/search": the filter state as request parameters, the
// request the screen sends itself, and its reply read back. The personal talk lists and their
// deletions travel the same way under their own methods.
class CareerTalkSearch {
public:
    static constexpr const char* kMethod = "/campusTalk/search";
    static constexpr double kTimeOutSeconds = 15;
    static constexpr int kTimeIndexFinished = 7;

    // What one load asks for; an empty text sends no such parameter.
    struct Query {
        std::string defaultCity = "1";
        int startIndex = 1;
        int endIndex = 20;
        std::string keyWord;
        std::string cityCode;
        std::string university;
        int timeIndex = 0; // row of the time filter, 0 ("默认") to 7 ("已结束")
    };

    // The dates and the `isOver` of a time row at `now`, in the device's time zone: row 0 from
    // now to the same wall time ten calendar years on, rows 1 to 6 from today to the start of a
    // day 1, 3, 8, 15, 31 or 61 days on, row 7 the finished talks without dates. A row outside
    // 0 to 7 counts as row 0.
    struct TimeWindow {
        std::string startDate;
        std::string endDate;
        std::string isOver;
    };
    static TimeWindow timeWindow(int timeIndex, fnd::Date now);

    // Every value is text: `defaultCity`, `startIndex`, `endIndex` and `isOver` always, the
    // others only when not empty.
    static fnd::Value parameters(const Query& query, fnd::Date now);
    // {"servReqInfo", "parameter"} with the parameters enciphered.
    static fnd::Value body(const fnd::Value& parameters, std::string_view method = kMethod);
    // The unsent request to the service root: the pretty-printed envelope, JSON headers and
    // the HTTP client's "User-Agent", 15 s for the whole exchange.
    static std::shared_ptr<net::HttpRequest> request(const fnd::Value& body);

    struct Reply {
        enum class Kind { TransportFailed, Refused, Page };
        Kind kind = Kind::TransportFailed;
        long long total = 0;
        fnd::Value campusTalkList = fnd::Value::array(); // the page's entries, objects only
    };
    // Sends `request` on the calling thread and blocks it. A reply that arrived is counted as
    // traffic (the body's archive up, the reply down); a transport failure records nothing.
    // Only respCode 2000 gives a page.
    static Reply send(net::HttpRequest& request, const fnd::Value& body);

    // One entry of `campusTalkList`, its start time as "yyyy-MM-dd HH:mm". Main thread.
    static CareerTalk talkFrom(const fnd::Value& entry);
};
