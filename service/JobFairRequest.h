#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// The job-fair requests: search, detail and favourite, and the expiry check of a fair. Each
// call is one blocking exchange on the calling thread, recorded as traffic whatever its outcome.
class JobFairRequest {
public:
    // Sends "keyWord", "cityCode", "startDate", "beginIndex", "endIndex" of the request (a
    // missing one as the empty text). `data` (its fairs under "recruitList"), or nothing on
    // any failure; stores no text.
    static std::optional<fnd::Value> searchJobFairs(const fnd::Value& request);
    // `data`, or nothing on any failure; stores no text. A missing user id is sent as "".
    static std::optional<fnd::Value> getJobFairDetailWithUser(const std::string& recruitId,
                                                              const std::optional<std::string>& userId);
    // The same calls for screens that must tell a failure from an empty answer: nothing only
    // when the service could not be reached, sent no readable reply or refused; a success
    // without `data` gives an empty object.
    static std::optional<fnd::Value> searchJobFairsOutcome(const fnd::Value& request);
    static std::optional<fnd::Value> getJobFairDetailWithUserOutcome(const std::string& recruitId,
                                                                     const std::optional<std::string>& userId);
    // 0 on success; the negated respCode after storing respDesc as the session's last error
    // text; -1 after storing a network error text when the service could not be reached or
    // sent no readable reply.
    static long long collectJobFairWithUser(const std::string& recruitId, const std::string& userId);
    // -1 (expired) from the first moment of the fair's start day ("yyyy-MM-dd" in the device's
    // time zone) onwards, and when the detail cannot be had; 0 before that day, and when the
    // detail has no start day in that form.
    static long long checkJobFairExpireWithUser(const std::string& recruitId, const std::optional<std::string>& userId);
};
