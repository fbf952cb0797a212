#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

#include <string>

// When the home screen asks the service for a signed-in user's recommended jobs, and how a
// batch joins the local table. The day of the user's last accepted refresh is kept in the user
// defaults under the user id ("yyyy-MM-dd"); "userInfoIsUpdate" is set when the profile changed.
//
// Threads: the main thread (the local table's).
class RecommendedJobsRefresh {
public:
    static constexpr const char* kUserInfoIsUpdateKey = "userInfoIsUpdate";

    enum class Step {
        // Ask "/job/jobReco" (the day differs from the stored one, or the profile changed).
        Fetch,
        // Show the stored rows.
        ReadLocal,
    };

    // Removes the expired rows of every user, then decides for `userId` on the day of `now`.
    static Step prepare(const std::string& userId, fnd::Date now);
    // Records an accepted refresh: stores the day of `now` under the user id and clears
    // "userInfoIsUpdate". Only a reply the service accepted counts, so a refused or failed
    // refresh is asked again at the next appearance.
    static void markRefreshed(const std::string& userId, fnd::Date now);
    // A "/job/jobReco" reply (the whole envelope): an accepted one has its batch stored
    // (JobRecommended::saveRecommendedJobs) and is marked refreshed; any other changes nothing.
    // True when accepted.
    static bool applyReply(const std::string& userId, const fnd::Value& reply, fnd::Date now);
};
