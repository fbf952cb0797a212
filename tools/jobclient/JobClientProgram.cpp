#include "tools/jobclient/JobClientProgram.h"

#include "app/AppDelegate.h"
#include "core/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ApplicationMain.h"
#include "tools/jobclient/CommandInterpreter.h"
#include "tools/jobclient/OutsideWorld.h"
#include "tools/jobclient/ProgramOptions.h"
#include "tools/sample-service/SampleService.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

// Standard input, read while the main run loop keeps running, so that timers and replies are
// handled while the person types.
class InputReader {
public:
    explicit InputReader(bool prompt)
        : prompt_(prompt)
    {
    }

    std::optional<std::string> nextLine()
    {
        if (prompt_) {
            std::cout << "> " << std::flush;
        }
        for (;;) {
            if (auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (closed_) {
                if (buffer_.empty())
                    return std::nullopt;
                return std::exchange(buffer_, {});
            }
            pollfd input { STDIN_FILENO, POLLIN, 0 };
            int ready = ::poll(&input, 1, 20);
            if (ready > 0) {
                char chunk[4096];
                auto count = ::read(STDIN_FILENO, chunk, sizeof chunk);
                if (count <= 0)
                    closed_ = true;
                else
                    buffer_.append(chunk, static_cast<std::size_t>(count));
            }
            fnd::RunLoop::main().runUntilIdle();
        }
    }

private:
    bool prompt_;
    bool closed_ = false;
    std::string buffer_;
};

void setEnvironment(const char* key, const std::string& value)
{
    ::setenv(AppConfig::environmentName(key).c_str(), value.c_str(), 1);
}

} // namespace

std::optional<std::string> JobClientProgram::emptySandbox(const std::filesystem::path& home)
{
    std::error_code error;
    auto status = std::filesystem::status(home, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    if (status.type() != std::filesystem::file_type::directory)
        return home.string() + " is not a folder";
    if (std::filesystem::is_empty(home, error) && !error)
        return std::nullopt;
    if (!fnd::Sandbox::isMarked(home))
        return home.string() + " is not a jobclient sandbox (it holds other files and no "
            + fnd::Sandbox::kMarkerName + "); nothing was removed";
    for (const char* folder : { "Documents", "Library", "tmp" })
        std::filesystem::remove_all(home / folder, error);
    return std::nullopt;
}

int JobClientProgram::run(const std::vector<std::string>& arguments, const ui::DelegateFactory& makeDelegate,
                          std::ostream& out, std::ostream& err)
{
    auto parsed = ProgramOptions::parse(arguments);
    if (auto* error = std::get_if<ProgramOptions::UsageError>(&parsed)) {
        err << "jobclient: " << error->message << "\n" << ProgramOptions::usageText();
        return 2;
    }
    auto& options = std::get<ProgramOptions>(parsed);
    if (options.help) {
        out << ProgramOptions::usageText();
        return 0;
    }
    std::unique_ptr<std::ifstream> script;
    if (options.script) {
        script = std::make_unique<std::ifstream>(*options.script);
        if (!*script) {
            err << "jobclient: cannot read the script " << options.script->string() << "\n";
            return 2;
        }
    }

    if (options.timeZone) {
        ::setenv("TZ", options.timeZone->c_str(), 1);
        ::tzset();
    }
    if (options.fresh) {
        if (auto refused = emptySandbox(options.home)) {
            err << "jobclient: --fresh: " << *refused << "\n";
            return 2;
        }
    }
    fnd::Sandbox::setRoot(options.home);
    auto& device = fnd::Device::current();
    if (options.screen)
        device.setScreenSize(options.screen->first, options.screen->second);
    if (options.systemVersion)
        device.setSystemVersion(*options.systemVersion);
    OutsideWorld::setNetwork(options.network.value_or(NetworkKind::WiFi));
    OutsideWorld::hearTone();
    if (options.carrier)
        OutsideWorld::setCarrier(*options.carrier);
    if (options.denyLocation)
        OutsideWorld::denyLocation();
    else
        OutsideWorld::allowLocation();

    std::unique_ptr<sample::SampleService> service;
    if (options.demo) {
        auto settings = sample::SampleService::Settings::inFolder(sample::SampleService::defaultRoot());
        settings.cipherKey = AppConfig::cipherKey();
        if (options.serviceLog)
            settings.logFile = *options.serviceLog;
        service = std::make_unique<sample::SampleService>(settings);
        if (!service->start()) {
            err << "jobclient: the sample service cannot start\n";
            return 2;
        }
        setEnvironment("serviceRoot", service->baseURL());
        setEnvironment("webRoot", service->baseURL());
        // The sample service plays the QQ open platform and the service's QQ return page too.
        setEnvironment("qqAuthRoot", service->baseURL());
        setEnvironment("qqReturnRoot", service->baseURL());
        // Shared links lead to the sample web root as well.
        setEnvironment("shareLink", service->baseURL() + "/share");
        setEnvironment("storeUrl", service->baseURL() + "/app/store");
        setEnvironment("sloganLink", service->baseURL() + "/d");
        setEnvironment("downloadUrl", service->baseURL() + "/zt/app/index/down");
    }
    if (options.serviceRoot)
        setEnvironment("serviceRoot", *options.serviceRoot);
    if (options.webRoot)
        setEnvironment("webRoot", *options.webRoot);

    AppDelegate::setLaunchHeld(options.launchHold);
    auto delegate = ui::launchApplication(makeDelegate);
    fnd::RunLoop::main().runUntilIdle();
    if (!options.denyLocation) {
        auto location = options.location.value_or(OutsideWorld::defaultLocation());
        location.timestamp = fnd::Clock::current().now();
        OutsideWorld::locate(location);
    }

    CommandInterpreter interpreter(out, err);
    if (service) {
        interpreter.setExchangeCounter([&service] { return service->loopback().requestCount(); });
        interpreter.setServiceSwitch([&service](bool on) { service->setOffline(!on); });
        interpreter.setServiceHostility([&service](std::string_view name, std::string_view method) {
            auto mode = sample::HostileReplies::modeNamed(name);
            if (mode)
                service->hostility().setMode(*mode, std::string(method));
            return mode.has_value();
        });
    }
    int status = 0;
    if (script) {
        status = interpreter.run(
            [&]() -> std::optional<std::string> {
                std::string line;
                if (!std::getline(*script, line))
                    return std::nullopt;
                return line;
            },
            true);
    } else {
        bool terminal = ::isatty(STDIN_FILENO) != 0;
        InputReader reader(terminal);
        status = interpreter.run([&] { return reader.nextLine(); }, !terminal);
        if (terminal)
            std::cout << "\n";
    }
    if (delegate)
        delegate->applicationWillTerminate(ui::Application::shared());
    fnd::RunLoop::main().runUntilIdle();
    if (!ui::finishBackgroundWork())
        err << "jobclient: background work did not finish before the exit\n";
    if (service)
        service->stop();
    return status;
}
