/*
 * Runs one HTTP exchange on a libcurl easy handle, from the caller's setup to a finished result.
 * The constructor prepares the handle, libcurl then feeds header lines and body bytes to static
 * callbacks that fill the result, and after each request followRedirect() either readies the next
 * hop or lets finish() turn the curl code into an outcome. Performing and following therefore
 * alternate until no redirect is left, and finish() comes last because it moves the result out.
 * The DNS cache, the stop flag and the default reply limit are shared by the whole process.
 */
#include "platform/net/detail/CurlTransfer.h"

#include "platform/foundation/LogText.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TransferWorker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>

namespace net {

// Sizes are compared first because std::equal reads as many characters from b as a holds. The
// casts matter because tolower is undefined for negative char values.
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

// Text of nothing but blanks gives an empty string; without the early return, substr would throw
// on npos. For example " 5\r\n" becomes "5".
std::string trimmed(std::string_view text)
{
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

// Groups libcurl's codes into the few kinds callers tell apart. Codes not listed, such as too many
// redirects or a write error, become Other, and finish() refines some of them afterwards.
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
    // The data libcurl reads for itself here is the file of a multipart part, hence a file error.
    case CURLE_READ_ERROR:
        return ErrorCode::FileUnreadable;
    default:
        return ErrorCode::Other;
    }
}

// Loopback never goes through a proxy, whatever the environment says about other hosts.
std::string noProxyList()
{
    // Setting CURLOPT_NOPROXY replaces libcurl's own reading of the environment, so the user's
    // exceptions have to be appended here. The first variable that is not empty wins, the
    // lower-case one before the other.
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

constexpr int kMaxRedirects = 10;

// An address of http or https, the only schemes an exchange may reach.
bool isWebAddress(const char* url)
{
    // The parsed address frees itself on every return, but the scheme text is a separate libcurl
    // allocation, so it is copied and then released with curl_free. An address that does not parse
    // counts as not of the web.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    char* scheme = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url, 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
        return false;
    std::string name(scheme);
    curl_free(scheme);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "http" || name == "https";
}

// Gives only the host, for the message about a failed lookup; empty when the address does not
// parse.
std::string hostOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK
        || curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host)
        return {};
    std::string name(host);
    curl_free(host);
    return name;
}

// Scheme, host and port, in lower case; empty for an address that does not parse.
std::string originOf(const std::string& url)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {};
    std::string origin;
    // CURLU_DEFAULT_PORT fills in the scheme's port when the address has none, so an https address
    // with no port and one with :443 both give "https|host|443|" and compare equal.
    for (auto [part, flags] : {std::pair{CURLUPART_SCHEME, 0u}, {CURLUPART_HOST, 0u}, {CURLUPART_PORT, CURLU_DEFAULT_PORT}}) {
        char* text = nullptr;
        if (curl_url_get(parsed.get(), part, &text, flags) == CURLUE_OK && text) {
            origin += text;
            curl_free(text);
        }
        // Added even when a part is missing, so that neighbouring parts cannot run together into
        // the same text.
        origin += '|';
    }
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

// One mutex for each kind of data libcurl can share, indexed by its curl_lock_data value.
std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;

// Read by isCancelled() of each transfer, so setting it ends those under way as well as those
// about to start.
std::atomic<bool> everyTransferStopped{false};
std::atomic<std::uint64_t> processReplyLimit{kDefaultReplyLimit};

// The access mode is ignored: readers lock as exclusively as writers, which lets unlockShare()
// release without knowing the mode.
void lockShare(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    shareLocks[static_cast<std::size_t>(data)].lock();
}

void unlockShare(CURL*, curl_lock_data data, void*)
{
    shareLocks[static_cast<std::size_t>(data)].unlock();
}

} // namespace

// curl_global_init must finish before other libcurl calls, and call_once makes competing threads
// wait for it.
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
        // The lock callbacks are in place before the handle is given out, since transfers on
        // several threads use the cache at once.
        curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, lockShare);
        curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, unlockShare);
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        return handle;
    }();
    return share;
}

