// Opening pages as the client opens them, every cost counted: a web view handed a page and its
// style sheet, run until it tells its finish, then its first screen drawn. Nothing is paused: a
// page finds the spare the client keeps, or none, and the clock reads what a person waits for.
// Beside the clock each row reads the processor time a page costs the client and its page
// processes together (the kernel's accounting), taken once they are at rest after the last page,
// so that what a page leaves under way (the spare started after it, a process being ended) is in
// it; and what they hold resident then. This program builds against the web view of any version,
// so that its rows read against the in-process one before the page process.

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#if __has_include("platform/web/PageProcess.h")
#include "platform/web/PageProcess.h"
#define JOBCLIENT_PAGE_PROCESS 1
#endif
#if __has_include("platform/web/engine/GlyphWarmUp.h")
#define JOBCLIENT_PAGE_WARM_UP 1
#endif
#if __has_include("platform/web/ZygoteRequest.h")
#define JOBCLIENT_PAGE_ZYGOTE 1
#endif

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string base = "http://127.0.0.1/touch/zt/zdlm/";
// A person reading a page before the next: longer than the client waits to start its next spare.
constexpr double readingSeconds = 2;

std::string fileText(const std::string& path)
{
    std::ifstream file(std::filesystem::path(JOBCLIENT_WEB_ROOT) / path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A guide article with its sheet written in and without its picture, so that nothing is fetched.
std::string guidePage(const std::string& name, const std::string& picture)
{
    std::string html = fileText("touch/zt/zdlm/" + name);
    const std::string link = R"(<link rel="stylesheet" href="/touch/zt/zdlm/article.css">)";
    html.replace(html.find(link), link.size(), "<style>" + fileText("touch/zt/zdlm/article.css") + "</style>");
    html.replace(html.find(picture), picture.size(), "");
    return html;
}

const std::string& article()
{
    static const std::string page = guidePage("resume.html", "/images/guide-resume.png");
    return page;
}

// Another page of the same site, as a link from the article's site leads to.
const std::string& otherArticle()
{
    static const std::string page = guidePage("interview.html", "/images/guide-interview.png");
    return page;
}

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

double threadSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Child {
    pid_t pid = 0;
    char state = '?';
    double cpuSeconds = 0;
    std::size_t residentBytes = 0;
};

std::vector<pid_t> childPids()
{
    std::vector<pid_t> pids;
    std::error_code error;
    if (std::filesystem::exists("/proc/self/task/" + std::to_string(getpid()) + "/children", error)) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            std::ifstream listed(task.path() / "children");
            for (pid_t pid = 0; listed >> pid;)
                pids.push_back(pid);
        }
        return pids;
    }
    // A kernel without the children lists: every process whose parent is this one.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid())
            pids.push_back(std::stoi(name));
    }
    return pids;
}

// This program's children as the kernel counts them: the page processes, live or not yet reaped.
std::vector<Child> children()
{
    static const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    static const auto pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<Child> found;
    for (pid_t pid : childPids()) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // After the name: state, then utime and stime as the 12th and 13th, rss as the 22nd.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        std::vector<std::string> field;
        for (std::string one; fields >> one;)
            field.push_back(one);
        if (field.size() < 22)
            continue;
        found.push_back({pid, field[0][0], (std::stod(field[11]) + std::stod(field[12])) / ticks,
            std::stoul(field[21]) * pageBytes});
    }
    return found;
}

std::size_t pssBytes(const std::string& process)
{
    std::ifstream rollup("/proc/" + process + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
        if (line.starts_with("Pss:"))
            return std::stoul(line.substr(4)) * 1024;
    }
    return 0;
}

std::size_t clientResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

// Processor time of the client and of its page processes, ended ones included, less what this
// program spent reading /proc while it waited for them to rest.
class Accounting {
public:
    struct Usage {
        double client = 0;
        double pages = 0;
    };

