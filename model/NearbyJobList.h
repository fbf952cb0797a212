#pragma once

#include "model/NearbyJob.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The jobs of nearby replies in the order read, with one block holding the texts of each reply
// read. Jobs point into the blocks, so a list moves but is not copied. Any thread; one at a time.
class NearbyJobList {
public:
    NearbyJobList() = default;
    NearbyJobList(NearbyJobList&&) noexcept = default;
    NearbyJobList& operator=(NearbyJobList&&) noexcept = default;
    NearbyJobList(const NearbyJobList&) = delete;
    NearbyJobList& operator=(const NearbyJobList&) = delete;

    // The first `limit` items of the reply data's "jobList"; none when it is missing or no list.
    // An item that is no object reads as a job without members.
    static NearbyJobList read(const fnd::Value& data, std::size_t limit);
    // The same from a reply handed over: the jobs read are taken out of its list and freed as
    // they are read, while they are in the cache.
    static NearbyJobList read(fnd::Value&& data, std::size_t limit);

    // A distance in kilometres (a number or a numeric text; anything else reads as 0) as
    // "500米" below 1 km, "1.50千米" below 2 km, "12千米" from 2 km on.
    static std::string distanceText(const fnd::Value& distance);

    std::size_t size() const { return jobs_.size(); }
    bool empty() const { return jobs_.empty(); }
    const NearbyJob& operator[](std::size_t index) const { return jobs_[index]; }
    std::vector<NearbyJob>::const_iterator begin() const { return jobs_.begin(); }
    std::vector<NearbyJob>::const_iterator end() const { return jobs_.end(); }

    // Takes the jobs of `more` after these.
    void append(NearbyJobList&& more);
    void clear();

private:
    template <class Reply>
    static NearbyJobList readJobs(Reply& data, std::size_t limit);

    std::vector<NearbyJob> jobs_;
    std::vector<std::unique_ptr<char[]>> blocks_;
};
