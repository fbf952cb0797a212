#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "store/PageViewLog.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fnd {
class Timer;
}

// The page-view log: each code the screens report becomes an entry (time, place, device,
// carrier) in Documents "log.txt" (kept by PageViewLog: appended, at most
// PageViewLog::kMaximumEntries, the oldest going first), uploaded to "/logs/adds" every 600
// seconds. Until a location is stored ("geoprovince" in user defaults) codes wait in
// "DelayLogList" as "code|yyyy-MM-dd HH:mm:ss" and are replayed on
// "FinishPositioningNotification". Nothing is reported to the callers.
//
// Threads: the main thread. The file is read and written on the log's own serial queue, so
// that logging a page costs the main thread only the entry's text.
class PageViewLogManager : public std::enable_shared_from_this<PageViewLogManager> {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr double kUploadInterval = 600;
    static constexpr double kUploadTimeOutSeconds = 30;
    static constexpr const char* kDelayLogListKey = "DelayLogList";
    static constexpr const char* kFinishPositioningNotification = "FinishPositioningNotification";

    // The one manager, made on first use.
    static std::shared_ptr<PageViewLogManager> sharedPageViewLogManager();
    // A manager with its own upload timer: uploads at once when a location is stored, else
    // waits for the location.
    static std::shared_ptr<PageViewLogManager> create();
    // Only create() makes one.
    explicit PageViewLogManager(Token) { }
    ~PageViewLogManager();

    void userPVLog(const std::string& code);
    // Logs `code` at `time` ("yyyy-MM-dd HH:mm:ss"), or now without one.
    void userPVLogTime(const std::string& code, const std::optional<std::string>& time);
    // Uploads the entries of "log.txt"; when the service accepts them (respCode 2000) removes
    // those entries and keeps any logged meanwhile. A log that cannot be read is renamed aside
    // ("log-unreadable-<n>.txt") and logging starts a fresh one. The entries are read off the
    // main thread; the post starts on it.
    void updatePVlog();
    // Replays the held-back codes in order with their own times, then uploads.
    void startDelayPVLog();

    // The JSON text of one entry; its time is now when none is given.
    std::string buildLog(const std::string& code) const;
    std::string buildLogTime(const std::string& code, const std::optional<std::string>& time) const;
    // The carrier name of the SIM's provider, "" without one or for networks outside the
    // country code 460.
    std::string getCarrier() const;

    // The hardware machine name (uname).
    static std::string deviceVersion();
    static std::string convertStringFromDate(fnd::Date date);
    // The JSON value of `text`; nothing when it is no JSON.
    static std::optional<fnd::Value> conversionJson(const std::string& text);
    // Writes the upload text of `entries` to "updataLog.txt" and returns it: one line,
    // {"logs": [entry objects]}. An entry text that is no JSON object goes as the text.
    static std::string conversionFileString(const std::vector<fnd::Value>& entries);

    static std::filesystem::path saveFilePath();
    static std::filesystem::path updataFilePath();
    // The log as one JSON text, {"logs": [entry texts]}; "" when it holds no entry. Waits for
    // the entries logged before.
    static std::string fileString();
    // Replaces the file "log.txt" with `text`, after the writes asked before.
    static void setFileString(const std::string& text);
    // Returns once every entry logged before is in the file.
    static void waitForWrites();
    const std::shared_ptr<fnd::Timer>& timer() const { return timer_; }

private:
    void start();
    void stopObservingPositioning();
    // Main thread: posts the upload of the entries taken.
    void send(std::shared_ptr<const PageViewLog::Taken> taken, const fnd::Bytes& uploadBytes);

    std::shared_ptr<fnd::Timer> timer_;
    bool observingPositioning_ = false;
};
