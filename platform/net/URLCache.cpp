/*
 * Keeps replies in a list ordered by last use, with an index from URL to list position, all under
 * one mutex. A lookup moves its entry to the front, and trimming drops entries from the back until
 * the summed data sizes, keys not counted, fit the capacity.
 */
#include "platform/net/URLCache.h"

namespace net {

URLCache& URLCache::shared()
{
    static URLCache cache;
    return cache;
}

std::optional<fnd::Bytes> URLCache::cachedData(const std::string& url)
{
    std::lock_guard lock(mutex_);
    auto found = index_.find(url);
    if (found == index_.end())
        return std::nullopt;
    // Splicing relinks the node without copying it, so the iterator held in the index stays valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->second;
}

void URLCache::storeData(const std::string& url, fnd::Bytes data)
{
    std::lock_guard lock(mutex_);
    if (auto found = index_.find(url); found != index_.end()) {
        usage_ -= found->second->second.size();
        entries_.erase(found->second);
        index_.erase(found);
    }
    // Any older reply for this URL is already gone here, so an oversized one leaves no stale copy.
    if (data.size() > capacity_)
        return;
    usage_ += data.size();
    entries_.emplace_front(url, std::move(data));
    index_[url] = entries_.begin();
    trim();
}

void URLCache::removeAllCachedResponses()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
    index_.clear();
    usage_ = 0;
}

std::size_t URLCache::currentMemoryUsage() const
{
    std::lock_guard lock(mutex_);
    return usage_;
}

void URLCache::setMemoryCapacity(std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    capacity_ = bytes;
    trim();
}

std::size_t URLCache::memoryCapacity() const
{
    std::lock_guard lock(mutex_);
    return capacity_;
}

void URLCache::trim()
{
    while (usage_ > capacity_ && !entries_.empty()) {
        usage_ -= entries_.back().second.size();
        // The key is read from the entry itself, so the index goes first.
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

} // namespace net
