#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace fnd {

namespace fs = std::filesystem;

namespace {

fs::path defaultMainPath()
{
    std::error_code error;
    auto executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return fs::current_path(error) / "resources";
    return executable.parent_path() / "resources";
}

fs::file_time_type modified(const fs::path& folder)
{
    std::error_code error;
    auto time = fs::last_write_time(folder, error);
    return error ? fs::file_time_type::min() : time;
}

} // namespace

// Tells whether anything was added, removed or renamed in the folders it watches since it began.
// Changes are queued by the kernel as they happen, so a look-up right after a change sees it.
class FolderWatch {
public:
    FolderWatch()
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~FolderWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // False when the folder cannot be watched (no watches left, or no such folder).
    bool add(const fs::path& folder)
    {
        constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
            | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
        return fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), kChanges) >= 0;
    }

    // Once true, stays true.
    bool changed() const
    {
        if (changed_)
            return true;
        alignas(inotify_event) char events[4096];
        const auto count = ::read(fd_, events, sizeof events);
        changed_ = count > 0 || (count < 0 && errno != EAGAIN && errno != EINTR);
        return changed_;
    }

private:
    int fd_;
    mutable bool changed_ = false;
};

// Every file of the package by name: a file directly in the top folder first, else the first in
// walk order below it (subfolders in name order, each one's files before its own subfolders).
// Where the folders can be watched, the index holds until one of them changes; else it is checked
// against the folders' modification times (a file added, removed or renamed changes its folder's
// time) and its direct files looked at on disk.
struct Bundle::ResourceIndex {
    std::unordered_map<std::string, fs::path> direct;
    std::unordered_map<std::string, fs::path> firstInSubfolders;
    std::vector<std::pair<fs::path, fs::file_time_type>> folders;
    std::unique_ptr<FolderWatch> watch = std::make_unique<FolderWatch>();
    bool watched = true;

    // File times move in coarse steps, so a folder changed shortly before the walk may change
    // again without its time moving: such an index is not trusted, and walked again.
    bool recentlyChanged = false;

    explicit ResourceIndex(const fs::path& root)
    {
        const auto walkedAt = fs::file_time_type::clock::now();
        // Watched before listed: a change while the walk runs is not lost.
        watched = watch->add(root);
        folders.emplace_back(root, modified(root));
        std::error_code error;
        for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file(error))
                direct.emplace(it->path().filename().string(), it->path());
        }
        walk(root);
        if (!watched) {
            watch.reset();
            recentlyChanged = std::any_of(folders.begin(), folders.end(),
                [walkedAt](const auto& folder) { return folder.second + std::chrono::seconds(2) >= walkedAt; });
        }
    }

    bool isCurrent() const
    {
        if (watched)
            return !watch->changed();
        return !recentlyChanged
            && std::all_of(folders.begin(), folders.end(), [](const auto& folder) { return modified(folder.first) == folder.second; });
    }

    std::optional<fs::path> find(const fs::path& root, const std::string& fileName) const
    {
        std::error_code error;
        if (watched) {
            if (auto it = direct.find(fileName); it != direct.end())
                return it->second;
            if (auto it = firstInSubfolders.find(fileName); it != firstInSubfolders.end())
                return it->second;
            return std::nullopt;
        }
        if (auto path = root / fileName; fs::is_regular_file(path, error))
            return path;
        auto it = firstInSubfolders.find(fileName);
        if (it == firstInSubfolders.end() || !fs::is_regular_file(it->second, error))
            return std::nullopt;
        return it->second;
    }

private:
    void walk(const fs::path& folder)
    {
        std::vector<fs::path> subfolders;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            // Links are not followed, so a link back up cannot loop.
            if (!it->is_symlink(error) && it->is_directory(error))
                subfolders.push_back(it->path());
        }
        std::sort(subfolders.begin(), subfolders.end());
        for (const auto& subfolder : subfolders) {
            watched = watch->add(subfolder) && watched;
            folders.emplace_back(subfolder, modified(subfolder));
            for (fs::directory_iterator it(subfolder, error), end; !error && it != end; it.increment(error)) {
                if (it->is_regular_file(error))
                    firstInSubfolders.emplace(it->path().filename().string(), it->path());
            }
            walk(subfolder);
        }
    }
};

Bundle& Bundle::main()
{
    static Bundle* bundle = [] {
        auto* made = new Bundle;
        made->reset(defaultMainPath());
        return made;
    }();
    return *bundle;
}

void Bundle::setMainPath(const fs::path& path)
{
    main().reset(path);
}

void Bundle::reset(fs::path path)
{
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    info_.reset();
    index_.reset();
    generation_.fetch_add(1, std::memory_order_release);
}

fs::path Bundle::path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const
{
    if (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    std::string fileName(name);
    if (!type.empty())
        fileName += "." + std::string(type);
    std::lock_guard lock(mutex_);
    if (!childPath(path_, fileName))
        return std::nullopt;
    if (!index_ || !index_->isCurrent())
        index_ = std::make_shared<const ResourceIndex>(path_);
    return index_->find(path_, fileName);
}

const Value& Bundle::infoDictionary() const
{
    std::lock_guard lock(mutex_);
    if (!info_) {
        Value info = Value::object();
        if (auto bytes = FileManager::defaultManager().contents(path_ / "Info.plist")) {
            if (auto parsed = readPropertyList(*bytes); parsed && parsed->is_object())
                info = std::move(*parsed);
        }
        info_ = std::make_shared<const Value>(std::move(info));
    }
    return *info_;
}

std::string Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    const Value* entry = member(infoDictionary(), key);
    return entry ? stringValue(*entry) : std::string();
}

std::string Bundle::bundleIdentifier() const
{
    return objectForInfoDictionaryKey("CFBundleIdentifier");
}

} // namespace fnd
