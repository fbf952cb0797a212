#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace net {

// Plain blocking loads of what lies at an address (pictures), on the calling thread.
class DataLoader {
public:
    static constexpr double kDefaultTimeOutSeconds = 30;

    // The bytes of a 2xx reply to a GET of `url` (http or https only); nothing on any failure.
    static std::optional<fnd::Bytes> load(const std::string& url,
                                          double timeOutSeconds = kDefaultTimeOutSeconds);
};

} // namespace net
