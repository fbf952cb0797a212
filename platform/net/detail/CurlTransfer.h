#pragma once

// Internal to platform/net: included only by its .cpp files, never by a public header,
// so that libcurl's header stays out of every other folder.

#include "platform/net/Transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace net {

// A libcurl easy handle set up for one TransferSetup; collects the reply as it arrives. It
// follows redirects itself, one request at a time, so that each request carries the cookies of
// its own address and the cookies a redirecting reply sets reach the next request.
class CurlTransfer {
public:
    explicit CurlTransfer(TransferSetup setup);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Null when the setup could not be prepared; finish() then reports why.
    CURL* easy() const { return easy_; }
    bool isCancelled() const;
    // Called when libcurl ends a request with `code`. When the reply redirects and may be
    // followed, readies the handle for the next request and returns true: perform it again.
    // Past the redirect limit, `code` becomes CURLE_TOO_MANY_REDIRECTS; a redirect to another
    // scheme than http and https is not followed, and the exchange ends as refused.
    bool followRedirect(CURLcode& code);
    // Reads the outcome off the handle once libcurl reports `code` for it.
    TransferResult finish(CURLcode code);
    TransferResult finishCancelled();

    // Makes sure libcurl's global state exists; safe from any thread.
    static void initialiseLibrary();
    // The handle whose DNS cache every transfer of the process shares.
    static CURLSH* sharedHandle();

private:
    bool prepare();
    // Points the handle at hopURL_ with its headers and what remains of the time.
    bool startRequest();
    void setHeaders();
    static size_t receiveBody(char* data, size_t size, size_t count, void* self);
    static size_t receiveHeader(char* data, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    TransferSetup setup_;
    std::uint64_t replyLimit_ = 0;
    bool tooLarge_ = false;
    std::string urlEncodedForm_;
    std::string method_;
    std::string hopURL_;
    int redirects_ = 0;
    bool bodyDropped_ = false; // a redirect turned the request into a GET
    bool crossOrigin_ = false; // the request goes to another origin than the first
    // Why the exchange ended early, in a person's words: a redirect refused, or too many.
    std::optional<std::string> redirectCause_;
    // The addresses asked so far, the first among them: a loop is told as one.
    std::vector<std::string> hops_;
    std::chrono::steady_clock::time_point deadline_;
    CURL* easy_ = nullptr;
    curl_slist* headerList_ = nullptr;
    curl_mime* mime_ = nullptr;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    TransferResult result_;
    std::optional<Error> prepareError_;
};

} // namespace net
