#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace loopback {

// How the service answers one request.
class Reply {
public:
    // The reply envelope {"mobileRespHeader": {"respCode", "respDesc"}, "mobileRespBody": {"data"}}.
    static Reply envelope(int code, std::string description, fnd::Value data = nullptr);
    static Reply success(fnd::Value data = nullptr) { return envelope(kSuccessCode, "success", std::move(data)); }
    // The envelope with a whole `mobileRespBody` (`data` and keys beside it).
    static Reply withBody(int code, std::string description, fnd::Value body);
    // Any bytes, sent as they are (for replies that are not JSON).
    static Reply raw(std::string bytes, std::string contentType = "text/html", int status = 200);
    // The same, for bytes that many replies share (large pictures served again and again): they
    // are sent from where they are, never copied.
    static Reply raw(std::shared_ptr<const std::string> bytes, std::string contentType = "text/html", int status = 200);
    // Closes the connection after the status line and headers, before any body byte.
    static Reply dropConnection();

    // Waits this long (real time) before answering.
    Reply& after(double delaySeconds);
    Reply& withHeader(std::string name, std::string value);
    // Sends the body in chunks, without announcing its length.
    Reply& chunked();

    static constexpr int kSuccessCode = 2000;

    int status() const { return status_; }
    const std::string& body() const { return *body_; }
    const std::shared_ptr<const std::string>& sharedBody() const { return body_; }
    const std::string& contentType() const { return contentType_; }
    double delaySeconds() const { return delaySeconds_; }
    bool dropsConnection() const { return drops_; }
    bool isChunked() const { return chunked_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

private:
    Reply() = default;

    int status_ = 200;
    std::shared_ptr<const std::string> body_ = std::make_shared<const std::string>();
    std::string contentType_ = "application/json; charset=utf-8";
    double delaySeconds_ = 0;
    bool drops_ = false;
    bool chunked_ = false;
    std::vector<std::pair<std::string, std::string>> headers_;
};

} // namespace loopback
