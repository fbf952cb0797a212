/*
 * Wraps a parameter and a method path in the request envelope and prepares the HTTP objects that
 * carry such envelopes, without starting them. The asynchronous request goes to the service root
 * itself, so its method is named only inside the envelope and not in the URL. No state is kept
 * between calls, and the two HTTP builders hand each caller a new object.
 */
#include "service/CommonReques.h"

#include "core/AppConfig.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "service/RequestEnvelope.h"

fnd::Value CommonReques::requestParaAndMethodAnd(const fnd::Value& parameter, std::string_view method, bool)
{
    return RequestEnvelope::envelope(method, parameter);
}

fnd::Value CommonReques::requestParaAnd(const fnd::Value& parameter, bool)
{
    return RequestEnvelope::envelope("/personal/upload/train", parameter);
}

std::shared_ptr<net::HttpRequest> CommonReques::getAsiHttpRequestAndAndRequestTagAndMethod(
    std::weak_ptr<net::HttpRequestDelegate> delegate, const fnd::Value& parameter, int tag, std::string_view method)
{
    auto request = net::HttpRequest::create(AppConfig::serviceRoot());
    request->addRequestHeader("User-Agent", net::HttpRequest::userAgent());
    request->addRequestHeader("Content-Type", "application/json; encoding=utf-8");
    auto text = fnd::jsonText(RequestEnvelope::envelope(method, parameter), true);
    request->setPostBody(fnd::Bytes(text.begin(), text.end()));
    request->setTimeOutSeconds(kAsynchronousTimeOutSeconds);
    request->setTag(tag);
    // The weak pointer does not keep the delegate alive; whoever wants the callbacks must hold it
    // until the request has ended.
    request->setDelegate(std::move(delegate));
    return request;
}

std::shared_ptr<net::HttpClient> CommonReques::newOperationManager()
{
    auto client = net::HttpClient::create(AppConfig::serviceRoot());
    auto& serializer = client->requestSerializer();
    serializer.setValueForHTTPHeaderField("application/json", "Accept");
    serializer.setValueForHTTPHeaderField("application/json; encoding=utf-8", "Content-Type");
    serializer.setTimeoutInterval(kBlockClientTimeOutSeconds);
    return client;
}
