#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace svc {

// How many entries each record of a stand-in keeps: more than a test reads, as the sample
// service keeps its latest requests.
inline constexpr std::size_t kKeptRecords = 16;

// What a stand-in records of the client's calls: its latest `kept` entries, oldest first, and a
// count of every entry added since it was made or cleared, so that a day of use holds no more
// than a few calls do.
//
// Not thread-safe: its owner's lock guards it.
template <typename T>
class LatestRecords {
public:
    explicit LatestRecords(std::size_t kept = kKeptRecords)
        : kept_(std::max<std::size_t>(kept, 1))
    {
    }

    // The entry as kept; valid until the next add or clear.
    T& add(T entry)
    {
        entries_.push_back(std::move(entry));
        ++count_;
        if (entries_.size() > kept_)
            entries_.pop_front();
        return entries_.back();
    }

    std::vector<T> latest() const { return { entries_.begin(), entries_.end() }; }
    std::size_t count() const { return count_; }
    std::size_t kept() const { return kept_; }
    void clear()
    {
        entries_.clear();
        count_ = 0;
    }

    // The kept entries, oldest first.
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    auto rbegin() { return entries_.rbegin(); }
    auto rend() { return entries_.rend(); }

private:
    std::size_t kept_;
    std::size_t count_ = 0;
    std::deque<T> entries_;
};

} // namespace svc
