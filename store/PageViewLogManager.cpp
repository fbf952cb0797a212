/*
 * Turns page-view codes into JSON entries, keeps them in a log file and uploads them at an
 * interval. Until the defaults hold a province, codes wait there as "code|time"; the positioning
 * notification then replays them through userPVLogTime into the log. Appending, reading for an
 * upload and removing what was sent run on one serial queue shared by all managers, while the
 * request itself is sent from the main queue. Entries leave the log only after the server answers
 * "2000", so an upload that fails is repeated by a later one.
 */
#include "store/PageViewLogManager.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FormData.h"
#include "platform/net/HttpClient.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "service/CommonReques.h"
#include "store/PageViewLog.h"
#include "store/SessionValues.h"

#include <cstdlib>
#include <memory>

namespace {

// The province alone decides whether a code is logged or held; the coordinates may still be
// missing, and buildLogTime then leaves them out.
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

// The queue every log file is written on, and the log of the file in use there (the sandbox,
// and with it the file, may change between calls).
class LogQueue {
public:
    static LogQueue& shared()
    {
        // Never destroyed; what is queued at exit is written before the process goes.
        static LogQueue* queue = [] {
            auto* made = new LogQueue;
            // The queue is serial, so an empty sync block returns only after everything queued
            // earlier has run. shared() is called when the handler runs, not here, where it would
            // re-enter the initialisation of its own static.
            std::atexit([] { shared().queue_->sync([] { }); });
            return made;
        }();
        return *queue;
    }

    fnd::DispatchQueue& queue() { return *queue_; }

    // REQUIRES: on the queue.
    PageViewLog& logFor(const std::filesystem::path& file)
    {
        // The same log is kept while the path stays the same, so its stamp and count remain useful
        // from call to call. A new path gets a new log, which reads its file on first use.
        if (!log_ || log_->file() != file)
            log_ = std::make_unique<PageViewLog>(file);
        return *log_;
    }

private:
    LogQueue()
        : queue_(fnd::DispatchQueue::createSerial("PageViewLog"))
    {
    }

    std::shared_ptr<fnd::DispatchQueue> queue_;
    // Null until the first logFor. PageViewLog has no locking of its own, so this must be touched
    // only in blocks on queue_.
    std::unique_ptr<PageViewLog> log_;
};

// An entry as the upload carries it: the object its text holds, else the entry as it stands.
std::string uploadEntryText(const fnd::Value& entry)
{
    // An entry text {"num":"1"} goes up as an object inside the array, not as a quoted string. A
    // text that does not parse, or parses to something else such as 12, goes up as the string it
    // was.
    auto object = entry.is_string() ? PageViewLogManager::conversionJson(entry.get_ref<const std::string&>())
                                    : std::optional(entry);
    return fnd::jsonText(object && object->is_object() ? *object : entry);
}

// The upload text, {"logs":[entries]}, written an entry at a time: the text of the whole,
// through the same writer, is the same.
class UploadText {
public:
    // The frame takes 11 bytes, 9 to open and 2 to close, so the 16 spare cover it. The size is
    // only a reservation: commas or longer entries make the block grow.
    explicit UploadText(std::size_t expectedBytes) { bytes_.reserve(expectedBytes + 16); }

    void add(const fnd::Value& entry)
    {
        // The opening is written with the first entry and a comma before each later one: A and B
        // give {"logs":[A,B]} once take() closes it.
        put(count_++ == 0 ? "{\"logs\":[" : ",");
        put(uploadEntryText(entry));
    }

    std::size_t count() const { return count_; }

