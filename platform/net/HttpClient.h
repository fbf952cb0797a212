#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/Error.h"
#include "platform/net/FormData.h"
#include "platform/net/RequestSerializer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

class HttpRequest;

// The block client: posts parameters to paths under a base address and hands back the parsed
// JSON reply. Success and failure run on the main thread, exactly one of them per post. Only a
// 2xx reply holding JSON is a success; a transport error, another status or a reply that is not
// JSON is a failure. Posts go on when the client itself is released.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    using Success = std::function<void(const fnd::Value& reply)>;
    using Failure = std::function<void(const Error& error)>;

    static std::shared_ptr<HttpClient> create(std::string baseURL);

    const std::string& baseURL() const { return baseURL_; }
    RequestSerializer& requestSerializer() { return serializer_; }
    void setRequestSerializer(RequestSerializer serializer) { serializer_ = std::move(serializer); }

    // `path` is appended to the base address ("" posts to the base itself); an absolute
    // address ("http://...") is used as it is. Returns the started request.
    std::shared_ptr<HttpRequest> post(const std::string& path, const fnd::Value& parameters,
                                      Success success, Failure failure);
    // A multipart post: the parameters as text fields, then the parts `constructingBody` adds.
    std::shared_ptr<HttpRequest> post(const std::string& path, const fnd::Value& parameters,
                                      const std::function<void(FormData&)>& constructingBody,
                                      Success success, Failure failure);

    // Every post still running ends with ErrorCode::Cancelled at its failure block.
    void cancelAllOperations();
    std::size_t operationCount() const;

    explicit HttpClient(std::string baseURL);

private:
    std::string urlFor(const std::string& path) const;
    std::shared_ptr<HttpRequest> start(std::shared_ptr<HttpRequest> request, Success success,
                                       Failure failure);

    std::string baseURL_;
    RequestSerializer serializer_ = RequestSerializer::json();
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<HttpRequest>> operations_;
};

} // namespace net