// A failed preparation leaves easy_ null, which is the sign callers test through easy(). Whatever
// form or header list was already built is left to the destructor.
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

// The easy handle goes first because it still points at the form and the header list, which
// libcurl does not copy.
CurlTransfer::~CurlTransfer()
{
    if (easy_)
        curl_easy_cleanup(easy_);
    if (mime_)
        curl_mime_free(mime_);
    if (headerList_)
        curl_slist_free_all(headerList_);
}

// True for the process-wide stop or for the caller's own flag, which may be absent. Resuming
// transfers clears only the former.
bool CurlTransfer::isCancelled() const
{
    return everyTransferStopped.load() || (setup_.cancelled && setup_.cancelled->load());
}

// Sets everything that stays the same across redirects, then leaves the address, headers and time
// limit to startRequest(). Returning false requires prepareError_ to be set, as finish() reports
// it.
bool CurlTransfer::prepare()
{
    easy_ = curl_easy_init();
    if (!easy_) {
        prepareError_ = Error{ErrorCode::Other, "could not create a transfer", 0};
        return false;
    }
    hopURL_ = setup_.url;
    // Fixed once for the whole exchange, so redirects share one budget: with 30 seconds allowed
    // and 12 spent on the first request, the second gets about 18. Zero or less sets no limit.
    if (setup_.timeoutSeconds > 0)
        deadline_ = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(setup_.timeoutSeconds));

    // A form without parts counts as no form, so the plain body is used instead.
    const bool hasForm = setup_.form && !setup_.form->empty();
    method_ = setup_.method;
    // Without a method given, having something to send decides: a body or a form makes it POST,
    // otherwise GET.
    if (method_.empty())
        method_ = (hasForm || !setup_.body.empty()) ? "POST" : "GET";

    if (hasForm && setup_.form->isMultipart()) {
        mime_ = curl_mime_init(easy_);
        for (const auto& part : setup_.form->parts()) {
            curl_mimepart* mimePart = curl_mime_addpart(mime_);
            curl_mime_name(mimePart, part.name.c_str());
            if (part.path) {
                // Opened only to test that it can be read, so a missing file is reported by its
                // part's name before any connection is made.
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
                // The size is passed because the value may hold zero bytes; libcurl copies the
                // data.
                curl_mime_data(mimePart, part.value.data(), part.value.size());
            }
            // Independent of where the bytes come from: a part held in memory can also be sent as
            // a file, with a name and type.
            if (part.isFile) {
                curl_mime_filename(mimePart, part.fileName.c_str());
                curl_mime_type(mimePart, part.mimeType.c_str());
            }
        }
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
    } else if (hasForm) {
        // Kept in a member because CURLOPT_POSTFIELDS stores only the pointer; a local string
        // would be gone before the request is sent.
        urlEncodedForm_ = setup_.form->urlEncodedBody();
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(urlEncodedForm_.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, urlEncodedForm_.c_str());
    } else if (method_ != "GET" && method_ != "HEAD") {
        // The body is likewise not copied and stays in setup_ for as long as the handle. GET and
        // HEAD send none.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(setup_.body.size()));
        // An empty body still needs a pointer that is not null, since with null libcurl would ask
        // its read callback for the data.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS,
                         setup_.body.empty() ? "" : reinterpret_cast<const char*>(setup_.body.data()));
    }
    // Comes after the body because setting one switches the handle to POST. A custom verb then
    // replaces only the word sent: a PUT keeps the body set above.
    if (method_ == "HEAD")
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    else if (method_ == "GET")
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    else if (method_ != "POST")
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method_.c_str());

    // Only the web's own schemes: an address from outside must never reach a local file.
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // The certificate must come from a trusted issuer, and with 2 it must also name the host being
    // reached.
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    // Stops libcurl from using signals for timeouts, which act on the whole process and do not
    // suit transfers on several threads.
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // libcurl copies string options, so the temporary list may end with this statement.
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, noProxyList().c_str());
    curl_easy_setopt(easy_, CURLOPT_SHARE, sharedHandle());
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, errorBuffer_);
    // A setup without its own limit takes the process limit as it stands now; a later
    // setReplyLimit() does not change this transfer.
    replyLimit_ = setup_.maxReplyBytes ? setup_.maxReplyBytes : replyLimit();
    // Refused before a byte of it is read when the reply announces its length, unless its start
    // is wanted.
    curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(setup_.cutReplyAtMax ? 0 : replyLimit_));
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    // Without this libcurl would not call progress(), and a cancel flag would go unnoticed during
    // a request.
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    // Lets code that holds only the easy handle find its CurlTransfer again.
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
    return startRequest();
}

