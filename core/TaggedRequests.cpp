/*
 * Owns the running requests in pending_ and marks the current one of each tag in latest_, so a
 * newer send overtakes an older one without cancelling it. send fills both maps, settle takes a
 * returned request out, and cancelAll empties them. The raw pointers serve as identities, and
 * pending_ keeps their objects alive meanwhile.
 */
#include "core/TaggedRequests.h"

#include "core/Common.h"
#include "platform/net/HttpRequest.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

TaggedRequests::~TaggedRequests()
{
    for (auto& [key, entry] : pending_)
        entry.first->cancel();
}

void TaggedRequests::send(std::weak_ptr<net::HttpRequestDelegate> delegate, int tag, std::string_view method,
                          const fnd::Value& parameters)
{
    const auto parameter = Common::desEncryptionParma(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(std::move(delegate), parameter, tag, method);
    pending_[request.get()] = { request, RequestEnvelope::body(method, parameter) };
    latest_[tag] = request.get();
    // Started only after both maps know the request, so its reply finds an entry to settle.
    request->startAsynchronous();
}

std::optional<int> TaggedRequests::settle(const net::HttpRequest& request, bool finished)
{
    const auto found = pending_.find(&request);
    if (found == pending_.end())
        return std::nullopt;
    // Counted before the overtaken check, because a superseded reply has used traffic too.
    if (finished)
        ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(found->second.second),
                                           request.responseData().size());
    // Drops this map's share while request is still read below, so the caller must hold it.
    pending_.erase(found);
    const int tag = request.tag();
    const auto latest = latest_.find(tag);
    // Send A and then B with tag 3: A's return gives nothing and leaves B's mark, B's return gives
    // 3.
    if (latest == latest_.end() || latest->second != &request)
        return std::nullopt;
    latest_.erase(latest);
    return tag;
}

void TaggedRequests::cancelAll()
{
    for (auto& [key, entry] : pending_)
        entry.first->cancel();
    pending_.clear();
    latest_.clear();
}

bool TaggedRequests::waiting(int tag) const
{
    const auto latest = latest_.find(tag);
    return latest != latest_.end() && pending_.count(latest->second) > 0;
}
