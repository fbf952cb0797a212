/*
 * Builds unstarted POST requests from parameters, a time-out and a list of default headers. Both
 * builders copy the stored headers and time-out into a new HttpRequest, so later changes to the
 * serializer leave requests already built alone. They differ in the body: JSON bytes, a
 * URL-encoded form or a multipart form.
 */
#include "platform/net/RequestSerializer.h"

#include "platform/net/HttpRequest.h"
#include "platform/net/Transfer.h"

#include <algorithm>

namespace net {

void RequestSerializer::setValueForHTTPHeaderField(std::string value, std::string field)
{
    auto existing = std::find_if(headers_.begin(), headers_.end(),
                                 [&](const auto& header) { return sameHeaderName(header.first, field); });
    if (existing != headers_.end())
        existing->second = std::move(value);
    else
        headers_.emplace_back(std::move(field), std::move(value));
}

std::shared_ptr<HttpRequest> RequestSerializer::requestWithParameters(const std::string& url,
                                                                      const fnd::Value& parameters) const
{
    auto request = HttpRequest::create(url);
    // Set explicitly because an empty method would become GET when null JSON parameters leave the
    // body empty.
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(timeoutInterval_);
    for (const auto& [name, value] : headers_)
        request->addRequestHeader(name, value);
    if (format_ == Format::Json) {
        bool hasType = std::any_of(headers_.begin(), headers_.end(),
                                   [](const auto& h) { return sameHeaderName(h.first, "Content-Type"); });
        // addRequestHeader() replaces a header of the same name, so without this test the default
        // would overwrite a Content-Type the caller had set.
        if (!hasType)
            request->addRequestHeader("Content-Type", "application/json");
        if (!parameters.is_null())
            request->appendPostData(fnd::jsonText(parameters));
    } else {
        FormData form;
        form.setEncoding(FormData::Encoding::UrlEncoded);
        form.addFields(parameters);
        request->setFormData(std::move(form));
    }
    return request;
}

std::shared_ptr<HttpRequest>
RequestSerializer::multipartRequest(const std::string& url, const fnd::Value& parameters,
                                    const std::function<void(FormData&)>& constructingBody) const
{
    auto request = HttpRequest::create(url);
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(timeoutInterval_);
    for (const auto& [name, value] : headers_)
        request->addRequestHeader(name, value);
    FormData form;
    // Automatic would fall back to URL encoding when no file part is added.
    form.setEncoding(FormData::Encoding::Multipart);
    form.addFields(parameters);
    // Calling an empty std::function throws std::bad_function_call; without a callback the form
    // holds just the parameters.
    if (constructingBody)
        constructingBody(form);
    request->setFormData(std::move(form));
    return request;
}

} // namespace net
