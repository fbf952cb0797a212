/*
 * Answers the requests that reach the loopback service from sample files, in a chain where the
 * first source with an answer wins. The handler set in the constructor calls answer(), which turns
 * a broken data file into an error reply; answered() tries accounts, tickets, city lookup and
 * catalogue before fromData(). Catalogue and data replies leave through finished(), which adds the
 * run's comments and then cuts pages. What happens during the run lives in mutable members that
 * const methods update, so a call is noted before its reply is built.
 */
#include "tools/sample-service/SampleService.h"

#include "platform/foundation/LogText.h"
#include "platform/foundation/Text.h"
#include "tools/loopback/BodyParser.h"
#include "tools/sample-service/NearestCity.h"

#include <algorithm>
#include <cstdio>

namespace sample {

namespace {

// The sample service keeps no history beyond its log and a count: the loopback record holds
// only the latest few requests, so that a session of a day holds no more than one of a minute.
constexpr std::size_t kKeptRequests = 16;

// The most a log line takes of a broken file's path and of what is wrong with it, in bytes.
constexpr std::size_t kSaidPathBytes = 1024;
constexpr std::size_t kSaidCauseBytes = 512;

// Addresses that forward to a page of this web root named in their query: the web sign-in
// with a ticket ("s") and the session refresh after a phone binding ("retUrl"); without one,
// the address's own page.
struct ForwardingAddress {
    std::string_view path;
    std::string_view parameter;
};
constexpr const char* kResumePage = "/resume/mynewresume";
constexpr const char* kBaseInfoMethod = "/join/getBaseInfo";

constexpr ForwardingAddress kForwardingAddresses[] = {{"/touch/teach/login", "s"}, {"/user/refeshsession", "retUrl"}};

// Calls that act for the signed-in person without naming them: the account is the one last
// seen on the same device.
constexpr std::string_view kSessionMethods[] = { "/ent/praiseComment" };

// The install's identifier that every envelope's header carries.
std::string deviceOf(const loopback::ReceivedRequest& request)
{
    // A missing step makes the later ones null and the result empty, which withSessionAccount()
    // takes as a call without a known device.
    const fnd::Value* header = request.envelope ? fnd::member(*request.envelope, "mobileReqHeader") : nullptr;
    const fnd::Value* appInfo = header ? fnd::member(*header, "appInfo") : nullptr;
    const fnd::Value* userKey = appInfo ? fnd::member(*appInfo, "userKey") : nullptr;
    return userKey ? fnd::stringValue(*userKey) : std::string();
}

// Picks the page to show. For "/touch/teach/login" with an "s" of "/resume/mynewresume?a=1" the
// result is "/resume/mynewresume"; an "s" of "resume" or "//host/x" is passed over, which leaves
// the request's own path.
std::string pagePath(const loopback::ReceivedRequest& request)
{
    for (const auto& forwarding : kForwardingAddresses) {
        if (request.path != forwarding.path)
            continue;
        for (const auto& [name, value] : loopback::BodyParser::urlEncoded(request.query)) {
            // Only a path of this web root: "//host/..." would name another one.
            if (name == forwarding.parameter && value.starts_with('/') && !value.starts_with("//"))
                return value.substr(0, value.find('?'));
        }
    }
    return request.path;
}

} // namespace

// The remaining settings keep their defaults: no request log, a free port, and broken files told
// on standard error.
SampleService::Settings SampleService::Settings::inFolder(const std::filesystem::path& root)
{
    Settings settings;
    settings.dataDir = root / "data";
    settings.webDir = root / "web";
    settings.accountsFile = root / "accounts.json";
    settings.citiesFile = root / "cities.json";
    return settings;
}

std::filesystem::path SampleService::defaultRoot()
{
    // Read through a pointer the compiler cannot see through, so that the folder stays one
    // NUL-ended text in the program's data, whatever the build: a copy of the program can then
    // be pointed at another tree in place.
    static constexpr char kBuiltIn[] = JOBCLIENT_SAMPLE_SERVICE_DIR;
    const char* folder = kBuiltIn;
    // The empty instruction claims to rewrite the pointer, so the optimizer cannot fold the text
    // or its length into the code.
    asm("" : "+r"(folder));
    return folder;
}

// Members are built in the order the header declares them: settings_ first, because others read
// their folders from it, and service_ last. The callbacks given to kept_ and catalogueAnswers_
// reach accounts_ and service_, which do not exist yet at that point, so they must not be called
// before construction ends. Declared last, service_ is also destroyed first, while the members its
// handler uses still exist.
SampleService::SampleService(Settings settings)
    : settings_(std::move(settings))
    , data_(settings_.dataDir)
    , catalogue_(settings_.dataDir / "catalogue")
    , kept_([this](const std::string& userId) { return catalogue_.accountSeed(userId, service_.baseURL()); })
    , catalogueAnswers_(catalogue_, kept_, [this](const std::string& userId) { return shownName(userId); })
    , web_(settings_.webDir)
    , accounts_(settings_.accountsFile)
    , service_(settings_.cipherKey)
{
    service_.keepLatestRequests(kKeptRequests);
    service_.onAnyOther([this](const loopback::ReceivedRequest& request) {
        // Checked before answer(), so a request received while offline issues no ticket and leaves
        // no comment, removal or device account behind.
        if (offline_.load()) {
            if (log_.isOpen())
                log_.write(request, kOfflineCode);
            return loopback::Reply::dropConnection();
        }
        auto answered = answer(request);
        // Only replies to a service method can be bent. The code logged below stays the one from
        // before the bending.
        if (!request.serviceMethod.empty()) {
            if (auto bent = hostile_.bend(answered.reply, request.serviceMethod))
                answered.reply = std::move(*bent);
        }
        if (log_.isOpen())
            log_.write(request, answered.code);
        return std::move(answered.reply);
    });
}

bool SampleService::start()
{
    if (!settings_.logFile.empty() && !log_.open(settings_.logFile))
        return false;
    return service_.start(settings_.port);
}

void SampleService::stop()
{
    service_.stop();
}

// Stops at the first trouble, so one call reports at most one file. A missing accounts file shows
// as a false result and a broken one as an exception; both end in the same return type.
std::optional<DataFile::Broken> SampleService::brokenData(const Settings& settings)
{
    try {
        if (!SampleAccounts::listed(settings.accountsFile))
            return DataFile::Broken { settings.accountsFile, "is missing" };
    } catch (const DataFile::Broken& broken) {
        return broken;
    }
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is gone is not "missing"
    // here and goes on to firstBroken().
    if (std::filesystem::symlink_status(settings.dataDir, error).type() == std::filesystem::file_type::not_found)
        return DataFile::Broken { settings.dataDir, "is missing" };
    if (auto broken = DataFile::firstBroken(settings.dataDir))
        return broken;
    return DataFile::unusable(settings.citiesFile);
}

std::string SampleService::saidOf(const DataFile::Broken& broken)
{
    return fnd::oneLogLine(broken.path.string(), kSaidPathBytes) + " " + fnd::oneLogLine(broken.cause, kSaidCauseBytes);
}

SampleService::Answer SampleService::answer(const loopback::ReceivedRequest& request) const
{
    try {
        return answered(request);
    } catch (const DataFile::Broken& broken) {
        return brokenAnswer(request, broken);
    }
}

SampleService::Answer SampleService::brokenAnswer(const loopback::ReceivedRequest& request, const DataFile::Broken& broken) const
{
    bool first = false;
    {
        // The lock covers just the set, so the callback or write below runs without it. insert()
        // reports true only for a path's first appearance: ten calls that read one broken file get
        // ten error replies but give one line.
        std::lock_guard lock(brokenMutex_);
        first = saidBroken_.insert(broken.path.string()).second;
    }
    if (first) {
        const auto line = "sample-service: " + saidOf(broken) + "; the calls that read it answer "
            + std::to_string(kBrokenDataCode);
        if (settings_.onBrokenFile)
            settings_.onBrokenFile(line);
        else
            std::fprintf(stderr, "%s\n", line.c_str());
    }
    // Named as the data folder names it: the reply goes to the client, the folder's place does not.
    auto name = broken.path.lexically_relative(settings_.dataDir);
    // With the data folder /s/data, /s/data/a/b.json is named "a/b.json", while /s/accounts.json
    // gives "../accounts.json" and is cut to "accounts.json". The relative path is empty when an
    // absolute and a relative path are mixed.
    if (name.empty() || *name.begin() == "..")
        name = broken.path.filename();
    const auto text = "示例服务的数据文件“" + name.string() + "”已损坏";
    if (request.serviceMethod.empty() && request.httpMethod == "GET") {
        constexpr int kServerError = 500;
        return { loopback::Reply::raw("<html><body><p>" + WebRoot::escapeHtml(text) + "</p></body></html>", "text/html; charset=utf-8",
                                      kServerError),
                 kServerError };
    }
    return { loopback::Reply::envelope(kBrokenDataCode, text), kBrokenDataCode };
}

SampleService::Answer SampleService::answered(const loopback::ReceivedRequest& request) const
{
    // A copy, because withSessionAccount() may add a userId that the steps below then read.
    fnd::Value parameter = request.parameter.value_or(fnd::Value::object());
    if (!request.serviceMethod.empty()) {
        withSessionAccount(request, parameter);
        if (auto account = accounts_.answer(request.serviceMethod, parameter))
            return { loopback::Reply::envelope(account->code, std::move(account->description),
                                               catalogueAnswers_.withKept(request.serviceMethod, parameter, std::move(account->data))),
                     account->code };
        // An empty or "0" userId gets no ticket and falls through to the catalogue and the data
        // files.
        if (request.serviceMethod == "/inviteCode/getTicks") {
            if (const auto userId = fnd::stringValue(parameter.value("userId", fnd::Value(""))); !userId.empty() && userId != "0")
                return { loopback::Reply::success({ { "ticks", issueTicket(userId) } }), loopback::Reply::kSuccessCode };
        }
        if (request.serviceMethod == "/user/getlocationbycoord") {
            if (auto city = nearestCity(parameter))
                return *city;
        }
        const auto nameOf = [this](const std::string& userId) { return shownName(userId); };
        if (auto listed = catalogueAnswers_.answer(request.serviceMethod, parameter, service_.baseURL())) {
            // Only a comment the catalogue took is kept.
            if (listed->code == loopback::Reply::kSuccessCode)
                lectureComments_.note(request.serviceMethod, parameter, nameOf);
            return fromCatalogue(request.serviceMethod, parameter, std::move(*listed));
        }
        // Both notes precede fromData(), which applies them while building the reply; the other
        // way round, the reply would show the state from before this call.
        lectureComments_.note(request.serviceMethod, parameter, nameOf);
        talkRemovals_.note(request.serviceMethod, parameter);
        // Uploads carry their envelope in a part; they are accepted like forms.
        return fromData(request.serviceMethod, parameter, !request.parts.empty());
    }
    if (request.httpMethod == "GET")
        return webPage(request);
    // A form post (the practice editor) reads its fields as the parameter.
    fnd::Value form = parameter;
    // Fields overwrite envelope parameters of the same name, and the text parts below overwrite
    // fields in turn.
    for (const auto& [name, value] : request.formFields)
        form[name] = value;
    for (const auto& part : request.parts) {
        if (!part.fileName)
            form[part.name] = part.content;
        else if (!form.contains("imageUrl"))
            // An uploaded picture is kept as the sample certificate picture.
            form["imageUrl"] = service_.baseURL() + "/images/certificate.png";
    }
    if (auto listed = catalogueAnswers_.answer(request.path, form, service_.baseURL()))
        return fromCatalogue(request.path, form, std::move(*listed));
    // The path stands in for the method name. A post to a path without data still succeeds, where
    // a service method without data or parts gets kNoDataCode.
    return fromData(request.path, parameter, true);
}

SampleService::Answer SampleService::webPage(const loopback::ReceivedRequest& request) const
{
    const auto path = pagePath(request);
    auto page = web_.page(path);
    if (path == kResumePage) {
        std::string userId;
        // The query is that of the address asked for, so
        // "/touch/teach/login?s=/resume/mynewresume&ticks=T" still yields its ticket after the
        // path was forwarded. If "ticks" is repeated, the last one counts.
        for (const auto& [name, value] : loopback::BodyParser::urlEncoded(request.query)) {
            if (name == "ticks")
                userId = ticketOwner(value);
        }
        page.body = fnd::replaceAll(page.body, "{resumeOwner}", WebRoot::escapeHtml(resumeOwnerLine(userId)));
    }
    const int status = page.status;
    return { loopback::Reply::raw(std::move(page.body), std::move(page.contentType), status), status };
}

// A device that sends userId "7" with one call and then "/ent/praiseComment" without a userId has
// the second call answered for "7".
void SampleService::withSessionAccount(const loopback::ReceivedRequest& request, fnd::Value& parameter) const
{
    const auto device = deviceOf(request);
    if (device.empty() || !parameter.is_object())
        return;
    std::lock_guard lock(devicesMutex_);
    const fnd::Value* named = fnd::member(parameter, "userId");
    const auto userId = named ? fnd::stringValue(*named) : std::string();
    // An empty or "0" userId does not replace the account remembered for the device.
    if (!userId.empty() && userId != "0") {
        deviceAccounts_[device] = userId;
        return;
    }
    // Filled in only when the field is absent: a userId sent as "0" or empty stays as sent.
    const bool forSession = std::find(std::begin(kSessionMethods), std::end(kSessionMethods), request.serviceMethod) != std::end(kSessionMethods);
    if (auto found = deviceAccounts_.find(device); forSession && !named && found != deviceAccounts_.end())
        parameter["userId"] = found->second;
}

// The first name that is not empty wins, showName before realName, whereas resumeOwnerLine() asks
// for realName first. Without either the result is empty.
std::string SampleService::shownName(const std::string& userId) const
{
    const auto record = accountRecord(userId);
    for (const char* key : { "showName", "realName" }) {
        if (const fnd::Value* name = fnd::member(record, key); name && !fnd::stringValue(*name).empty())
            return fnd::stringValue(*name);
    }
    return {};
}

std::string SampleService::issueTicket(const std::string& userId) const
{
    return tickets_.issue(userId);
}

std::string SampleService::ticketOwner(const std::string& ticket) const
{
    return tickets_.owner(ticket);
}

fnd::Value SampleService::accountRecord(const std::string& userId) const
{
    const fnd::Value parameter = { { "userId", userId } };
    fnd::Value record = fnd::Value::object();
    // The accounts come before the data files; with neither, an empty object remains for the kept
    // changes to be laid over.
    if (auto account = accounts_.answer(kBaseInfoMethod, parameter))
        record = std::move(account->data);
    else if (auto data = data_.dataFor(kBaseInfoMethod, parameter, service_.baseURL()))
        record = std::move(*data);
    return catalogueAnswers_.withKept(kBaseInfoMethod, parameter, std::move(record));
}

// "李明 · 北京理工大学 · 计算机科学与技术": the name, then the first school and major of the resume.
std::string SampleService::resumeOwnerLine(const std::string& userId) const
{
    if (userId.empty())
        return "请先登录后查看您的简历";
    const auto record = accountRecord(userId);
    std::string line;
    for (const char* key : { "realName", "showName", "userName" }) {
        if (const fnd::Value* name = fnd::member(record, key); line.empty() && name)
            line = fnd::stringValue(*name);
    }
    if (line.empty())
        line = "未填写姓名";
    // Only the first entry of the list is used. An empty or missing field is left out with its
    // separator, so a school without a major gives "李明 · 北京理工大学".
    if (auto education = catalogueAnswers_.answer("/resume/edu/list", fnd::Value { { "userId", userId } }, service_.baseURL());
        education && education->data.is_array() && !education->data.empty()) {
        for (const char* key : { "universityName", "majorName" }) {
            if (const auto text = fnd::stringValue(education->data.front().value(key, fnd::Value(""))); !text.empty())
                line += " · " + text;
        }
    }
    return line;
}

SampleService::Answer SampleService::fromCatalogue(const std::string& name, const fnd::Value& parameter,
                                                   CatalogueAnswers::Reply listed) const
{
    fnd::Value body = listed.beside.is_object() ? std::move(listed.beside) : fnd::Value::object();
    body["data"] = std::move(listed.data);
    return { loopback::Reply::withBody(listed.code, std::move(listed.description), finished(name, parameter, std::move(body))),
             listed.code };
}

fnd::Value SampleService::finished(const std::string& name, const fnd::Value& parameter, fnd::Value body) const
{
    // Comments go in before the cutting, so that they take part in the paging; added later, they
    // could make a page longer than its window.
    body = lectureComments_.apply(name, parameter, std::move(body));
    if (body.contains("data"))
        body["data"] = SampleData::page(body["data"], parameter);
    // A lecture detail pages its comments, which lie beside `data`.
    if (auto comments = body.find("commentList"); comments != body.end() && comments->is_array())
        *comments = SampleData::page(*comments, parameter);
    return body;
}

std::optional<SampleService::Answer> SampleService::nearestCity(const fnd::Value& parameter) const
{
    auto cities = DataFile::read(settings_.citiesFile);
    auto city = cities ? NearestCity::lookup(*cities, parameter) : std::nullopt;
    if (!city)
        return std::nullopt;
    return Answer { loopback::Reply::success(std::move(*city)), loopback::Reply::kSuccessCode };
}

SampleService::Answer SampleService::fromData(const std::string& name, const fnd::Value& parameter,
                                              bool acceptWithoutData) const
{
    if (auto body = data_.bodyFor(name, parameter, service_.baseURL())) {
        // From the inside out, the file's data is matched with the catalogue, given the kept
        // changes and then rid of removed talks. finished() pages only after that, since removing
        // talks from a page already cut would leave it short.
        if (body->contains("data"))
            (*body)["data"] = talkRemovals_.apply(
                name, parameter, catalogueAnswers_.withKept(name, parameter, catalogueAnswers_.agree((*body)["data"], service_.baseURL())));
        return { loopback::Reply::withBody(loopback::Reply::kSuccessCode, "success", finished(name, parameter, std::move(*body))),
                 loopback::Reply::kSuccessCode };
    }
    if (acceptWithoutData)
        return { loopback::Reply::success(), loopback::Reply::kSuccessCode };
    return { loopback::Reply::envelope(kNoDataCode, "示例服务没有“" + name + "”的数据"), kNoDataCode };
}

} // namespace sample