    Usage now() const
    {
        rusage self {};
        rusage reaped {};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &reaped);
        Usage usage {seconds(self.ru_utime) + seconds(self.ru_stime) - reading_,
            seconds(reaped.ru_utime) + seconds(reaped.ru_stime)};
        for (const auto& child : children())
            usage.pages += child.cpuSeconds;
        return usage;
    }

    // Runs the client for at least `seconds`, then until its page processes are at rest: none
    // unreaped, each asleep and its processor time still for two looks. What a page started
    // (the next spare, its warm-up, a process being ended) is then done and counted; the live
    // ones' times and the reaped ones' are then read without a reaping in between.
    bool settle(double seconds)
    {
        auto& loop = fnd::RunLoop::main();
        loop.runFor(seconds);
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        double last = -1;
        int still = 0;
        while (std::chrono::steady_clock::now() < bound) {
            loop.runFor(0.02);
            const double before = threadSeconds();
            bool asleep = true;
            double total = 0;
            for (const auto& child : children()) {
                asleep = asleep && (child.state == 'S' || child.state == 'I');
                total += child.cpuSeconds;
            }
            reading_ += threadSeconds() - before;
#ifdef JOBCLIENT_PAGE_PROCESS
            asleep = asleep && !web::PageProcess::workUnderWay();
#endif
            still = asleep && total == last ? still + 1 : 0;
            last = total;
            if (still >= 2)
                return true;
        }
        return false;
    }

    // Reads the counters of the loop that ran since `before`, the processes at rest.
    void report(benchmark::State& state, const Usage& before) const
    {
        const Usage after = now();
        const double client = (after.client - before.client) * 1000;
        const double pages = (after.pages - before.pages) * 1000;
        state.counters["cpu_ms"] = benchmark::Counter(client + pages, benchmark::Counter::kAvgIterations);
        state.counters["client_cpu_ms"] = benchmark::Counter(client, benchmark::Counter::kAvgIterations);
        state.counters["pages_cpu_ms"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
        double resident = static_cast<double>(clientResidentBytes());
        double proportional = static_cast<double>(pssBytes("self"));
        const auto live = children();
        for (const auto& child : live) {
            resident += static_cast<double>(child.residentBytes);
            proportional += static_cast<double>(pssBytes(std::to_string(child.pid)));
        }
        state.counters["rss_MB"] = resident / (1 << 20);
        state.counters["pss_MB"] = proportional / (1 << 20);
        state.counters["processes"] = static_cast<double>(live.size());
    }

private:
    double reading_ = 0;
};

// What a page started is done once the client has run past the delay after which some versions
// start their next spare (a second), and its page processes have come to rest.
bool settleAfterPages(benchmark::State& state, Accounting& accounting)
{
#ifdef JOBCLIENT_PAGE_PROCESS
    const double spareDelay = 1.1;
#else
    const double spareDelay = 0;
#endif
    if (accounting.settle(spareDelay))
        return true;
    state.SkipWithError("the page processes did not come to rest within 15 s");
    return false;
}

void end(benchmark::State& state, Accounting& accounting, const Accounting::Usage& before)
{
    if (settleAfterPages(state, accounting))
        accounting.report(state, before);
}

class Finished : public ui::WebViewDelegate {
public:
    void webViewDidFinishLoad(ui::WebView&) override { finished = true; }
    bool finished = false;
};

bool open(ui::WebView& view, Finished& delegate, const std::string& page)
{
    delegate.finished = false;
    view.loadHTMLString(page, base);
    if (!fnd::RunLoop::main().runUntil([&] { return delegate.finished; }, 30))
        return false;
    benchmark::DoNotOptimize(view.snapshot(2));
    return true;
}

bool openInAFreshView(const std::string& page)
{
    auto finished = std::make_shared<Finished>();
    auto view = ui::WebView::create({0, 0, 320, 568});
    view->setDelegate(finished);
    return open(*view, *finished, page);
}

