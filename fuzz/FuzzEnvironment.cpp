#include "fuzz/FuzzEnvironment.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/net/Transfer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unistd.h>

// fontconfig, not built with the sanitizers, loses a few hundred bytes once while reading its
// configuration; the leak checker looks this function up by name.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// On a loaded machine, recycling a large quarantine or handing freed pages back to the system
// can stall one input past the hang limit; smaller batches keep such stalls short.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1";
}

namespace fuzzing {

namespace {

std::filesystem::path& fuzzRoot()
{
    static std::filesystem::path root;
    return root;
}

void writePackage(const std::filesystem::path& package)
{
    // The package as the build lays it out (pictures, property lists, job.db), with settings
    // of our own.
    std::filesystem::copy(JOBCLIENT_FUZZ_PACKAGE_DIR, package, std::filesystem::copy_options::recursive);
    // Port 9 on the loopback refuses at once: a screen's service call fails without waiting.
    fnd::Value config = {
        {"serviceRoot", "http://127.0.0.1:9"},
        {"webRoot", kWebRoot},
        {"cipherKey", "fuzz-cipher-key-0123456789abcdef"},
        {"authKey", "0123456789abcdef0123456789abcdef"},
        {"timeStamp", "20150310120000"},
        {"crashReporterAppId", "fuzz-crash-id"},
        {"analyticsAppKey", "fuzz-analytics-key"},
        {"weChatAppId", "wxfuzz"},
        {"weChatAppSecret", "fuzz-wechat-secret"},
        {"shareLink", "http://127.0.0.1:9/share"},
        {"qqAppId", "100000001"},
    };
    auto& files = fnd::FileManager::defaultManager();
    files.writeTextAtomically(package / "config.json", fnd::jsonText(config, true));
    fnd::Value info = {
        {"CFBundleIdentifier", "com.example.jobclient"},
        {"CFBundleVersion", "320"},
        {"CFBundleShortVersionString", "3.2.0"},
    };
    files.writeAtomically(package / "Info.plist", fnd::writePropertyList(info, fnd::PlistFormat::Xml));
    // The bundle does not trust its resource index while a folder of the package changed in the
    // last two seconds, and walks the whole package again for every picture it looks up; an
    // installed package is older than that, and so is this one.
    const auto installed = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ignored;
    std::filesystem::last_write_time(package, installed, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(package, ignored)) {
        if (entry.is_directory(ignored))
            std::filesystem::last_write_time(entry.path(), installed, ignored);
    }
}

void removeFuzzRoot()
{
    std::error_code ignored;
    if (!fuzzRoot().empty())
        std::filesystem::remove_all(fuzzRoot(), ignored);
}

} // namespace

void prepareEnvironment()
{
    if (!fuzzRoot().empty())
        return;
    std::string pattern = (std::filesystem::temp_directory_path() / "jobclient-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    fuzzRoot() = pattern;
    std::atexit(removeFuzzRoot);
    writePackage(fuzzRoot() / "package");
    fnd::Sandbox::setRoot(sandboxRoot());
    fnd::Bundle::setMainPath(fuzzRoot() / "package");
    fnd::UserDefaults::resetStandard();
    // Leaked on purpose: the clock must outlive every timer that static objects still hold.
    static auto* clock = new std::shared_ptr<fnd::VirtualClock>(std::make_shared<fnd::VirtualClock>());
    fnd::Clock::install(*clock);
    fnd::RunLoop::main().reset();
    // Fuzzed links and addresses must not reach hosts outside: every exchange fails at once.
    net::stopAllTransfers();
}

std::filesystem::path sandboxRoot()
{
    return fuzzRoot() / "sandbox";
}

void settle(double seconds)
{
    fnd::RunLoop::main().runUntilIdle();
    if (seconds > 0) {
        fnd::RunLoop::main().advance(seconds);
        fnd::RunLoop::main().runUntilIdle();
    }
}

TwoTexts splitAtNul(std::string_view input)
{
    auto nul = input.find('\0');
    if (nul == std::string_view::npos)
        return {input, {}};
    return {input.substr(0, nul), input.substr(nul + 1)};
}

void requireEqual(const fnd::Value& first, const fnd::Value& second, const char* property)
{
    // A NaN is unequal to itself: where values differ, their texts (NaN written as null) decide.
    if (first == second || fnd::jsonText(first) == fnd::jsonText(second))
        return;
    std::fprintf(stderr, "first:  %s\nsecond: %s\n", fnd::jsonText(first).c_str(), fnd::jsonText(second).c_str());
    fail(property);
}

void fail(const char* property)
{
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

} // namespace fuzzing
