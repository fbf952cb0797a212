#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string_view>

namespace net {
class HttpClient;
class HttpRequest;
class HttpRequestDelegate;
}

// Envelope builders with a plain (not enciphered) parameter, the asynchronous request of the
// screens, and the block client.
class CommonReques {
public:
    static constexpr double kAsynchronousTimeOutSeconds = 15;
    static constexpr double kBlockClientTimeOutSeconds = 20;
    static constexpr double kUploadTimeOutSeconds = 30;

    // The whole envelope with `parameter` unchanged; the flag is ignored.
    static fnd::Value requestParaAndMethodAnd(const fnd::Value& parameter, std::string_view method, bool flag = false);
    // The same for the voice-reply upload path.
    static fnd::Value requestParaAnd(const fnd::Value& parameter, bool flag = false);

    // An unstarted POST of the envelope to the service root: 15 s, the client's User-Agent,
    // JSON content type, the pretty-printed envelope, the tag and the delegate.
    static std::shared_ptr<net::HttpRequest> getAsiHttpRequestAndAndRequestTagAndMethod(
        std::weak_ptr<net::HttpRequestDelegate> delegate, const fnd::Value& parameter, int tag, std::string_view method);

    // A new block client on the service root: JSON serializer, JSON headers, 20 s.
    static std::shared_ptr<net::HttpClient> newOperationManager();
};
