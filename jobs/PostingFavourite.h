#pragma once

#include <string>

// Adding a job posting to the user's favourites, or taking it out: one blocking exchange on the
// calling thread (a worker), the refusal's text read on that thread right after it, before
// another call can replace it.
struct PostingFavourite {
    // 0 or more: done; negative: refused, or no readable reply.
    long long code = 0;
    // The service's text of a refusal; "" after a success.
    std::string text;

    bool succeeded() const { return code >= 0; }
    // What a failure's alert says: the service's text, else the network text.
    std::string failureText() const;

    static PostingFavourite change(const std::string& jobId, const std::string& userId, bool removing);
};
