/*
 * Posts one share event through a newly made client with null handlers, so neither the response
 * nor a failure reaches the caller.
 */
#include "store/ShareStatic.h"

#include "platform/net/HttpClient.h"
#include "service/CommonReques.h"

void ShareStatic::shareStaticSuccessFailed(const fnd::Value& parameter, std::function<void()>, std::function<void()>)
{
    auto client = CommonReques::newOperationManager();
    client->requestSerializer().setTimeoutInterval(kTimeOutSeconds);
    client->post("", CommonReques::requestParaAndMethodAnd(parameter, "/logs/share"), nullptr, nullptr);
}
