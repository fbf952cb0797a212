#include "store/PageViewLog.h"

#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

namespace fs = std::filesystem;

// The whole-file format: {"logs": [entries]}.
std::optional<std::vector<fnd::Value>> wholeLog(const std::string& text)
{
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        return std::nullopt;
    auto log = fnd::parseJson(text);
    const auto* logs = log ? fnd::member(*log, "logs") : nullptr;
    if (!logs || !logs->is_array())
        return std::nullopt;
    return std::vector<fnd::Value>(logs->begin(), logs->end());
}

// One entry a line, each a JSON string.
std::optional<std::vector<fnd::Value>> lineLog(const std::string& text)
{
    std::vector<fnd::Value> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        const bool complete = end != std::string::npos;
        if (!complete)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        auto entry = fnd::parseJson(line);
        if (entry && entry->is_string()) {
            entries.push_back(std::move(*entry));
            continue;
        }
        // An append cut short leaves the start of a JSON string and no newline.
        if (!complete && line.front() == '"' && !entry)
            break;
        return std::nullopt;
    }
    return entries;
}

std::string lineOf(const fnd::Value& entry)
{
    return fnd::jsonText(entry) + "\n";
}

bool appendToFile(const fs::path& file, const std::string& text)
{
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && written == text.size();
}

} // namespace

PageViewLog::PageViewLog(fs::path file, std::size_t maximumEntries)
    : file_(std::move(file))
    , maximumEntries_(std::max<std::size_t>(1, maximumEntries))
{
}

std::optional<PageViewLog::Stamp> PageViewLog::stamp() const
{
    struct stat status;
    if (::stat(file_.c_str(), &status) != 0)
        return std::nullopt;
    return Stamp{static_cast<std::uintmax_t>(status.st_ino), static_cast<std::uintmax_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

void PageViewLog::loadIfChanged()
{
    if (!known_ || stamp() != known_)
        read();
}

std::vector<fnd::Value> PageViewLog::read()
{
    auto text = fnd::FileManager::defaultManager().textContents(file_).value_or(std::string());
    std::vector<fnd::Value> entries;
    if (auto whole = wholeLog(text)) {
        entries = std::move(*whole);
        rewrite(entries);
    } else if (auto lines = lineLog(text)) {
        entries = std::move(*lines);
        if (entries.size() > maximumEntries_ || (!text.empty() && text.back() != '\n'))
            rewrite(entries);
    } else {
        setAside();
    }
    if (entries.size() > maximumEntries_)
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(maximumEntries_));
    count_ = entries.size();
    known_ = stamp();
    return entries;
}

void PageViewLog::rewrite(const std::vector<fnd::Value>& entries)
{
    const std::size_t skip = entries.size() > maximumEntries_ ? entries.size() - maximumEntries_ : 0;
    std::string text;
    for (std::size_t i = skip; i < entries.size(); ++i)
        text += lineOf(entries[i]);
    fnd::FileManager::defaultManager().writeTextAtomically(file_, text);
    count_ = entries.size() - skip;
    known_ = stamp();
}

void PageViewLog::setAside()
{
    auto& files = fnd::FileManager::defaultManager();
    for (int number = 1; number < 10000; ++number) {
        auto aside = file_.parent_path() / ("log-unreadable-" + std::to_string(number) + ".txt");
        if (!files.fileExists(aside)) {
            files.moveItem(file_, aside);
            break;
        }
    }
    count_ = 0;
    known_ = stamp();
}

void PageViewLog::append(const std::string& entryText)
{
    loadIfChanged();
    if (!appendToFile(file_, lineOf(fnd::Value(entryText)))) {
        known_.reset();
        return;
    }
    ++count_;
    known_ = stamp();
    // The file is cut back to the maximum only now and then, so that an append stays an append.
    if (count_ >= maximumEntries_ + std::max<std::size_t>(1, maximumEntries_ / 10))
        read();
}

std::vector<fnd::Value> PageViewLog::entries()
{
    return read();
}

void PageViewLog::removeEntries(const std::vector<fnd::Value>& sent)
{
    auto entries = read();
    for (const auto& entry : sent) {
        if (auto found = std::find(entries.begin(), entries.end(), entry); found != entries.end())
            entries.erase(found);
    }
    rewrite(entries);
}