// Used for the first request and again for each redirect. The other options stay on the handle
// between hops.
bool CurlTransfer::startRequest()
{
    if (curl_easy_setopt(easy_, CURLOPT_URL, hopURL_.c_str()) != CURLE_OK) {
        prepareError_ = Error{ErrorCode::InvalidURL, "invalid URL", 0};
        return false;
    }
    setHeaders();
    if (setup_.timeoutSeconds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        // At least 1 ms, because libcurl takes 0 as no timeout: a deadline already passed must
        // make the request fail at once, not run without limit.
        long millis = std::max(static_cast<long>(left.count()), 1L);
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, millis);
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, millis);
    }
    return true;
}

// Starts again from the caller's headers at each hop, so what is removed or added depends on the
// current address and not on the hops before.
void CurlTransfer::setHeaders()
{
    const bool hasForm = setup_.form && !setup_.form->empty() && !bodyDropped_;
    HeaderList headers = setup_.headers;
    if (hasForm || bodyDropped_) {
        // A form decides its own content type (multipart with a boundary, or URL-encoded).
        std::erase_if(headers, [](const auto& h) { return sameHeaderName(h.first, "Content-Type"); });
        if (hasForm && !setup_.form->isMultipart())
            headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    }
    // The caller's credentials are for the origin it named, never for one a reply names.
    if (crossOrigin_) {
        std::erase_if(headers, [](const auto& h) {
            return sameHeaderName(h.first, "Authorization") || sameHeaderName(h.first, "Cookie");
        });
    }
    // With cookies off even a Cookie header from the caller is dropped. With them on, such a
    // header takes precedence over the store, which is asked for the current hop's address.
    if (!setup_.cookies)
        std::erase_if(headers, [](const auto& h) { return sameHeaderName(h.first, "Cookie"); });
    else if (!hasHeader(headers, "Cookie")) {
        std::string cookies = CookieStore::shared().headerForRequest(hopURL_);
        if (!cookies.empty())
            headers.emplace_back("Cookie", std::move(cookies));
    }

    if (headerList_)
        curl_slist_free_all(headerList_);
    headerList_ = nullptr;
    for (const auto& [name, value] : headers) {
        // libcurl reads "Name:" as an order to remove that header, so one with an empty value has
        // to be written "Name;".
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    // Send exactly the headers asked for: drop libcurl's own defaults.
    if (!hasHeader(headers, "Accept"))
        headerList_ = curl_slist_append(headerList_, "Accept:");
    // Left alone for a form, because libcurl must write the multipart type with the boundary it
    // chose.
    if (!hasHeader(headers, "Content-Type") && !hasForm)
        headerList_ = curl_slist_append(headerList_, "Content-Type:");
    // Otherwise libcurl may announce a large body with "Expect: 100-continue" and wait for the
    // server before sending it.
    if (!hasHeader(headers, "Expect"))
        headerList_ = curl_slist_append(headerList_, "Expect:");
    // libcurl keeps the pointer, so the list lives in a member until the next hop or the
    // destructor.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headerList_);
}

// Works only on a request that succeeded. A false return with `code` untouched means that this
// reply is the final one, while a refusal changes `code` and records the cause for finish().
bool CurlTransfer::followRedirect(CURLcode& code)
{
    if (code != CURLE_OK || !easy_)
        return false;
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
        return false;
    char* location = nullptr;
    // libcurl resolves a relative Location against the current address. The text belongs to the
    // handle and is copied before the next request.
    curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location)
        return false;
    if (hops_.empty())
        hops_.push_back(setup_.url);
    // Ten redirects are followed; the eleventh makes the count 11 and ends the exchange.
    if (++redirects_ > kMaxRedirects) {
        code = CURLE_TOO_MANY_REDIRECTS;
        errorBuffer_[0] = 0;
        // A repeated address is looked for only here, to word the message. Below the limit it is
        // followed like any other.
        redirectCause_ = std::find(hops_.begin(), hops_.end(), location) != hops_.end()
            ? "its redirects go round in a loop"
            : "it was redirected more than " + std::to_string(kMaxRedirects) + " times";
        return false;
    }
    // Each hop is checked as the first address was: a reply must never lead to a local file or
    // another protocol, whatever the handle's own protocol list would do of it.
    if (!isWebAddress(location)) {
        redirectCause_ = "a redirect led to " + fnd::addressForTheLog(location) + " (only http and https addresses are followed)";
        code = CURLE_UNSUPPORTED_PROTOCOL;
        return false;
    }
    hopURL_ = location;
    hops_.push_back(hopURL_);
    // Compared with the first address and not the previous hop: after going from host A to host B,
    // a further redirect within B still counts as cross-origin.
    crossOrigin_ = originOf(hopURL_) != originOf(setup_.url);
    // As browsers do: "see other" asks for a GET, and so does a moved POST.
    if ((status == 303 && method_ != "HEAD") || ((status == 301 || status == 302) && method_ == "POST")) {
        // Codes 307 and 308 do not come here and repeat the method and body. Once made, the change
        // lasts for the later hops, since bodyDropped_ is not set back.
        method_ = "GET";
        bodyDropped_ = true;
        // A custom verb such as PUT would otherwise still be sent in place of GET.
        curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }
    if (!startRequest())
        return false;
    // Drops the headers and body of the redirecting reply, so the caller gets only those of the
    // last one. Its cookies were stored as they arrived.
    result_ = {};
    tooLarge_ = false;
    return true;
}

