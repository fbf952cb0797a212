#include "tools/sample-service/DataFile.h"

#include "platform/foundation/JsonProblem.h"
#include "tools/sample-service/SampleData.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace sample {

namespace {

namespace fs = std::filesystem;

// Closes the file whatever way reading ends.
struct OpenFile {
    int fd;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

DataFile::Broken unreadable(const fs::path& path, int error)
{
    return { path, "cannot be read (" + std::string(std::strerror(error)) + ")" };
}

// What a file that is not a plain one is, in the words of the line that says so.
std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

DataFile::Broken notPlain(const fs::path& path, mode_t mode)
{
    return { path, "is not a plain file (" + kindOf(mode) + ")" };
}

DataFile::Broken pastBound(const fs::path& path, std::uintmax_t size)
{
    return { path, "is past the size bound (" + std::to_string(size) + " bytes; at most " + std::to_string(DataFile::kMaxBytes)
                 + ")" };
}

// What a file's facts say against reading it: not a plain file, or past the bound.
std::optional<DataFile::Broken> unfit(const fs::path& path, const struct stat& facts)
{
    if (!S_ISREG(facts.st_mode))
        return notPlain(path, facts.st_mode);
    if (static_cast<std::uintmax_t>(facts.st_size) > DataFile::kMaxBytes)
        return pastBound(path, static_cast<std::uintmax_t>(facts.st_size));
    return std::nullopt;
}

DataFile::Broken notJson(const fs::path& path, std::string_view text)
{
    return { path, "is not JSON (" + fnd::jsonProblem(text).value_or("it is not JSON") + ")" };
}

} // namespace

std::optional<std::string> DataFile::text(const fs::path& path)
{
    // Without blocking: a named pipe would hold the open until a writer came.
    OpenFile file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) };
    if (file.fd < 0) {
        const int error = errno;
        std::error_code ignored;
        // Nothing by that name, or a folder on the way that is none: not there. A link to
        // nothing is there, and broken.
        if ((error == ENOENT || error == ENOTDIR) && !fs::exists(fs::symlink_status(path, ignored)))
            return std::nullopt;
        throw unreadable(path, error);
    }
    struct stat facts {};
    if (::fstat(file.fd, &facts) != 0)
        throw unreadable(path, errno);
    if (auto broken = unfit(path, facts))
        throw *broken;
    // Read to one byte past the bound at most: a file may grow after it was looked at.
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t room = kMaxBytes + 1 - text.size();
        const ssize_t got = ::read(file.fd, buffer, std::min(sizeof buffer, room));
        if (got == 0)
            return text;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw unreadable(path, errno);
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxBytes)
            throw pastBound(path, text.size());
    }
}

std::optional<fnd::Value> DataFile::read(const fs::path& path)
{
    auto contents = text(path);
    if (!contents)
        return std::nullopt;
    auto value = fnd::parseJson(*contents);
    if (!value)
        throw notJson(path, *contents);
    return value;
}

std::optional<fnd::Value> DataFile::read(const fs::path& path, std::string_view webRoot)
{
    auto contents = text(path);
    if (!contents)
        return std::nullopt;
    const auto expanded = SampleData::expandPlaceholders(*contents, webRoot);
    auto value = fnd::parseJson(expanded);
    if (!value) {
        // Said of the file as it is written, where its lines and columns are.
        throw fnd::jsonProblem(*contents) ? notJson(path, *contents) : notJson(path, expanded);
    }
    return value;
}

std::vector<std::string> DataFile::list(const fs::path& folder)
{
    std::error_code error;
    if (fs::symlink_status(folder, error).type() == fs::file_type::not_found)
        return {};
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    if (error)
        throw Broken { folder, "cannot be listed (" + error.message() + ")" };
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<DataFile::Broken> DataFile::unusable(const fs::path& file)
{
    struct stat facts {};
    if (::lstat(file.c_str(), &facts) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(unreadable(file, errno));
    // A link is looked at where it leads, as it would be read.
    if (S_ISLNK(facts.st_mode) && ::stat(file.c_str(), &facts) != 0)
        return unreadable(file, errno);
    return unfit(file, facts);
}

std::optional<DataFile::Broken> DataFile::firstBroken(const fs::path& folder)
{
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        const bool link = it->is_symlink(ignored);
        if (!it->is_directory(ignored))
            files.push_back(it->path());
        else if (!link)
            folders.push_back(it->path());
    }
    if (error)
        return Broken { folder, "cannot be listed (" + error.message() + ")" };
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (auto broken = unusable(file))
            return broken;
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& inside : folders) {
        if (auto broken = firstBroken(inside))
            return broken;
    }
    return std::nullopt;
}

} // namespace sample
