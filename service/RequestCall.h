#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class ProtocolBase;

// The one blocking exchange every request class makes: build the body with the enciphered
// parameters, post it to the service root, record its traffic (also when it failed), judge the
// reply. A request method names its path, its parameters and a row saying what each outcome
// gives. Runs on the calling thread and blocks it for the whole exchange.
class RequestCall {
public:
    // What a screen shows after a failure that left no text of the service's own.
    static constexpr const char* kNetworkErrorText = "请检查网络连接！";

    // How one exchange ended. A reply that is not JSON, or whose header has no respCode, is
    // Unreadable: only respCode 2000 is success.
    struct Outcome {
        enum class Kind { TransportFailed, Unreadable, Success, ServiceError };
        Kind kind = Kind::TransportFailed;
        long long code = 0;
        std::string description; // respDesc; "" when absent
        fnd::Value data;         // mobileRespBody.data on success; null when absent

        bool succeeded() const { return kind == Kind::Success; }
    };

    // Reads a call's value from `data` of a successful reply.
    using Reader = std::function<long long(const fnd::Value& data)>;

    // A status call: success gives `success` (0 when unset); another respCode stores respDesc
    // as the session's last error text and gives -respCode (-1 for a code that is not
    // positive, so that no refusal reads as success), or `refused` where the call has its own
    // value. A failure stores its text and gives its value; the defaults are the rule for
    // calls whose success is a fixed value.
    struct StatusRow {
        Reader success;
        std::optional<long long> refused;
        long long unreadable = -1;
        long long transport = -1;
        std::string_view unreadableText = kNetworkErrorText;
        std::string_view transportText = kNetworkErrorText;
    };

    // A value call: the value read from `data` on success, a fixed value for every other
    // outcome; it stores no text.
    struct ValueRow {
        Reader success;
        long long refused = -1;
        long long unreadable = -1;
        long long transport = -1;
    };

    static Outcome send(std::string_view path, const fnd::Value& parameters);
    // The outcome of an exchange the caller sent (and recorded) itself, such as a form post.
    static Outcome judge(const ProtocolBase& sent);

    // With the default row: 0 on success, -1 on a failure.
    static long long status(std::string_view path, const fnd::Value& parameters);
    static long long status(std::string_view path, const fnd::Value& parameters, const StatusRow& row);
    static long long status(const Outcome& outcome, const StatusRow& row);
    static long long value(std::string_view path, const fnd::Value& parameters, const ValueRow& row);
    static long long value(const Outcome& outcome, const ValueRow& row);
    // The same readings for callers that must tell a missing answer apart: nothing (and no
    // stored text) when the service could not be reached or sent no readable reply.
    static std::optional<long long> answeredStatus(const Outcome& outcome, const StatusRow& row);
    static std::optional<long long> answeredValue(const Outcome& outcome, const ValueRow& row);
    // `data` of a successful reply; nothing on any failure or when the reply has no data.
    // Stores no text.
    static std::optional<fnd::Value> record(std::string_view path, const fnd::Value& parameters);

    static Reader fixed(long long result);
    // A field's integer value; the 32-bit reading wraps as the client's 32-bit fields do.
    static Reader int64Field(std::string field);
    static Reader int32Field(std::string field);

    // The listed members of `source` unchanged, in the order listed; a missing member is sent
    // as the empty text.
    static fnd::Value pick(const fnd::Value& source, std::initializer_list<std::string_view> keys);
};
