#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Files and folders. Every call is thread-safe and reports failure as false or nothing;
// none throws.
class FileManager {
public:
    static FileManager& defaultManager();

    bool fileExists(const std::filesystem::path& path);
    bool isDirectory(const std::filesystem::path& path);
    // Without `intermediates` the parent must exist and the folder must not; with it, an
    // existing folder counts as success.
    bool createDirectory(const std::filesystem::path& path, bool intermediates);
    // Files or whole folders. False when `to` already exists or `from` does not.
    bool copyItem(const std::filesystem::path& from, const std::filesystem::path& to);
    bool moveItem(const std::filesystem::path& from, const std::filesystem::path& to);
    // A file or a whole folder. False when nothing was there.
    bool removeItem(const std::filesystem::path& path);

    std::optional<Bytes> contents(const std::filesystem::path& path);
    std::optional<std::string> textContents(const std::filesystem::path& path);
    // When a written file reaches the disk: before it replaces the old one, or (Later) from a
    // worker just after, which keeps the flush off the caller's thread. Either way a killed
    // process leaves the old file or the new one whole; Later leans on the file system's
    // ordering of a replacing rename should the machine itself stop in between. Never leaves it
    // to the system, for files that are made again at will (a screenshot).
    enum class Flush { Now, Later, Never };
    // Writes a temporary file in the same folder and renames it over `path`: a reader sees the
    // old file or the new one, never a part. The folder must exist. The file is readable by
    // its owner only, as files in an application's sandbox are.
    bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes, Flush flush = Flush::Now);
    bool writeTextAtomically(const std::filesystem::path& path, std::string_view text, Flush flush = Flush::Now);
    // Removes the temporary files that writes of `path` left beside it (a process killed as it
    // wrote): only names writeAtomically makes for it, of writers no longer running. How many.
    std::size_t removeAtomicWriteLeftovers(const std::filesystem::path& path);
    std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);
    // Names of the entries, sorted; empty when `path` is no folder.
    std::vector<std::string> contentsOfDirectory(const std::filesystem::path& path);
};

// `folder / name` for a name that names an entry directly inside `folder`; nothing for an
// empty, absolute, "." or ".." name, or one holding a separator or a NUL. Use it for every
// name that comes from outside.
std::optional<std::filesystem::path> childPath(const std::filesystem::path& folder, std::string_view name);

} // namespace fnd
