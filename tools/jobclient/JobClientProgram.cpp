#include "tools/jobclient/JobClientProgram.h"

#include "app/AppDelegate.h"
#include "core/AppConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LogText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Screen.h"
#include "platform/web/PageProcess.h"
#include "platform/web/PageSpawn.h"
#include "tools/jobclient/CommandInterpreter.h"
#include "tools/jobclient/LiveScreen.h"
#include "tools/jobclient/OutsideWorld.h"
#include "tools/jobclient/ProgramOptions.h"
#include "tools/sample-service/SampleService.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The stop signal that came (SIGINT, SIGTERM or SIGHUP), 0 while none has: written by the handler
// on whatever thread the signal lands on, read by the main thread.
std::atomic<int> stopSignal { 0 };
// Set as the main thread begins the run's end: a stop's bound that passes after it finds the end
// slow (a loaded machine), not the main thread held.
std::atomic<bool> endBegun { false };
// The write end of the stop watch's pipe, for the handler: the main thread may be asleep in its
// run loop, and a signal does not end that sleep by itself.
std::atomic<int> stopWakeFd { -1 };
static_assert(std::atomic<int>::is_always_lock_free, "the stop signals' handler touches these");

void noteStopSignal(int number)
{
    const int saved = errno;
    int none = 0;
    if (!stopSignal.compare_exchange_strong(none, number) && number == SIGINT) {
        // Ctrl-C again while it ends: the person wants it gone now, whatever is left undone.
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
    if (const int fd = stopWakeFd.load(); fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, "s", 1);
    }
    errno = saved;
}

// How long a stop signal leaves the main thread to end the client as `quit` does; past it the
// client ends without the rest of that end, whatever holds its main thread (a script read from a
// pipe that stays silent, an output nobody reads, a worker it waits on). Then what the page layer
// made is given kStrayEndBound to end.
constexpr std::chrono::milliseconds kStopBound { 1500 };
constexpr std::chrono::milliseconds kStrayEndBound { 500 };

// Watch thread, once the main thread has not ended the client within kStopBound of the stop:
// what the page layer made is ended through the pidfds the client takes of them, said in a line
// unless standard error would block, and the process ends with the status a stop gives.
[[noreturn]] void endWithoutTheMainThread(int number)
{
    web::endStrays(kStrayEndBound);
    const std::string line = std::string("jobclient: SIG") + ::sigabbrev_np(number) + ": the client did not end within "
        + std::to_string(kStopBound.count()) + " ms of the signal ("
        + (endBegun.load() ? "its end was under way" : "its main thread is held") + "); ended without the rest of its end\n";
    // Whatever holds the main thread may hold standard error too (a full pipe, a stopped terminal).
    pollfd writable { STDERR_FILENO, POLLOUT, 0 };
    if (::poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT) != 0) {
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line.data(), line.size());
    }
    ::_exit(128 + number);
}

// Turns a stop signal into a task on the main run loop, so that whatever the main thread waits
// for (its input, a command's wait, a settle) wakes and sees the stop; ends the start-up hold at
// once; and ends the client itself when the main thread has not within kStopBound. The handlers
// stay for the life of the process: one that comes as the client ends is taken too, so that the
// end (which ends what the page layer made) is never cut short by a closed terminal's second
// SIGHUP.
class StopSignalWatch {
public:
    StopSignalWatch()
    {
        // One pipe for the process, never closed: a handler may write to it at any time.
        static const std::array<int, 2> ends = [] {
            std::array<int, 2> made { -1, -1 };
            if (::pipe2(made.data(), O_CLOEXEC | O_NONBLOCK) != 0)
                made = { -1, -1 };
            return made;
        }();
        ends_ = ends;
        static const bool installed = [] {
            struct sigaction action {};
            action.sa_handler = noteStopSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            for (const int number : { SIGINT, SIGTERM, SIGHUP })
                ::sigaction(number, &action, nullptr);
            return true;
        }();
        (void)installed;
        if (ends_[0] < 0)
            return;
        // What an earlier watch left unread (its own end) is no signal of this run's.
        for (char drained[64]; ::read(ends_[0], drained, sizeof drained) > 0;) {
        }
        stopWakeFd = ends_[1];
        // Taken on the watch thread alone, and not on this thread or those it starts from now on:
        // a handler on a thread held in a call that goes on after it (a read of a pipe, under a
        // sanitizer that runs handlers only between calls) may not run for as long as it is held.
        sigset_t stops;
        sigemptyset(&stops);
        for (const int number : { SIGINT, SIGTERM, SIGHUP })
            sigaddset(&stops, number);
        masked_ = ::pthread_sigmask(SIG_BLOCK, &stops, &before_) == 0;
        thread_ = std::thread([from = ends_[0], stops] {
            ::pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
            watch(from);
        });
    }