    // Closes the text and moves it out, so it must be the last call on the object. With no entries
    // the opening was not yet written, hence the complete empty text.
    fnd::Bytes take()
    {
        put(count_ == 0 ? "{\"logs\":[]}" : "]}");
        return std::move(bytes_);
    }

private:
    void put(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

    fnd::Bytes bytes_;
    std::size_t count_ = 0;
};

std::size_t fileSize(const std::filesystem::path& file)
{
    // The error_code form does not throw; a log that does not exist yet counts as 0, which costs
    // only the reservation.
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return error ? 0 : static_cast<std::size_t>(size);
}

std::string uploadText(const std::vector<fnd::Value>& entries)
{
    UploadText upload(0);
    for (const auto& entry : entries)
        upload.add(entry);
    const auto bytes = upload.take();
    return std::string(bytes.begin(), bytes.end());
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
    // Starting is kept out of the constructor because weak_from_this() gives an empty pointer
    // until a shared_ptr owns the object.
    manager->start();
    return manager;
}

void PageViewLogManager::start()
{
    // The timer and observer blocks hold the manager weakly. A strong pointer in the timer's block
    // would form a cycle through timer_, and the destructor that invalidates the timer would not
    // run.
    std::weak_ptr<PageViewLogManager> weak = weak_from_this();
    timer_ = fnd::Timer::scheduled(kUploadInterval, true, [weak](fnd::Timer&) {
        if (auto self = weak.lock())
            self->updatePVlog();
    });
    // With a location known the first upload is queued at once instead of after a full interval;
    // otherwise startDelayPVLog makes it when positioning finishes.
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
        // The time is fixed when the code is held, as in "home|2024-05-01 13:45:10", so the entry
        // built at the replay carries the time of the view.
        held.push_back(code + "|" + time.value_or(nowText()));
        // The log keeps no more than its maximum, so holding more for it is waste; without a
        // cap a device that never gets a location rewrites an ever longer defaults file.
        if (held.size() > PageViewLog::kMaximumEntries)
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(held.size() - PageViewLog::kMaximumEntries));
        defaults.setObject(kDelayLogListKey, std::move(held));
        defaults.synchronize();
        return;
    }
    stopObservingPositioning();
    defaults.removeObjectForKey(kDelayLogListKey);
    // The path and the entry text are made here, before the block is queued, so the entry
    // describes the defaults, user and carrier at the time of the call. Only the file write waits
    // for the queue, which keeps entries in call order.
    LogQueue::shared().queue().async([file = saveFilePath(), text = buildLogTime(code, time)] {
        LogQueue::shared().logFor(file).append(text);
    });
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
        // `held` is a copy: userPVLogTime changes the stored list while this loop runs.
        for (const auto& item : held) {
            if (!item.is_string())
                continue;
            const auto& text = item.get_ref<const std::string&>();
            // Exactly one bar is required: "home|2024-05-01 13:45:10" splits at index 4, and an
            // item with none or two is skipped. A held code must therefore contain no bar itself.
            auto bar = text.find('|');
            if (bar == std::string::npos || text.find('|', bar + 1) != std::string::npos)
                continue;
            userPVLogTime(text.substr(0, bar), text.substr(bar + 1));
        }
    }
    // Queued behind the appends just made on the same serial queue, so this upload includes the
    // replayed codes.
    updatePVlog();
}

void PageViewLogManager::updatePVlog()
{
    std::weak_ptr<PageViewLogManager> weak = weak_from_this();
    LogQueue::shared().queue().async([weak, file = saveFilePath(), uploadFile = updataFilePath()] {
        // An entry at a time, into two blocks (the text sent and the entries taken), so that the
        // upload's peak is about twice the log's size, not a value for every entry.
        const auto expected = fileSize(file);
        UploadText upload(expected);
        auto taken = std::make_shared<PageViewLog::Taken>();
        taken->reserve(expected);
        LogQueue::shared().logFor(file).forEachEntry([&](const fnd::Value& entry) {
            upload.add(entry);
            // `upload` gets the entry in its parsed form, `taken` the stored text, because
            // removeEntries later compares against what the file holds.
            taken->add(entry);
        });
        // An empty log sends nothing and leaves the upload file as it was.
        if (upload.count() == 0)
            return;
        auto bytes = std::make_shared<const fnd::Bytes>(upload.take());
        fnd::FileManager::defaultManager().writeAtomically(uploadFile, *bytes);
        // The request is made on the main queue. If the manager is gone by then nothing is sent,
        // and nothing is lost, since the entries are still in the log.
        fnd::DispatchQueue::main().async([weak, taken = std::move(taken), bytes = std::move(bytes)] {
            if (auto self = weak.lock())
                self->send(std::move(taken), *bytes);
        });
    });
}

