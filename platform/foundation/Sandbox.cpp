#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace fnd {

namespace {

std::mutex& rootMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Leaked on purpose: the exit-time flush of user defaults may still ask for paths after
// static destructors have begun.
std::optional<std::filesystem::path>& storedRoot()
{
    static auto* root = new std::optional<std::filesystem::path>;
    return *root;
}

void createFolders(const std::filesystem::path& root)
{
    std::error_code error;
    // Only a folder the sandbox makes is marked: a folder of the user's keeps no mark, so that
    // nothing ever takes it for a sandbox to empty.
    bool madeHere = !std::filesystem::exists(root, error) || std::filesystem::is_empty(root, error);
    std::filesystem::create_directories(root, error);
    if (madeHere && !error)
        std::ofstream(root / Sandbox::kMarkerName) << "jobclient sandbox\n";
    for (const char* folder : { "Documents", "Library/Preferences", "Library/Caches", "tmp" })
        std::filesystem::create_directories(root / folder, error);
}

std::filesystem::path defaultRoot()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".jobclient";
    std::error_code error;
    auto temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    return temp / ("jobclient-" + std::to_string(::getuid()));
}

} // namespace

void Sandbox::setRoot(const std::filesystem::path& root)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(root, error);
    if (error)
        absolute = root;
    createFolders(absolute);
    std::lock_guard lock(rootMutex());
    storedRoot() = std::move(absolute);
}

bool Sandbox::isMarked(const std::filesystem::path& root)
{
    std::error_code error;
    return std::filesystem::is_regular_file(root / kMarkerName, error);
}

std::filesystem::path Sandbox::root()
{
    std::lock_guard lock(rootMutex());
    if (!storedRoot()) {
        storedRoot() = defaultRoot();
        createFolders(*storedRoot());
    }
    return *storedRoot();
}

std::filesystem::path Sandbox::documents() { return root() / "Documents"; }
std::filesystem::path Sandbox::library() { return root() / "Library"; }
std::filesystem::path Sandbox::preferences() { return root() / "Library" / "Preferences"; }
std::filesystem::path Sandbox::caches() { return root() / "Library" / "Caches"; }
std::filesystem::path Sandbox::tmp() { return root() / "tmp"; }

} // namespace fnd
