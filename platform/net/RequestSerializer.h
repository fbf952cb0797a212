#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/FormData.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace net {

class HttpRequest;

// How the block client turns parameters into a request: as a compact JSON body, or (plain) as
// URL-encoded form fields in the parameters' member order; with the headers and time-out set here.
class RequestSerializer {
public:
    enum class Format { Json, Plain };
    static constexpr double kDefaultTimeoutInterval = 60;

    static RequestSerializer json() { return RequestSerializer(Format::Json); }
    static RequestSerializer plain() { return RequestSerializer(Format::Plain); }

    Format format() const { return format_; }
    // Replaces an earlier value of the same field.
    void setValueForHTTPHeaderField(std::string value, std::string field);
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    double timeoutInterval() const { return timeoutInterval_; }

    // An unstarted POST of `parameters` to `url`.
    std::shared_ptr<HttpRequest> requestWithParameters(const std::string& url,
                                                       const fnd::Value& parameters) const;
    // An unstarted multipart POST: the parameters as text fields first, then whatever
    // `constructingBody` appends.
    std::shared_ptr<HttpRequest>
    multipartRequest(const std::string& url, const fnd::Value& parameters,
                     const std::function<void(FormData&)>& constructingBody) const;

private:
    explicit RequestSerializer(Format format)
        : format_(format)
    {
    }

    Format format_;
    std::vector<std::pair<std::string, std::string>> headers_;
    double timeoutInterval_ = kDefaultTimeoutInterval;
};

} // namespace net