    // The run has ended: the client's end is the main thread's alone from here on.
    ~StopSignalWatch()
    {
        if (!thread_.joinable())
            return;
        [[maybe_unused]] const auto written = ::write(ends_[1], "q", 1);
        thread_.join();
        if (masked_)
            ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }

    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

    // The signal that came, 0 while none has. Any thread.
    static int signalled() { return stopSignal.load(); }

private:
    // Watch thread. 's': a stop signal came; 'q': the run ends.
    static void watch(int from)
    {
        using Steady = std::chrono::steady_clock;
        std::optional<Steady::time_point> endBy;
        for (;;) {
            long long wait = -1;
            if (endBy)
                wait = std::max<long long>(std::chrono::ceil<std::chrono::milliseconds>(*endBy - Steady::now()).count(), 0);
            pollfd watched { from, POLLIN, 0 };
            const int polled = ::poll(&watched, 1, static_cast<int>(wait));
            if (polled < 0 && errno != EINTR)
                return;
            if (polled == 0 && endBy && Steady::now() >= *endBy)
                endWithoutTheMainThread(signalled());
            char codes[64];
            for (ssize_t count; (count = ::read(from, codes, sizeof codes)) > 0;) {
                const std::string_view got(codes, static_cast<std::size_t>(count));
                if (got.find('q') != std::string_view::npos)
                    return;
                if (got.find('s') != std::string_view::npos && !endBy) {
                    endBy = Steady::now() + kStopBound;
                    AppDelegate::endLaunchHold();
                    fnd::RunLoop::main().post([] {});
                }
            }
        }
    }

    std::array<int, 2> ends_ { -1, -1 };
    std::thread thread_;
    sigset_t before_ {};
    bool masked_ = false;
};

