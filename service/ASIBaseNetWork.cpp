#include "service/ASIBaseNetWork.h"

#include "platform/net/HttpRequest.h"
#include "service/CommonReques.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

std::shared_ptr<ASIBaseNetWork> ASIBaseNetWork::shareASIBaseNet()
{
    static auto shared = std::make_shared<ASIBaseNetWork>();
    return shared;
}

void ASIBaseNetWork::getCurrentVersion(Block block)
{
    auto parameter = RequestEnvelope::encipheredParameter({ { "source", "aaa" } });
    auto request = CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(weak_from_this(), parameter, 0, "/getVersion");
    pending_[request.get()] = { std::move(block), RequestEnvelope::body("/getVersion", parameter) };
    request->startAsynchronous();
}

void ASIBaseNetWork::requestFinished(const std::shared_ptr<net::HttpRequest>& request)
{
    auto found = pending_.find(request.get());
    if (found == pending_.end())
        return;
    Pending pending = std::move(found->second);
    pending_.erase(found);
    ProtocolBase::requestBytesDownload(ProtocolBase::uploadMeasure(pending.sentBody), request->responseData().size());
    if (request->error() || request->tag() != 0)
        return;
    auto judged = judgeReply(false, request->responseString());
    if (judged.succeeded() && pending.block)
        pending.block(judged.reply);
}

void ASIBaseNetWork::requestFailed(const std::shared_ptr<net::HttpRequest>& request)
{
    pending_.erase(request.get());
}
