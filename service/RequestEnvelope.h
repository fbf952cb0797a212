#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The request envelope every service call travels in:
// {"mobileReqHeader": {"appInfo", "authInfo"}, "mobileReqBody": {"servReqInfo", "parameter"}}.
// A header is kept per thread and made anew when what it is made of changes: the package (its
// version), the sandbox (the install's identifier) or the settings (time stamp, auth key).
namespace net {
class HttpRequest;
}

namespace RequestEnvelope {

fnd::Value header();
fnd::Value serviceInfo(std::string_view method);
// A body without a parameter leaves "parameter" out.
fnd::Value body(std::string_view method, std::optional<fnd::Value> parameter);
fnd::Value assemble(fnd::Value header, fnd::Value body);
fnd::Value envelope(std::string_view method, std::optional<fnd::Value> parameter);

// The service method a body ({"servReqInfo", ...}) names; "" when it names none.
std::string methodOf(const fnd::Value& body);
// The service method the envelope posted by `request` names; "" when its body is none.
std::string sentMethod(const net::HttpRequest& request);

// {"json": "sec-..."}: the parameters written as compact JSON and enciphered.
fnd::Value encipheredParameter(const fnd::Value& parameters);

} // namespace RequestEnvelope

// How a blocking exchange ended, judged in the order the service convention gives.
struct JudgedReply {
    enum class Outcome {
        // No usable reply: a transport error, a reply that is not JSON, or one without a code.
        Failed,
        Success,
        ServiceError,
    };

    Outcome outcome = Outcome::Failed;
    long long code = 0;
    std::string description; // respDesc; "" when absent
    fnd::Value data;         // mobileRespBody.data on success
    fnd::Value reply;        // the whole parsed reply, when it parsed

    bool succeeded() const { return outcome == Outcome::Success; }
};

// A reply that is not UTF-8 fails whole; standard error says so once per `method`, the service
// method the call was sent to, so a person running the client sees which call it was.
JudgedReply judgeReply(bool transportFailed, std::string_view replyText, std::string_view method);
// The same judgement for a caller that needs only `data`: it is moved out of the parsed reply,
// and `reply` is left null.
JudgedReply judgeReplyData(bool transportFailed, std::string_view replyText, std::string_view method);
