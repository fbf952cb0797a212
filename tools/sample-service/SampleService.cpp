#include "tools/sample-service/SampleService.h"

#include "platform/foundation/FileManager.h"

namespace sample {

namespace {

// The sample service keeps no history beyond its log: the loopback record is emptied now and
// then so that a long session does not grow without end.
constexpr std::size_t kRecordLimit = 2000;

std::string text(const fnd::Value& parameter, std::string_view key)
{
    const fnd::Value* value = fnd::member(parameter, key);
    return value ? fnd::stringValue(*value) : std::string();
}

} // namespace

SampleService::Settings SampleService::Settings::inFolder(const std::filesystem::path& root)
{
    Settings settings;
    settings.dataDir = root / "data";
    settings.webDir = root / "web";
    settings.accountsFile = root / "accounts.json";
    return settings;
}

std::filesystem::path SampleService::defaultRoot()
{
    return JOBCLIENT_SAMPLE_SERVICE_DIR;
}

SampleService::SampleService(Settings settings)
    : settings_(std::move(settings))
    , data_(settings_.dataDir)
    , web_(settings_.webDir)
    , service_(settings_.cipherKey)
{
    service_.onAnyOther([this](const loopback::ReceivedRequest& request) {
        auto answered = answer(request);
        if (log_.isOpen())
            log_.write(request, answered.code);
        if (service_.requestCount() > kRecordLimit)
            service_.clearRequests();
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

SampleService::Answer SampleService::answer(const loopback::ReceivedRequest& request) const
{
    const fnd::Value parameter = request.parameter.value_or(fnd::Value::object());
    if (!request.serviceMethod.empty()) {
        if (request.serviceMethod == "/user/login")
            return signIn(parameter);
        // Uploads carry their envelope in a part; they are accepted like forms.
        return fromData(request.serviceMethod, parameter, !request.parts.empty());
    }
    if (request.httpMethod == "GET") {
        auto page = web_.page(request.path);
        int status = page.status;
        return { loopback::Reply::raw(std::move(page.body), std::move(page.contentType), status), status };
    }
    return fromData(request.path, parameter, true);
}

SampleService::Answer SampleService::signIn(const fnd::Value& parameter) const
{
    auto userName = text(parameter, "userName");
    auto password = text(parameter, "password");
    auto accounts = fnd::FileManager::defaultManager().textContents(settings_.accountsFile);
    auto list = accounts ? fnd::parseJson(*accounts) : std::nullopt;
    if (list && list->is_array()) {
        for (const auto& account : *list) {
            if (!userName.empty() && text(account, "userName") == userName && text(account, "password") == password)
                return { loopback::Reply::success({ { "userId", text(account, "userId") }, { "firstLogin", "0" } }),
                         loopback::Reply::kSuccessCode };
        }
    }
    return { loopback::Reply::envelope(kWrongPasswordCode, kWrongPasswordText), kWrongPasswordCode };
}

SampleService::Answer SampleService::fromData(const std::string& name, const fnd::Value& parameter,
                                              bool acceptWithoutData) const
{
    if (auto data = data_.dataFor(name))
        return { loopback::Reply::success(SampleData::page(*data, parameter)), loopback::Reply::kSuccessCode };
    if (acceptWithoutData)
        return { loopback::Reply::success(), loopback::Reply::kSuccessCode };
    return { loopback::Reply::envelope(kNoDataCode, "示例服务没有“" + name + "”的数据"), kNoDataCode };
}

} // namespace sample
