/*
 * Posts parameters under a base address and turns each outcome into a success or failure call.
 * Both post() forms have the serializer build an unstarted request and pass it to start(), which
 * installs the completion, records the request and sets it going. operations_ holds weak
 * references guarded by mutex_, so the list never keeps a request alive.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/HttpRequest.h"

#include <algorithm>

namespace net {

std::shared_ptr<HttpClient> HttpClient::create(std::string baseURL)
{
    return std::make_shared<HttpClient>(std::move(baseURL));
}

HttpClient::HttpClient(std::string baseURL)
    : baseURL_(std::move(baseURL))
{
}

std::string HttpClient::urlFor(const std::string& path) const
{
    // One slash joins the two parts: a base of "base//" and a path of "/jobs" give "base/jobs",
    // and a path of "/" gives "base/". An empty path returns the base untouched, trailing slashes
    // included.
    if (path.empty())
        return baseURL_;
    if (path.find("://") != std::string::npos)
        return path;
    std::string url = baseURL_;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += '/';
    if (auto first = path.find_first_not_of('/'); first != std::string::npos)
        url.append(path, first);
    return url;
}

std::shared_ptr<HttpRequest> HttpClient::post(const std::string& path, const fnd::Value& parameters,
                                              Success success, Failure failure)
{
    return start(serializer_.requestWithParameters(urlFor(path), parameters), std::move(success),
                 std::move(failure));
}

std::shared_ptr<HttpRequest> HttpClient::post(const std::string& path, const fnd::Value& parameters,
                                              const std::function<void(FormData&)>& constructingBody,
                                              Success success, Failure failure)
{
    return start(serializer_.multipartRequest(urlFor(path), parameters, constructingBody),
                 std::move(success), std::move(failure));
}

std::shared_ptr<HttpRequest> HttpClient::start(std::shared_ptr<HttpRequest> request, Success success,
                                               Failure failure)
{
    request->onCompleted = [success = std::move(success), failure = std::move(failure)](HttpRequest& done) {
        auto fail = [&](Error error) {
            if (failure)
                failure(error);
        };
        if (done.error())
            return fail(*done.error());
        int status = done.responseStatusCode();
        // 200 to 299 pass; a 304 or 404 fails with its status in the error, and its body is not
        // parsed.
        if (status < 200 || status >= 300)
            return fail(Error{ErrorCode::BadStatus, "unacceptable status " + std::to_string(status), status});
        auto reply = fnd::parseJson(done.responseString());
        if (!reply)
            return fail(Error{ErrorCode::BadReply, "the reply is not JSON", status});
        if (success)
            success(*reply);
    };
    {
        std::lock_guard lock(mutex_);
        // Nothing removes an entry when its request ends, so ended and released ones are dropped
        // at each new post.
        std::erase_if(operations_, [](const auto& operation) {
            auto live = operation.lock();
            return !live || live->isFinished();
        });
        operations_.push_back(request);
    }
    request->startAsynchronous();
    return request;
}

void HttpClient::cancelAllOperations()
{
    // Strong references are gathered under the lock and cancelled outside it, so mutex_ is not
    // held while a request takes its delegate lock and wakes the worker.
    std::vector<std::shared_ptr<HttpRequest>> running;
    {
        std::lock_guard lock(mutex_);
        for (auto& operation : operations_) {
            if (auto live = operation.lock(); live && !live->isFinished())
                running.push_back(std::move(live));
        }
        operations_.clear();
    }
    for (auto& request : running)
        request->cancel();
}

std::size_t HttpClient::operationCount() const
{
    std::lock_guard lock(mutex_);
    // A request is marked finished before its callbacks run, so a post no longer counts inside its
    // own success or failure block.
    return static_cast<std::size_t>(std::count_if(operations_.begin(), operations_.end(), [](const auto& op) {
        auto live = op.lock();
        return live && !live->isFinished();
    }));
}

} // namespace net
