#include "service/BlockReplyNet.h"

#include "platform/net/HttpRequest.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

#include <algorithm>

void BlockReplyNet::send(std::string_view method, const fnd::Value& parameters, int tag, Block block)
{
    auto parameter = RequestEnvelope::encipheredParameter(parameters);
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(weak_from_this(), parameter, tag, method);
    pending_[request.get()] = { std::move(block), RequestEnvelope::body(method, parameter) };
    request->startAsynchronous();
}

void BlockReplyNet::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    auto found = pending_.find(request.get());
    if (found == pending_.end())
        return;
    Pending pending = std::move(found->second);
    pending_.erase(found);
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(pending.sentBody), request->responseData().size());
    if (request->error() || std::find(tags_.begin(), tags_.end(), request->tag()) == tags_.end())
        return;
    auto judged = judgeReply(false, request->responseString());
    if (judged.succeeded() && pending.block)
        pending.block(judged.reply);
}

void BlockReplyNet::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    pending_.erase(request.get());
}
