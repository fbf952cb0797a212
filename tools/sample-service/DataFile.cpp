#include "tools/sample-service/DataFile.h"

#include "platform/foundation/JsonProblem.h"
#include "tools/sample-service/SampleData.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

DataFile::Broken notJson(const fs::path& path, std::string_view text)
{
    return { path, "is not JSON (" + fnd::jsonProblem(text).value_or("it is not JSON") + ")" };
}

} // namespace

std::optional<std::string> DataFile::text(const fs::path& path)
{
    OpenFile file { ::open(path.c_str(), O_RDONLY | O_CLOEXEC) };
    if (file.fd < 0) {
        const int error = errno;
        std::error_code ignored;
        // Nothing by that name, or a folder on the way that is none: not there. A link to
        // nothing is there, and broken.
        if ((error == ENOENT || error == ENOTDIR) && !fs::exists(fs::symlink_status(path, ignored)))
            return std::nullopt;
        throw unreadable(path, error);
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got == 0)
            return text;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw unreadable(path, errno);
        }
        text.append(buffer, static_cast<std::size_t>(got));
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

std::optional<DataFile::Broken> DataFile::unlistable(const fs::path& folder)
{
    std::vector<fs::path> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            names.push_back(it->path());
        error.clear();
    }
    if (error)
        return Broken { folder, "cannot be listed (" + error.message() + ")" };
    for (const auto& inside : names) {
        if (auto broken = unlistable(inside))
            return broken;
    }
    return std::nullopt;
}

} // namespace sample
