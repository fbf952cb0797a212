#include "store/PageViewLogManager.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpClient.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "service/CommonReques.h"
#include "store/SessionValues.h"

#include <algorithm>

namespace {

bool hasLocation()
{
    return fnd::UserDefaults::standard().objectForKey("geoprovince").has_value();
}

std::optional<std::string> defaultsText(std::string_view key)
{
    auto value = fnd::UserDefaults::standard().objectForKey(key);
    if (!value)
        return std::nullopt;
    return fnd::stringValue(*value);
}

std::string nowText()
{
    return PageViewLogManager::convertStringFromDate(fnd::Date::now());
}

} // namespace

std::shared_ptr<PageViewLogManager> PageViewLogManager::sharedPageViewLogManager()
{
    static const std::shared_ptr<PageViewLogManager> shared = create();
    return shared;
}

std::shared_ptr<PageViewLogManager> PageViewLogManager::create()
{
    auto manager = std::make_shared<PageViewLogManager>(Token{});
    manager->start();
    return manager;
}

void PageViewLogManager::start()
{
    std::weak_ptr<PageViewLogManager> weak = weak_from_this();
    timer_ = fnd::Timer::scheduled(kUploadInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock())
            self->updatePVlog();
    });
    if (hasLocation()) {
        updatePVlog();
        return;
    }
    observingPositioning_ = true;
    fnd::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(weak.lock()), kFinishPositioningNotification, [weak](const fnd::Notification&) {
            if (auto self = weak.lock())
                self->startDelayPVLog();
        });
}

PageViewLogManager::~PageViewLogManager()
{
    if (timer_)
        timer_->invalidate();
    stopObservingPositioning();
}

void PageViewLogManager::stopObservingPositioning()
{
    // Only a manager that registered touches the centre: the shared manager goes away at exit,
    // possibly after a centre it never used.
    if (!observingPositioning_)
        return;
    observingPositioning_ = false;
    fnd::NotificationCenter::defaultCenter().removeObserver(this, kFinishPositioningNotification);
}

void PageViewLogManager::userPVLog(const std::string& code)
{
    userPVLogTime(code, std::nullopt);
}

void PageViewLogManager::userPVLogTime(const std::string& code, const std::optional<std::string>& time)
{
    auto& defaults = fnd::UserDefaults::standard();
    if (!hasLocation()) {
        auto held = defaults.arrayForKey(kDelayLogListKey);
        if (!held.is_array())
            held = fnd::Value::array();
        held.push_back(code + "|" + time.value_or(nowText()));
        defaults.setObject(kDelayLogListKey, std::move(held));
        defaults.synchronize();
        return;
    }
    stopObservingPositioning();
    defaults.removeObjectForKey(kDelayLogListKey);
    auto entries = readEntries();
    entries.emplace_back(buildLogTime(code, time));
    writeEntries(entries);
}

void PageViewLogManager::startDelayPVLog()
{
    stopObservingPositioning();
    auto& defaults = fnd::UserDefaults::standard();
    auto held = defaults.arrayForKey(kDelayLogListKey);
    // Taken off the list before the replay, so that a code that must wait once more is held
    // again rather than lost.
    defaults.removeObjectForKey(kDelayLogListKey);
    if (held.is_array()) {
        for (const auto& item : held) {
            if (!item.is_string())
                continue;
            const auto& text = item.get_ref<const std::string&>();
            auto bar = text.find('|');
            if (bar == std::string::npos || text.find('|', bar + 1) != std::string::npos)
                continue;
            userPVLogTime(text.substr(0, bar), text.substr(bar + 1));
        }
    }
    updatePVlog();
}

void PageViewLogManager::updatePVlog()
{
    if (fileString().empty())
        return;
    auto entries = readEntries();
    if (entries.empty())
        return;
    fnd::Value anything = { { "anything", "anything" } };
    auto envelopeText = fnd::jsonText(CommonReques::requestParaAndMethodAnd(anything, "/logs/adds"));
    auto uploadText = conversionFileString(entries);
    auto uploadBytes = fnd::FileManager::defaultManager().contents(updataFilePath())
                           .value_or(fnd::Bytes(uploadText.begin(), uploadText.end()));

    auto client = CommonReques::newOperationManager();
    client->requestSerializer().setTimeoutInterval(kUploadTimeOutSeconds);
    fnd::Value fields = fnd::Value::object();
    fields["json"] = envelopeText;
    client->post(
        "", fields,
        [envelopeText, uploadBytes](net::FormData& form) {
            form.addField("json", envelopeText);
            form.addFileData("file", uploadBytes, "log.txt", "text/plain");
        },
        [entries](const fnd::Value& reply) {
            const auto* header = fnd::member(reply, "mobileRespHeader");
            const auto* code = header ? fnd::member(*header, "respCode") : nullptr;
            if (code && fnd::stringValue(*code) == "2000")
                removeSentEntries(entries);
        },
        nullptr);
}

