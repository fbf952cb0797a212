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

// Tells what changed in the folders it watches since it began. Changes are queued by the
// kernel as they happen, so a look-up right after a change sees it.
class FolderWatch {
public:
    enum class Seen { Nothing, Contents, Folders };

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
        constexpr std::uint32_t kChanges = kFolderChanges | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_ONLYDIR
            | IN_DONT_FOLLOW;
        return fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), kChanges) >= 0;
    }

    // What changed since the last call: Folders when a name came or went (once seen, always
    // seen), Contents when only files were written or touched.
    Seen poll()
    {
        if (foldersChanged_)
            return Seen::Folders;
        Seen seen = Seen::Nothing;
        for (;;) {
            alignas(inotify_event) char events[4096];
            const auto count = ::read(fd_, events, sizeof events);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                // Anything but an empty queue leaves the watch unreliable.
                if (count == 0 || errno != EAGAIN)
                    foldersChanged_ = true;
                break;
            }
            seen = Seen::Contents;
            for (std::size_t offset = 0; offset < static_cast<std::size_t>(count);) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + offset);
                foldersChanged_ = foldersChanged_ || (event->mask & kFolderChanges) != 0;
                offset += sizeof(inotify_event) + event->len;
            }
        }
        return foldersChanged_ ? Seen::Folders : seen;
    }

private:
    static constexpr std::uint32_t kFolderChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
        | IN_DELETE_SELF | IN_MOVE_SELF | IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT;

    int fd_;
    bool foldersChanged_ = false;
};

// Every file of the package by name: a file directly in the top folder first, else the first in
// walk order below it (subfolders in name order, each one's files before its own subfolders).
// Where the folders can be watched, the index holds until a name in them comes or goes; else it
// is checked against the folders' modification times (a file added, removed or renamed changes
// its folder's time) and its direct files looked at on disk.
struct Bundle::ResourceIndex {
    using Paths = std::unordered_map<std::string, std::shared_ptr<const fs::path>>;
    Paths direct;
    Paths firstInSubfolders;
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
                direct.emplace(it->path().filename().string(), std::make_shared<const fs::path>(it->path()));
        }
        walk(root);
        if (watched) {
            // One table to look in: the direct files win.
            for (auto& [name, path] : firstInSubfolders)
                direct.try_emplace(name, std::move(path));
            firstInSubfolders.clear();
        } else {
            watch.reset();
            recentlyChanged = std::any_of(folders.begin(), folders.end(),
                [walkedAt](const auto& folder) { return folder.second + std::chrono::seconds(2) >= walkedAt; });
        }
    }

    bool unwatchedIsCurrent() const
    {
        return !recentlyChanged
            && std::all_of(folders.begin(), folders.end(), [](const auto& folder) { return modified(folder.first) == folder.second; });
    }

    std::shared_ptr<const fs::path> find(const fs::path& root, const std::string& fileName) const
    {
        if (watched) {
            if (auto it = direct.find(fileName); it != direct.end())
                return it->second;
            return nullptr;
        }
        std::error_code error;
        if (auto path = root / fileName; fs::is_regular_file(path, error))
            return std::make_shared<const fs::path>(std::move(path));
        auto it = firstInSubfolders.find(fileName);
        if (it == firstInSubfolders.end() || !fs::is_regular_file(*it->second, error))
            return nullptr;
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
                    firstInSubfolders.emplace(it->path().filename().string(), std::make_shared<const fs::path>(it->path()));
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
    ++version_;
    generation_.fetch_add(1, std::memory_order_release);
}

fs::path Bundle::path() const
{
    std::lock_guard lock(mutex_);
    return path_;
}

const Bundle::ResourceIndex& Bundle::currentIndex() const
{
    if (index_) {
        if (!index_->watched) {
            if (index_->unwatchedIsCurrent())
                return *index_;
        } else {
            const auto seen = index_->watch->poll();
            if (seen != FolderWatch::Seen::Folders) {
                version_ += seen == FolderWatch::Seen::Contents ? 1 : 0;
                return *index_;
            }
        }
    }
    index_ = std::make_shared<ResourceIndex>(path_);
    ++version_;
    return *index_;
}

std::optional<Bundle::Resource> Bundle::resource(std::string_view name, std::string_view type) const
{
    if (!type.empty() && type.front() == '.')
        type.remove_prefix(1);
    std::string fileName;
    fileName.reserve(name.size() + type.size() + 1);
    fileName.append(name);
    if (!type.empty())
        fileName.append(".").append(type);
    // The names childPath refuses, refused without making a path of them.
    if (fileName.empty() || fileName == "." || fileName == ".."
        || std::any_of(fileName.begin(), fileName.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; }))
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto& index = currentIndex();
    auto path = index.find(path_, fileName);
    if (!path)
        return std::nullopt;
    return Resource { std::move(path), index.watched ? std::optional<std::uint64_t>(version_) : std::nullopt };
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const
{
    auto found = resource(name, type);
    if (!found)
        return std::nullopt;
    return *found->path;
}

std::optional<std::uint64_t> Bundle::resourcesVersion() const
{
    std::lock_guard lock(mutex_);
    if (!currentIndex().watched)
        return std::nullopt;
    return version_;
}

const Value& Bundle::infoDictionary() const
{
    return *info();
}

std::shared_ptr<const Value> Bundle::info() const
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
    return info_;
}

std::string Bundle::objectForInfoDictionaryKey(std::string_view key) const
{
    // Held while it is read: a worker may read while the package is set anew.
    const auto dictionary = info();
    const Value* entry = member(*dictionary, key);
    return entry ? stringValue(*entry) : std::string();
}

std::string Bundle::bundleIdentifier() const
{
    return objectForInfoDictionaryKey("CFBundleIdentifier");
}

} // namespace fnd