// Returning less than it was given makes libcurl stop with CURLE_WRITE_ERROR; tooLarge_ tells
// finish() that the limit was the reason.
size_t CurlTransfer::receiveBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    auto& bytes = transfer->result_.data;
    // A reply without a length announced is stopped as soon as it passes the limit.
    if (bytes.size() + size * count > transfer->replyLimit_) {
        transfer->tooLarge_ = true;
        if (transfer->setup_.cutReplyAtMax) {
            const auto* start = reinterpret_cast<const std::uint8_t*>(data);
            // Fills up to exactly the limit: with a limit of 1000, 900 bytes held and 300
            // arriving, 100 are kept.
            bytes.insert(bytes.end(), start, start + (transfer->replyLimit_ - bytes.size()));
        }
        return 0;
    }
    // Room for the announced length is made at the first bytes: a body of megabytes is then
    // neither moved at each growth nor faulted in again.
    if (bytes.empty()) {
        curl_off_t announced = -1;
        // The announced length is only the server's word, so one above the limit reserves nothing.
        // That matters when a cut reply is wanted, as libcurl's own size check is then off.
        if (curl_easy_getinfo(transfer->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK
            && announced > 0 && static_cast<std::uint64_t>(announced) <= transfer->replyLimit_)
            bytes.reserve(static_cast<std::size_t>(announced));
    }
    const auto* received = reinterpret_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), received, received + size * count);
    return size * count;
}

// libcurl hands over one whole header line per call, unterminated, hence the explicit length. The
// blank line that ends the headers has no colon and is passed over.
size_t CurlTransfer::receiveHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    auto& headers = transfer->result_.headers;
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        headers.clear(); // the final response after an interim 1xx
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        // Split at the first colon only, so a value that contains colons stays whole.
        auto& [name, value] = headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        if (sameHeaderName(name, "Set-Cookie") && transfer->setup_.cookies)
            CookieStore::shared().storeFromReply(transfer->hopURL_, value);
    }
    return size * count;
}

