#include "store/PageViewLog.h"

#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// Calls `each(line, complete)` with every line of the file, without its newline, until it
// returns false; `complete` is whether a newline ended the line. One line is held at a time.
// False when the file cannot be opened (as when it does not exist).
template<typename Each>
bool forEachLine(const fs::path& file, Each each)
{
    std::FILE* stream = std::fopen(file.c_str(), "rbe");
    if (!stream)
        return false;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    while ((length = ::getline(&buffer, &capacity, stream)) >= 0) {
        std::string_view line(buffer, static_cast<std::size_t>(length));
        const bool complete = !line.empty() && line.back() == '\n';
        if (complete)
            line.remove_suffix(1);
        if (!each(line, complete))
            break;
    }
    std::free(buffer);
    std::fclose(stream);
    return true;
}

// What the file holds, seen a line at a time.
struct Shape {
    enum class Kind { Lines, Whole, Unreadable } kind = Kind::Lines;
    // Lines: the entries, and whether the file must be written again (a cut or unended last
    // line, entries past the maximum).
    std::size_t count = 0;
    bool unended = false;
};

// One entry a line, each a JSON string; a last line cut short by a crash (the start of a JSON
// string and no newline) is dropped. Whole: the first character that is not blank opens an
// object.
Shape shapeOf(const fs::path& file)
{
    Shape shape;
    // Until the first character that is not blank: whether a line held only blanks, which
    // makes a file of lines unreadable.
    bool blank = true;
    bool blankLine = false;
    forEachLine(file, [&](std::string_view line, bool complete) {
        shape.unended = !complete;
        if (blank) {
            const auto first = line.find_first_not_of(" \t\r\n");
            if (first == std::string_view::npos) {
                blankLine = blankLine || !line.empty();
                return true;
            }
            blank = false;
            if (line[first] == '{') {
                shape.kind = Shape::Kind::Whole;
                return false;
            }
            if (blankLine) {
                shape.kind = Shape::Kind::Unreadable;
                return false;
            }
        }
        if (line.empty())
            return true;
        auto entry = fnd::parseJson(line);
        if (entry && entry->is_string()) {
            ++shape.count;
            return true;
        }
        if (!complete && line.front() == '"' && !entry)
            return false;
        shape.kind = Shape::Kind::Unreadable;
        return false;
    });
    if (blank && blankLine)
        shape.kind = Shape::Kind::Unreadable;
    return shape;
}

// Calls `each` with the entries of a file of Shape::Kind::Lines, past the first `skip`.
template<typename Each>
void forEachLineEntry(const fs::path& file, std::size_t skip, Each each)
{
    std::size_t seen = 0;
    forEachLine(file, [&](std::string_view line, bool) {
        if (line.empty())
            return true;
        auto entry = fnd::parseJson(line);
        if (!entry || !entry->is_string())
            return false;
        if (seen++ >= skip)
            each(*entry);
        return true;
    });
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
        read(nullptr);
}

void PageViewLog::read(const std::function<void(const fnd::Value& entry)>& each)
{
    const auto shape = shapeOf(file_);
    switch (shape.kind) {
    case Shape::Kind::Whole:
        // The earlier format, read whole once and taken over in lines.
        if (auto whole = wholeLog(fnd::FileManager::defaultManager().textContents(file_).value_or(std::string()))) {
            rewrite(*whole);
            if (each) {
                const std::size_t skip = whole->size() > maximumEntries_ ? whole->size() - maximumEntries_ : 0;
                for (std::size_t i = skip; i < whole->size(); ++i)
                    each((*whole)[i]);
            }
        } else {
            setAside();
        }
        return;
    case Shape::Kind::Unreadable:
        setAside();
        return;
    case Shape::Kind::Lines:
        break;
    }
    const std::size_t skip = shape.count > maximumEntries_ ? shape.count - maximumEntries_ : 0;
    if (skip > 0 || shape.unended) {
        std::string text;
        forEachLineEntry(file_, skip, [&](const fnd::Value& entry) {
            text += lineOf(entry);
            if (each)
                each(entry);
        });
        fnd::FileManager::defaultManager().writeTextAtomically(file_, text);
    } else if (each) {
        forEachLineEntry(file_, 0, each);
    }
    count_ = shape.count - skip;
    known_ = stamp();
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
        read(nullptr);
}

std::size_t PageViewLog::forEachEntry(const std::function<void(const fnd::Value& entry)>& each)
{
    std::size_t count = 0;
    read([&](const fnd::Value& entry) {
        ++count;
        each(entry);
    });
    return count;
}

std::vector<fnd::Value> PageViewLog::entries()
{
    std::vector<fnd::Value> entries;
    read([&](const fnd::Value& entry) { entries.push_back(entry); });
    return entries;
}

void PageViewLog::Taken::add(const fnd::Value& entry)
{
    if (!entry.is_string())
        return;
    texts_ += entry.get_ref<const std::string&>();
    ends_.push_back(texts_.size());
}

std::string_view PageViewLog::Taken::text(std::size_t index) const
{
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(texts_).substr(begin, ends_[index] - begin);
}

void PageViewLog::removeEntries(const Taken& sent)
{
    // Each stored entry is looked up among the sent by its hash, and the first sent one equal to
    // it and not yet matched takes it: one stored entry goes for each sent one, the oldest first.
    const std::hash<std::string_view> hash;
    std::vector<std::pair<std::size_t, std::size_t>> byHash;
    byHash.reserve(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        byHash.emplace_back(hash(sent.text(i)), i);
    std::sort(byHash.begin(), byHash.end());
    std::vector<bool> matched(sent.size());

    std::string kept;
    std::size_t keptCount = 0;
    read([&](const fnd::Value& entry) {
        if (entry.is_string()) {
            const auto& text = entry.get_ref<const std::string&>();
            auto candidate = std::lower_bound(byHash.begin(), byHash.end(), std::pair(hash(text), std::size_t(0)));
            for (; candidate != byHash.end() && candidate->first == hash(text); ++candidate) {
                if (!matched[candidate->second] && sent.text(candidate->second) == text) {
                    matched[candidate->second] = true;
                    return;
                }
            }
        }
        kept += lineOf(entry);
        ++keptCount;
    });
    fnd::FileManager::defaultManager().writeTextAtomically(file_, kept);
    count_ = keptCount;
    known_ = stamp();
}

void PageViewLog::removeEntries(const std::vector<fnd::Value>& sent)
{
    Taken taken;
    for (const auto& entry : sent)
        taken.add(entry);
    removeEntries(taken);
}
