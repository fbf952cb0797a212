#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <unordered_map>
#include <vector>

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

// Every file below the package's top folder by name, the first in walk order (subfolders in
// name order, each one's files before its own subfolders), with the folders walked and their
// modification times: a file added, removed or renamed changes its folder's time.
struct Bundle::ResourceIndex {
    std::unordered_map<std::string, fs::path> firstInSubfolders;
    std::vector<std::pair<fs::path, fs::file_time_type>> folders;

    // File times move in coarse steps, so a folder changed shortly before the walk may change
    // again without its time moving: such an index is not trusted, and walked again.
    bool recentlyChanged = false;

    explicit ResourceIndex(const fs::path& root)
    {
        const auto walkedAt = fs::file_time_type::clock::now();
        folders.emplace_back(root, modified(root));
        walk(root);
        recentlyChanged = std::any_of(folders.begin(), folders.end(),
            [walkedAt](const auto& folder) { return folder.second + std::chrono::seconds(2) >= walkedAt; });
    }

    bool isCurrent() const
    {
        return std::all_of(folders.begin(), folders.end(), [](const auto& folder) { return modified(folder.first) == folder.second; });
    }

    std::optional<fs::path> find(const std::string& fileName) const
    {
        auto it = firstInSubfolders.find(fileName);
        std::error_code error;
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
    auto root = path();
    auto direct = childPath(root, fileName);
    if (!direct)
        return std::nullopt;
    std::error_code error;
    if (fs::is_regular_file(*direct, error))
        return direct;
    std::lock_guard lock(mutex_);
    if (!index_ || index_->recentlyChanged || !index_->isCurrent())
        index_ = std::make_shared<const ResourceIndex>(path_);
    return index_->find(fileName);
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
