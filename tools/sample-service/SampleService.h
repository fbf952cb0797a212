#pragma once

#include "tools/loopback/LoopbackService.h"
#include "tools/sample-service/Catalogue.h"
#include "tools/sample-service/CatalogueAnswers.h"
#include "tools/sample-service/DataFile.h"
#include "tools/sample-service/HostileReplies.h"
#include "tools/sample-service/KeptState.h"
#include "tools/sample-service/LectureComments.h"
#include "tools/sample-service/RequestLog.h"
#include "tools/sample-service/SampleAccounts.h"
#include "tools/sample-service/SampleData.h"
#include "tools/sample-service/TalkRemovals.h"
#include "tools/sample-service/TicketBook.h"
#include "tools/sample-service/WebRoot.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace sample {

// The sample service: the loopback service answering every call of the client from sample
// data. A request with an envelope is answered from the data file of its service method that
// its parameters choose (see SampleData), wrapped in the success envelope and paged by its
// window; the sign-in and the QQ account calls answer from the accounts (SampleAccounts); the city lookup answers the city nearest to
// the coordinate; a post without an envelope (a form or an upload) is accepted; a GET is a
// page of the web root, and the ticketed web sign-in "/touch/teach/login" shows the page of
// the web root that its "s" names. A method without data gets kNoDataCode, so that a missing
// file shows; a call that reads a broken data file (see DataFile) gets kBrokenDataCode naming
// it, and the file is said once on the log.
class SampleService {
public:
    struct Settings {
        std::filesystem::path dataDir;
        std::filesystem::path webDir;
        // A JSON array of {"userName", "password", "userId"}.
        std::filesystem::path accountsFile;
        // The cities of the city lookup by coordinate (see NearestCity).
        std::filesystem::path citiesFile;
        // The key the client enciphers parameters with (a setting of the client).
        std::string cipherKey;
        // One JSON line per request when set.
        std::filesystem::path logFile;
        // 0: a free port.
        int port = 0;
        // Told one line the first time a broken file is found while answering; the line is
        // written to standard error when unset. Called on the thread that answers.
        std::function<void(const std::string& line)> onBrokenFile;

        // "data", "web", "accounts.json" and "cities.json" inside `root`.
        static Settings inFolder(const std::filesystem::path& root);
    };

    static constexpr int kNoDataCode = loopback::LoopbackService::kUnhandledCode;
    // The service's own fault, as 9404 is a missing answer: the client shows its text.
    static constexpr int kBrokenDataCode = 9500;
    static constexpr int kWrongPasswordCode = SampleAccounts::kWrongPasswordCode;
    static constexpr const char* kWrongPasswordText = SampleAccounts::kWrongPasswordText;

    // The folder of the sample service's own data in this source tree.
    static std::filesystem::path defaultRoot();

    // What the service needs before it can answer at all: its accounts file (read, JSON, a list
    // of accounts) and its data folder with every folder in it (listed). Nothing when both are
    // whole; else the first that is not.
    static std::optional<DataFile::Broken> brokenData(const Settings& settings);
    // A broken file as a log line tells it, escaped into one line: "<path> <cause>".
    static std::string saidOf(const DataFile::Broken& broken);

    explicit SampleService(Settings settings);

    // Listens on a free port of 127.0.0.1. False when no port could be bound or the log
    // cannot be opened.
    bool start();
    void stop();
    // While off, every request is received and then failed as a transport failure (the
    // connection closes before a reply), as a service that went away; logged with
    // kOfflineCode. Any thread.
    void setOffline(bool offline) { offline_.store(offline); }
    bool isOffline() const { return offline_.load(); }
    static constexpr int kOfflineCode = 0;
    // Envelope replies are bent into the mode's hostile shape until the mode is None. Any thread.
    HostileReplies& hostility() { return hostile_; }

    int port() const { return service_.port(); }
    std::string baseURL() const { return service_.baseURL(); }
    loopback::LoopbackService& loopback() { return service_; }

    // How the service answers one request, and the code it logs (the envelope's code, or the
    // HTTP status of a page).
    struct Answer {
        loopback::Reply reply;
        int code;
    };
    Answer answer(const loopback::ReceivedRequest& request) const;

private:
    Answer answered(const loopback::ReceivedRequest& request) const;
    // The service's error for a call that read a broken file, which is said once.
    Answer brokenAnswer(const loopback::ReceivedRequest& request, const DataFile::Broken& broken) const;
    std::optional<Answer> nearestCity(const fnd::Value& parameter) const;
    Answer fromData(const std::string& name, const fnd::Value& parameter, bool acceptWithoutData) const;
    Answer fromCatalogue(const std::string& name, const fnd::Value& parameter, CatalogueAnswers::Reply listed) const;
    // A reply body with the run's lecture comments, its lists paged by the request's window.
    fnd::Value finished(const std::string& name, const fnd::Value& parameter, fnd::Value body) const;
    // A web page; the web sign-in's ticket tells whose pages it shows (the web resume names
    // its owner).
    Answer webPage(const loopback::ReceivedRequest& request) const;
    std::string issueTicket(const std::string& userId) const;
    // Names the device's account in `parameter` for the calls that act for whoever is signed in
    // without naming them; any other call naming an account makes it the device's account.
    void withSessionAccount(const loopback::ReceivedRequest& request, fnd::Value& parameter) const;
    // The name others see of an account: its record's shown name with the changes of the run.
    std::string shownName(const std::string& userId) const;
    std::string ticketOwner(const std::string& ticket) const;
    // The account's record as "/join/getBaseInfo" answers it.
    fnd::Value accountRecord(const std::string& userId) const;
    std::string resumeOwnerLine(const std::string& userId) const;

    Settings settings_;
    SampleData data_;
    Catalogue catalogue_;
    // Mutable: what each account does during the run is kept while answering.
    mutable KeptState kept_;
    CatalogueAnswers catalogueAnswers_;
    WebRoot web_;
    RequestLog log_;
    // Mutable: accounts made during the run are kept while answering.
    mutable SampleAccounts accounts_;
    // Mutable: talks removed from "my career talks" during the run are kept while answering.
    mutable TalkRemovals talkRemovals_;
    mutable LectureComments lectureComments_;
    // Mutable: the web sign-in's tickets are issued and used while answering.
    mutable TicketBook tickets_;
    // The account last seen on each device (the envelope's install identifier), during the run.
    mutable std::mutex devicesMutex_;
    mutable std::map<std::string, std::string> deviceAccounts_;
    // The broken files said so far.
    mutable std::mutex brokenMutex_;
    mutable std::set<std::string> saidBroken_;
    std::atomic<bool> offline_ { false };
    HostileReplies hostile_;
    loopback::LoopbackService service_;
};

} // namespace sample
