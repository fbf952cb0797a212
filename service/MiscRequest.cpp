/*
 * Asks the service for reference tables and the latest version, keeping nothing between calls. The
 * university and major lists go through RequestCall::record, while the city list and the version
 * check build their own bodies and pass through sendBody and presentValue.
 */
#include "service/MiscRequest.h"

#include "core/AppConfig.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

namespace {

// The exchange of RequestCall::send for a body built here (no parameter, or its own service
// version), keeping the whole reply.
JudgedReply sendBody(fnd::Value body)
{
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), std::move(body));
    // Must precede recordTraffic, which reads the size of the reply stored here. Traffic is
    // recorded before the reply is judged, so failures count too.
    protocol->syncPost();
    protocol->recordTraffic();
    return judgeReply(protocol->error().has_value(), protocol->responseText(),
                      RequestEnvelope::methodOf(protocol->mobileReqBody()));
}

std::optional<fnd::Value> presentValue(const fnd::Value* value)
{
    // A JSON null counts as missing, so callers never receive an engaged optional holding null.
    if (!value || value->is_null())
        return std::nullopt;
    return *value;
}

} // namespace

std::optional<fnd::Value> MiscRequest::getUniversityList(const std::string& provCode)
{
    return RequestCall::record("/dict/university/list", { { "provCode", provCode } });
}

std::optional<fnd::Value> MiscRequest::getMajorList()
{
    return RequestCall::record("/dict/major/list", fnd::Value::object());
}

std::optional<fnd::Value> MiscRequest::getCityList()
{
    auto judged = sendBody(RequestEnvelope::body("/dict/citylist", std::nullopt));
    if (!judged.succeeded())
        return std::nullopt;
    return presentValue(&judged.data);
}

std::optional<fnd::Value> MiscRequest::updateCheck(const std::string& intVer)
{
    fnd::Value serviceInfo = RequestEnvelope::serviceInfo("/app/updatecheck");
    serviceInfo["intVer"] = intVer;
    fnd::Value body = fnd::Value::object();
    // With no "parameter" member the body fits no measure shape, so its upload size is archived
    // anew each time.
    body["servReqInfo"] = std::move(serviceInfo);
    auto judged = sendBody(std::move(body));
    if (!judged.succeeded())
        return std::nullopt;
    // The version lies in the reply header, not in the body.
    const fnd::Value* header = fnd::member(judged.reply, "mobileRespHeader");
    // The pointers lead into judged, and presentValue copies the value out before judged is
    // destroyed.
    return presentValue(header ? fnd::member(*header, "lastVerInfo") : nullptr);
}
