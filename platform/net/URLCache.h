#pragma once

#include "platform/foundation/Value.h"

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace net {

// Replies kept in memory by URL for the requests that ask for it. When the capacity is
// exceeded, the replies used least recently go first. Safe from any thread.
class URLCache {
public:
    static constexpr std::size_t kDefaultMemoryCapacity = 4 * 1024 * 1024;

    static URLCache& shared();

    std::optional<fnd::Bytes> cachedData(const std::string& url);
    // A reply larger than the capacity is not kept.
    void storeData(const std::string& url, fnd::Bytes data);
    void removeAllCachedResponses();

    std::size_t currentMemoryUsage() const;
    void setMemoryCapacity(std::size_t bytes);
    std::size_t memoryCapacity() const;

private:
    void trim();

    mutable std::mutex mutex_;
    std::list<std::pair<std::string, fnd::Bytes>> entries_; // most recently used first
    std::unordered_map<std::string, std::list<std::pair<std::string, fnd::Bytes>>::iterator> index_;
    std::size_t usage_ = 0;
    std::size_t capacity_ = kDefaultMemoryCapacity;
};

} // namespace net