// Standard input, read on a thread of its own while the main run loop keeps running, so that
// timers and replies are handled while the person types; between them the main thread sleeps
// in its run loop. The thread reads only when the main thread asks for more, as a command needs
// its line, and posts each chunk, and the end of the input, to the main loop. `eachTurn` runs
// at every turn of the wait; once it answers false, input ends. The end of the input ends it
// too, with or without a live page.
class InputReader {
public:
    InputReader(bool prompt, std::function<bool()> eachTurn = {})
        : prompt_(prompt)
        , eachTurn_(std::move(eachTurn))
    {
        if (::pipe2(wakeUp_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            wakeUp_ = { -1, -1 };
            shared_->closed = true;
            return;
        }
        thread_ = std::thread([this, shared = shared_] { readLoop(shared); });
    }

    ~InputReader()
    {
        if (thread_.joinable()) {
            tell('q');
            thread_.join();
        }
        for (const int end : wakeUp_) {
            if (end >= 0)
                ::close(end);
        }
    }

    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

    std::optional<std::string> nextLine()
    {
        if (prompt_) {
            std::cout << "> " << std::flush;
        }
        auto& loop = fnd::RunLoop::main();
        for (;;) {
            auto& buffer = shared_->buffer;
            if (auto end = buffer.find('\n'); end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return line;
            }
            if (eachTurn_ && !eachTurn_())
                return std::nullopt;
            if (shared_->closed && !buffer.empty())
                return std::exchange(buffer, {});
            if (shared_->closed)
                return std::nullopt;
            if (!shared_->asked) {
                shared_->asked = true;
                tell('w');
            }
            loop.waitForWork();
            loop.runUntilIdle();
        }
    }

private:
    // Main thread only: the posted chunks land here.
    struct Shared {
        std::string buffer;
        bool asked = false;
        bool closed = false;
    };

    void tell(char code)
    {
        [[maybe_unused]] auto written = ::write(wakeUp_[1], &code, 1);
    }

    // Reader thread. 'w': read a chunk; 'q': end.
    void readLoop(const std::shared_ptr<Shared>& shared)
    {
        auto& loop = fnd::RunLoop::main();
        bool wanted = false;
        for (;;) {
            pollfd watched[2] = { { wakeUp_[0], POLLIN, 0 }, { wanted ? STDIN_FILENO : -1, POLLIN, 0 } };
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                loop.post([shared] { shared->closed = true; });
                return;
            }
            if (watched[0].revents != 0) {
                char codes[64];
                for (ssize_t count; (count = ::read(wakeUp_[0], codes, sizeof codes)) > 0;) {
                    for (const char code : std::string_view(codes, static_cast<std::size_t>(count))) {
                        if (code == 'q')
                            return;
                        if (code == 'w')
                            wanted = true;
                    }
                }
            }
            if (!wanted || watched[1].revents == 0)
                continue;
            char chunk[4096];
            const auto count = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (count < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            wanted = false;
            if (count <= 0) {
                loop.post([shared] { shared->closed = true; });
                return;
            }
            loop.post([shared, text = std::string(chunk, static_cast<std::size_t>(count))] {
                shared->buffer += text;
                shared->asked = false;
            });
        }
    }

    bool prompt_;
    std::function<bool()> eachTurn_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::array<int, 2> wakeUp_ { -1, -1 };
    std::thread thread_;
};

// Passes what is written on to `to` and keeps a copy, so that the live page shows it too.
class CopyingBuffer : public std::streambuf {
public:
    CopyingBuffer(std::streambuf* to, std::string& copy)
        : to_(to)
        , copy_(copy)
    {
    }

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        copy_.push_back(static_cast<char>(c));
        return to_->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        copy_.append(text, static_cast<std::size_t>(count));
        return to_->sputn(text, count);
    }
    int sync() override { return to_->pubsync(); }

private:
    std::streambuf* to_;
    std::string& copy_;
};

