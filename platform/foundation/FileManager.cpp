/*
 * Wraps the file system so that failures come back as false or nothing, mostly through the
 * error_code overloads of std::filesystem. Both atomic writers funnel into one helper that fills a
 * temporary beside the target, renames it into place and, for a later flush, hands the syncing to
 * the global queue. The leftover sweep reads the same temporary names back, so the name format has
 * to change in both places together. The one shared piece of state is the counter that tells the
 * process's writes apart.
 */
#include "platform/foundation/FileManager.h"

#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace fnd {

namespace fs = std::filesystem;

namespace {

// Looks at the entry itself without following a link, so a dangling symbolic link counts as
// present. A status that cannot be read counts as absent.
bool entryExists(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        // A write may take only part of the data: if 4 of 10 bytes go out, the pointer moves on 4
        // and the loop asks for the other 6.
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // Interrupted by a signal before anything was written, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void flushToDisk(const fs::path& path, int extraFlags)
{
    // Read-only access is enough for fsync, and a folder cannot be opened any other way. A failure
    // goes unreported, since the file has already been replaced by then.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// What the name of each temporary file a write of `path` makes starts with; the writer's process
// id, a dash and a count of the process's writes follow.
std::string temporaryPrefix(const fs::path& path)
{
    return "." + path.filename().string() + ".tmp-";
}

bool digitsOnly(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool writeFileAtomically(const fs::path& path, const std::uint8_t* data, std::size_t size, FileManager::Flush flush)
{
    static std::atomic<unsigned long> counter { 0 };
    // An empty path or one ending in a slash names no file to replace.
    if (path.filename().empty())
        return false;
    fs::path temporary = path;
    // For "prefs.plist", process 812 and count 3 this gives ".prefs.plist.tmp-812-3". Staying in
    // the target's folder keeps the rename within one file system.
    temporary.replace_filename(temporaryPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    // O_EXCL makes the write fail rather than reuse a file that already has this name.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // With Flush::Now the data must be on disk before the rename, or a crash could leave the new
    // name on incomplete contents.
    bool ok = writeAll(fd, data, size) && (flush != FileManager::Flush::Now || ::fsync(fd) == 0);
    // close comes first in the expression so that the descriptor is released even after a failed
    // write; its own error also fails the write.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), path.c_str()) == 0) {
        if (flush == FileManager::Flush::Later) {
            // The path is captured by copy because the item outlives this call. The contents are
            // flushed before the folder, whose entry records the rename.
            DispatchQueue::global().async([path] {
                flushToDisk(path, 0);
                flushToDisk(path.parent_path(), O_DIRECTORY);
            });
        }
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}

} // namespace

std::size_t FileManager::removeAtomicWriteLeftovers(const fs::path& path)
{
    if (path.filename().empty())
        return 0;
    const std::string prefix = temporaryPrefix(path);
    std::size_t removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const auto dash = rest.find('-');
        // Both halves around the first dash must be numbers: "812-3" passes, while "812-3-4" fails
        // because its second half is "3-4".
        if (dash == std::string_view::npos || !digitsOnly(rest.substr(0, dash)) || !digitsOnly(rest.substr(dash + 1)))
            continue;
        // A writer still running (this process, or another on the same sandbox) may be about to
        // rename it.
        const std::string writer(rest.substr(0, dash));
        std::error_code unknown;
        // When it cannot be told whether the process exists, the file stays.
        if (fs::exists("/proc/" + writer, unknown) || unknown)
            continue;
        std::error_code failed;
        // remove returns false if the file has gone meanwhile, so only files this call deleted are
        // counted.
        if (it->is_regular_file(failed) && !failed && fs::remove(it->path(), failed) && !failed)
            ++removed;
    }
    return removed;
}

FileManager& FileManager::defaultManager()
{
    // Never destroyed: the exit-time flush of user defaults writes through it.
    static auto* manager = new FileManager;
    return *manager;
}

// Follows links, so a dangling one does not exist here although entryExists counts it.
bool FileManager::fileExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool FileManager::isDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

bool FileManager::createDirectory(const fs::path& path, bool intermediates)
{
    std::error_code error;
    if (intermediates) {
        fs::create_directories(path, error);
        // create_directories returns false for a folder that was already there, so the outcome is
        // judged by what is at the path now.
        return !error && fs::is_directory(path, error);
    }
    return fs::create_directory(path, error) && !error;
}

bool FileManager::copyItem(const fs::path& from, const fs::path& to)
{
    if (!entryExists(from) || entryExists(to))
        return false;
    std::error_code error;
    // Links are copied as links; their targets are not pulled into the copy.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return !error;
}

bool FileManager::moveItem(const fs::path& from, const fs::path& to)
{
    // rename would silently replace an existing file, so the destination is checked first.
    if (!entryExists(from) || entryExists(to))
        return false;
    std::error_code error;
    fs::rename(from, to, error);
    if (!error)
        return true;
    // Across file systems a rename cannot work: copy, then remove the source.
    if (error != std::errc::cross_device_link || !copyItem(from, to))
        return false;
    fs::remove_all(from, error);
    return true;
}

bool FileManager::removeItem(const fs::path& path)
{
    // remove_all treats a missing path as success, so absence has to be caught here.
    if (!entryExists(path))
        return false;
    std::error_code error;
    fs::remove_all(path, error);
    return !error;
}

std::optional<Bytes> FileManager::contents(const fs::path& path)
{
    // A folder can be opened as a stream on Linux and only fails on reading, so it is turned away
    // first.
    if (isDirectory(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Bytes bytes;
    char buffer[65536];
    // The last, short read sets the fail state but still delivers bytes, hence the gcount test:
    // 70000 bytes arrive as 65536 and then 4464.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

std::optional<std::string> FileManager::textContents(const fs::path& path)
{
    auto bytes = contents(path);
    if (!bytes)
        return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool FileManager::writeAtomically(const fs::path& path, const Bytes& bytes, Flush flush)
{
    return writeFileAtomically(path, bytes.data(), bytes.size(), flush);
}

bool FileManager::writeTextAtomically(const fs::path& path, std::string_view text, Flush flush)
{
    return writeFileAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), flush);
}

std::optional<std::uint64_t> FileManager::fileSize(const fs::path& path)
{
    std::error_code error;
    auto size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::vector<std::string> FileManager::contentsOfDirectory(const fs::path& path)
{
    std::vector<std::string> names;
    std::error_code error;
    // An error while stepping ends the listing with the names gathered so far.
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<fs::path> childPath(const fs::path& folder, std::string_view name)
{
    // The explicit length 3 keeps the NUL in the set, which a plain literal would end at. Refusing
    // the slash also rules out absolute names, which would make operator/ discard the folder.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    return folder / fs::path(std::string(name));
}

} // namespace fnd
