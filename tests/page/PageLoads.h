#pragma once

#include "platform/ui/WebView.h"
#include "platform/ui/WebViewDelegate.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <fstream>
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

} // namespace page_test
