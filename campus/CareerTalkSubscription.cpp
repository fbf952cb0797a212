#include "campus/CareerTalkSubscription.h"

#include "core/AppConfig.h"
#include "service/ProtocolBase.h"
#include "service/RequestEnvelope.h"

namespace {

// The judged reply of one exchange; nothing when no reply was read.
std::optional<JudgedReply> exchange(const char* method, fnd::Value parameters)
{
    const auto body = RequestEnvelope::body(method, RequestEnvelope::encipheredParameter(parameters));
    auto sent = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), body);
    sent->syncPost();
    sent->recordTraffic();
    auto judged = judgeReply(sent->error().has_value() || !sent->responseData(), sent->responseText(), method);
    if (judged.outcome == JudgedReply::Outcome::Failed)
        return std::nullopt;
    return judged;
}

std::string dataText(const JudgedReply& judged, std::string_view key)
{
    const fnd::Value* body = fnd::member(judged.reply, "mobileRespBody");
    const fnd::Value* data = body ? fnd::member(*body, "data") : nullptr;
    const fnd::Value* value = data ? fnd::member(*data, key) : nullptr;
    return value && !value->is_null() ? fnd::stringValue(*value) : std::string();
}

} // namespace

CareerTalkSubscription::Answers CareerTalkSubscription::check(const std::string& userId)
{
    Answers answers;
    const auto subscribe = exchange("/campusTalk/isSubscribe", {{"userId", userId}, {"productCodes", "2,3"}});
    if (!subscribe)
        return answers;
    answers.customizeUrl = dataText(*subscribe, "url");
    if (!subscribe->succeeded()) {
        answers.isCustomize = std::string(1, '0');
        return answers;
    }
    answers.isSubscribe = dataText(*subscribe, "state");
    if (const auto customize = exchange("/campusTalk/isSub", {{"userId", userId}}); customize && customize->succeeded())
        answers.isCustomize = dataText(*customize, "state");
    return answers;
}
