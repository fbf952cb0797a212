#pragma once

#include "tools/loopback/ReceivedRequest.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loopback {

// Reads request bodies in the order their pieces were sent.
class BodyParser {
public:
    // The parts of a multipart body; nothing when the body does not follow the boundary.
    static std::optional<std::vector<Part>> multipart(std::string_view body, std::string_view boundary);
    // The boundary parameter of a multipart content type, without quotes.
    static std::optional<std::string> boundary(std::string_view contentType);
    // "a=1&b=2" with percent escapes and "+" decoded.
    static Fields urlEncoded(std::string_view body);
    static std::string percentDecode(std::string_view text);
};

} // namespace loopback
