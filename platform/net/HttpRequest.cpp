/*
 * Runs one exchange, either on the calling thread or through the shared worker. Both start methods
 * pass begin(), then take a reply from URLCache or hand the transport a snapshot from makeSetup().
 * Both end in store(), which fills the outcome fields; the asynchronous path gets there through
 * deliver() on the main queue, which then tells the delegate and onCompleted. Settings must be in
 * place before the start, since later changes don't reach the snapshot.
 */
#include "platform/net/HttpRequest.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/net/Transfer.h"
#include "platform/net/TransferWorker.h"
#include "platform/net/URLCache.h"

#include <algorithm>

namespace net {

std::shared_ptr<HttpRequest> HttpRequest::create(std::string url)
{
    return std::make_shared<HttpRequest>(std::move(url));
}

HttpRequest::HttpRequest(std::string url)
    : url_(std::move(url))
{
}

const std::string& HttpRequest::userAgent()
{
    // Read by transfers on worker threads, which may still run at exit: never destroyed.
    static const auto& token = *new std::string("JobClientHTTP/1.0 (Linux)");
    return token;
}

void HttpRequest::addRequestHeader(std::string name, std::string value)
{
    // A match keeps its position and first spelling: adding "content-type" after "Content-Type"
    // changes only the value.
    auto existing = std::find_if(headers_.begin(), headers_.end(),
                                 [&](const auto& header) { return sameHeaderName(header.first, name); });
    if (existing != headers_.end())
        existing->second = std::move(value);
    else
        headers_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::appendPostData(std::string_view bytes)
{
    body_.insert(body_.end(), bytes.begin(), bytes.end());
}

void HttpRequest::setDelegate(std::weak_ptr<HttpRequestDelegate> delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<HttpRequestDelegate> HttpRequest::delegate() const
{
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

std::optional<std::string> HttpRequest::responseHeader(std::string_view name) const
{
    for (const auto& [key, value] : responseHeaders_) {
        if (sameHeaderName(key, name))
            return value;
    }
    return std::nullopt;
}

bool HttpRequest::begin()
{
    if (cancelled_->load())
        return false;
    // The atomic exchange lets one caller through even when two threads start the request
    // together; the loser sees true and returns without effect.
    bool expected = false;
    return started_.compare_exchange_strong(expected, true);
}

TransferSetup HttpRequest::makeSetup() const
{
    TransferSetup setup;
    setup.url = url_;
    setup.method = method_;
    setup.headers = headers_;
    setup.body = body_;
    setup.form = form_;
    setup.timeoutSeconds = timeOutSeconds_;
    setup.maxReplyBytes = maxReplyBytes_;
    setup.cutReplyAtMax = cutsReplyAtMax_;
    setup.cookies = sendsCookies_;
    // The flag is shared, not copied like the body and form, so a later cancel() reaches the
    // exchange under way.
    setup.cancelled = cancelled_;
    return setup;
}

bool HttpRequest::answersFromCache() const
{
    // The comparison is case-sensitive. An empty method counts as GET only without a body or form,
    // matching the transport's own default.
    bool isGet = method_ == "GET" || (method_.empty() && body_.empty() && !form_);
    return usesCache_ && isGet;
}

void HttpRequest::store(TransferResult result)
{
    // Must come before the data is moved out below, or the cache would keep an empty reply.
    if (answersFromCache() && !result.error && result.statusCode >= 200 && result.statusCode < 300)
        URLCache::shared().storeData(url_, result.data);
    statusCode_ = result.statusCode;
    data_ = std::move(result.data);
    responseHeaders_ = std::move(result.headers);
    if (!result.url.empty())
        responseURL_ = std::move(result.url);
    error_ = std::move(result.error);
    bytesSent_ = result.bytesSent;
    bytesRead_ = result.bytesReceived;
    replyCut_ = result.cut;
    // Raised last, so a thread that sees isFinished() return true also sees the outcome fields
    // written above.
    finished_ = true;
}

void HttpRequest::startSynchronous()
{
    if (!begin())
        return;
    if (answersFromCache()) {
        if (auto cached = URLCache::shared().cachedData(url_)) {
            // A cache hit poses as a 200 reply without headers; its empty url makes responseURL()
            // fall back to the request's address.
            TransferResult result;
            result.statusCode = 200;
            result.data = std::move(*cached);
            store(std::move(result));
            return;
        }
    }
    store(performTransfer(makeSetup()));
}

void HttpRequest::startAsynchronous()
{
    if (!begin())
        return;
    asynchronous_ = true;
    // Captured by the queued blocks, this reference keeps the request alive until deliver() has
    // run.
    auto self = shared_from_this();
    if (answersFromCache()) {
        if (auto cached = URLCache::shared().cachedData(url_)) {
            TransferResult result;
            result.statusCode = 200;
            result.data = std::move(*cached);
            fnd::DispatchQueue::main().async(
                [self, result = std::move(result)]() mutable { self->deliver(std::move(result)); });
            return;
        }
    }
    // The completion runs on the worker thread, so it only passes the result on to the main queue.
    TransferWorker::shared().submit(makeSetup(), [self](TransferResult result) {
        fnd::DispatchQueue::main().async(
            [self, result = std::move(result)]() mutable { self->deliver(std::move(result)); });
    });
}

void HttpRequest::deliver(TransferResult result)
{
    store(std::move(result));
    auto self = shared_from_this();
    if (auto delegate = this->delegate()) {
        if (error_)
            delegate->requestFailed(self);
        else
            delegate->requestFinished(self);
    }
    if (onCompleted) {
        // Released after the call: a completion often captures the objects that own this request.
        auto completion = std::move(onCompleted);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        onCompleted = nullptr;
        completion(*this);
    }
}

void HttpRequest::cancel()
{
    setDelegate({});
    cancelled_->store(true);
    // The worker may sleep in its poll for up to a second; the wake makes it notice the flag at
    // once. A synchronous exchange never went to the worker.
    if (asynchronous_.load() && !finished_.load())
        TransferWorker::wakeShared();
}

} // namespace net
