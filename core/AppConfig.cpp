#include "core/AppConfig.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>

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

// The parsed file of the current package; read again when the package moves or the file
// changes (tests and the demo lay packages at run time).
fnd::Value packageConfig()
{
    static std::mutex mutex;
    static std::filesystem::path cachedPath;
    static std::filesystem::file_time_type cachedTime;
    static fnd::Value cached;
    auto path = fnd::Bundle::main().path() / "config.json";
    std::error_code error;
    auto time = std::filesystem::last_write_time(path, error);
    std::lock_guard lock(mutex);
    if (path != cachedPath || time != cachedTime) {
        cachedPath = path;
        cachedTime = time;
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
