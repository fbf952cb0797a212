/*
 * Walks the nested members of a service reply and gives a default when a step is missing, so
 * callers can test the result without checking the reply's shape first.
 */
#include "assessment/ExamReply.h"

namespace ExamReply {

namespace {

const fnd::Value* replyHeaderMember(const fnd::Value& reply, std::string_view key)
{
    const auto* header = fnd::member(reply, "mobileRespHeader");
    return header ? fnd::member(*header, key) : nullptr;
}

} // namespace

long long code(const fnd::Value& reply)
{
    const auto* value = replyHeaderMember(reply, "respCode");
    // The default 0 differs from kSucceeded, so a reply without a code is handled as a failure.
    return value ? fnd::intValue(*value) : 0;
}

std::string description(const fnd::Value& reply)
{
    const auto* value = replyHeaderMember(reply, "respDesc");
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

const fnd::Value* content(const fnd::Value& reply)
{
    const auto* body = fnd::member(reply, "mobileRespBody");
    const auto* data = body ? fnd::member(*body, "data") : nullptr;
    return data ? fnd::member(*data, "content") : nullptr;
}

} // namespace ExamReply
