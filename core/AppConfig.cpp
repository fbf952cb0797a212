#include "core/AppConfig.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

constexpr std::string_view kEnvironmentPrefix = "JOBCLIENT_";

// REQUIRES: `out` has room for the prefix and twice the key. Returns the length written.
std::size_t writeEnvironmentName(std::string_view key, char* out)
{
    std::size_t length = kEnvironmentPrefix.copy(out, kEnvironmentPrefix.size());
    for (char c : key) {
        if (c >= 'A' && c <= 'Z')
            out[length++] = '_';
        out[length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return length;
}

} // namespace

std::string AppConfig::environmentName(std::string_view key)
{
    std::string name(kEnvironmentPrefix.size() + 2 * key.size(), '\0');
    name.resize(writeEnvironmentName(key, name.data()));
    return name;
}

namespace {

// The parsed file of the current package, read once per package set: a package does not change
// while the program runs, and tests and the demo that lay one at run time set it afterwards
// (the generation moves after the path, so a file read across a change is read again).
// Shared read-only, so that reading one key does not copy every setting.
std::shared_ptr<const fnd::Value> packageConfig()
{
    // Requests read the configuration on worker queues, which may still run at exit: never
    // destroyed.
    static auto& mutex = *new std::mutex;
    static std::uint64_t cachedGeneration = 0;
    static auto& cached = *new std::shared_ptr<const fnd::Value>;
    const auto& bundle = fnd::Bundle::main();
    const auto generation = bundle.generation();
    std::lock_guard lock(mutex);
    if (!cached || cachedGeneration != generation) {
        fnd::Value config = fnd::Value::object();
        if (auto text = fnd::FileManager::defaultManager().textContents(bundle.path() / "config.json")) {
            if (auto parsed = fnd::parseJson(*text); parsed && parsed->is_object())
                config = std::move(*parsed);
        }
        cached = std::make_shared<const fnd::Value>(std::move(config));
        cachedGeneration = generation;
    }
    return cached;
}

} // namespace

std::string AppConfig::value(std::string_view key)
{
    // Every request reads settings: a short key's variable name is made without allocating.
    std::array<char, 64> name {};
    const char* fromEnvironment = kEnvironmentPrefix.size() + 2 * key.size() < name.size()
        ? (writeEnvironmentName(key, name.data()), std::getenv(name.data()))
        : std::getenv(environmentName(key).c_str());
    if (fromEnvironment)
        return fromEnvironment;
    auto config = packageConfig();
    if (const auto* entry = fnd::member(*config, key))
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
