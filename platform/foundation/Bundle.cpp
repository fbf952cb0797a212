#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <system_error>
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

std::optional<fs::path> findInSubfolders(const fs::path& folder, const std::string& fileName)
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
        auto candidate = subfolder / fileName;
        if (fs::is_regular_file(candidate, error))
            return candidate;
        if (auto found = findInSubfolders(subfolder, fileName))
            return found;
    }
    return std::nullopt;
}

} // namespace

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
    return findInSubfolders(root, fileName);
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
