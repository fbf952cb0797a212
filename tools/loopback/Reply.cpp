/*
 * Builds replies by starting from a default Reply and replacing what differs. The JSON makers
 * funnel into withBody(), which leaves the default status and content type in place, so `code`
 * travels inside the envelope and not as the HTTP status. The modifiers change the object and
 * return it, so that calls can be chained.
 */
#include "tools/loopback/Reply.h"

namespace loopback {

Reply Reply::envelope(int code, std::string description, fnd::Value data)
{
    return withBody(code, std::move(description), {{"data", std::move(data)}});
}

Reply Reply::withBody(int code, std::string description, fnd::Value body)
{
    fnd::Value envelope = {
        {"mobileRespHeader", {{"respCode", code}, {"respDesc", std::move(description)}}},
        {"mobileRespBody", std::move(body)},
    };
    Reply reply;
    reply.body_ = std::make_shared<const std::string>(fnd::jsonText(envelope));
    return reply;
}

Reply Reply::raw(std::string bytes, std::string contentType, int status)
{
    return raw(std::make_shared<const std::string>(std::move(bytes)), std::move(contentType), status);
}

Reply Reply::raw(std::shared_ptr<const std::string> bytes, std::string contentType, int status)
{
    Reply reply;
    // A null pointer becomes an empty string, because body() dereferences body_ without a check.
    reply.body_ = bytes ? std::move(bytes) : std::make_shared<const std::string>();
    reply.contentType_ = std::move(contentType);
    reply.status_ = status;
    return reply;
}

Reply Reply::dropConnection()
{
    Reply reply;
    reply.drops_ = true;
    return reply;
}

Reply& Reply::after(double delaySeconds)
{
    delaySeconds_ = delaySeconds;
    return *this;
}

Reply& Reply::withHeader(std::string name, std::string value)
{
    headers_.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply& Reply::chunked()
{
    chunked_ = true;
    return *this;
}

} // namespace loopback