// The first folder whose entries this process may not remove: `home` itself or a folder in
// the trees under `folders`.
std::optional<std::filesystem::path> firstLockedFolder(const std::filesystem::path& home,
                                                       const std::vector<std::filesystem::path>& folders)
{
    auto locked = [](const std::filesystem::path& folder) {
        return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0;
    };
    if (locked(home))
        return home;
    for (const auto& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
            continue;
        if (locked(folder))
            return folder;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error) && locked(it->path()))
                return it->path();
        }
    }
    return std::nullopt;
}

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
    switch (fnd::Sandbox::markOf(home)) {
    case fnd::Sandbox::Mark::None:
        return home.string() + " is not a jobclient sandbox (it holds other files and no "
            + fnd::Sandbox::kMarkerName + "); nothing was removed";
    case fnd::Sandbox::Mark::Invalid:
        return home.string() + " is not a jobclient sandbox (its " + fnd::Sandbox::kMarkerName
            + " is not the mark of a sandbox in this folder); nothing was removed";
    case fnd::Sandbox::Mark::Valid:
        break;
    }
    const std::vector<std::filesystem::path> folders { home / "Documents", home / "Library", home / "tmp" };
    // Looked at before anything goes, so that a sandbox that cannot be emptied is left whole.
    if (auto locked = firstLockedFolder(home, folders))
        return locked->string() + " cannot be changed (read-only); nothing was removed";
    for (const auto& folder : folders) {
        std::filesystem::remove_all(folder, error);
        if (error)
            return "cannot empty " + folder.string() + " (" + error.message() + "); it is only partly emptied";
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> JobClientProgram::sampleServiceRoot(const std::filesystem::path& program,
                                                                        const std::filesystem::path& builtIn)
{
    std::error_code error;
    // Whole or not: a folder whose data is there but broken, or only in part, is said for what
    // it is, not passed over.
    const auto holdsData = [&error](const std::filesystem::path& root) {
        return std::filesystem::exists(std::filesystem::symlink_status(root / "accounts.json", error))
            || std::filesystem::exists(std::filesystem::symlink_status(root / "data", error));
    };
    for (auto folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        const auto root = folder / "tools" / "sample-service";
        if (holdsData(root))
            return root;
        if (folder == folder.root_path())
            break;
    }
    if (holdsData(builtIn))
        return builtIn;
    return std::nullopt;
}

int JobClientProgram::run(const std::vector<std::string>& arguments, const ui::DelegateFactory& makeDelegate,
                          std::ostream& out, std::ostream& err)
{
    auto parsed = ProgramOptions::parse(arguments);
    if (auto* error = std::get_if<ProgramOptions::UsageError>(&parsed)) {
        err << "jobclient: " << error->message << "\n" << ProgramOptions::usageText() << CommandInterpreter::helpText();
        return 2;
    }
    auto& options = std::get<ProgramOptions>(parsed);
    if (options.help) {
        out << ProgramOptions::usageText() << CommandInterpreter::helpText();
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
    // From here on a stop signal ends the client as `quit` does, whatever it is doing then.
    stopSignal = 0;
    StopSignalWatch stopWatch;

    // Without its data, or with it broken, the service would answer every call as unknown and
    // the demo account's password as wrong: said before anything starts.
    std::filesystem::path sampleRoot;
    if (options.demo) {
        std::error_code error;
        auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error)
            program.clear();
        const auto builtIn = sample::SampleService::defaultRoot();
        // Escaped as log lines are: a folder's name may hold anything.
        const auto shown = [](const std::filesystem::path& path) { return fnd::oneLogLine(path.string(), 1024); };
        auto found = sampleServiceRoot(program, builtIn);
        if (!found) {
            const auto folder = program.parent_path();
            err << "jobclient: --demo has no sample data (accounts.json and data/) in tools/sample-service of "
                << (program.empty() ? std::string("the program's folder") : shown(folder))
                << " or any folder above it, nor in " << shown(builtIn)
                << ": the demo would answer nothing; copy the tree's tools/sample-service to "
                << (program.empty() ? std::string("one of them") : shown(folder.parent_path() / "tools/sample-service"))
                << "\n";
            return 2;
        }
        const auto settings = sample::SampleService::Settings::inFolder(*found);
        if (auto broken = sample::SampleService::brokenData(settings)) {
            err << "jobclient: --demo's sample data is broken: " << sample::SampleService::saidOf(*broken)
                << (broken->path == settings.accountsFile ? ": the demo would refuse its own account" : ": the demo would answer nothing")
                << "; mend it, or copy the tree's tools/sample-service there again\n";
            return 2;
        }
        sampleRoot = std::move(*found);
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
    // Run on, the client would keep nothing of what a person does, and say nothing of it.
    if (auto refused = fnd::Sandbox::unwritable()) {
        err << "jobclient: " << refused->folder.string() << " cannot be written (" << refused->reason
            << "): nothing would be kept; choose another folder with --home\n";
        return 2;
    }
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
        auto settings = sample::SampleService::Settings::inFolder(sampleRoot);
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
    // The first screen is up: what pages need is made ready behind it, for this screen.
    web::PageProcess::noteDrawScale(ui::Screen::main().scale());
    web::PageProcess::setWarmsUp(options.pageWarmUp);
    web::PageProcess::prepareAhead();
    if (!options.denyLocation) {
        auto location = options.location.value_or(OutsideWorld::defaultLocation());
        location.timestamp = fnd::Clock::current().now();
        OutsideWorld::locate(location);
    }

    // With a live page, what a command prints is copied to the page as well.
    std::string printed;
    CopyingBuffer outCopy(out.rdbuf(), printed);
    CopyingBuffer errCopy(err.rdbuf(), printed);
    std::ostream liveOut(&outCopy);
    std::ostream liveErr(&errCopy);
    const bool live = options.livePort.has_value();
    CommandInterpreter interpreter(live ? liveOut : out, live ? liveErr : err);
    std::ostringstream pageOut;
    CommandInterpreter pageInterpreter(pageOut, pageOut);
    interpreter.setSettleSeconds(options.settleSeconds);
    for (auto* each : { &interpreter, &pageInterpreter })
        each->setStopCheck([] { return StopSignalWatch::signalled() != 0; });
    for (auto* each : { &interpreter, &pageInterpreter }) {
        if (!service)
            break;
        each->setExchangeCounter([&service] { return service->loopback().requestCount(); });
        each->setServiceSwitch([&service](bool on) { service->setOffline(!on); });
        each->setServiceHostility([&service](std::string_view name, std::string_view method) {
            auto mode = sample::HostileReplies::modeNamed(name);
            if (mode)
                service->hostility().setMode(*mode, std::string(method));
            return mode.has_value();
        });
    }
    std::unique_ptr<LiveScreen> liveScreen;
    if (live) {
        liveScreen = LiveScreen::start(*options.livePort, [&pageInterpreter, &pageOut](const std::string& line) {
            pageOut.str({});
            pageInterpreter.execute(line);
            return pageOut.str();
        });
        if (!liveScreen) {
            err << "jobclient: --live: cannot listen on 127.0.0.1:" << *options.livePort << "\n";
            if (delegate)
                delegate->applicationWillTerminate(ui::Application::shared());
            ui::finishBackgroundWork();
            if (service)
                service->stop();
            return 2;
        }
        out << "live: " << liveScreen->address() << std::endl;
    }
    // Between commands: the page sees what the last one printed and the screen it left; a stop
    // signal ends the input.
    auto betweenCommands = [&] {
        if (liveScreen) {
            if (!printed.empty())
                liveScreen->commandRan(std::exchange(printed, {}));
            liveScreen->tick();
        }
        return StopSignalWatch::signalled() == 0;
    };
    int status = 0;
    if (script) {
        status = interpreter.run(
            [&]() -> std::optional<std::string> {
                std::string line;
                if (!betweenCommands() || !std::getline(*script, line))
                    return std::nullopt;
                return line;
            },
            true);
        // The page shows where the script ended, then the program ends with it.
        betweenCommands();
    } else {
        bool terminal = ::isatty(STDIN_FILENO) != 0;
        if (terminal) {
            out << (live ? "jobclient: the page above shows the screen and takes clicks; commands go here, one a "
                           "line (help lists them)."
                         : "jobclient: commands go here, one a line (help lists them); to see and touch the screen, "
                           "start it with --live (scripts/demo --live).")
                << "\n"
                << (options.demo ? "jobclient: a fresh start shows the first-run guide (swipe left twice, then tap "
                                   "160,300); the demo account signs in on tab 3 as 13800138000 / demo2015."
                                 : "jobclient: without a service of your own, start with --demo: the sample service "
                                   "answers, its demo account is 13800138000 / demo2015.")
                << std::endl;
        }
        InputReader reader(terminal, betweenCommands);
        status = interpreter.run([&] { return reader.nextLine(); }, !terminal);
        if (terminal)
            std::cout << "\n";
    }
    // Ended by a signal, as a shell reports a program the signal ended: the input did not run to
    // its end, though the end itself is quit's.
    if (const int number = StopSignalWatch::signalled())
        status = 128 + number;
    endBegun = true;
    liveScreen.reset();
    if (delegate)
        delegate->applicationWillTerminate(ui::Application::shared());
    fnd::RunLoop::main().runUntilIdle();
    if (!ui::finishBackgroundWork())
        err << "jobclient: background work did not finish before the exit\n";
    if (service)
        service->stop();
    return status;
}
