#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/Error.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpRequestDelegate.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

struct TransferSetup;
struct TransferResult;

// One HTTP exchange: set it up, start it, read the outcome.
//
// startAsynchronous() runs the exchange on the shared network worker; when it ends the delegate
// hears requestFinished or requestFailed, and then onCompleted runs, both on the main thread,
// exactly once. The request keeps itself alive until then. startSynchronous() runs it on the
// calling thread and calls neither. The outcome accessors are valid once the request ended:
// after startSynchronous() returned, or from the main thread once it was told.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    static constexpr double kDefaultTimeOutSeconds = 10;

    static std::shared_ptr<HttpRequest> create(std::string url);

    // The product token of this HTTP client, for callers that send a "User-Agent".
    static const std::string& userAgent();

    const std::string& url() const { return url_; }
    // Empty (the default): POST when a body or form is set, else GET.
    void setRequestMethod(std::string method) { method_ = std::move(method); }
    const std::string& requestMethod() const { return method_; }
    // Replaces an earlier header of the same name (names compare without case).
    void addRequestHeader(std::string name, std::string value);
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return headers_; }
    void setPostBody(fnd::Bytes body) { body_ = std::move(body); }
    void appendPostData(std::string_view bytes);
    const fnd::Bytes& postBody() const { return body_; }
    // A form replaces the post body; it sets its own content type.
    void setFormData(FormData form) { form_ = std::move(form); }
    const std::optional<FormData>& formData() const { return form_; }
    // Seconds for the whole exchange.
    void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
    double timeOutSeconds() const { return timeOutSeconds_; }
    // Bytes of reply body accepted (a longer reply fails with ReplyTooLarge as soon as its
    // stated or received length passes it); 0: the process's reply limit.
    void setMaxReplyBytes(std::uint64_t bytes) { maxReplyBytes_ = bytes; }
    // A reply longer than the max reply bytes is cut there instead, its start kept as the reply;
    // replyWasCut() then says so.
    void setCutsReplyAtMax(bool cuts) { cutsReplyAtMax_ = cuts; }
    bool replyWasCut() const { return replyCut_; }
    // Off: the request carries no cookie of the jar, and its replies set none, as a browser
    // fetches what another site's page asks for without the person's credentials.
    void setSendsCookies(bool sends) { sendsCookies_ = sends; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setUserInfo(fnd::Value userInfo) { userInfo_ = std::move(userInfo); }
    const fnd::Value& userInfo() const { return userInfo_; }
    void setDelegate(std::weak_ptr<HttpRequestDelegate> delegate);
    std::shared_ptr<HttpRequestDelegate> delegate() const;
    // A GET that may be answered from, and whose 2xx reply is kept in, URLCache::shared().
    void setUsesCache(bool usesCache) { usesCache_ = usesCache; }

    // Main thread, after the delegate; not cleared by cancel(), so it also hears a cancel.
    std::function<void(HttpRequest&)> onCompleted;

    // Starting a request a second time does nothing.
    void startAsynchronous();
    void startSynchronous();
    // Clears the delegate first, so that it hears nothing more, then abandons the exchange,
    // which ends with ErrorCode::Cancelled. Safe from any thread.
    void cancel();

    bool isStarted() const { return started_.load(); }
    bool isFinished() const { return finished_.load(); }
    bool isCancelled() const { return cancelled_->load(); }

    int responseStatusCode() const { return statusCode_; }
    const fnd::Bytes& responseData() const { return data_; }
    // The reply bytes handed over, for the one who reads them last; empty afterwards.
    fnd::Bytes takeResponseData() { return std::move(data_); }
    std::string responseString() const { return std::string(data_.begin(), data_.end()); }
    std::optional<std::string> responseHeader(std::string_view name) const;
    // Where the reply came from: the request's address, or where its redirects ended. Redirects
    // are followed only to http and https addresses.
    const std::string& responseURL() const { return responseURL_.empty() ? url_ : responseURL_; }
    // Set when the exchange ended without a reply; an HTTP error status is not an error.
    const std::optional<Error>& error() const { return error_; }
    std::uint64_t totalBytesSent() const { return bytesSent_; }
    std::uint64_t totalBytesRead() const { return bytesRead_; }

    explicit HttpRequest(std::string url);

private:
    bool begin();
    TransferSetup makeSetup() const;
    bool answersFromCache() const;
    void store(TransferResult result);
    void deliver(TransferResult result);

    std::string url_;
    std::string method_;
    std::vector<std::pair<std::string, std::string>> headers_;
    fnd::Bytes body_;
    std::optional<FormData> form_;
    double timeOutSeconds_ = kDefaultTimeOutSeconds;
    std::uint64_t maxReplyBytes_ = 0;
    bool cutsReplyAtMax_ = false;
    bool replyCut_ = false;
    int tag_ = 0;
    fnd::Value userInfo_;
    bool usesCache_ = false;
    bool sendsCookies_ = true;

    mutable std::mutex delegateMutex_;
    std::weak_ptr<HttpRequestDelegate> delegate_;

    std::atomic<bool> started_{false};
    std::atomic<bool> asynchronous_{false};
    std::atomic<bool> finished_{false};
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);

    int statusCode_ = 0;
    fnd::Bytes data_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    std::string responseURL_;
    std::optional<Error> error_;
    std::uint64_t bytesSent_ = 0;
    std::uint64_t bytesRead_ = 0;
};

} // namespace net
