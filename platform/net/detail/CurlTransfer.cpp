#include "platform/net/detail/CurlTransfer.h"

#include "platform/net/TransferWorker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace net {

bool sameHeaderName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x))
                   == std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

bool hasHeader(const HeaderList& headers, std::string_view name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return sameHeaderName(header.first, name); });
}

std::string trimmed(std::string_view text)
{
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

ErrorCode errorCodeFor(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return ErrorCode::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ErrorCode::ConnectionFailed;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ErrorCode::InvalidURL;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return ErrorCode::SecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return ErrorCode::ConnectionLost;
    case CURLE_ABORTED_BY_CALLBACK:
        return ErrorCode::Cancelled;
    case CURLE_READ_ERROR:
        return ErrorCode::FileUnreadable;
    default:
        return ErrorCode::Other;
    }
}

// Loopback never goes through a proxy, whatever the environment says about other hosts.
std::string noProxyList()
{
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            list += ',';
            list += value;
            break;
        }
    }
    return list;
}

std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

std::atomic<bool> everyTransferStopped{false};
std::atomic<std::uint64_t> processReplyLimit{kDefaultReplyLimit};

void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    shareLocks[static_cast<std::size_t>(data)].lock();
}

void unlockShare(CURL*, curl_lock_data data, void*)
{
    shareLocks[static_cast<std::size_t>(data)].unlock();
}

} // namespace

void CurlTransfer::initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLSH* CurlTransfer::sharedHandle()
{
    // Never cleaned up: transfers on other threads may use it until the process ends.
    static CURLSH* const share = [] {
        initialiseLibrary();
        CURLSH* handle = curl_share_init();
        curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        return handle;
    }();
    return share;
}

CurlTransfer::CurlTransfer(TransferSetup setup)
    : setup_(std::move(setup))
{
    initialiseLibrary();
    if (!prepare()) {
        if (easy_)
            curl_easy_cleanup(easy_);
        easy_ = nullptr;
    }
}

CurlTransfer::~CurlTransfer()
{
    if (easy_)
        curl_easy_cleanup(easy_);
    if (mime_)
        curl_mime_free(mime_);
    if (headerList_)
        curl_slist_free_all(headerList_);
}

bool CurlTransfer::isCancelled() const
{
    return everyTransferStopped.load() || (setup_.cancelled && setup_.cancelled->load());
}

bool CurlTransfer::prepare()
{
    easy_ = curl_easy_init();
    if (!easy_) {
        prepareError_ = Error{ErrorCode::Other, "could not create a transfer", 0};
        return false;
    }
    if (curl_easy_setopt(easy_, CURLOPT_URL, setup_.url.c_str()) != CURLE_OK) {
        prepareError_ = Error{ErrorCode::InvalidURL, "invalid URL", 0};
        return false;
    }

    const bool hasForm = setup_.form && !setup_.form->empty();
    std::string method = setup_.method;
    if (method.empty())
        method = (hasForm || !setup_.body.empty()) ? "POST" : "GET";

    HeaderList headers = setup_.headers;
    if (hasForm) {
        // A form decides its own content type (multipart with a boundary, or URL-encoded).
        std::erase_if(headers, [](const auto& h) { return sameHeaderName(h.first, "Content-Type"); });
        if (!setup_.form->isMultipart())
            headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    }
    for (const auto& [name, value] : headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    // Send exactly the headers asked for: drop libcurl's own defaults.
    if (!hasHeader(headers, "Accept"))
        headerList_ = curl_slist_append(headerList_, "Accept:");
    if (!hasHeader(headers, "Content-Type") && !hasForm)
        headerList_ = curl_slist_append(headerList_, "Content-Type:");
    if (!hasHeader(headers, "Expect"))
        headerList_ = curl_slist_append(headerList_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);

    if (hasForm && setup_.form->isMultipart()) {
        mime_ = curl_mime_init(easy_);
        for (const auto& part : setup_.form->parts()) {
            curl_mimepart* mimePart = curl_mime_addpart(mime_);
            curl_mime_name(mimePart, part.name.c_str());
            if (part.path) {
                std::ifstream probe(*part.path, std::ios::binary);
                if (!probe) {
                    prepareError_ = Error{ErrorCode::FileUnreadable,
                                          "cannot read the file of part \"" + part.name + "\"", 0};
                    return false;
                }
                if (curl_mime_filedata(mimePart, part.path->c_str()) != CURLE_OK) {
                    prepareError_ = Error{ErrorCode::FileUnreadable,
                                          "cannot read the file of part \"" + part.name + "\"", 0};
                    return false;
                }
            } else {
                curl_mime_data(mimePart, part.value.data(), part.value.size());
            }
            if (part.isFile) {
                curl_mime_filename(mimePart, part.fileName.c_str());
                curl_mime_type(mimePart, part.mimeType.c_str());
            }
        }
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
    } else if (hasForm) {
        urlEncodedForm_ = setup_.form->urlEncodedBody();
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(urlEncodedForm_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, urlEncodedForm_.c_str());
    } else if (method != "GET" && method != "HEAD") {
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(setup_.body.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS,
                         setup_.body.empty() ? "" : reinterpret_cast<const char*>(setup_.body.data()));
    }
    if (method == "HEAD")
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    else if (method == "GET")
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    else if (method != "POST")
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());

    if (setup_.timeoutSeconds > 0) {
        auto millis = static_cast<long>(setup_.timeoutSeconds * 1000.0);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, std::max(millis, 1L));
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, std::max(millis, 1L));
    }

    // Only the web's own schemes: an address from outside must never reach a local file.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, noProxyList().c_str());
    curl_easy_setopt(easy_, CURLOPT_SHARE, sharedHandle());
    curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    replyLimit_ = setup_.maxReplyBytes ? setup_.maxReplyBytes : replyLimit();
    // Refused before a byte of it is read when the reply announces its length.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(replyLimit_));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    return true;
}