// (a) The article opened by a fresh web view, page after page (pacedSeconds 0: at once, as a
// person taps through; else a person reads each page that long, and the clock reads the opens
// alone while the processor time keeps what the client did in between).
void articleOpenedByAWebView(benchmark::State& state, double pacedSeconds)
{
    Accounting accounting;
    if (!settleAfterPages(state, accounting))
        return;
    const auto before = accounting.now();
    for (auto _ : state) {
        if (pacedSeconds > 0) {
            fnd::RunLoop::main().runFor(pacedSeconds);
            const auto start = std::chrono::steady_clock::now();
            const bool opened = openInAFreshView(article());
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!opened) {
                state.SkipWithError("the page did not finish within 30 s");
                return;
            }
        } else if (!openInAFreshView(article())) {
            state.SkipWithError("the page did not finish within 30 s");
            return;
        }
    }
    end(state, accounting, before);
}

// (b) One web view kept, led from page to page of one site, as a person follows its links.
void sameSiteNavigation(benchmark::State& state)
{
    auto finished = std::make_shared<Finished>();
    auto view = ui::WebView::create({0, 0, 320, 568});
    view->setDelegate(finished);
    Accounting accounting;
    if (!open(*view, *finished, otherArticle())) {
        state.SkipWithError("the first page did not finish within 30 s");
        return;
    }
    if (!settleAfterPages(state, accounting))
        return;
    const auto before = accounting.now();
    bool other = false;
    for (auto _ : state) {
        if (!open(*view, *finished, other ? otherArticle() : article())) {
            state.SkipWithError("the page did not finish within 30 s");
            return;
        }
        other = !other;
    }
    end(state, accounting, before);
}

#ifdef JOBCLIENT_PAGE_PROCESS
// (c) A page process started apart from the spare, until its first answer: its start is what a
// page waits for when it finds no spare ready, the program started anew (the zygote, made ready
// first as a client that has shown pages has it, forks only spares). The client asks every process it starts to draw
// the characters of the site's pages ahead, and a ping waits for that warm-up, which a page's
// request stops: `withWarmUp` reads the start and the warm-up, `alone` the start alone (the
// same in versions without the warm-up).
void freshProcessStarted(benchmark::State& state, bool warmUp)
{
#ifdef JOBCLIENT_PAGE_WARM_UP
    web::PageProcess::setWarmsUp(warmUp);
    struct WarmUpAsBefore {
        ~WarmUpAsBefore() { web::PageProcess::setWarmsUp(true); }
    } asBefore;
#else
    (void)warmUp;
#endif
#ifdef JOBCLIENT_PAGE_ZYGOTE
    if (!web::PageProcess::prepareZygote()) {
        state.SkipWithError("the page program's zygote did not prepare");
        return;
    }
#endif
    Accounting accounting;
    if (!settleAfterPages(state, accounting))
        return;
    const auto before = accounting.now();
    for (auto _ : state) {
        auto process = web::PageProcess::start(web::PageProcess::programPath());
        if (!process || !process->request({{"op", "ping"}})) {
            state.SkipWithError("the page program did not start and answer");
            return;
        }
    }
    end(state, accounting, before);
}
#endif

// The rows read a client that has shown pages before: the first pages a process shows fill its
// caches (the in-process web view's article took 43 ms a page over its first 12 pages, 4 ms over
// its fifth 12, 2.5 ms after hundreds). Warmed for 200 pages or 5 s, whichever ends first.
void warmClient()
{
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int page = 0; page < 200 && std::chrono::steady_clock::now() < bound; ++page) {
        if (!openInAFreshView(page % 2 ? otherArticle() : article()))
            return;
    }
}

} // namespace

// A fixed count of pages a row: the spare started after the last page is then shared by as many
// pages in every version.
BENCHMARK_CAPTURE(articleOpenedByAWebView, quick, 0.0)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK_CAPTURE(articleOpenedByAWebView, paced, readingSeconds)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK(sameSiteNavigation)->Unit(benchmark::kMillisecond)->Iterations(12);
#ifdef JOBCLIENT_PAGE_PROCESS
BENCHMARK_CAPTURE(freshProcessStarted, withWarmUp, true)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK_CAPTURE(freshProcessStarted, alone, false)->Unit(benchmark::kMillisecond)->Iterations(8);
#endif

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    warmClient();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
