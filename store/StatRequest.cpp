/*
 * Builds parameter records from device, session and traffic data and posts them to the service.
 * The traffic path starts in uploadFlow: one cut-off bounds both the read of the grouped rows and
 * the later delete, the first group feeds the start record, and all groups become log entries for
 * uploadNetworkFlow, which deletes the covered rows once the service has accepted them. The start
 * record and the traffic upload share the helper post. The behaviour report takes its own path:
 * the log is built on the caller's thread and addLog sends it from the global queue.
 */
#include "store/StatRequest.h"

#include "core/AppConfig.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "service/ProtocolBase.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"
#include "store/SQLiteUtil.h"
#include "store/SessionValues.h"

namespace {

constexpr const char* kCollectMethod = "/stream/collect";

std::string statRequestText(const std::optional<std::string>& value)
{
    return value.value_or(std::string());
}

// "1" until the guide has stored its first-run marker.
std::string firstLoad()
{
    // A missing marker and one whose text is empty both count as a first run; "0" needs a
    // non-empty text.
    auto marker = fnd::UserDefaults::standard().objectForKey("userFirstLogV3.2.0");
    return !marker || fnd::stringValue(*marker).empty() ? "1" : "0";
}

// Blocks until the exchange is over, so the returned protocol already holds the error or reply
// text that callers go on to read. The service info goes into the body as given; the parameters
// are enciphered first.
std::shared_ptr<ProtocolBase> post(fnd::Value serviceInfo, const fnd::Value& parameters)
{
    fnd::Value body = fnd::Value::object();
    body["servReqInfo"] = std::move(serviceInfo);
    body["parameter"] = RequestEnvelope::encipheredParameter(parameters);
    auto protocol = ProtocolBase::postWithLinkPathReqBody(AppConfig::serviceRoot(), std::move(body));
    protocol->syncPost();
    return protocol;
}

} // namespace

std::shared_future<long long> StatRequest::statWithFunCodeWithType(long long funCode, const std::string& type)
{
    fnd::Value log = fnd::Value::object();
    log["userId"] = SessionValues::userIdOrZero();
    log["operateTime"] = fnd::DateFormatter("yyyy-MM-dd").stringFromDate(fnd::Date::now());
    log["funcCode"] = funCode;
    log["type"] = type;
    // Kept in a local because cityName is a pointer obtained from it and is read two lines later.
    const auto city = SessionValues::selectedCity();
    const auto* cityName = fnd::member(city, "cityName");
    // A name that is missing or not a string gives the nationwide value, so regionCode is filled
    // even before a city is chosen.
    log["regionCode"] = cityName && cityName->is_string() ? *cityName : fnd::Value("全国");
    log["times"] = 1;
    log["deviceModel"] = fnd::Device::current().model();
    log["carrier"] = kReportCarrier;

    // A promise cannot be copied, and this method returns before the value is set; shared
    // ownership keeps it alive inside the queued block.
    auto sent = std::make_shared<std::promise<long long>>();
    auto result = sent->get_future().share();
    // The block is mutable so that the log can be moved on into addLog.
    fnd::DispatchQueue::global().async([sent, log = std::move(log)]() mutable { sent->set_value(addLog(std::move(log))); });
    return result;
}

long long StatRequest::addLog(fnd::Value log)
{
    log["chnlCode"] = "aas";
    return RequestCall::status("/behavior/record", { { "logs", std::move(log) } });
}

void StatRequest::StartRecord(const NetWorkForFlow& flow)
{
    auto& device = fnd::Device::current();
    fnd::Value parameters = fnd::Value::object();
    parameters["deviceType"] = device.model();
    parameters["deviceModel"] = device.localizedModel();
    parameters["osId"] = device.systemName();
    parameters["osVer"] = device.systemVersion();
    parameters["imei"] = device.identifierForVendor();
    parameters["imsi"] = "";
    parameters["iccid"] = "";
    parameters["brand"] = device.model();
    parameters["carrier"] = statRequestText(flow.carrier());
    parameters["netType"] = statRequestText(flow.netType());
    parameters["mac"] = "";
    parameters["phoneNo"] = "";
    parameters["pkgBrand"] = "";
    parameters["firstLoad"] = firstLoad();
    parameters["verChkFlag"] = "";

    auto serviceInfo = RequestEnvelope::serviceInfo("/app/load");
    serviceInfo["testFlag"] = "0";
    auto protocol = post(std::move(serviceInfo), parameters);
    protocol->recordTraffic();
}

void StatRequest::uploadNetworkFlow(const fnd::Value& logs, const FlowCutOff& cutOff)
{
    auto city = SessionValues::selectedCity();
    // A missing key gives "" here, unlike the behaviour report, which falls back to a nationwide
    // name.
    auto cityText = [&](std::string_view key) {
        const auto* value = fnd::member(city, key);
        return value ? fnd::stringValue(*value) : std::string();
    };
    fnd::Value parameters = fnd::Value::object();
    parameters["phoneNo"] = "";
    parameters["imei"] = fnd::Device::current().identifierForVendor();
    parameters["imsi"] = "";
    parameters["deviceType"] = fnd::Device::current().model();
    parameters["locationCode"] = cityText("cityCode");
    parameters["locationName"] = cityText("cityName");
    parameters["logs"] = logs;

    auto protocol = post(RequestEnvelope::serviceInfo(kCollectMethod), parameters);
    auto judged = judgeReply(protocol->error().has_value(), protocol->responseText(), kCollectMethod);
    // After a failed exchange or a refusal the rows stay in the table, available to a later
    // upload.
    if (judged.succeeded())
        SQLiteUtil::sharedInstance().deleteNetworkFlow(cutOff);
}

fnd::Value StatRequest::flowLogEntry(const NetWorkForFlow& group)
{
    // Byte totals go out as text too, like the other values of the entry.
    fnd::Value entry = fnd::Value::object();
    entry["moduleCode"] = "all";
    entry["netType"] = statRequestText(group.netType());
    entry["carrier"] = statRequestText(group.carrier());
    entry["ip"] = "";
    entry["upBytes"] = statRequestText(group.uploadTotal());
    entry["downBytes"] = statRequestText(group.downloadTotal());
    entry["recordTime"] = statRequestText(group.recordTime());
    return entry;
}

void StatRequest::uploadFlow()
{
    auto& store = SQLiteUtil::sharedInstance();
    store.openDataBase();
    // Taken once: the read and the delete after the upload cover the same rows, and rows
    // recorded meanwhile (the start record's own exchange among them) stay for next time.
    auto cutOff = store.currentCutOff();
    if (!cutOff)
        return;
    auto groups = store.getNetworkFlowGroupBy(*cutOff);
    if (!groups)
        return;
    // front() relies on a present result holding at least one group. StartRecord returns nothing,
    // so the sums follow whatever became of it.
    StartRecord(groups->front());
    fnd::Value logs = fnd::Value::array();
    for (const auto& group : *groups)
        logs.push_back(flowLogEntry(group));
    uploadNetworkFlow(logs, *cutOff);
}
