#include "core/AppConfig.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>

std::string AppConfig::environmentName(std::string_view key)
{
    std::string name = "JOBCLIENT_";
    for (char c : key) {
        if (std::isupper(static_cast<unsigned char>(c)))
            name += '_';
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

namespace {

// Files are replaced by atomic renames, so a rewrite shows as a new inode as well as a new time.
struct FileStamp {
    ino_t inode = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    off_t size = -1;
    bool operator==(const FileStamp&) const = default;
};

FileStamp fileStamp(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return { info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size };
}

// The parsed file of the current package; read again when the package moves or the file
// changes (tests and the demo lay packages at run time).
fnd::Value packageConfig()
{
    static std::mutex mutex;
    static std::filesystem::path cachedPath;
    static FileStamp cachedStamp;
    static fnd::Value cached;
    auto path = fnd::Bundle::main().path() / "config.json";
    auto stamp = fileStamp(path);
    std::lock_guard lock(mutex);
    if (path != cachedPath || stamp != cachedStamp) {
        cachedPath = path;
        cachedStamp = stamp;
        cached = fnd::Value::object();
        if (auto text = fnd::FileManager::defaultManager().textContents(path)) {
            if (auto parsed = fnd::parseJson(*text); parsed && parsed->is_object())
                cached = std::move(*parsed);
        }
    }
    return cached;
}

} // namespace

std::string AppConfig::value(std::string_view key)
{
    if (const char* fromEnvironment = std::getenv(environmentName(key).c_str()))
        return fromEnvironment;
    auto config = packageConfig();
    if (const auto* entry = fnd::member(config, key))
        return fnd::stringValue(*entry);
    return {};
}

std::uint64_t AppConfig::replyLimitBytes()
{
    const std::string text = value("replyLimitBytes");
    if (text.empty() || text.size() > 15
        || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    return std::stoull(text);
}
