#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace net {
class HttpRequest;
}

// One blocking exchange with the service: the envelope (a fresh header and the caller's body)
// posted to `linkPath`, or a form post to an upload address. Runs on the calling thread; an
// instance belongs to one thread and one exchange.
class ProtocolBase {
public:
    static constexpr double kPostTimeOutSeconds = 10;
    static constexpr double kFormTimeOutSeconds = 15;
    static constexpr double kFileFormTimeOutSeconds = 30;

    // An unsent exchange of `reqBody` ({"servReqInfo", "parameter"}) to `linkPath`.
    static std::shared_ptr<ProtocolBase> postWithLinkPathReqBody(std::string linkPath, fnd::Value reqBody);
    explicit ProtocolBase(fnd::Value reqBody);

    // The unstarted request: JSON headers and the pretty-printed envelope.
    std::shared_ptr<net::HttpRequest> postRequest() const;
    void syncPost();
    // A URL-encoded form of every member of `fields`, in member order.
    void commonPostRequestWith(const std::string& address, const fnd::Value& fields);
    // A multipart form when a "file" or "imgs" member names a file inside the application's own
    // sandbox (sent as a file part); every other member goes as a text field. `fileData` is
    // not sent: files come from their paths. `multipart` sends a multipart form also when no
    // file goes with it.
    void commonPostRequestWithFileWithFileData(const std::string& address, const fnd::Value& fields,
                                               const fnd::Bytes& fileData = {}, bool multipart = false);

    // Stores one traffic record of an exchange: bytes sent and received. The record is stamped
    // with the network now and written on the database queue; the caller does not wait.
    static void requestBytesDownload(std::uint64_t upload, std::uint64_t download);
    // What an exchange counts as sent: the keyed-archive length of {"mobileReqBody": body}.
    static std::uint64_t uploadMeasure(const fnd::Value& reqBody);
    // Records this exchange's traffic (the body sent, the reply bytes received); the body's
    // measure is taken on the database queue, so the caller waits for neither.
    void recordTraffic() const;

    // Test seam: `observer` sees every request just before it goes out, on the sending thread;
    // an empty function removes it.
    static void setSendObserver(std::function<void(const net::HttpRequest&)> observer);

    const std::string& linkPath() const { return linkPath_; }
    void setLinkPath(std::string linkPath) { linkPath_ = std::move(linkPath); }
    const fnd::Value& mobileReqHeader() const { return mobileReqHeader_; }
    const fnd::Value& mobileReqBody() const { return mobileReqBody_; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // The transport error of the last send; nothing when a reply arrived.
    const std::optional<net::Error>& error() const { return error_; }
    // The reply bytes of the last send; nothing when none arrived.
    const std::optional<fnd::Bytes>& responseData() const { return responseData_; }
    std::string responseText() const;
    // The reply bytes as text, without a copy; valid while this exchange lives.
    std::string_view responseView() const;

private:
    void send(net::HttpRequest& request);
    std::shared_ptr<net::HttpRequest> postRequestWithText(const std::string& text) const;

    std::string linkPath_;
    fnd::Value mobileReqHeader_;
    fnd::Value mobileReqBody_;
    int type_ = 0;
    std::optional<net::Error> error_;
    std::optional<fnd::Bytes> responseData_;
};
