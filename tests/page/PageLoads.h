#pragma once

#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/web/PageProcess.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <fstream>
#include <optional>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace page_test {

// What a web view told of its loads: how many finished, and each failure.
class PageLoads : public ui::WebViewDelegate {
public:
    void webViewDidFinishLoad(ui::WebView&) override { ++finishes; }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::WebViewError& error) override { failures.push_back(error); }
    int finishes = 0;
    std::vector<ui::WebViewError> failures;
};

// What the client holds resident now.
inline std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// The most the client has held resident since the last resetResidentPeak(), as the kernel kept
// it: no sampling that a short peak could fall between.
inline std::size_t residentPeakBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) << 10;
    }
    return 0;
}

// The peak starts again from what is resident now.
inline void resetResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Reaped: no process has the pid any more.
inline bool gone(int pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A kill from outside lands in the kernel's time: once the process has exited, all its threads
// (its channel closed with the last), the client sees it as it sees a crash.
inline bool exited(int pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat(proc + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return true;
        const auto state = line.rfind(") ");
        // Its first thread shows as ended while the others may still hold its descriptors.
        std::error_code error;
        const auto threads = std::distance(std::filesystem::directory_iterator(proc + "/task", error), {});
        if (state != std::string::npos && state + 2 < line.size() && line[state + 2] == 'Z' && threads <= 1)
            return true;
        std::this_thread::yield();
    }
    return false;
}

// The client's log as it writes it, where the page's own lines go too; the first megabyte kept,
// for a page may write a million lines.
class LogCapture final : public std::streambuf {
public:
    LogCapture()
        : kept_(std::cerr.rdbuf(this))
    {
    }
    ~LogCapture() override { std::cerr.rdbuf(kept_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool holds(const std::string& piece) const { return text_.find(piece) != std::string::npos; }
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (c != traits_type::eof() && text_.size() < (std::size_t{1} << 20))
            text_ += static_cast<char>(c);
        return traits_type::not_eof(c);
    }

private:
    std::streambuf* kept_;
    std::string text_;
};

// What a test or a row changes of how page processes are started and held (the page program
// JOBCLIENT_PAGE_PROGRAM names, the bounds on starts and requests, the warm-up, and with
// Zygote::Reset the zygote's program) put back as it ends, however it ends (an ASSERT's return
// too), and the spare started meanwhile let go: the tests after a failing one start as the others
// do. Made before what it changes, so that it ends after the processes the test holds.
class PageSettingsKept {
public:
    // Reset: the zygote's program is the page program's again, the zygote running ended (and
    // one given up for the run no longer given up).
    enum class Zygote { Left, Reset };

    explicit PageSettingsKept(Zygote zygote = Zygote::Left)
        : zygote_(zygote)
        , startBound_(web::PageProcess::startBound())
        , deadline_(web::PageProcess::requestDeadline())
        , guard_(web::PageProcess::requestGuard())
        , warmsUp_(web::PageProcess::warmsUp())
    {
        if (const char* named = std::getenv(kProgram))
            program_ = named;
    }
    ~PageSettingsKept() { restore(); }
    PageSettingsKept(const PageSettingsKept&) = delete;
    PageSettingsKept& operator=(const PageSettingsKept&) = delete;

    void restore() const
    {
        web::PageProcess::letSpareGo();
        if (zygote_ == Zygote::Reset)
            web::PageProcess::setZygoteProgram("");
        if (program_)
            ::setenv(kProgram, program_->c_str(), 1);
        else
            ::unsetenv(kProgram);
        web::PageProcess::setStartBound(startBound_);
        web::PageProcess::setRequestDeadline(deadline_);
        web::PageProcess::setRequestGuard(guard_);
        web::PageProcess::setWarmsUp(warmsUp_);
    }

private:
    static constexpr const char* kProgram = "JOBCLIENT_PAGE_PROGRAM";
    Zygote zygote_;
    std::chrono::milliseconds startBound_;
    std::chrono::milliseconds deadline_;
    std::chrono::milliseconds guard_;
    bool warmsUp_;
    std::optional<std::string> program_;
};

} // namespace page_test
