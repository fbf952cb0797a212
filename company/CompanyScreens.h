#pragma once

#include "platform/foundation/Value.h"
#include "service/RequestCall.h"

#include <string>
#include <string_view>

// What the company screens share in reading replies and addresses. Main thread only.
class CompanyScreens {
public:
    // A failure that left no reply to read (no answer, or an answer that is not the service's)
    // shows "提示" / "请检查网络连接！" / "确定" and gives true; any other outcome gives false.
    static bool showFailure(const RequestCall::Outcome& outcome);
    // The member as text ("" when absent or null).
    static std::string text(const fnd::Value& item, std::string_view key);
    // The member's integer value (0 when absent or null).
    static long long integer(const fnd::Value& item, std::string_view key);
    // A picture's address from outside, resolved on the web root; "" when it may not be loaded.
    static std::string pictureAddress(const fnd::Value& item, std::string_view key);
    static std::string pictureAddress(const fnd::Value& address);
    // The array member, or an empty array.
    static fnd::Value list(const fnd::Value& item, std::string_view key);
};