// Any value but 0 makes libcurl end the request with CURLE_ABORTED_BY_CALLBACK.
int CurlTransfer::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<CurlTransfer*>(self)->isCancelled() ? 1 : 0;
}

// Moves the collected reply out, so it is meant to be called once, at the end.
TransferResult CurlTransfer::finish(CURLcode code)
{
    TransferResult result = std::move(result_);
    result_ = {};
    // With no handle the code passed in plays no part; the error kept by prepare() is the outcome.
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
    // The address asked as it was written, or libcurl's word of where the redirects ended.
    char* effective = nullptr;
    result.url = redirects_ > 0 && curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective
        ? std::string(effective)
        : setup_.url;
    // Clamped before the cast, as a negative count would become a huge unsigned one.
    result.bytesSent = static_cast<std::uint64_t>(std::max<curl_off_t>(sent, 0));
    result.bytesReceived = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
    // Stopping at the limit was asked for here, so the write error counts as success and the
    // shortened body is kept.
    if (code == CURLE_WRITE_ERROR && tooLarge_ && setup_.cutReplyAtMax) {
        result.cut = true;
        return result;
    }
    if (code != CURLE_OK) {
        // The buffer holds libcurl's detail on this failure and may be empty; the general text for
        // the code then stands in.
        std::string message = errorBuffer_[0] ? errorBuffer_ : curl_easy_strerror(code);
        result.error = Error{errorCodeFor(code), std::move(message), 0};
        if (code == CURLE_ABORTED_BY_CALLBACK)
            result.error->message = "cancelled";
        // Two ways to be too large: libcurl refused the announced length, or receiveBody() passed
        // the limit while reading.
        if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && tooLarge_))
            result.error = Error{ErrorCode::ReplyTooLarge, "the reply is larger than the reply limit", 0};
        if (code == CURLE_COULDNT_RESOLVE_HOST)
            result.error->message = "the host " + hostOf(hopURL_) + " was not found";
        if (code == CURLE_TOO_MANY_REDIRECTS && redirectCause_)
            result.error->message = *redirectCause_;
        // The cause tells a refused redirect from a first address with an unsupported scheme,
        // which stays InvalidURL.
        if (code == CURLE_UNSUPPORTED_PROTOCOL && redirectCause_)
            result.error = Error{ErrorCode::RedirectRefused, *redirectCause_, 0};
        // A failed exchange gives no partial body, though its status and headers remain.
        result.data.clear();
        result.data.shrink_to_fit();
    }
    return result;
}

// The error is set again after finish(), which would report the preparation error for a transfer
// without a handle.
TransferResult CurlTransfer::finishCancelled()
{
    TransferResult result = finish(CURLE_ABORTED_BY_CALLBACK);
    result.error = Error{ErrorCode::Cancelled, "cancelled", 0};
    return result;
}

// Zero restores the default limit; it does not mean unlimited.
void setReplyLimit(std::uint64_t bytes)
{
    processReplyLimit = bytes ? bytes : kDefaultReplyLimit;
}

std::uint64_t replyLimit()
{
    return processReplyLimit.load();
}

// The flag is set before the wake, so the worker finds it when it looks at its exchanges.
void stopAllTransfers()
{
    everyTransferStopped = true;
    TransferWorker::wakeShared();
}

// Lets new exchanges run; those already ended as cancelled are not started again.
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

// Blocks the calling thread until the exchange ends. Cancellation is checked before each request
// too, so a stopped transfer makes no further hop.
TransferResult performTransfer(TransferSetup&& setup)
{
    CurlTransfer transfer(std::move(setup));
    if (!transfer.easy())
        return transfer.finish(CURLE_FAILED_INIT);
    CURLcode code = CURLE_OK;
    do {
        if (transfer.isCancelled())
            return transfer.finishCancelled();
        code = curl_easy_perform(transfer.easy());
    } while (transfer.followRedirect(code));
    return transfer.finish(code);
}

} // namespace net
