#include "service/RequestEnvelope.h"

#include "core/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"
#include "service/SecretyCode.h"

#include <iostream>
#include <mutex>
#include <set>

namespace RequestEnvelope {

namespace {

// An object whose members are added without growing it: a grown object copies its members
// whole (their keys are const, so they cannot be moved), the header with them.
fnd::Value objectWithRoom(std::size_t members)
{
    fnd::Value object = fnd::Value::object();
    object.get_ref<fnd::Value::object_t&>().reserve(members);
    return object;
}

// The package's version, the install's identifier and the configured authorisation values:
// everything in a header that is not fixed. It names no account. The version holds until the
// package is set again and the identifier until the sandbox is, so their generations stand
// for them; the settings are read anew each time.
struct HeaderInputs {
    std::uint64_t packageGeneration = 0;
    std::uint64_t sandboxGeneration = 0;
    std::string timeStamp;
    std::string authKey;

    static HeaderInputs current()
    {
        // The generations first: a header built after a change is then never filed under the
        // generation before it.
        HeaderInputs inputs;
        inputs.packageGeneration = fnd::Bundle::main().generation();
        inputs.sandboxGeneration = fnd::Sandbox::generation();
        inputs.timeStamp = AppConfig::timeStamp();
        inputs.authKey = AppConfig::authKey();
        return inputs;
    }
    bool operator==(const HeaderInputs&) const = default;
};

fnd::Value buildHeader(const HeaderInputs& inputs)
{
    fnd::Value appInfo = objectWithRoom(6);
    appInfo["appCode"] = "kvd";
    appInfo["verCode"] = fnd::Bundle::main().objectForInfoDictionaryKey("CFBundleVersion");
    appInfo["platform"] = "ios";
    appInfo["verName"] = "1.0";
    appInfo["userKey"] = fnd::Device::current().identifierForVendor();
    appInfo["chnlCode"] = "aas";
    fnd::Value authInfo = objectWithRoom(2);
    authInfo["timeStamp"] = inputs.timeStamp;
    authInfo["authKey"] = inputs.authKey;
    fnd::Value result = objectWithRoom(2);
    result["appInfo"] = std::move(appInfo);
    result["authInfo"] = std::move(authInfo);
    return result;
}

} // namespace

fnd::Value header()
{
    // Kept per thread, as requests are built on workers.
    thread_local std::optional<HeaderInputs> cachedInputs;
    thread_local fnd::Value cached;
    auto inputs = HeaderInputs::current();
    if (cachedInputs != inputs) {
        cached = buildHeader(inputs);
        cachedInputs = std::move(inputs);
    }
    return cached;
}

fnd::Value serviceInfo(std::string_view method)
{
    fnd::Value info = objectWithRoom(2);
    info["intVer"] = "v1.0.0";
    info["method"] = std::string(method);
    return info;
}

fnd::Value body(std::string_view method, std::optional<fnd::Value> parameter)
{
    fnd::Value result = objectWithRoom(2);
    result["servReqInfo"] = serviceInfo(method);
    if (parameter)
        result["parameter"] = std::move(*parameter);
    return result;
}

fnd::Value assemble(fnd::Value header, fnd::Value body)
{
    fnd::Value result = objectWithRoom(2);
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

std::string sentMethod(const net::HttpRequest& request)
{
    const auto& bytes = request.postBody();
    const auto envelope = fnd::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!envelope)
        return std::string();
    // A body posted without its envelope names the method itself.
    const fnd::Value* body = fnd::member(*envelope, "mobileReqBody");
    return methodOf(body ? *body : *envelope);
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
    // Replies are read on worker queues, which may still run at exit: never destroyed.
    static auto& mutex = *new std::mutex;
    static auto& noted = *new std::set<std::string, std::less<>>;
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
