#pragma once

#include "platform/foundation/Value.h"

#include <string>

// What the report screens read of a parsed service reply.
namespace ExamReply {

// "respCode" of "mobileRespHeader" read as an integer; 0 when absent.
long long code(const fnd::Value& reply);
// "respDesc" of "mobileRespHeader"; "" when absent.
std::string description(const fnd::Value& reply);
// "content" of "data" of "mobileRespBody"; null when absent.
const fnd::Value* content(const fnd::Value& reply);

inline constexpr long long kSucceeded = 2000;
inline constexpr const char* kNetworkText = "请检查网络连接！";

} // namespace ExamReply
