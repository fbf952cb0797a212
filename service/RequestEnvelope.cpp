#include "service/RequestEnvelope.h"

#include "core/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Text.h"
#include "service/SecretyCode.h"

#include <iostream>
#include <mutex>
#include <set>

namespace RequestEnvelope {

fnd::Value header()
{
    fnd::Value appInfo = fnd::Value::object();
    appInfo["appCode"] = "kvd";
    appInfo["verCode"] = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
    appInfo["platform"] = "ios";
    appInfo["verName"] = "1.0";
    appInfo["userKey"] = fnd::Device::current().identifierForVendor();
    appInfo["chnlCode"] = "aas";
    fnd::Value authInfo = fnd::Value::object();
    authInfo["timeStamp"] = AppConfig::timeStamp();
    authInfo["authKey"] = AppConfig::authKey();
    fnd::Value result = fnd::Value::object();
    result["appInfo"] = std::move(appInfo);
    result["authInfo"] = std::move(authInfo);
    return result;
}

fnd::Value serviceInfo(std::string_view method)
{
    fnd::Value info = fnd::Value::object();
    info["intVer"] = "v1.0.0";
    info["method"] = std::string(method);
    return info;
}

fnd::Value body(std::string_view method, std::optional<fnd::Value> parameter)
{
    fnd::Value result = fnd::Value::object();
    result["servReqInfo"] = serviceInfo(method);
    if (parameter)
        result["parameter"] = std::move(*parameter);
    return result;
}

fnd::Value assemble(fnd::Value header, fnd::Value body)
{
    fnd::Value result = fnd::Value::object();
    result["mobileReqHeader"] = std::move(header);
    result["mobileReqBody"] = std::move(body);
    return result;
}

fnd::Value envelope(std::string_view method, std::optional<fnd::Value> parameter)
{
    return assemble(header(), body(method, std::move(parameter)));
}

std::string methodOf(const fnd::Value& body)
{
    const fnd::Value* info = fnd::member(body, "servReqInfo");
    const fnd::Value* method = info ? fnd::member(*info, "method") : nullptr;
    return method && method->is_string() ? method->get<std::string>() : std::string();
}

fnd::Value encipheredParameter(const fnd::Value& parameters)
{
    fnd::Value result = fnd::Value::object();
    result["json"] = SecretyCode::TripleDESEncryptOrDecrypt(fnd::jsonText(parameters), SecretyCode::Encrypt);
    return result;
}

} // namespace RequestEnvelope

namespace {

// Once per method: a service that keeps answering in the wrong encoding would otherwise fill the
// terminal at every turn of a list.
void noteUnreadable(std::string_view method)
{
    static std::mutex mutex;
    static std::set<std::string, std::less<>> noted;
    {
        std::lock_guard lock(mutex);
        if (!noted.emplace(method).second)
            return;
    }
    std::cerr << "jobclient: the service sent an unreadable reply (not UTF-8) to "
              << (method.empty() ? std::string_view("a call") : method) << "\n";
}

JudgedReply judge(bool transportFailed, std::string_view replyText, bool keepReply, std::string_view method)
{
    JudgedReply judged;
    if (transportFailed)
        return judged;
    auto reply = fnd::parseJson(replyText);
    if (!reply) {
        if (!fnd::isValidUtf8(replyText))
            noteUnreadable(method);
        return judged;
    }
    const fnd::Value* header = fnd::member(*reply, "mobileRespHeader");
    const fnd::Value* code = header ? fnd::member(*header, "respCode") : nullptr;
    if (code && !code->is_null()) {
        judged.code = fnd::intValue(*code);
        if (const auto* description = fnd::member(*header, "respDesc"); description && !description->is_null())
            judged.description = fnd::stringValue(*description);
        judged.outcome = judged.code == 2000 ? JudgedReply::Outcome::Success : JudgedReply::Outcome::ServiceError;
    }
    if (judged.outcome == JudgedReply::Outcome::Success) {
        auto body = reply->find(std::string("mobileRespBody"));
        if (body != reply->end() && body->is_object()) {
            auto data = body->find(std::string("data"));
            if (data != body->end())
                judged.data = keepReply ? *data : std::move(*data);
        }
    }
    if (keepReply)
        judged.reply = std::move(*reply);
    return judged;
}

} // namespace

JudgedReply judgeReply(bool transportFailed, std::string_view replyText, std::string_view method)
{
    return judge(transportFailed, replyText, true, method);
}

JudgedReply judgeReplyData(bool transportFailed, std::string_view replyText, std::string_view method)
{
    return judge(transportFailed, replyText, false, method);
}