void PageViewLogManager::send(std::shared_ptr<const PageViewLog::Taken> taken, const fnd::Bytes& uploadBytes)
{
    fnd::Value anything = { { "anything", "anything" } };
    auto envelopeText = fnd::jsonText(CommonReques::requestParaAndMethodAnd(anything, "/logs/adds"));
    auto client = CommonReques::newOperationManager();
    client->requestSerializer().setTimeoutInterval(kUploadTimeOutSeconds);
    fnd::Value fields = fnd::Value::object();
    fields["json"] = envelopeText;
    // The form block refers to envelopeText and uploadBytes, which last only as long as this call,
    // so it has to run before send returns. The reply block owns what it needs and does not depend
    // on the manager.
    client->post(
        "", fields,
        [&envelopeText, &uploadBytes](net::FormData& form) {
            form.addField("json", envelopeText);
            form.addFileData("file", uploadBytes, "log.txt", "text/plain");
        },
        [taken = std::move(taken), file = saveFilePath()](const fnd::Value& reply) {
            const auto* header = fnd::member(reply, "mobileRespHeader");
            const auto* code = header ? fnd::member(*header, "respCode") : nullptr;
            // A reply without a header or code counts as not accepted, and the entries stay for
            // the next upload.
            if (code && fnd::stringValue(*code) == "2000") {
                // Back on the log's queue, since the reply may come while entries are being
                // appended. One stored entry goes for each one sent, so those added since the
                // upload was read remain.
                LogQueue::shared().queue().async([taken, file] { LogQueue::shared().logFor(file).removeEntries(*taken); });
            }
        },
        nullptr);
}

std::string PageViewLogManager::buildLog(const std::string& code) const
{
    return buildLogTime(code, std::nullopt);
}

// A default that is not set leaves its member out of the entry rather than storing it empty. A
// given time, as from the replay, takes the place of the current one.
std::string PageViewLogManager::buildLogTime(const std::string& code, const std::optional<std::string>& time) const
{
    fnd::Value entry = fnd::Value::object();
    entry["createtime"] = time.value_or(nowText());
    entry["platform"] = "0";
    if (auto province = defaultsText("geoprovince"))
        entry["geoprovince"] = *province;
    auto longitude = defaultsText("LOCATION_Longitude");
    auto latitude = defaultsText("LOCATION_Latitude");
    // Longitude comes first, as in "116.4,39.9"; with only one of the two known the member is left
    // out.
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
    // Line breaks in this text would do no harm: the log stores it as a JSON string, which escapes
    // them, so an entry stays on one line.
    return fnd::jsonText(entry, true);
}

std::string PageViewLogManager::getCarrier() const
{
    auto provider = svc::TelephonyNetworkInfo().subscriberCellularProvider();
    if (!provider)
        return "";
    const auto& networkCode = provider->mobileNetworkCode;
    // Network codes are unique only within a country, so the country has to be checked before the
    // switch gives them a meaning.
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

// Used both for "createtime" and for held codes; the format contains no bar, which the splitting
// in startDelayPVLog relies on.
std::string PageViewLogManager::convertStringFromDate(fnd::Date date)
{
    return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").stringFromDate(date);
}

std::optional<fnd::Value> PageViewLogManager::conversionJson(const std::string& text)
{
    return fnd::parseJson(text);
}

// Goes through the same writer as updatePVlog, so equal entries give equal text. An empty list
// still writes {"logs":[]}.
std::string PageViewLogManager::conversionFileString(const std::vector<fnd::Value>& entries)
{
    auto text = uploadText(entries);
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
    std::vector<fnd::Value> entries;
    // Waits for the appends queued before it. It must not be called from a block on that queue,
    // which would wait for itself.
    LogQueue::shared().queue().sync([&entries, file = saveFilePath()] { entries = LogQueue::shared().logFor(file).entries(); });
    if (entries.empty())
        return {};
    fnd::Value log = fnd::Value::object();
    // The entries stay strings here, unlike in an upload. This is the whole-file format
    // PageViewLog also reads, so the text can be given back to setFileString.
    log["logs"] = fnd::Value(std::move(entries));
    return fnd::jsonText(log, true);
}

// Replaces the file without checking the text. The log notices the change on its next use and
// reads the file again, setting it aside if it is in neither format.
void PageViewLogManager::setFileString(const std::string& text)
{
    LogQueue::shared().queue().sync(
        [&text, file = saveFilePath()] { fnd::FileManager::defaultManager().writeTextAtomically(file, text); });
}

// Covers only what was queued before the call; the removal of sent entries is queued when a reply
// arrives, which may be later.
void PageViewLogManager::waitForWrites()
{
    LogQueue::shared().queue().sync([] { });
}
