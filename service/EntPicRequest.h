#pragma once

#include <string>

// Praise of a comment under a company article: a blocking exchange on the calling thread,
// recorded as traffic whatever its outcome.
class EntPicRequest {
public:
    // 0 on success; the negated respCode after storing respDesc as the session's last error
    // text; -1 after storing a network error text when the service could not be reached or
    // sent no readable reply. Only the comment id is sent.
    static long long articlePriseTargetid(const std::string& userId, const std::string& commentId);
};