size_t CurlTransfer::receiveBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    auto& bytes = transfer->result_.data;
    // A reply without a length announced is stopped as soon as it passes the limit.
    if (bytes.size() + size * count > transfer->replyLimit_) {
        transfer->tooLarge_ = true;
        return 0;
    }
    const auto* received = reinterpret_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), received, received + size * count);
    return size * count;
}

size_t CurlTransfer::receiveHeader(char* data, size_t size, size_t count, void* self)
{
    auto& headers = static_cast<CurlTransfer*>(self)->result_.headers;
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        headers.clear(); // a new response after a redirect or an interim 1xx
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return size * count;
}

int CurlTransfer::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CurlTransfer*>(self)->isCancelled() ? 1 : 0;
}

TransferResult CurlTransfer::finish(CURLcode code)
{
    TransferResult result = std::move(result_);
    result_ = {};
    if (!easy_) {
        result.error = prepareError_.value_or(Error{ErrorCode::Other, "transfer not prepared", 0});
        result.data.clear();
        return result;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t sent = 0;
    curl_off_t received = 0;
    curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &received);
    result.statusCode = static_cast<int>(status);
    result.bytesSent = static_cast<std::uint64_t>(std::max<curl_off_t>(sent, 0));
    result.bytesReceived = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
    if (code != CURLE_OK) {
        std::string message = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
        result.error = Error{errorCodeFor(code), std::move(message), 0};
        if (code == CURLE_ABORTED_BY_CALLBACK)
            result.error->message = "cancelled";
        if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && tooLarge_))
            result.error = Error{ErrorCode::ReplyTooLarge, "the reply is larger than the reply limit", 0};
        result.data.clear();
        result.data.shrink_to_fit();
    }
    return result;
}

TransferResult CurlTransfer::finishCancelled()
{
    TransferResult result = finish(CURLE_ABORTED_BY_CALLBACK);
    result.error = Error{ErrorCode::Cancelled, "cancelled", 0};
    return result;
}

void setReplyLimit(std::uint64_t bytes)
{
    processReplyLimit = bytes ? bytes : kDefaultReplyLimit;
}

std::uint64_t replyLimit()
{
    return processReplyLimit.load();
}

void stopAllTransfers()
{
    everyTransferStopped = true;
    TransferWorker::wakeShared();
}

void resumeTransfers()
{
    everyTransferStopped = false;
}

bool transfersStopped()
{
    return everyTransferStopped.load();
}

TransferResult performTransfer(const TransferSetup& setup)
{
    return performTransfer(TransferSetup(setup));
}

TransferResult performTransfer(TransferSetup&& setup)
{
    CurlTransfer transfer(std::move(setup));
    if (!transfer.easy())
        return transfer.finish(CURLE_FAILED_INIT);
    if (transfer.isCancelled())
        return transfer.finishCancelled();
    return transfer.finish(curl_easy_perform(transfer.easy()));
}

} // namespace net