std::string PageViewLogManager::buildLog(const std::string& code) const
{
    return buildLogTime(code, std::nullopt);
}

std::string PageViewLogManager::buildLogTime(const std::string& code, const std::optional<std::string>& time) const
{
    fnd::Value entry = fnd::Value::object();
    entry["createtime"] = time.value_or(nowText());
    entry["platform"] = "0";
    if (auto province = defaultsText("geoprovince"))
        entry["geoprovince"] = *province;
    auto longitude = defaultsText("LOCATION_Longitude");
    auto latitude = defaultsText("LOCATION_Latitude");
    if (longitude && latitude)
        entry["geocoord"] = *longitude + "," + *latitude;
    entry["num"] = "1";
    for (const char* key : { "area", "geolocation" }) {
        if (auto value = defaultsText(key))
            entry[key] = *value;
    }
    entry["imei"] = "";
    entry["machinekey"] = fnd::Device::current().identifierForVendor();
    entry["userid"] = SessionValues::userIdOrZero();
    entry["phonemodel"] = deviceVersion();
    entry["type"] = code;
    entry["carrier"] = getCarrier();
    for (const char* key : { "level1", "level2" }) {
        if (auto value = defaultsText(key))
            entry[key] = *value;
    }
    return fnd::jsonText(entry, true);
}

std::string PageViewLogManager::getCarrier() const
{
    auto provider = svc::TelephonyNetworkInfo().subscriberCellularProvider();
    if (!provider)
        return "";
    const auto& networkCode = provider->mobileNetworkCode;
    if (networkCode.empty() || networkCode == "SIM Not Inserted" || provider->mobileCountryCode != "460")
        return "";
    switch (fnd::intValue(networkCode)) {
    case 0:
    case 2:
    case 7:
        return "Telvaro";
    case 1:
    case 6:
        return "中国联通";
    case 3:
    case 5:
        return "中国电信";
    case 20:
        return "中国铁通";
    default:
        return "";
    }
}

std::string PageViewLogManager::deviceVersion()
{
    return fnd::Device::current().machineName();
}

std::string PageViewLogManager::convertStringFromDate(fnd::Date date)
{
    return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(date);
}

std::optional<fnd::Value> PageViewLogManager::conversionJson(const std::string& text)
{
    return fnd::parseJson(text);
}

std::string PageViewLogManager::conversionFileString(const std::vector<fnd::Value>& entries)
{
    fnd::Value logs = fnd::Value::array();
    for (const auto& entry : entries) {
        auto object = entry.is_string() ? conversionJson(entry.get_ref<const std::string&>()) : std::optional(entry);
        logs.push_back(object && object->is_object() ? *object : entry);
    }
    fnd::Value upload = fnd::Value::object();
    upload["logs"] = std::move(logs);
    auto text = fnd::jsonText(upload);
    fnd::FileManager::defaultManager().writeTextAtomically(updataFilePath(), text);
    return text;
}

std::filesystem::path PageViewLogManager::saveFilePath()
{
    return fnd::Sandbox::documents() / "log.txt";
}

std::filesystem::path PageViewLogManager::updataFilePath()
{
    return fnd::Sandbox::documents() / "updataLog.txt";
}

std::string PageViewLogManager::fileString()
{
    return fnd::FileManager::defaultManager().textContents(saveFilePath()).value_or(std::string());
}

void PageViewLogManager::setFileString(const std::string& text)
{
    fnd::FileManager::defaultManager().writeTextAtomically(saveFilePath(), text);
}

std::vector<fnd::Value> PageViewLogManager::readEntries()
{
    auto text = fileString();
    if (text.empty())
        return {};
    auto log = conversionJson(text);
    const auto* logs = log ? fnd::member(*log, "logs") : nullptr;
    if (!logs || !logs->is_array()) {
        setAsideUnreadableLog();
        return {};
    }
    return std::vector<fnd::Value>(logs->begin(), logs->end());
}

void PageViewLogManager::writeEntries(const std::vector<fnd::Value>& entries)
{
    if (entries.empty()) {
        setFileString("");
        return;
    }
    fnd::Value log = fnd::Value::object();
    log["logs"] = fnd::Value(entries);
    setFileString(fnd::jsonText(log, true));
}

void PageViewLogManager::setAsideUnreadableLog()
{
    auto& files = fnd::FileManager::defaultManager();
    for (int number = 1; number < 10000; ++number) {
        auto aside = fnd::Sandbox::documents() / ("log-unreadable-" + std::to_string(number) + ".txt");
        if (!files.fileExists(aside)) {
            files.moveItem(saveFilePath(), aside);
            return;
        }
    }
}

void PageViewLogManager::removeSentEntries(const std::vector<fnd::Value>& sent)
{
    auto entries = readEntries();
    for (const auto& entry : sent) {
        if (auto found = std::find(entries.begin(), entries.end(), entry); found != entries.end())
            entries.erase(found);
    }
    writeEntries(entries);
}
