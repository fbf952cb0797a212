/*
 * Starts requests and matches each reply to its caller by the request's address. send files the
 * blocks in pending_, and requestFinished or requestFailed takes them out again, so a second
 * report for the same request finds nothing and is ignored.
 */
#include "service/BlockReplyNet.h"

#include "platform/net/HttpRequest.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

#include <algorithm>

void BlockReplyNet::send(std::string_view method, const fnd::Value& parameters, int tag, Block block, Failure failed)
{
    auto parameter = RequestEnvelope::encipheredParameter(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(weak_from_this(), parameter, tag, method);
    // Filed before the start, so that the reply finds its entry.
    pending_[request.get()] = { std::move(block), std::move(failed), RequestEnvelope::body(method, parameter) };
    request->startAsynchronous();
}

void BlockReplyNet::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    auto found = pending_.find(request.get());
    if (found == pending_.end())
        return;
    // Moved out and erased before any block runs, so a block may call send again without
    // disturbing this entry.
    Pending pending = std::move(found->second);
    pending_.erase(found);
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(pending.sentBody), request->responseData().size());
    // A reply with an unlisted tag ends here, its traffic counted but neither block called.
    if (std::find(tags_.begin(), tags_.end(), request->tag()) == tags_.end())
        return;
    if (request->error()) {
        if (pending.failed && !request->isCancelled())
            pending.failed(false);
        return;
    }
    auto judged = judgeReply(false, request->responseString(), RequestEnvelope::methodOf(pending.sentBody));
    if (judged.succeeded()) {
        if (pending.block)
            pending.block(judged.reply);
    } else if (pending.failed) {
        // True only when the service answered with an error; other unsuccessful outcomes give
        // false.
        pending.failed(judged.outcome == JudgedReply::Outcome::ServiceError);
    }
}

void BlockReplyNet::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    auto found = pending_.find(request.get());
    if (found == pending_.end())
        return;
    Failure failed = std::move(found->second.failed);
    pending_.erase(found);
    if (failed && !request->isCancelled())
        failed(false);
}
