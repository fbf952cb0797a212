#include "platform/foundation/Sandbox.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <fcntl.h>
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

std::atomic<std::uint64_t> rootGeneration { 0 };

constexpr const char* kMarkHeading = "jobclient sandbox\n";

// The folder as the mark names it: the real path, so that a copy of the mark moved into another
// folder names the wrong one.
std::string markedPath(const std::filesystem::path& root)
{
    std::error_code error;
    auto real = std::filesystem::canonical(root, error);
    if (error)
        real = std::filesystem::absolute(root, error).lexically_normal();
    return real.string();
}

std::string markText(const std::filesystem::path& root)
{
    return kMarkHeading + markedPath(root) + "\n";
}

// The mark's text when it is a plain file of this user's, read without following a link.
std::optional<std::string> readOwnMark(const std::filesystem::path& root)
{
    auto mark = root / Sandbox::kMarkerName;
    struct stat info {};
    if (::lstat(mark.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || info.st_size > 4096)
        return std::nullopt;
    std::ifstream in(mark, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
        return std::nullopt;
    return text.str();
}

// Written beside and renamed over, so that a mark is never seen half written.
void writeMark(const std::filesystem::path& root)
{
    auto mark = root / Sandbox::kMarkerName;
    auto partial = root / (std::string(Sandbox::kMarkerName) + ".partial");
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << markText(root);
        if (!out.flush())
            return;
    }
    std::error_code error;
    std::filesystem::rename(partial, mark, error);
    if (error)
        std::filesystem::remove(partial, error);
}

void createFolders(const std::filesystem::path& root)
{
    std::error_code error;
    // Only a folder the sandbox makes is marked: a folder of the user's keeps no mark, so that
    // nothing ever takes it for a sandbox to empty.
    bool madeHere = !std::filesystem::exists(root, error) || std::filesystem::is_empty(root, error);
    std::filesystem::create_directories(root, error);
    if (!error && madeHere)
        writeMark(root);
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
    rootGeneration.fetch_add(1, std::memory_order_release);
}

std::uint64_t Sandbox::generation()
{
    return rootGeneration.load(std::memory_order_acquire);
}

bool Sandbox::isMarked(const std::filesystem::path& root)
{
    // A heading alone names no folder, so any folder could carry a copy of it: an older
    // sandbox holding one is not trusted, and is made anew once it is emptied by hand.
    auto text = readOwnMark(root);
    return text && *text == markText(root);
}

Sandbox::Mark Sandbox::markOf(const std::filesystem::path& root)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(root / kMarkerName, error)))
        return Mark::None;
    return isMarked(root) ? Mark::Valid : Mark::Invalid;
}

std::optional<Sandbox::Unwritable> Sandbox::unwritable()
{
    // With the process's effective identity: root is refused only by a read-only file system.
    auto refusal = [](const std::filesystem::path& folder) -> std::optional<Unwritable> {
        if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
            return std::nullopt;
        return Unwritable { folder, std::error_code(errno, std::generic_category()).message() };
    };
    const auto base = root();
    for (const auto& folder : { base, base / "Documents", base / "Library" / "Preferences", base / "Library" / "Caches",
                                base / "tmp" }) {
        std::error_code error;
        const auto status = std::filesystem::status(folder, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            // It could not be made: say why of the nearest folder that is there.
            auto parent = folder.parent_path();
            while (parent.has_relative_path() && !std::filesystem::exists(parent, error))
                parent = parent.parent_path();
            if (!std::filesystem::is_directory(parent, error))
                return Unwritable { parent, std::make_error_code(std::errc::not_a_directory).message() };
            if (auto refused = refusal(parent))
                return refused;
            return Unwritable { folder, std::make_error_code(std::errc::no_such_file_or_directory).message() };
        }
        if (error)
            return Unwritable { folder, error.message() };
        if (status.type() != std::filesystem::file_type::directory)
            return Unwritable { folder, std::make_error_code(std::errc::not_a_directory).message() };
        if (auto refused = refusal(folder))
            return refused;
    }
    return std::nullopt;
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
